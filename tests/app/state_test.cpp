// The recorder's states driven as the user drives them: keys, commands, double clicks, timer 16,
// a failed grab and closing the window. Each way back to Idle leaves the capture folder with
// exactly what it should keep: the GIF, or nothing.
#include <gtest/gtest.h>

#include "app/ticks.h"
#include "tests/app/recorder_fixture.h"
#include "tests/support/rects.h"

// The helpers drive the window with SendMessageW, so each state change has happened by the time
// the call returns. Only the grabber's files and timer ticks need pumping.
class recorder_states : public recorder_fixture {
  protected:
    void key(WPARAM virtual_key) { SendMessageW(window, WM_KEYDOWN, virtual_key, 0); }
    void command(uint16_t id) { SendMessageW(window, WM_COMMAND, id, 0); }
    // A left double click on the caption, the way the user starts or stops a capture with the
    // mouse.
    void double_click() { SendMessageW(window, WM_NCLBUTTONDBLCLK, HTCAPTION, 0); }
    // Lets a capture run until the grabber has stored a frame file.
    void record_a_frame() {
        // Only checks and waits: the caller must already have started the recording.
        ASSERT_EQ(recorder->state, recorder_state::recording);
        ASSERT_TRUE(pump_until([&] { return recorder->frames_written > 0; }))
            << "no frame file was stored";
    }
    // Waits for the save that a stopped recording started.
    void wait_for_the_save() {
        EXPECT_EQ(recorder->state, recorder_state::saving);
        ASSERT_TRUE(pump_until([&] { return recorder->state == recorder_state::idle; }))
            << "the save did not end";
    }
    // Waits for timer 16's first tick of a countdown, which shows the countdown in the caption
    // in place of the idle text.
    void wait_for_the_first_tick() {
        // The idle caption is left by the first tick of the countdown. A caption that never
        // changes means timer 16 did not run.
        const std::wstring idle_caption = std::wstring(rekko_title) + L"  -  F1 to record";
        ASSERT_TRUE(pump_until([&] { return window_text(window) != idle_caption; }))
            << "timer 16 did not tick";
        EXPECT_TRUE(window_text(window).starts_with(L"Starting in ")) << window_text(window);
    }
    std::vector<std::wstring> capture_files() { return list_files(recorder->capture_folder); }
    // Reads the minimize item of the window's system menu by its command id; the MF_GRAYED bit
    // tells whether it is disabled.
    bool minimize_grayed() {
        const UINT item =
            GetMenuState(GetSystemMenu(window, FALSE), command_minimize, MF_BYCOMMAND);
        return (item & MF_GRAYED) != 0;
    }
};

TEST_F(recorder_states, record_waits_for_the_countdown_and_the_second_record_makes_the_gif) {
    recorder->settings.countdown = 1;
    key(VK_F1);
    ASSERT_EQ(recorder->state, recorder_state::countdown);
    EXPECT_TRUE(minimize_grayed());
    const uint32_t deadline = recorder->countdown_end_ms;
    wait_for_the_first_tick();
    ASSERT_TRUE(pump_until([&] { return recorder->state != recorder_state::countdown; }))
        << "the countdown of 1 s did not end";
    // ms_until is positive while the deadline lies ahead, so its negation is how late recording
    // began. With deadline 5000 and a check at 5120, ms_until gives -120 and late_ms is 120.
    const int32_t late_ms = -ms_until(deadline, GetTickCount());
    EXPECT_GE(late_ms, 0) << "recording began before the countdown ended";
    EXPECT_LT(late_ms, 1000);
    record_a_frame();
    EXPECT_TRUE(minimize_grayed());
    EXPECT_TRUE(window_text(window).starts_with(L"Recording... "));
    key(VK_F1);
    EXPECT_TRUE(window_text(window).starts_with(L"Saving... "));
    wait_for_the_save();
    EXPECT_FALSE(minimize_grayed());
    EXPECT_EQ(capture_files(), std::vector<std::wstring>{L"out.gif"});
    EXPECT_EQ(window_text(window), std::wstring(rekko_title) + L"  -  F1 to record");
}

