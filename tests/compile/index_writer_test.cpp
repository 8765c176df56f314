// The grabber's index on a disk that fills up part way through a write: cut back, it holds
// complete lines and at most the name of a frame whose file is whole, and goes on from there.
#include <gtest/gtest.h>

#include <string>

#include "gif/capture_format.h"
#include "gif/index_writer.h"
#include "tests/compile/capture_fixture.h"
#include "text/text.h"
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#endif

namespace {

constexpr const char* full_text =
    "frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0004.bmp  100100\n";

}  // namespace

TEST(index_writer, writes_lines_in_two_pieces) {
    capture_fixture capture("index-writer");
    index_writer index;
    ASSERT_TRUE(index.open(capture.dir.path_of("index.txt")));
    EXPECT_FALSE(index.line_open());
    ASSERT_TRUE(index.add_name("frame-0000.bmp"));
    EXPECT_TRUE(index.line_open());
    EXPECT_EQ(capture.size_of("index.txt"), 14u);
    ASSERT_TRUE(index.close_line(33400));
    EXPECT_FALSE(index.line_open());
    ASSERT_TRUE(index.add_name("frame-0001.bmp") && index.close_line(33300));
    ASSERT_TRUE(index.add_name("frame-0004.bmp") && index.close_line(100100));
    index.close();
    EXPECT_EQ(capture.read("index.txt"), full_text);
}

#ifndef _WIN32
namespace {

// The file as it is on disk while the writer still holds it (the folder's own reader would
// wait for the writer's lock).
std::string on_disk(const capture_fixture& capture) {
    std::ifstream in(wide_to_utf8(capture.dir.path_of("index.txt")), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The writes of the three frames above, in the grabber's order, until one fails; false when
// one did.
bool write_frames(index_writer& index) {
    return index.add_name("frame-0000.bmp") && index.close_line(33400) &&
           index.add_name("frame-0001.bmp") && index.close_line(33300) &&
           index.add_name("frame-0004.bmp") && index.close_line(100100);
}

}  // namespace

TEST(index_writer, a_write_cut_short_by_a_full_disk_is_cut_back_to_what_the_frames_match) {
    // A file size limit makes the kernel take only part of the write that crosses it, as a
    // disk does when it fills up.
    struct {
        uint64_t limit;
        const char* after_cut;
        bool line_open;
    } cases[] = {
        {0, "", false},                                       // nothing goes in
        {8, "", false},                                       // in the first name
        {16, "frame-0000.bmp", true},                         // in the first tail
        {22, "frame-0000.bmp  33400\n", false},               // just the first line
        {30, "frame-0000.bmp  33400\n", false},               // in the second name
        {40, "frame-0000.bmp  33400\nframe-0001.bmp", true},  // in the second tail
        {60, "frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0004.bmp", true},
    };
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        capture_fixture capture("index-writer-full");
        index_writer index;
        ASSERT_TRUE(index.open(capture.dir.path_of("index.txt")));
        rlimit limit = old_limit;
        limit.rlim_cur = c.limit;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = write_frames(index);
        const bool cut = index.cut_back();
        setrlimit(RLIMIT_FSIZE, &old_limit);
        EXPECT_FALSE(written);
        EXPECT_TRUE(cut);
        EXPECT_EQ(index.line_open(), c.line_open);
        EXPECT_EQ(on_disk(capture), c.after_cut);

        // With room again the recording's last line closes and the index reads as written.
        if (index.line_open()) {
            ASSERT_TRUE(index.close_line(7));
        }
        ASSERT_TRUE(index.add_name("frame-0009.bmp") && index.close_line(9));
        index.close();
        const std::string expected =
            c.after_cut + std::string(c.line_open ? "  7\n" : "") + "frame-0009.bmp  9\n";
        EXPECT_EQ(capture.read("index.txt"), expected);
    }
}
#endif
