// Helpers on a bound window handle: style, position, class name, and a style change that keeps
// the client area where it is on screen.
#include "text/require.h"
#include "toolkit/zel_window.h"

LONG_PTR zel_hwnd::get_style(bool ex) const {
    REQUIRE(handle);
    return GetWindowLongPtrW(handle, ex ? GWL_EXSTYLE : GWL_STYLE);
}

void zel_hwnd::set_pos(const RECT* rect) {
    REQUIRE(handle);
    const RECT r = rect ? *rect : RECT{};
    // SWP_FRAMECHANGED: a style change only takes effect on the frame after this.
    SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

std::wstring zel_hwnd::get_class_name() const {
    REQUIRE(handle);
    wchar_t name[256];
    const int length = GetClassNameW(handle, name, 256);
    REQUIRE(length > 0 && length < 256);
    return std::wstring(name, static_cast<size_t>(length));
}

// The border of a style is what AdjustWindowRect adds around an empty client rectangle; the
// window rectangle grows or shrinks by the difference of the two borders, edge by edge.
void zel_window::set_style_keep_client(DWORD style) {
    const DWORD current = static_cast<DWORD>(get_style(false));
    if (style == 0xFFFFFFFF) {
        style = current;
    }
    if (style == current) {
        return;
    }
    RECT old_frame{};
    AdjustWindowRect(&old_frame, current, FALSE);
    SetWindowLongPtrW(handle, GWL_STYLE, static_cast<LONG_PTR>(style));
    RECT new_frame{};
    AdjustWindowRect(&new_frame, style, FALSE);
    if (EqualRect(&old_frame, &new_frame)) {
        return;
    }
    RECT window{};
    GetWindowRect(handle, &window);
    window.left += new_frame.left - old_frame.left;
    window.top += new_frame.top - old_frame.top;
    window.right += new_frame.right - old_frame.right;
    window.bottom += new_frame.bottom - old_frame.bottom;
    set_pos(&window);
}
