// Test helper, run under Wine beside recorders: presses F1 in every idle recorder window (its
// caption ends in "F1 to record") by posting the key's messages to it. xdotool can send keys
// only to the window that has the focus, and without a window manager an older recorder
// window under a newer one never gets it back.
// Exit code 0 when at least one window got the key, 1 when there was none.
#include <windows.h>

#include <cwchar>

namespace {

BOOL CALLBACK press_if_idle(HWND window, LPARAM pressed) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (IsWindowVisible(window) && std::wcsstr(text, L"F1 to record") != nullptr) {
        PostMessageW(window, WM_KEYDOWN, VK_F1, 1);
        PostMessageW(window, WM_KEYUP, VK_F1, 1 | 0xC0000000);
        ++*reinterpret_cast<int*>(pressed);
    }
    return TRUE;
}

}  // namespace

int wmain() {
    int pressed = 0;
    EnumWindows(press_if_idle, reinterpret_cast<LPARAM>(&pressed));
    return pressed > 0 ? 0 : 1;
}
