/*
 * Tests read_whole_file against files written into a temporary folder: a size limit that admits
 * exactly the limit and refuses one byte more, an empty file, and files that are missing or held
 * open without sharing. A recording logger keeps each formatted line so a test can check what a
 * failure reports. On every failure the output string must keep what it held before.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "diag/file_handle.h"
#include "settings/ini_file.h"
#include "tests/settings/temp_folder.h"
#include "text/text.h"

namespace {

using namespace file_access;

// Keeps every printed line; lives on the heap like every counted logger.
class recording_logger : public logger {
  public:
    // The level is dropped, so each kept line is just the formatted text, trailing newline
    // included.
    void print(int32_t, const char* format, ...) override {
        va_list args;
        va_start(args, format);
        lines.push_back(vformat_string(format, args));
        va_end(args);
    }
    void flush() override {}
    std::vector<std::string> lines;
};

struct logger_ref {
    recording_logger* log = new recording_logger;
    // Freed through release rather than delete; the test reads ref.log->lines while ref is still
    // in scope.
    ~logger_ref() { log->release(); }
};

// With a NUL in the middle, a reader that stopped at the first NUL would return a shorter string
// and fail the comparison; bytes(8192) puts it at index 4096.
std::string bytes(size_t count) {
    std::string text(count, 'a');
    text[count / 2] = '\0';  // NUL bytes are content like any other
    return text;
}

}  // namespace

TEST(read_whole_file, reads_up_to_the_limit_and_refuses_one_byte_more) {
    temp_folder dir("rwf-limit");
    const std::wstring exact = dir.write("exact.ini", bytes(8192));
    const std::wstring over = dir.write("over.ini", bytes(8193));
    logger_ref ref;

    std::string content = "old";
    // 8192 bytes against a limit of 8192 is not too big, so the read succeeds and nothing is
    // logged.
    EXPECT_TRUE(read_whole_file(exact, content, 8192, ref.log));
    EXPECT_EQ(content, bytes(8192));
    EXPECT_TRUE(ref.log->lines.empty());

    content = "old";
    // One byte over the limit is refused before anything is copied: content stays "old" and one
    // line names the path and its size.
    EXPECT_FALSE(read_whole_file(over, content, 8192, ref.log));
    EXPECT_EQ(content, "old");
    ASSERT_EQ(ref.log->lines.size(), 1u);
    EXPECT_EQ(ref.log->lines[0], "File [" + wide_to_utf8(over) + "] is too big, 8193 bytes\n");
}

TEST(read_whole_file, an_empty_file_is_an_empty_text) {
    temp_folder dir("rwf-empty");
    std::string content = "old";
    // A limit of 0 still admits a 0-byte file, and content is cleared rather than left as "old".
    EXPECT_TRUE(read_whole_file(dir.write("empty.txt", ""), content, 0));
    EXPECT_EQ(content, "");
}

TEST(read_whole_file, a_missing_or_locked_file_fails_with_the_open_reported) {
    temp_folder dir("rwf-fail");
    const std::wstring locked = dir.write("locked.ini", "max_fps 30\r\n");
    file_handle holder;
    // Opened with share_none, so any other open of this file fails while holder lives.
    ASSERT_TRUE(holder.open(locked, generic_read | generic_write, share_none, open_existing, 0));
    logger_ref ref;

    // Both files fail at the open, so each logs one line beginning with the CreateFile() failure.
    for (const std::wstring& path : {dir.path_of("missing.ini"), locked}) {
        std::string content = "old";
        EXPECT_FALSE(read_whole_file(path, content, 8192, ref.log));
        EXPECT_EQ(content, "old");
    }
    ASSERT_EQ(ref.log->lines.size(), 2u);
    for (const std::string& line : ref.log->lines) {
        EXPECT_EQ(line.rfind("CreateFile() failed with ", 0), 0u) << line;
    }
    // Without a logger the same failures go to the shared null logger.
    std::string content;
    // Only the result is checked here; no logger is passed.
    EXPECT_FALSE(read_whole_file(locked, content, 8192));
}
