/*
 * Tests read_whole_file. It reads a whole file into a string when the file's size is at most the
 * given limit, and leaves the string unchanged when it fails. When a pointer to an api_error is
 * given, a success clears it and a failure fills it with the reason: CheckFileSize when the file
 * is over the limit, and CreateFile when the open fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "diag/file_handle.h"
#include "diag/whole_file.h"
#include "tests/support/temp_folder.h"
#include "text/text.h"

namespace {

using namespace file_access;

std::string bytes(size_t count) {
    std::string text(count, 'a');
    // The NUL in the middle shows that reading does not stop at a NUL byte.
    text[count / 2] = '\0';  // NUL bytes are content like any other
    return text;
}

}  // namespace

TEST(read_whole_file, reads_up_to_the_limit_and_refuses_one_byte_more_saying_so) {
    temp_folder dir("rwf-limit");
    // The limit includes its own value: 8192 bytes pass and 8193 are refused.
    const std::wstring exact = dir.write("exact.ini", bytes(8192));
    const std::wstring over = dir.write("over.ini", bytes(8193));

    std::string content = "old";
    api_error failure;
    // Filling the record in advance shows that a successful read clears it.
    failure.set("Earlier", 1, nullptr);
    EXPECT_TRUE(read_whole_file(exact, content, 8192, &failure));
    EXPECT_EQ(content, bytes(8192));
    EXPECT_EQ(failure.operation, "") << "a read that worked leaves no reason";

    content = "old";
    EXPECT_FALSE(read_whole_file(over, content, 8192, &failure));
    EXPECT_EQ(content, "old");
    EXPECT_EQ(failure.operation, "CheckFileSize");
    EXPECT_EQ(failure.code, no_system_code);
    EXPECT_EQ(failure.details, "File [" + wide_to_utf8(over) + "] is too big, 8193 bytes");
}

TEST(read_whole_file, an_empty_file_is_an_empty_text) {
    temp_folder dir("rwf-empty");
    std::string content = "old";
    // An empty file passes a limit of 0 and gives an empty string in place of the old text.
    EXPECT_TRUE(read_whole_file(dir.write("empty.txt", ""), content, 0));
    EXPECT_EQ(content, "");
}

TEST(read_whole_file, a_missing_or_locked_file_fails_with_the_open_as_the_reason) {
    temp_folder dir("rwf-fail");
    const std::wstring locked = dir.write("locked.ini", "max_fps 30\r\n");
    file_handle holder;
    // Holding the file with share_none makes any other open of it fail.
    ASSERT_TRUE(holder.open(locked, generic_read | generic_write, share_none, open_existing, 0));

    for (const std::wstring& path : {dir.path_of("missing.ini"), locked}) {
        std::string content = "old";
        api_error failure;
        EXPECT_FALSE(read_whole_file(path, content, 8192, &failure));
        EXPECT_EQ(content, "old");
        EXPECT_EQ(failure.operation, "CreateFile") << wide_to_utf8(path);
        EXPECT_NE(failure.code, 0u) << wide_to_utf8(path);
    }
    std::string content;
    // The reason pointer is optional, and the read fails the same way without it.
    EXPECT_FALSE(read_whole_file(locked, content, 8192)) << "the same without a reason";
}
