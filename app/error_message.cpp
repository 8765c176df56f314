// Every failure the user is told about looks the same. No owner window: the box must show even
// while the recorder window is minimized or being torn down; MB_SETFOREGROUND because the user
// is usually looking at the program being recorded.
#include "app/rekko.h"

void show_error_message(const wchar_t* text) {
    MessageBoxW(nullptr, text, rekko_title, MB_ICONHAND | MB_SETFOREGROUND);
}