// Each control of capture_controls must cancel a 30 s countdown started by double click. KillTimer
// returns FALSE when no such timer exists, so FALSE proves the cancel already stopped timer 16.
TEST_F(recorder_states, every_record_key_cancels_a_countdown_without_files) {
    recorder->settings.countdown = 30;
    const std::vector<std::function<void()>> cancels = capture_controls(window);
    for (size_t i = 0; i < cancels.size(); ++i) {
        SCOPED_TRACE(i);
        double_click();
        ASSERT_EQ(recorder->state, recorder_state::countdown);
        cancels[i]();
        EXPECT_EQ(recorder->state, recorder_state::idle);
        EXPECT_FALSE(KillTimer(window, timer_capture)) << "timer 16 runs on in Idle";
        EXPECT_FALSE(minimize_grayed());
    }
    EXPECT_TRUE(capture_files().empty());
}

TEST_F(recorder_states, a_countdown_too_long_for_the_tick_counter_still_waits) {
    // Times 1000, the deadline does not fit a 32-bit tick count. The caption must show some
    // 2147483 seconds, the 24.8 days that 2^31 milliseconds make, not a wrapped, already-passed
    // deadline.
    recorder->settings.countdown = UINT32_MAX;  // seconds; in milliseconds past 32 bits
    key(VK_F1);
    // A deadline read as passed would start the recording on this first tick.
    wait_for_the_first_tick();
    EXPECT_EQ(recorder->state, recorder_state::countdown);
    EXPECT_TRUE(window_text(window).starts_with(L"Starting in 21474")) << "24.8 days";
    key(VK_F1);
    EXPECT_EQ(recorder->state, recorder_state::idle);
}

TEST_F(recorder_states, record_without_countdown_starts_at_once) {
    recorder->settings.countdown = 3;
    // Ctrl held with F1 skips the 3 s countdown. The keys are released at once so that later keys
    // are not read as Ctrl chords.
    hold_keys({VK_CONTROL});
    key(VK_F1);
    hold_keys({});
    EXPECT_EQ(recorder->state, recorder_state::recording);
    record_a_frame();
    command(command_record_now);
    wait_for_the_save();
    EXPECT_TRUE(file_exists(recorder->capture_folder + L"out.gif"));

    recorder->settings.countdown = 0;
    // With a countdown of 0 the double click also starts recording at once, and a second double
    // click stops and saves.
    double_click();
    EXPECT_EQ(recorder->state, recorder_state::recording);
    record_a_frame();
    double_click();
    wait_for_the_save();
    EXPECT_EQ(capture_files(), std::vector<std::wstring>{L"out.gif"});
}

// F2 and command_profile start profiling, which grabs without writing files. F2 or command_record
// end it, and F2 during a recording stops it and saves the GIF.
TEST_F(recorder_states, profiling_writes_nothing_and_f2_keeps_a_recording) {
    key(VK_F2);
    EXPECT_EQ(recorder->state, recorder_state::profiling);
    ASSERT_TRUE(pump_until([&] { return recorder->tick_count > 10; })) << "no profiling grabs";
    EXPECT_TRUE(window_text(window).starts_with(L"Profiling... "));
    key(VK_F2);
    EXPECT_EQ(recorder->state, recorder_state::idle);
    command(command_profile);
    EXPECT_EQ(recorder->state, recorder_state::profiling);
    command(command_record);
    EXPECT_EQ(recorder->state, recorder_state::idle);
    EXPECT_TRUE(capture_files().empty());

    command(command_record_now);
    record_a_frame();
    key(VK_F2);
    wait_for_the_save();
    EXPECT_EQ(capture_files(), std::vector<std::wstring>{L"out.gif"});
}

// Escape ends a recording with no GIF and leaves the frames deleted. It does not minimize the
// window.
TEST_F(recorder_states, escape_throws_a_recording_away) {
    command(command_record_now);
    record_a_frame();
    key(VK_ESCAPE);
    EXPECT_EQ(recorder->state, recorder_state::idle);
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(capture_files().empty());
}

