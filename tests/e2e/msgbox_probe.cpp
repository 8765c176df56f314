// Test helper, run under Wine beside the recorder: waits for a message box captioned "μRekko",
// prints its text as UTF-8 to standard output and presses its OK button.
// Usage: msgbox_probe [timeout_ms]; exit code 0 when a box was found, 1 on timeout.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "tests/win/message_box.h"
#include "text/text.h"

int wmain(int argc, wchar_t** argv) {
    const DWORD timeout_ms =
        argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : 30000;
    const DWORD start_ms = GetTickCount();
    HWND box = find_rekko_message_box();
    while (box == nullptr) {
        if (GetTickCount() - start_ms > timeout_ms) {
            std::fputs("no message box\n", stderr);
            return 1;
        }
        Sleep(50);
        box = find_rekko_message_box();
    }
    // Binary: the text's line breaks come out as they are, not as CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fputs(wide_to_utf8(message_box_text(box)).c_str(), stdout);
    std::fflush(stdout);
    close_message_box(box);
    return 0;
}
