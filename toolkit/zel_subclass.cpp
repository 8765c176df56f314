// Taking over a window the toolkit did not create: the common controls' subclass chain routes
// its messages through subclass_proc to the object, which is the chain's reference data. The
// subclass is never removed; the window must be destroyed before its object goes away.
#include <windows.h>

#include <commctrl.h>

#include "text/require.h"
#include "toolkit/zel_window.h"

void zel_window::subclass() {
    REQUIRE(handle && !subclassed);
    subclassed = true;
    SetWindowSubclass(handle, subclass_proc, 0, reinterpret_cast<DWORD_PTR>(this));
    on_attached();
}

void zel_window::attach(HWND hwnd) {
    REQUIRE(!handle && hwnd);
    handle = hwnd;
    subclass();
}

// Only a class that names its platform class can take over a dialog control, and the control
// must be of exactly that class.
void zel_window::attach_dlg_item(HWND parent, int32_t id) {
    REQUIRE(!handle && parent && id != 0);
    handle = GetDlgItem(parent, id);
    REQUIRE(handle);
    const wchar_t* expected = class_name();
    REQUIRE(expected);
    REQUIRE(get_class_name() == expected);
    subclass();
}

LRESULT CALLBACK zel_window::subclass_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR reference) {
    return reinterpret_cast<zel_window*>(reference)->dispatch(hwnd, message, wParam, lParam);
}