TEST_F(recorder_states, closing_the_window_throws_the_recording_away_and_saves_the_settings) {
    // The move is wrapped in enter and exit size-move messages, as a drag would be. The ini is
    // deleted, so the reload can only see what closing the window wrote: left 200, bottom 150 +
    // 200 = 350.
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    MoveWindow(window, 200, 150, 300, 200, TRUE);
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    DeleteFileW(recorder->settings.ini_path.c_str());
    command(command_record_now);
    record_a_frame();
    close_window();
    EXPECT_TRUE(recorder->destroyed);
    EXPECT_EQ(recorder->state, recorder_state::idle);
    EXPECT_TRUE(capture_files().empty());
    rekko reloaded;
    ASSERT_TRUE(reloaded.init(folder));
    EXPECT_EQ(reloaded.settings.window_rect.left, 200);
    EXPECT_EQ(reloaded.settings.window_rect.bottom, 350);
}

TEST_F(recorder_states,
       a_failed_grab_keeps_the_recording_then_tells_and_spares_the_next_countdown) {
    message_box_watcher boxes;
    command(command_record_now);
    record_a_frame();
    // Set by the test, as the grabber sets it. The recorder must save the frames it has as a GIF,
    // show one box, and return to Idle.
    recorder->capture_failed = true;  // what the grabber does when a grab fails
    ASSERT_TRUE(pump_until([&] { return boxes.texts().size() == 1; }))
        << "the failure was not told";
    EXPECT_EQ(boxes.texts()[0], L"Regrettably something somewhere didn't work. Capture failed.");
    EXPECT_EQ(recorder->state, recorder_state::idle);
    EXPECT_EQ(capture_files(), std::vector<std::wstring>{L"out.gif"});

    recorder->settings.countdown = 30;
    key(VK_F1);
    // The flag of the failed capture would cancel the countdown on timer 16's first tick.
    wait_for_the_first_tick();
    EXPECT_EQ(recorder->state, recorder_state::countdown);
    EXPECT_EQ(boxes.texts().size(), 1u);
    key(VK_ESCAPE);
}

// During a countdown Ctrl+Right widens the frame by one pixel. While recording or profiling,
// Ctrl+Right and Ctrl+Shift+Down are refused, but plain arrows still move it one pixel each.
TEST_F(recorder_states, a_running_capture_keeps_its_size_but_the_frame_still_moves) {
    recorder->settings.countdown = 30;
    key(VK_F1);
    RECT before{}, after{};
    GetWindowRect(window, &before);
    hold_keys({VK_CONTROL, VK_RIGHT});
    key(VK_RIGHT);
    GetWindowRect(window, &after);
    EXPECT_EQ(after.right, before.right + 1) << "the countdown has taken no frame yet";
    key(VK_ESCAPE);

    for (uint16_t start : {command_record_now, command_profile}) {
        command(start);
        ASSERT_NE(recorder->state, recorder_state::idle);
        RECT started{};
        GetClientRect(window, &started);
        // A RECT is two POINTs in a row, so this maps the client rectangle's corners to screen
        // coordinates, the space capture_rect is in.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&started), 2);
        GetWindowRect(window, &before);
        hold_keys({VK_CONTROL, VK_RIGHT});
        key(VK_RIGHT);
        hold_keys({VK_CONTROL, VK_SHIFT, VK_DOWN});
        key(VK_DOWN);
        GetWindowRect(window, &after);
        EXPECT_TRUE(EqualRect(&before, &after)) << "sizing is refused while capturing";
        hold_keys({VK_RIGHT, VK_DOWN});
        key(VK_RIGHT);
        hold_keys({});
        GetWindowRect(window, &after);
        EXPECT_EQ(after.left, before.left + 1);
        EXPECT_EQ(after.top, before.top + 1);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        // The grabs after the move take the frame's new place; capture_rect is the grabber's
        // until the capture has ended.
        const uint64_t moved_at = recorder->tick_count;
        // More than two ticks after the move, so at least one grab has taken the frame's new place
        // before Escape ends the capture.
        ASSERT_TRUE(pump_until([&] { return recorder->tick_count > moved_at + 2; }))
            << "no grabs after the move";
        key(VK_ESCAPE);
        EXPECT_EQ(recorder->state, recorder_state::idle);
        EXPECT_EQ(recorder->capture_rect.left, started.left + 1);
        EXPECT_EQ(recorder->capture_rect.top, started.top + 1);
        EXPECT_EQ(recorder->capture_rect.right - recorder->capture_rect.left,
                  started.right - started.left);
    }
}

