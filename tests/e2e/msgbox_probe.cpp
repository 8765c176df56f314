// Test helper, run under Wine beside the recorder: waits for a message box captioned "μRekko",
// prints its text as UTF-8 to standard output, and closes it with its OK button.
// Usage: msgbox_probe [timeout_ms]; exit code 0 when a box was found, 1 on timeout.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "text/text.h"

namespace {

constexpr int message_text_id = 0xFFFF;  // the static control that holds a message box's text

struct search {
    HWND box = nullptr;
};

BOOL CALLBACK find_box(HWND window, LPARAM data) {
    wchar_t class_name[16] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, class_name, 16);
    GetWindowTextW(window, title, 64);
    if (IsWindowVisible(window) && std::wcscmp(class_name, L"#32770") == 0 &&
        std::wcscmp(title, L"\u03bcRekko") == 0) {
        reinterpret_cast<search*>(data)->box = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const DWORD timeout_ms =
        argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : 30000;
    const DWORD start_ms = GetTickCount();
    search found;
    while (found.box == nullptr) {
        EnumWindows(find_box, reinterpret_cast<LPARAM>(&found));
        if (found.box == nullptr) {
            if (GetTickCount() - start_ms > timeout_ms) {
                std::fputs("no message box\n", stderr);
                return 1;
            }
            Sleep(50);
        }
    }
    std::wstring text(4096, L'\0');
    text.resize(static_cast<size_t>(
        GetDlgItemTextW(found.box, message_text_id, text.data(), static_cast<int>(text.size()))));
    std::fputs(wide_to_utf8(text).c_str(), stdout);
    std::fflush(stdout);
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    return 0;
}
