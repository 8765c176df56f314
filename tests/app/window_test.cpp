// The recorder window at rest: its decoration, the caption texts, keyboard moving and sizing,
// the end of a mouse move or size, the hit test, minimizing and the About box.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/program_file.h"
#include "rekko_version.h"
#include "tests/app/recorder_fixture.h"
#include "tests/support/rects.h"
#include "text/text.h"

namespace {

const std::wstring idle_caption = std::wstring(rekko_title) + L"  -  F1 to record";

RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::wstring size_caption(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return format_wstring(L"[ %u x %u ]", static_cast<uint32_t>(client.right),
                          static_cast<uint32_t>(client.bottom));
}

// The size of an icon's picture; 0 x 0 for no icon.
SIZE icon_size(HICON icon) {
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) {
        return {0, 0};
    }
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {colour.bmWidth, colour.bmHeight};
}

}  // namespace

using recorder_window = recorder_fixture;

TEST_F(recorder_window, is_a_topmost_colour_keyed_frame_with_the_program_icon) {
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TOPMOST),
              WS_EX_LAYERED | WS_EX_TOPMOST);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(255, 0, 0));
    EXPECT_EQ(flags & LWA_COLORKEY, static_cast<DWORD>(LWA_COLORKEY));
    // Each icon at the size the system shows it, not one size scaled for both.
    const SIZE small_icon =
        icon_size(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)));
    EXPECT_EQ(small_icon.cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(small_icon.cy, GetSystemMetrics(SM_CYSMICON));
    const SIZE big_icon =
        icon_size(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)));
    EXPECT_EQ(big_icon.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(big_icon.cy, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(as_rect32(window_rect(window)), recorder->settings.window_rect);
    EXPECT_EQ(window_text(window), idle_caption);
}

TEST_F(recorder_window, system_menu_ends_with_about_and_its_minimize_comes_to_the_recorder) {
    HMENU menu = GetSystemMenu(window, FALSE);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(command_about));
    wchar_t text[64] = {};
    GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"About...");
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, count - 2, TRUE, &separator));
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
    EXPECT_EQ(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(menu, command_minimize, MF_BYCOMMAND), static_cast<UINT>(-1));

    SendMessageW(window, WM_SYSCOMMAND, command_minimize, 0);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_EQ(window_text(window), rekko_title);
    ShowWindow(window, SW_RESTORE);
    EXPECT_EQ(window_text(window), idle_caption);
}

TEST_F(recorder_window, escape_when_idle_minimizes) {
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_EQ(window_text(window), rekko_title);
    EXPECT_EQ(recorder->state, recorder_state::idle);
}

TEST_F(recorder_window, arrow_keys_move_and_size_the_frame_one_pixel_at_a_time) {
    struct {
        std::initializer_list<int> keys;
        RECT change;  // added to left, top, right, bottom
        bool shows_size;
    } cases[] = {
        {{VK_LEFT, VK_UP}, {-1, -1, -1, -1}, false},
        {{VK_RIGHT}, {1, 0, 1, 0}, false},
        {{VK_LEFT, VK_RIGHT}, {0, 0, 0, 0}, false},
        {{VK_CONTROL, VK_RIGHT}, {0, 0, 1, 0}, true},
        {{VK_CONTROL, VK_UP, VK_LEFT}, {0, 0, -1, -1}, true},
        {{VK_CONTROL, VK_SHIFT, VK_RIGHT}, {1, 0, 0, 0}, true},
        {{VK_CONTROL, VK_SHIFT, VK_DOWN}, {0, 1, 0, 0}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.change.left << c.change.top << c.change.right << c.change.bottom);
        const RECT before = window_rect(window);
        hold_keys(c.keys);
        SendMessageW(window, WM_KEYDOWN, *(c.keys.end() - 1), 0);
        const RECT after = window_rect(window);
        EXPECT_EQ(after.left - before.left, c.change.left);
        EXPECT_EQ(after.top - before.top, c.change.top);
        EXPECT_EQ(after.right - before.right, c.change.right);
        EXPECT_EQ(after.bottom - before.bottom, c.change.bottom);
        EXPECT_EQ(recorder->show_size, c.shows_size);
        EXPECT_EQ(window_text(window), c.shows_size ? size_caption(window) : idle_caption);
        hold_keys({});
        // The size display ends on its own after a second.
        ASSERT_TRUE(pump_until([&] { return window_text(window) == idle_caption; }))
            << "the size display did not end";
    }
    // Keyboard moves and sizes are not saved by themselves.
    EXPECT_EQ(recorder->settings.window_rect.left, 100);
    EXPECT_EQ(recorder->settings.window_rect.right, 500);
    EXPECT_FALSE(file_exists(recorder->settings.ini_path));
}

