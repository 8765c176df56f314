#include "tests/win/message_box.h"

#include <cwchar>

namespace {

constexpr int message_text_id = 0xFFFF;  // the static control that holds a message box's text
// A window of this process answers WM_GETTEXT only while its thread takes messages; a hung
// thread must not hang whoever looks for its boxes.
constexpr UINT text_answer_ms = 2000;

std::wstring text_of(HWND window, size_t max_chars) {
    std::wstring text(max_chars, L'\0');
    DWORD_PTR length = 0;
    if (window == nullptr ||
        !SendMessageTimeoutW(window, WM_GETTEXT, max_chars, reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, text_answer_ms, &length)) {
        return {};
    }
    text.resize(length < max_chars ? length : 0);
    return text;
}

struct search {
    DWORD process_id;
    HWND found;
};

BOOL CALLBACK find_box(HWND window, LPARAM data) {
    auto& s = *reinterpret_cast<search*>(data);
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    // The title is asked last, of dialogs only: asking costs a message.
    if (IsWindowVisible(window) && std::wcscmp(class_name, L"#32770") == 0 &&
        (s.process_id == 0 || s.process_id == process_id) &&
        text_of(window, 64) == L"\u03bcRekko") {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND find_rekko_message_box(DWORD process_id) {
    search s{process_id, nullptr};
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::wstring message_box_text(HWND box) {
    return text_of(GetDlgItem(box, message_text_id), 4096);
}

void close_message_box(HWND box) {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}
