#include "tests/win/message_box.h"

#include <cwchar>

namespace {

constexpr int message_text_id = 0xFFFF;  // the static control that holds a message box's text

BOOL CALLBACK find_box(HWND window, LPARAM found) {
    wchar_t class_name[16] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, class_name, 16);
    GetWindowTextW(window, title, 64);
    if (IsWindowVisible(window) && std::wcscmp(class_name, L"#32770") == 0 &&
        std::wcscmp(title, L"\u03bcRekko") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND find_rekko_message_box() {
    HWND box = nullptr;
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&box));
    return box;
}

std::wstring message_box_text(HWND box) {
    std::wstring text(4096, L'\0');
    text.resize(static_cast<size_t>(
        GetDlgItemTextW(box, message_text_id, text.data(), static_cast<int>(text.size()))));
    return text;
}

void close_message_box(HWND box) {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}
