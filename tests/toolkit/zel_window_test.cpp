/*
 * Follows a window made through recording_window and create_test_window from creation to
 * destruction: its class, title, styles, user data and rectangle, a creation refused in
 * WM_NCCREATE, the first messages it gets, how handled and unhandled results are returned, and
 * each way it can be destroyed. A WH_CALLWNDPROC hook, which keeps its state in two globals,
 * records what the platform sends before the handler sees anything. The last tests check that
 * set_style_keep_client changes the frame around a fixed client area and moves nothing when the
 * frame stays the same.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/recording_window.h"
#include "toolkit/zel_window.h"

namespace {

// Messages the platform delivers to one window, whoever handles them.
std::vector<UINT>* hook_log = nullptr;
// The window whose messages are logged; it stays null until the first WM_NCCREATE.
HWND hook_window = nullptr;

// Logs only WM_NCCREATE and WM_GETMINMAXINFO, and only while hook_log is set. Before any
// WM_NCCREATE, messages to every window pass, so the WM_GETMINMAXINFO sent ahead of creation is
// kept; after it, only the new window's messages are logged.
LRESULT CALLBACK log_sent_messages(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (hook_log && (sent->message == WM_NCCREATE || sent->message == WM_GETMINMAXINFO)) {
        if (sent->message == WM_NCCREATE) {
            hook_window = sent->hwnd;
        }
        if (!hook_window || sent->hwnd == hook_window) {
            hook_log->push_back(sent->message);
        }
    }
    // Passing the call on lets any other hooks on this thread see the message too.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

RECT client_on_screen(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // Maps both corners from client to screen coordinates, so client areas under different frames
    // can be compared.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT window_rect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

void expect_rect_eq(const RECT& a, const RECT& b) {
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
}

}  // namespace

TEST(zel_window, create_makes_a_window_of_the_given_title_styles_and_rectangle_or_the_default) {
    // Runs once with test_rect and once with null; for null only a nonempty default size is
    // checked.
    for (const RECT* rect : {&test_rect, static_cast<const RECT*>(nullptr)}) {
        recording_window w;
        ASSERT_TRUE(create_test_window(w, rect));
        EXPECT_TRUE(w.created);
        EXPECT_FALSE(w.subclassed);
        EXPECT_EQ(w.attached_count, 1);
        EXPECT_EQ(w.get_class_name(), L"ZelWindow");
        wchar_t title[16]{};
        GetWindowTextW(w.handle, title, 16);
        EXPECT_EQ(std::wstring(title), test_title);
        // Only the masked bits must be set, because the window may carry further style bits.
        EXPECT_EQ(static_cast<DWORD>(w.get_style(false)) & 0x10CC0000u, 0x10CC0000u);
        EXPECT_EQ(static_cast<DWORD>(w.get_style(true)) & 0x00080008u, 0x00080008u);
        // The user data holds the address of the object, which links the handle back to its
        // object.
        EXPECT_EQ(GetWindowLongPtrW(w.handle, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&w));
        const RECT r = window_rect(w.handle);
        if (rect) {
            expect_rect_eq(r, *rect);
        } else {
            EXPECT_GT(r.right - r.left, 0);
            EXPECT_GT(r.bottom - r.top, 0);
        }
    }
}

TEST(zel_window, a_refused_creation_leaves_the_object_unbound) {
    recording_window w;
    // Answering WM_NCCREATE with FALSE makes the platform abort the creation.
    w.answers[WM_NCCREATE] = {true, FALSE, true};
    EXPECT_FALSE(create_test_window(w, &test_rect));
    EXPECT_FALSE(w.handle);
    EXPECT_FALSE(w.created);
    EXPECT_EQ(w.attached_count, 0);
}

TEST(zel_window, wm_nccreate_is_the_first_message_the_handler_sees) {
    std::vector<UINT> delivered;
    hook_log = &delivered;
    hook_window = nullptr;
    HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROC, log_sent_messages, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    recording_window w;
    // The two tick reads bracket the creation, so the record's time must fall between them.
    const DWORD before = GetTickCount();
    ASSERT_TRUE(create_test_window(w, &test_rect));
    const DWORD after = GetTickCount();
    UnhookWindowsHookEx(hook);
    hook_log = nullptr;

    // WM_GETMINMAXINFO reached the window before WM_NCCREATE, but not the handler.
    ASSERT_GE(delivered.size(), 2u);
    // The hook saw WM_GETMINMAXINFO first, yet the handler's first message is WM_NCCREATE, so
    // earlier messages bypass the handler.
    EXPECT_EQ(delivered[0], static_cast<UINT>(WM_GETMINMAXINFO));
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(w.seen[0].hwnd, w.handle);
    // Unsigned subtraction keeps this check right even if the tick counter wraps between the
    // reads.
    EXPECT_LE(w.seen[0].time - before, after - before);
    EXPECT_EQ(w.count_of(WM_NCCREATE), 1u);
}

// WM_GETTEXTLENGTH by default answers the length of the title.
TEST(zel_window, a_handled_message_keeps_its_result_and_an_unhandled_one_gets_the_default) {
    struct case_row {
        canned_answer answer;
        LRESULT expected;
    };
    // The title's length is what default handling returns for WM_GETTEXTLENGTH, so it is the
    // expected result when the message is unhandled.
    const LRESULT title_length = static_cast<LRESULT>(std::wcslen(test_title));
    const case_row rows[] = {
        {{true, 42, true}, 42},             // handled with a result
        {{true, 0, false}, 0},              // handled, nothing set: 0, not the default
        {{false, 99, true}, title_length},  // not handled: the default replaces what was set
        {{false, 0, false}, title_length},
    };
    recording_window w;
    ASSERT_TRUE(create_test_window(w, &test_rect));
    for (const case_row& row : rows) {
        w.answers[WM_GETTEXTLENGTH] = row.answer;
        EXPECT_EQ(SendMessageW(w.handle, WM_GETTEXTLENGTH, 0, 0), row.expected);
    }
}

TEST(zel_window, closing_by_the_user_marks_destroyed_and_the_destructor_does_not_destroy_again) {
    auto w = std::make_unique<recording_window>();
    ASSERT_TRUE(create_test_window(*w, &test_rect));
    const HWND hwnd = w->handle;
    // recording_window leaves WM_CLOSE unhandled, so default handling destroys the window.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(w->destroyed);
    EXPECT_FALSE(IsWindow(hwnd));
    // The handle is kept after destruction; the destroyed flag is what keeps the destructor from
    // calling DestroyWindow again.
    EXPECT_EQ(w->handle, hwnd);
    EXPECT_EQ(w->count_of(WM_DESTROY), 1u);
    // DestroyWindow on the dead handle would leave ERROR_INVALID_WINDOW_HANDLE behind.
    SetLastError(0);
    w.reset();
    EXPECT_EQ(GetLastError(), 0u);
}

// Logs into a vector that outlives it, so the messages of its destruction stay readable.
class logging_window : public zel_window {
  public:
    explicit logging_window(std::vector<UINT>& log) : log_(log) {}
    // Logs before passing the message on, so messages the base leaves unhandled are logged too.
    bool on_message(msg_record& m) override {
        log_.push_back(m.message);
        return zel_window::on_message(m);
    }

  private:
    std::vector<UINT>& log_;
};

TEST(zel_window, the_destructor_destroys_the_window_without_the_derived_handler) {
    std::vector<UINT> log;
    auto w = std::make_unique<logging_window>(log);
    ASSERT_TRUE(create_test_window(*w, &test_rect));
    const HWND hwnd = w->handle;
    // Cleared after creation so that only messages sent during the destructor could appear.
    log.clear();
    w.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    // An empty log shows that the destructor's destruction bypasses the derived on_message.
    EXPECT_TRUE(log.empty());
}

TEST(zel_window, destroy_sends_wm_destroy_through_the_handler_once) {
    recording_window w;
    ASSERT_TRUE(create_test_window(w, &test_rect));
    w.destroy();
    EXPECT_TRUE(w.destroyed);
    EXPECT_FALSE(IsWindow(w.handle));
    // A second destroy must do nothing, so each destruction message is counted once.
    w.destroy();
    EXPECT_EQ(w.count_of(WM_DESTROY), 1u);
    EXPECT_EQ(w.count_of(WM_NCDESTROY), 1u);
}

TEST(zel_window, set_style_keep_client_keeps_the_client_area_in_place) {
    recording_window w;
    ASSERT_TRUE(create_test_window(w, &test_rect));
    const DWORD style = static_cast<DWORD>(w.get_style(false));
    const RECT client = client_on_screen(w.handle);
    const RECT outer = window_rect(w.handle);

    // Removing the thick frame shrinks the outer rectangle around a client area that stays put.
    w.set_style_keep_client(style & ~WS_THICKFRAME);
    EXPECT_EQ(static_cast<DWORD>(w.get_style(false)), style & ~WS_THICKFRAME);
    expect_rect_eq(client_on_screen(w.handle), client);
    const RECT thin = window_rect(w.handle);
    EXPECT_LT(thin.right - thin.left, outer.right - outer.left);

    w.set_style_keep_client(style);
    EXPECT_EQ(static_cast<DWORD>(w.get_style(false)), style);
    expect_rect_eq(client_on_screen(w.handle), client);
    // Putting the style back restores the original outer rectangle exactly.
    expect_rect_eq(window_rect(w.handle), outer);
}

TEST(zel_window, set_style_keep_client_moves_nothing_unless_the_frame_changes) {
    recording_window w;
    ASSERT_TRUE(create_test_window(w, &test_rect));
    const DWORD style = static_cast<DWORD>(w.get_style(false));
    // A minimize box changes the style but not the border around the client area.
    for (const DWORD requested : {style, DWORD{0xFFFFFFFF}, DWORD{style | WS_MINIMIZEBOX}}) {
        w.seen.clear();
        w.set_style_keep_client(requested);
        EXPECT_EQ(static_cast<DWORD>(w.get_style(false)),
                  requested == 0xFFFFFFFF ? style : requested);
        EXPECT_EQ(w.count_of(WM_WINDOWPOSCHANGING), 0u);
        // The outer rectangle stays equal to test_rect, so nothing was moved or resized.
        expect_rect_eq(window_rect(w.handle), test_rect);
    }
}
