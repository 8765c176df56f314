// Reflection: a control message that a child sends its parent goes back to that child, so a
// control's object can handle its own notifications, drawing and colours.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>

#include "toolkit/zel_window.h"

namespace {

// The notification code ranges that are forwarded: the generic, list-view, header, tree-view
// and tooltip codes.
bool forwards_notify_code(int32_t code) {
    return (code <= -1 && code >= -199) || (code <= -300 && code >= -499) ||
           (code <= -520 && code >= -549);
}

enum class settles { always, when_non_zero, never };

}  // namespace

bool zel_window::reflect(msg_record& m) {
    HWND child = nullptr;
    settles rule = settles::always;
    // A null structure pointer can only come from a stray sender; there is no child to ask.
    switch (m.message) {
        case WM_NOTIFY:
            if (const auto* header = reinterpret_cast<const NMHDR*>(m.lParam);
                header && forwards_notify_code(static_cast<int32_t>(header->code))) {
                child = header->hwndFrom;
            }
            break;
        case WM_MEASUREITEM:
            if (const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(m.lParam);
                item && item->CtlID != 0) {
                child = GetDlgItem(handle, static_cast<int>(item->CtlID));
            }
            rule = settles::when_non_zero;
            break;
        case WM_DRAWITEM:
            if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam); item) {
                child = item->hwndItem;
            }
            rule = settles::when_non_zero;
            break;
        case WM_CTLCOLORSTATIC:
            child = reinterpret_cast<HWND>(m.lParam);
            break;
        case WM_CTLCOLOREDIT:
            child = reinterpret_cast<HWND>(m.lParam);
            rule = settles::never;
            break;
        default:
            break;
    }
    if (!child || child == handle) {
        return false;
    }
    const LRESULT answer = SendMessageW(child, m.message, m.wParam, m.lParam);
    if (rule == settles::never || (rule == settles::when_non_zero && answer == 0)) {
        return false;
    }
    m.result = answer;
    return true;
}
