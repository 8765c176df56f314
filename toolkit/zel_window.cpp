// A zel_window binds one platform window to one object. The class "ZelWindow" is registered on
// the first create; its window procedure finds the object through GWLP_USERDATA, which is set
// at WM_NCCREATE from the creation parameter, so WM_NCCREATE is the first message the object
// sees (the few before it, such as WM_GETMINMAXINFO, get the platform's default processing).
// The object must outlive its window and stay at one address while bound.
#include "toolkit/zel_window.h"
#include "text/require.h"

namespace {

// The process's one class registration, filled before main and unregistered at exit.
struct zel_window_class {
    zel_window_class() {
        record.style = 0;
        record.lpfnWndProc = zel_window::window_proc;
        record.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        record.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        record.lpszClassName = L"ZelWindow";
    }
    ~zel_window_class() {
        if (atom != 0) {
            UnregisterClassW(MAKEINTATOM(atom), nullptr);
        }
    }
    zel_window_class(const zel_window_class&) = delete;
    zel_window_class& operator=(const zel_window_class&) = delete;

    WNDCLASSW record{};
    ATOM atom = 0;
};

zel_window_class window_class;

}  // namespace

bool zel_window::create(const RECT* rect, const wchar_t* title, DWORD style, DWORD ex_style) {
    REQUIRE(!handle && !destroyed);
    if (window_class.atom == 0) {
        window_class.atom = RegisterClassW(&window_class.record);
        if (window_class.atom == 0) {
            return false;
        }
    }
    // The default rectangle gives CW_USEDEFAULT for the size too: 0 - CW_USEDEFAULT wraps to it.
    const RECT r = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
    const int32_t width =
        static_cast<int32_t>(static_cast<uint32_t>(r.right) - static_cast<uint32_t>(r.left));
    const int32_t height =
        static_cast<int32_t>(static_cast<uint32_t>(r.bottom) - static_cast<uint32_t>(r.top));
    HWND made = CreateWindowExW(ex_style, L"ZelWindow", title, style, r.left, r.top, width, height,
                                nullptr, nullptr, nullptr, this);
    if (!made) {
        handle = nullptr;
        return false;
    }
    created = true;
    REQUIRE(made == handle);
    on_attached();
    return true;
}

LRESULT CALLBACK zel_window::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    REQUIRE(IsWindow(hwnd));
    auto* self = reinterpret_cast<zel_window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) {
        if (message != WM_NCCREATE) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        self = static_cast<zel_window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        REQUIRE(self && !self->handle);
        self->handle = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self->handle) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->dispatch(hwnd, message, wParam, lParam);
}

void zel_window::destroy() {
    if (!handle) {
        return;
    }
    REQUIRE(created || subclassed);
    if (destroyed) {
        return;  // the user closed the window already
    }
    DestroyWindow(handle);
    REQUIRE(destroyed);  // WM_DESTROY must have reached zel_window::on_message
}

// By the time this body runs the object is a plain zel_window again, so the WM_DESTROY and
// WM_NCDESTROY that destroy() brings about reach zel_window::on_message and never a handler
// of a derived class whose members are gone already.
zel_window::~zel_window() {
    destroy();
}
