/*
 * Tests how api_error turns a failed call into one line of text, how set and clear fill and reset
 * its fields, how api_error_logger keeps the latest record and passes it to a logger only when it
 * was given one, and how loggers count references. The table's rows show the text's rules. A code
 * of 0xFFFFFFFF prints no code. Codes from 0x10000000 upward print in hex, and smaller ones print
 * in decimal. Details that are null or empty add nothing after the code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/api_error.h"
#include "tests/support/lines.h"
#include "text/text.h"

TEST(api_error, to_text_as_a_table) {
    struct row {
        const char* operation;
        uint32_t code;
        const char* details;
        const char* text;
    };
    const std::vector<row> rows = {
        {"FlushFileBuffer", 5, nullptr, "FlushFileBuffer() failed with 5"},
        {"CheckFileWrite", 0xFFFFFFFF, "1078", "CheckFileWrite() failed, 1078"},
        {"ReadFile", 0x10000000, nullptr, "ReadFile() failed with 10000000"},
        {"GetFileSize", 0x0FFFFFFF, "", "GetFileSize() failed with 268435455"},
        {"CreateFile", 0x80070005, "x", "CreateFile() failed with 80070005, x"},
    };
    for (const row& r : rows) {
        api_error e;
        // A format is passed only when the row has details, so the null row takes the no-format
        // path and the "" row takes the empty-details path.
        e.set(r.operation, r.code, r.details ? "%s" : nullptr, r.details);
        EXPECT_EQ(e.to_text(), r.text);
    }
}

TEST(api_error, details_longer_than_the_format_buffer_come_out_empty) {
    api_error e;
    // 1100 characters overflow the format buffer, so the details are left empty rather than cut
    // short.
    e.set("WriteFile", 5, "%s %lu", std::string(1100, 'p').c_str(), 7u);
    EXPECT_EQ(e.details, "");
    e.clear();
    EXPECT_EQ(e.operation, "");
    EXPECT_EQ(e.code, 0u);
}

TEST(api_error_logger, keeps_the_latest_record_and_prints_only_to_a_real_logger) {
    api_error_logger quiet;
    // Without a logger each report only overwrites last_error, so the CreateFile record is gone
    // after the ReadFile one.
    quiet.report("CreateFile", 2, "%s", "a");
    quiet.report("ReadFile", 38, nullptr);
    EXPECT_EQ(quiet.last_error.to_text(), "ReadFile() failed with 38");

    int destroyed = 0;
    auto* log = new line_logger(&destroyed);
    {
        // loud holds its own reference, which it drops when it dies; the creator's reference keeps
        // destroyed at 0 until the release below.
        api_error_logger loud(log);
        loud.report("WriteFile", 112, "%lu", 10u);
        ASSERT_EQ(log->lines.size(), 1u);
        EXPECT_EQ(log->lines[0], "0:WriteFile() failed with 112, 10\n");
    }
    EXPECT_EQ(destroyed, 0) << "the creator still holds its reference";
    EXPECT_TRUE(log->release());
    EXPECT_EQ(destroyed, 1);
}

TEST(ref_counted, last_release_frees_and_the_shared_null_logger_is_never_freed) {
    int destroyed = 0;
    auto* log = new line_logger(&destroyed);
    // With the count at two, the first release returns false and the second returns true and
    // deletes the logger.
    log->add_ref();
    EXPECT_FALSE(log->release());
    EXPECT_TRUE(log->release());
    EXPECT_EQ(destroyed, 1);

    for (int i = 0; i < 3; ++i) {
        // The shared null logger never reaches a last release, however often it is released, and
        // it drops every print whatever its first argument.
        EXPECT_FALSE(shared_null_logger().release());
    }
    shared_null_logger().print(7, "%s", "dropped");
    shared_null_logger().print(-1, "%s", "dropped");
}
