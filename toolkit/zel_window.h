// Window objects bound to platform windows. zel_hwnd holds a handle; zel_window registers the
// class "ZelWindow", creates a top-level window, binds handle and object at WM_NCCREATE and
// delivers every message to the virtual on_message; what that leaves unhandled gets the
// platform's default processing.
//
// The files build on each other in this order: zel_hwnd (handle helpers), zel_reflect,
// zel_dispatch (the one way in for every message), zel_subclass (taking over a window made
// elsewhere) and zel_window (making a window of our own; the destructor there puts the table of
// virtual functions, which names handlers of the files below, in that file).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// One window message with the moment it arrived, plus the result the window procedure returns.
struct msg_record {
    HWND hwnd = nullptr;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;  // GetTickCount() when the toolkit received the message
    POINT pt{};         // GetCursorPos() at the same moment
    LRESULT result = 0;
};

class zel_hwnd {
  public:
    zel_hwnd() = default;
    zel_hwnd(const zel_hwnd&) = delete;
    zel_hwnd& operator=(const zel_hwnd&) = delete;
    virtual ~zel_hwnd() = default;
    virtual const wchar_t* class_name() { return nullptr; }

    LONG_PTR get_style(bool ex) const;
    void set_pos(const RECT* rect);
    std::wstring get_class_name() const;

    HWND handle = nullptr;
};

class zel_window : public zel_hwnd {
  public:
    ~zel_window() override;

    virtual void attach_dlg_item(HWND parent, int32_t id);
    virtual void attach(HWND hwnd);
    virtual void destroy();
    virtual void on_attached() {}
    virtual void on_parent_notify(msg_record& m);
    // True when the handler set the final result; false leaves the message to default_process.
    virtual bool on_message(msg_record& m);
    virtual void subclass();

    // Creates a top-level window with this caption and these styles (CreateWindowExW's); a null
    // rect gives the default position and size.
    bool create(const RECT* rect, const wchar_t* title, DWORD style, DWORD ex_style);
    void default_process(msg_record& m);
    bool reflect(msg_record& m);
    // Changes the style while the client area keeps its place on screen; 0xFFFFFFFF keeps it.
    void set_style_keep_client(DWORD style);

    bool created = false;
    bool subclassed = false;
    bool destroyed = false;  // WM_DESTROY reached zel_window's on_message

    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK subclass_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR reference);

  private:
    // Both window procedures end here: the message as a record, to on_message and, when that
    // leaves it, to the default processing; returns the record's result.
    LRESULT dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
