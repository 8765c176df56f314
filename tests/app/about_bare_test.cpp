// A program file without a version resource: the About command shows nothing.
#include <gtest/gtest.h>

#include "app/program_file.h"
#include "tests/app/recorder_fixture.h"

using recorder_without_resources = recorder_fixture;

TEST_F(recorder_without_resources, about_shows_nothing) {
    VS_FIXEDFILEINFO info;
    ASSERT_FALSE(get_fixed_version_info(info));
    message_box_watcher boxes;
    // A box would be shown, and closed by the watcher, before the command returns.
    SendMessageW(window, WM_SYSCOMMAND, command_about, 0);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(recorder->state, recorder_state::idle);
    EXPECT_EQ(window_text(window), std::wstring(rekko_title) + L"  -  F1 to record");
}
