// Every message of a bound window goes through dispatch to the virtual on_message; what that
// leaves unhandled gets the platform's default processing, whose result replaces anything the
// handler put in the record.
#include <windows.h>

#include <commctrl.h>

#include "text/require.h"
#include "toolkit/zel_window.h"

LRESULT zel_window::dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    REQUIRE(hwnd == handle);
    msg_record m{hwnd, message, wParam, lParam, GetTickCount()};
    GetCursorPos(&m.pt);
    if (!on_message(m)) {
        m.result = 0;
        default_process(m);
    }
    return m.result;
}

void zel_window::default_process(msg_record& m) {
    m.result = subclassed ? DefSubclassProc(handle, m.message, m.wParam, m.lParam)
                          : DefWindowProcW(handle, m.message, m.wParam, m.lParam);
}

bool zel_window::on_message(msg_record& m) {
    switch (m.message) {
        case WM_DESTROY:
            destroyed = true;
            return false;
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_NOTIFY:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
            return reflect(m);
        case WM_PARENTNOTIFY:
            on_parent_notify(m);
            return false;
        default:
            return false;
    }
}

// A child created without an id gets the low 32 bits of its handle as one, so that the
// messages it sends its parent tell it apart from its siblings.
void zel_window::on_parent_notify(msg_record& m) {
    if (LOWORD(m.wParam) != WM_CREATE || HIWORD(m.wParam) != 0) {
        return;
    }
    HWND child = reinterpret_cast<HWND>(m.lParam);
    SetWindowLongW(child, GWL_ID,
                   static_cast<LONG>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(child))));
}