TEST_F(recorder_window, a_mouse_move_or_size_shows_the_size_and_saves_a_changed_rectangle) {
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(window_text(window), size_caption(window));
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(window_text(window), idle_caption);
    EXPECT_FALSE(file_exists(recorder->settings.ini_path)) << "nothing changed, nothing saved";

    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    MoveWindow(window, 150, 120, 333, 222, TRUE);
    EXPECT_EQ(window_text(window), size_caption(window)) << "live while sizing";
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(window_text(window), idle_caption);
    EXPECT_EQ(recorder->settings.window_rect, (rect32{150, 120, 483, 342}));
    EXPECT_TRUE(file_exists(recorder->settings.ini_path));
}

TEST_F(recorder_window, hit_test_refuses_sizing_borders_while_not_idle) {
    const RECT r = window_rect(window);
    const LPARAM right_border = MAKELPARAM(r.right - 1, (r.top + r.bottom) / 2);
    const LPARAM caption =
        MAKELPARAM((r.left + r.right) / 2,
                   r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, right_border), HTRIGHT);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, caption), HTCAPTION);
    recorder->settings.countdown = 30;
    SendMessageW(window, WM_KEYDOWN, VK_F1, 0);
    ASSERT_EQ(recorder->state, recorder_state::countdown);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, right_border), HTBORDER);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, caption), HTCAPTION);
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, right_border), HTRIGHT);
}

TEST_F(recorder_window, caption_shows_countdown_recording_and_profiling) {
    const uint64_t second = 1000 * 1000;
    struct {
        recorder_state state;
        int64_t started_us_ago;
        uint64_t ticks, frames;
        std::wstring expected;
    } cases[] = {
        {recorder_state::recording, 2500 * 1000, 25, 25,
         L"Recording... 2.5 sec,  25 frames,  10.0 fps"},
        {recorder_state::recording, 5 * second, 50, 1,
         L"Recording... 5.0 sec,  1 frames,  10.0 fps"},
        {recorder_state::profiling, 2 * second, 1998, 0, L"Profiling... 999.0 fps"},
        // A start that the clock has not reached yet: no time has passed, no rate.
        {recorder_state::recording, -int64_t(second), 0, 0,
         L"Recording... 0.0 sec,  0 frames,  0.0 fps"},
        {recorder_state::profiling, -int64_t(second), 3, 0, L"Profiling... 0.0 fps"},
        {static_cast<recorder_state>(7), 0, 0, 0, idle_caption},
    };
    for (auto& c : cases) {
        recorder->start_us = clock_us() - c.started_us_ago;
        recorder->tick_count = c.ticks;
        recorder->frames_written = c.frames;
        recorder->state = c.state;
        recorder->update_status();
        recorder->state = recorder_state::idle;
        EXPECT_EQ(window_text(window), c.expected);
    }
    recorder->state = recorder_state::countdown;
    recorder->countdown_end_ms = GetTickCount() + 3000;
    recorder->update_status();
    recorder->state = recorder_state::idle;
    EXPECT_EQ(window_text(window), L"Starting in 3.0 ...");
}

