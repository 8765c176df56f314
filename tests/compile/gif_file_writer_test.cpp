/*
 * Checks the writer that puts GIF bytes into an open file. Writes go in at once and move the file
 * position, and allocate gives zeroed memory. After a failed write, ok stays false, the first
 * error is kept and later writes are skipped.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "gif/gif_file_writer.h"
#include "tests/support/temp_folder.h"

TEST(gif_file_writer, writes_go_straight_to_the_file) {
    temp_folder dir("compile-writer");
    writer sink;
    ASSERT_TRUE(sink.file.open(dir.path_of("out.gif"), file_access::generic_write,
                               file_access::share_none, file_access::create_always,
                               file_access::attribute_normal));
    sink.write("GIF89a", 6);
    sink.write("\x3B", 1);
    EXPECT_TRUE(sink.ok);
    // 6 + 1 = 7: the position counts every byte handed over, with no close or flush first.
    EXPECT_EQ(sink.file.position, 7u);

    auto* block = static_cast<uint8_t*>(sink.allocate(4096));
    for (size_t i = 0; i < 4096; ++i) {
        ASSERT_EQ(block[i], 0) << i;
    }
    sink.deallocate(block);
}

TEST(gif_file_writer, the_first_failed_write_is_kept_and_later_writes_are_skipped) {
    temp_folder dir("compile-writer-fails");
    dir.write("out.gif", "");
    writer sink;
    // A handle open for reading only: every write fails at the platform.
    ASSERT_TRUE(sink.file.open(dir.path_of("out.gif"), file_access::generic_read,
                               file_access::share_read, file_access::open_existing, 0));
    sink.write("GIF89a", 6);
    EXPECT_FALSE(sink.ok);
    EXPECT_EQ(sink.file.last_error.operation, "WriteFile");
    EXPECT_EQ(sink.file.last_error.details, "6");

    // Cleared so that any error seen after the next write could only come from a new attempt.
    sink.file.last_error.clear();
    sink.write("\x3B", 1);
    EXPECT_FALSE(sink.ok);
    EXPECT_TRUE(sink.file.last_error.operation.empty());  // not even tried
    EXPECT_EQ(sink.file.position, 0u);
}
