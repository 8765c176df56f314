/*
 * Checks how a zel_window forwards notification, item and colour messages to the child control
 * object that the message names, using recording_window objects that log what they see and return
 * canned answers. SetUp builds a parent and one STATIC child with id child_id. answer_with makes
 * the child handle every reflected kind of message with one result. Each test then checks whether
 * the child saw the message, whether reflect reports it settled, and which result is left for the
 * parent.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/toolkit/recording_window.h"
#include "toolkit/zel_window.h"

namespace {

// The control id given to the child; NMHDR headers and MEASUREITEMSTRUCT name the child by it.
constexpr int child_id = 7;
// A nonzero answer that differs from both 0 and -1, so a forwarded result can be told apart from
// the default outcomes.
constexpr LRESULT child_answer = 0x5EED;

// A top-level window with one child control whose object answers the reflected messages.
class reflect_test : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(create_test_window(parent, &test_rect));
        // A child window's HMENU argument carries its control id, which is how the parent finds
        // this child by child_id.
        HWND control =
            CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent.handle,
                            reinterpret_cast<HMENU>(child_id), nullptr, nullptr);
        ASSERT_TRUE(control);
        child.attach(control);
    }
    void answer_with(LRESULT value) {
        // Gives every reflected message kind the same answer, handled with the result set, so one
        // call prepares any case.
        for (const UINT message : {WM_NOTIFY, WM_MEASUREITEM, WM_DRAWITEM, WM_CTLCOLORSTATIC,
                                   WM_CTLCOLOREDIT, WM_CTLCOLORBTN}) {
            child.answers[message] = {true, value, true};
        }
    }

    recording_window parent;
    recording_window child;
};

}  // namespace

// The rows probe both edges of each forwarded range: -199 is forwarded but -200 is not, -499 is
// but -500 is not, -520 is but -519 is not, and 0 and positive codes never are.
TEST_F(reflect_test, notify_codes_in_the_control_ranges_go_to_the_sending_child) {
    struct case_row {
        int32_t code;
        bool forwarded;
    };
    const case_row rows[] = {{-1, true},    {-199, true},  {-300, true},  {-499, true},
                             {-520, true},  {-549, true},  {0, false},    {-200, false},
                             {-250, false}, {-519, false}, {-550, false}, {1, false}};
    answer_with(child_answer);
    for (const case_row& row : rows) {
        SCOPED_TRACE(row.code);
        // Cleared on every row so count_of reports only this row's delivery.
        child.seen.clear();
        // NMHDR stores the code unsigned, so -1 becomes the largest UINT value.
        NMHDR header{child.handle, child_id, static_cast<UINT>(row.code)};
        const LRESULT result =
            SendMessageW(parent.handle, WM_NOTIFY, child_id, reinterpret_cast<LPARAM>(&header));
        // An unforwarded notify falls through to default handling, so SendMessage returns 0.
        EXPECT_EQ(child.count_of(WM_NOTIFY), row.forwarded ? 1u : 0u);
        EXPECT_EQ(result, row.forwarded ? child_answer : 0);
    }
}

TEST_F(reflect_test, a_message_naming_the_window_itself_is_never_forwarded) {
    // Code -2 lies in a forwarded range, so only the check on the sender can keep this notify from
    // being forwarded.
    NMHDR header{parent.handle, 0, static_cast<UINT>(-2)};
    msg_record notify{parent.handle, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)};
    msg_record colour{parent.handle, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(parent.handle)};
    for (msg_record* m : {&notify, &colour}) {
        parent.seen.clear();
        EXPECT_FALSE(parent.reflect(*m));
        EXPECT_TRUE(parent.seen.empty());
    }
}

TEST_F(reflect_test, item_and_colour_messages_follow_their_settling_rules) {
    MEASUREITEMSTRUCT measure{};
    measure.CtlID = child_id;
    // CtlID stays 0 here, so the structure names no child.
    MEASUREITEMSTRUCT measure_without_id{};
    DRAWITEMSTRUCT draw{};
    draw.hwndItem = child.handle;
    const LPARAM control = reinterpret_cast<LPARAM>(child.handle);
    struct case_row {
        UINT message;
        LPARAM lParam;
        LRESULT answer;
        bool forwarded;
        bool settled;
    };
    // WM_MEASUREITEM and WM_DRAWITEM are settled only by a nonzero answer, WM_CTLCOLORSTATIC is
    // settled even by 0, WM_CTLCOLOREDIT reaches the child but stays unsettled, and WM_CTLCOLORBTN
    // is never forwarded.
    const case_row rows[] = {
        {WM_MEASUREITEM, reinterpret_cast<LPARAM>(&measure), child_answer, true, true},
        {WM_MEASUREITEM, reinterpret_cast<LPARAM>(&measure), 0, true, false},
        {WM_MEASUREITEM, reinterpret_cast<LPARAM>(&measure_without_id), child_answer, false, false},
        {WM_DRAWITEM, reinterpret_cast<LPARAM>(&draw), child_answer, true, true},
        {WM_DRAWITEM, reinterpret_cast<LPARAM>(&draw), 0, true, false},
        {WM_CTLCOLORSTATIC, control, child_answer, true, true},
        {WM_CTLCOLORSTATIC, control, 0, true, true},
        {WM_CTLCOLOREDIT, control, child_answer, true, false},
        {WM_CTLCOLORBTN, control, child_answer, false, false},
        // No structure: nothing names a child.
        {WM_NOTIFY, 0, child_answer, false, false},
        {WM_MEASUREITEM, 0, child_answer, false, false},
        {WM_DRAWITEM, 0, child_answer, false, false},
    };
    for (const case_row& row : rows) {
        SCOPED_TRACE(row.message);
        answer_with(row.answer);
        child.seen.clear();
        msg_record m{parent.handle, row.message, 0, row.lParam};
        // -1 marks the result as untouched, so an unsettled message can be told apart from one
        // settled with 0.
        m.result = -1;
        EXPECT_EQ(parent.reflect(m), row.settled);
        EXPECT_EQ(child.count_of(row.message), row.forwarded ? 1u : 0u);
        EXPECT_EQ(m.result, row.settled ? row.answer : -1);
    }
}