TEST_F(recorder_states, a_mouse_move_during_a_capture_saves_the_frame_the_user_gets_back) {
    // Rows: a drag by the caption, and the move of nothing that the first click of the double
    // click that stops a recording starts.
    const POINT moves[] = {{13, 7}, {0, 0}};
    // After Escape, settings.window_rect must equal the idle window. A reload from the ini must
    // keep the same width, for a real drag and for a move of zero.
    for (const POINT& by : moves) {
        SCOPED_TRACE(testing::Message() << by.x << "," << by.y);
        command(command_record_now);
        ASSERT_EQ(recorder->state, recorder_state::recording);
        SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
        RECT outer{};
        GetWindowRect(window, &outer);
        MoveWindow(window, outer.left + by.x, outer.top + by.y, outer.right - outer.left,
                   outer.bottom - outer.top, TRUE);
        SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
        key(VK_ESCAPE);
        ASSERT_EQ(recorder->state, recorder_state::idle);

        RECT idle{};
        GetWindowRect(window, &idle);
        EXPECT_EQ(recorder->settings.window_rect, as_rect32(idle));
        rekko reloaded;
        ASSERT_TRUE(reloaded.init(folder));
        EXPECT_EQ(reloaded.settings.window_rect.right - reloaded.settings.window_rect.left,
                  idle.right - idle.left)
            << "the next start would show a smaller frame";
    }
}

TEST_F(recorder_states, minimizing_during_the_countdown_ends_it_quietly) {
    // Rows: the system's minimize (a click on the taskbar button), and the system menu's item,
    // which is grayed from the countdown on but can still be sent.
    const WPARAM minimizes[] = {SC_MINIMIZE, command_minimize};
    message_box_watcher boxes;
    recorder->settings.countdown = 1;
    // Both minimize routes must end the countdown at once. The loop then waits until the clock is
    // 200 ms past the old deadline to prove no recording starts and no box appears, and restores
    // the window for the next row.
    for (const WPARAM minimize : minimizes) {
        SCOPED_TRACE(minimize);
        key(VK_F1);
        ASSERT_EQ(recorder->state, recorder_state::countdown);
        EXPECT_TRUE(minimize_grayed());
        const uint32_t deadline = recorder->countdown_end_ms;
        SendMessageW(window, WM_SYSCOMMAND, minimize, 0);
        EXPECT_TRUE(IsIconic(window));
        EXPECT_EQ(recorder->state, recorder_state::idle);
        EXPECT_FALSE(minimize_grayed());
        // Past the countdown's end: nothing starts, nothing is told.
        ASSERT_TRUE(pump_until([&] { return ms_until(deadline, GetTickCount()) < -200; }))
            << "the clock did not pass the countdown's end";
        EXPECT_EQ(recorder->state, recorder_state::idle);
        EXPECT_TRUE(boxes.texts().empty());
        ShowWindow(window, SW_RESTORE);
    }
    EXPECT_TRUE(capture_files().empty());
}

// ms_until is deadline minus now read as a signed 32-bit value, so it stays right across the wrap.
// 0x700 - 0xFFFFFF00 wraps to 0x800, and 0xFFFFFF00 - 0x100 gives 0xFFFFFE00, which is -0x200.
TEST(ms_until, is_right_across_the_wrap_of_the_tick_counter) {
    struct {
        uint32_t deadline, now;
        int32_t expected;
    } cases[] = {
        {1000, 400, 600},
        {400, 1000, -600},
        {0x00000700, 0xFFFFFF00, 0x800},
        {0xFFFFFF00, 0x00000100, -0x200},
        {5, 5, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ms_until(c.deadline, c.now), c.expected) << c.deadline << " " << c.now;
    }
}
