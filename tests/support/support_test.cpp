// The test support that every other test leans on: a folder of its own that goes with
// everything in it, a deadline that ends a hung test with a line saying what it waited for,
// and another program run with a deadline of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "diag/file_handle.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"
#include "text/text.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool exists(const std::wstring& path) {
    file_handle file;
    return file.open(path, file_access::generic_read, file_access::share_read,
                     file_access::open_existing, 0);
}

}  // namespace

TEST(temp_folder, is_a_folder_of_its_own_removed_with_all_it_holds) {
    std::wstring folder, kept_path, deep_file;
    {
        const temp_folder one("support");
        const temp_folder two("support");
        folder = one.folder();
        EXPECT_NE(folder, two.folder());
        EXPECT_NE(one.folder_name().find("support-"), std::string::npos) << one.folder_name();
        kept_path = one.write("read-only.txt", "x");
#ifdef _WIN32
        ASSERT_TRUE(SetFileAttributesW(kept_path.c_str(), FILE_ATTRIBUTE_READONLY));
#endif
        deep_file = one.make_deep_folder(300) + L"deep.txt";
        file_handle deep;
        ASSERT_TRUE(deep.open(deep_file, file_access::generic_write, file_access::share_none,
                              file_access::create_always, 0));
        ASSERT_TRUE(exists(kept_path));
    }
    EXPECT_FALSE(exists(kept_path));
    EXPECT_FALSE(exists(deep_file));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(wide_to_utf8(folder))));
}

TEST(watchdog, ends_the_program_naming_what_it_waited_for_and_only_when_late) {
    EXPECT_EXIT(
        {
            const watchdog late("the answer", std::chrono::seconds(1), [] { return "none came"; });
            std::promise<void>().get_future().wait();
        },
        testing::ExitedWithCode(1), "waited 1 s for the answer; none came");
    const watchdog in_time("nothing", std::chrono::seconds(1));
}

// Run only by the test below, as a program that hangs.
TEST(run_program, DISABLED_hangs) {
    std::promise<void>().get_future().wait();
}

TEST(run_program, ends_a_program_that_outlasts_its_limit_and_says_so) {
    const temp_folder dir("run");
    const std::wstring self = built_program("test_support_test");
    const program_result hung = run_program(
        self, {"--gtest_also_run_disabled_tests", "--gtest_filter=run_program.DISABLED_hangs"},
        dir.folder(), 2);
    EXPECT_EQ(hung.exit_code, -1);
    EXPECT_TRUE(hung.err.ends_with(program_hang_line(2))) << hung.err;

    const program_result ended = run_program(self, {"--gtest_list_tests"}, dir.folder(), 60);
    EXPECT_EQ(ended.exit_code, 0) << ended.err;
    EXPECT_NE(ended.out.find("DISABLED_hangs"), std::string::npos) << ended.out;
}