TEST_F(recorder_window, about_shows_the_version_of_the_program_with_its_icon) {
    // The test program carries the recorder's resources, so the box names the version set in
    // the build, as the release's name and rekko-gif --version do.
    message_box_watcher boxes;
    SendMessageW(window, WM_SYSCOMMAND, command_about, 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], std::wstring(rekko_title) + L" " +
                                    utf8_to_wide(REKKO_VERSION_TEXT) + L"\nMade by the " +
                                    rekko_title + L" developers.");
    // The program's own icon, not one of the standard message-box icons.
    HICON shown = boxes.last_icon();
    ASSERT_NE(shown, nullptr);
    HICON program = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon_program));
    EXPECT_EQ(icon_pixels(shown), icon_pixels(program));
    EXPECT_NE(icon_pixels(shown), icon_pixels(LoadIconW(nullptr, IDI_HAND)));
    DestroyIcon(shown);
    EXPECT_EQ(recorder->state, recorder_state::idle);
}

TEST(format_version, shows_the_parts_that_are_not_zero_at_the_end) {
    struct {
        uint32_t ms, ls;
        const char* expected;
    } cases[] = {
        {0x00010002, 0x00030004, "1.2.3.4"}, {0x00010002, 0x00030000, "1.2.3"},
        {0x00010002, 0x00000000, "1.2"},     {0x00010002, 0x00000004, "1.2.0.4"},
        {0x00000000, 0x00000000, "0.0"},     {0xFFFF0000, 0x0000FFFF, "65535.0.0.65535"},
    };
    for (auto& c : cases) {
        VS_FIXEDFILEINFO info{};
        info.dwFileVersionMS = c.ms;
        info.dwFileVersionLS = c.ls;
        EXPECT_EQ(format_version(info), c.expected);
    }
}

// The version block as the resource compiler wrote it into this test program, and damaged
// copies of it: read as the build set it, or refused without reading past the bytes.
TEST(parse_fixed_version_info, reads_the_resource_compilers_block_and_refuses_damaged_ones) {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_NE(found, nullptr);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
    const std::vector<uint8_t> block(data, data + SizeofResource(nullptr, found));

    VS_FIXEDFILEINFO info{};
    ASSERT_TRUE(parse_fixed_version_info(block, info));
    EXPECT_EQ(info.dwFileVersionMS,
              static_cast<DWORD>(REKKO_VERSION_MAJOR << 16 | REKKO_VERSION_MINOR));
    EXPECT_EQ(info.dwFileVersionLS,
              static_cast<DWORD>(REKKO_VERSION_THIRD << 16 | REKKO_VERSION_FOURTH));
    VS_FIXEDFILEINFO loaded{};
    ASSERT_TRUE(get_fixed_version_info(loaded));
    EXPECT_EQ(loaded.dwFileVersionMS, info.dwFileVersionMS);
    EXPECT_EQ(loaded.dwFileVersionLS, info.dwFileVersionLS);

    // Offsets in the block: its length (0), its value's length (2), the key (6), the fixed
    // part (40) with its signature first.
    const struct {
        const char* damage;
        std::function<void(std::vector<uint8_t>&)> apply;
    } cases[] = {
        {"no bytes", [](auto& b) { b.clear(); }},
        {"cut inside the key", [](auto& b) { b.resize(20); }},
        {"cut inside the fixed part", [](auto& b) { b.resize(60); }},
        {"cut after the fixed part, shorter than its length", [](auto& b) { b.resize(92); }},
        {"a length beyond the bytes", [](auto& b) { b[0] = 0xFF, b[1] = 0xFF; }},
        {"a length shorter than the fixed part", [](auto& b) { b[0] = 60, b[1] = 0; }},
        {"no value", [](auto& b) { b[2] = 0, b[3] = 0; }},
        {"another key", [](auto& b) { b[6] = 'W'; }},
        {"a wrong signature", [](auto& b) { b[40] ^= 1; }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged = block;
        c.apply(damaged);
        VS_FIXEDFILEINFO untouched{};
        untouched.dwFileVersionMS = 0x12345678;
        EXPECT_FALSE(parse_fixed_version_info(damaged, untouched)) << c.damage;
        EXPECT_EQ(untouched.dwFileVersionMS, 0x12345678u) << c.damage;
    }
}
