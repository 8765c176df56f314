/*
 * Puts a visible, borderless popup over a given screen rectangle and fills its client area with a
 * solid colour on demand; the window is destroyed along with the object.
 */
#include "tests/win/backdrop.h"

backdrop::backdrop(const RECT& area) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = L"rekko_test_backdrop";
    // The result is ignored: once the class exists, later registrations fail and the existing
    // class is used.
    RegisterClassW(&window_class);
    handle = CreateWindowExW(0, window_class.lpszClassName, L"backdrop", WS_POPUP | WS_VISIBLE,
                             area.left, area.top, area.right - area.left, area.bottom - area.top,
                             nullptr, nullptr, window_class.hInstance, nullptr);
}

backdrop::~backdrop() {
    DestroyWindow(handle);
}

void backdrop::paint(COLORREF colour) {
    HDC dc = GetDC(handle);
    RECT client;
    GetClientRect(handle, &client);
    SetBkColor(dc, colour);
    // An opaque ExtTextOutW with no text fills the client rectangle with the background colour
    // without waiting for WM_PAINT.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    ReleaseDC(handle, dc);
}
