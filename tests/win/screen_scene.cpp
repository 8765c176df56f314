/*
 * Provides a message pump that waits for a condition, plus a borderless backdrop window that can
 * be painted a solid colour.
 */
#include "tests/win/screen_scene.h"

bool pump_until(const std::function<bool()>& condition, DWORD timeout_ms) {
    const DWORD start_ms = GetTickCount();
    while (!condition()) {
        // Unsigned subtraction stays right across a wrap of the tick counter. The condition is
        // tested before the timeout, so one that already holds returns true even with a timeout of
        // 0.
        if (GetTickCount() - start_ms > timeout_ms) {
            return false;
        }
        MSG msg;
        // Drains every queued message before sleeping, so this thread's windows keep answering
        // while it waits.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
    return true;
}

backdrop::backdrop(const RECT& area) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = L"rekko_test_backdrop";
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
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    ReleaseDC(handle, dc);
}
