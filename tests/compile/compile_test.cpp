#include <gtest/gtest.h>

#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "gif/compile.h"
#include "tests/compile/capture_fixture.h"

namespace {

constexpr int32_t w = 7, h = 5;
constexpr size_t header_bytes = 38;  // "GIF89a", screen descriptor, colour table, loop

class compile_test : public testing::Test {
  protected:
    compile_test() : capture(testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    bool compile(compile_progress* progress = nullptr, int64_t width = w, int64_t height = h) {
        compile_options options;
        options.folder = capture.folder();
        options.width = width;
        options.height = height;
        options.expected_frames = 3;
        return compile_capture(options, progress, &reason);
    }
    gif_summary out() const { return read_gif_summary(capture.read("out.gif")); }

    capture_fixture capture;
    std::string reason;
};

// Keeps each progress call with the size the output had at that moment.
struct progress_record final : compile_progress {
    explicit progress_record(const capture_fixture& c) : capture(c) {}
    void on_frame(uint32_t frame_number, uint32_t expected) override {
        calls.push_back({frame_number, expected, capture.size_of("out.gif")});
    }
    struct call {
        uint32_t frame_number, expected;
        uint64_t output_bytes;
    };
    const capture_fixture& capture;
    std::vector<call> calls;
};

}  // namespace

TEST_F(compile_test, crlf_and_leading_blanks_compile_like_the_plain_index) {
    capture.frames(3);
    capture.index("frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0002.bmp  100100\n");
    ASSERT_TRUE(compile()) << reason;
    const std::string plain = capture.read("out.gif");
    const gif_summary gif = read_gif_summary(plain);
    EXPECT_TRUE(gif.trailer);
    EXPECT_EQ(gif.width, w);
    EXPECT_EQ(gif.height, h);
    EXPECT_EQ(gif.delays, (std::vector<uint16_t>{3, 3, 10}));
    EXPECT_EQ(gif.colour_counts, (std::vector<uint32_t>{256, 256, 256}));

    capture.index(
        "  frame-0000.bmp  33400\r\n\t frame-0001.bmp   33300\r\n   frame-0002.bmp  100100");
    ASSERT_TRUE(compile()) << reason;
    EXPECT_EQ(capture.read("out.gif"), plain);
}

TEST_F(compile_test, progress_counts_every_line_before_its_frame_is_encoded) {
    capture.frames(3);
    // The second frame is too short to show (delay 1): read and counted, not encoded.
    capture.index("frame-0000.bmp  50000\nframe-0001.bmp  15000\nframe-0002.bmp  40000\n");
    progress_record progress(capture);
    ASSERT_TRUE(compile(&progress)) << reason;
    ASSERT_EQ(progress.calls.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(progress.calls[i].frame_number, i + 1);
        EXPECT_EQ(progress.calls[i].expected, 3u);
    }
    EXPECT_EQ(progress.calls[0].output_bytes, header_bytes);
    EXPECT_GT(progress.calls[1].output_bytes, header_bytes);
    EXPECT_EQ(progress.calls[2].output_bytes, progress.calls[1].output_bytes);
    EXPECT_EQ(out().delays, (std::vector<uint16_t>{5, 5}));
}

TEST_F(compile_test, delays_reach_the_gif) {
    capture.frames(3);
    struct {
        const char* index;
        std::vector<uint16_t> delays;
    } const cases[] = {
        // Delay 0, then 1: one frame, shown for the 2 hundredths browsers keep to.
        {"frame-0000.bmp  9999\nframe-0001.bmp  1\n", {2}},
        // A line without a duration counts nothing; with the line before's 30000 the middle
        // frame would be shown for 3 hundredths.
        {"frame-0000.bmp  30000\nframe-0001.bmp\nframe-0002.bmp  30000\n", {3, 3}},
        {"frame-0000.bmp\nframe-0001.bmp  30000", {3}},
        // A frame listed twice is encoded twice.
        {"frame-0000.bmp  40000\nframe-0000.bmp  40000\n", {4, 4}},
    };
    for (const auto& c : cases) {
        capture.index(c.index);
        ASSERT_TRUE(compile()) << reason;
        EXPECT_EQ(out().delays, c.delays) << c.index;
    }
}

TEST_F(compile_test, no_lines_give_the_header_and_the_trailer) {
    capture.index("");
    ASSERT_TRUE(compile()) << reason;
    const std::string bytes = capture.read("out.gif");
    EXPECT_EQ(bytes.size(), header_bytes + 1);
    EXPECT_EQ(bytes.back(), '\x3B');
}

TEST_F(compile_test, frames_of_58_bytes_hold_one_pixel_and_of_54_none) {
    capture.frame("frame-0000.bmp", 1, 1);
    EXPECT_EQ(capture.read("frame-0000.bmp").size(), 58u);
    capture.frame("frame-0001.bmp", 1, 1, 0, -4);
    capture.index("frame-0000.bmp  40000\nframe-0001.bmp  40000\n");
    EXPECT_FALSE(compile(nullptr, 1, 1));
    EXPECT_NE(reason.find("frame-0001.bmp: 54 bytes, no pixel data"), std::string::npos) << reason;
    const gif_summary gif = out();
    EXPECT_TRUE(gif.well_formed);
    EXPECT_FALSE(gif.trailer);
    EXPECT_EQ(gif.delays.size(), 1u);
}

TEST_F(compile_test, short_pixel_data_is_refused_and_longer_data_is_cut) {
    capture.frames(1);
    capture.index("frame-0000.bmp  40000\n");
    ASSERT_TRUE(compile()) << reason;
    const std::string exact = capture.read("out.gif");

    capture.frame("frame-0000.bmp", w, h, 0, 4 * w * h);  // a frame twice as long
    ASSERT_TRUE(compile()) << reason;
    EXPECT_EQ(capture.read("out.gif"), exact);

    capture.frame("frame-0000.bmp", w, h, 0, -1);
    EXPECT_FALSE(compile());
    EXPECT_NE(reason.find("frame-0000.bmp: 139 bytes of pixel data, the frame size needs 140"),
              std::string::npos)
        << reason;
    // A frame size larger than the frames, as after resizing during a recording.
    capture.frame("frame-0000.bmp", w, h);
    EXPECT_FALSE(compile(nullptr, w + 1, h));
    EXPECT_FALSE(out().trailer);
}

TEST_F(compile_test, a_missing_frame_after_good_ones_fails_with_them_written) {
    capture.frames(2);
    capture.index("frame-0000.bmp  40000\nframe-0001.bmp  40000\nframe-0002.bmp  40000\n");
    EXPECT_FALSE(compile());
    EXPECT_NE(reason.find("frame-0002.bmp: not found"), std::string::npos) << reason;
    const gif_summary gif = out();
    EXPECT_TRUE(gif.well_formed);
    EXPECT_FALSE(gif.trailer);
    EXPECT_EQ(gif.delays, (std::vector<uint16_t>{4, 4}));

    // A frame too short to be shown is still read, so its absence fails the same way.
    capture.index("frame-0000.bmp  40000\nframe-0002.bmp  5000\nframe-0001.bmp  40000\n");
    EXPECT_FALSE(compile());
    EXPECT_NE(reason.find("frame-0002.bmp: not found"), std::string::npos) << reason;
}

TEST_F(compile_test, lines_that_name_no_file_fail) {
    using namespace std::string_literals;
    capture.frames(1);
    const std::string folder_name = capture.dir.folder_name();
    const std::string no_name = "index.txt: line 2 names no frame file";
    const struct {
        std::string index, reason;
    } cases[] = {
        {"frame-0000.bmp  40000\n\nframe-0000.bmp  40000\n", no_name},  // an empty line
        {"frame-0000.bmp  40000\n  40000\n", "40000: not found"},       // a duration alone
        {"frame-0000.bmp  40000\n\xFF\xFE.bmp  40000\n", no_name},      // not UTF-8
        // Names that would reach a file beside the index by another way, or one elsewhere:
        // an index can name only the files beside it.
        {"frame-0000.bmp  40000\n./frame-0000.bmp  40000\n", no_name},
        {"frame-0000.bmp  40000\n.\\frame-0000.bmp  40000\n", no_name},
        {"frame-0000.bmp  40000\n../" + folder_name + "/frame-0000.bmp  40000\n", no_name},
        {"frame-0000.bmp  40000\nframe-0000.bmp\0.txt  40000\n"s, no_name},
        {"frame-0000.bmp  40000\nframe-0000.bmp:x  40000\n", no_name},
        {"frame-0000.bmp  40000\n..  40000\n", no_name},
    };
    for (const auto& c : cases) {
        capture.index(c.index);
        EXPECT_FALSE(compile()) << c.index;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_FALSE(out().trailer) << c.index;
    }
}

TEST_F(compile_test, the_index_is_read_up_to_8_mib_and_nothing_is_made_without_it) {
    capture.frames(1);
    EXPECT_FALSE(compile());
    EXPECT_NE(reason.find("index.txt: not found"), std::string::npos) << reason;
    EXPECT_FALSE(capture.exists("out.gif"));

    std::string text = "frame-0000.bmp  40000";
    text.resize(index_size_limit, ' ');
    capture.index(text);
    ASSERT_TRUE(compile()) << reason;
    EXPECT_EQ(out().delays, (std::vector<uint16_t>{4}));

    capture.dir.write("out.gif", "kept");
    capture.index(text + " ");
    EXPECT_FALSE(compile());
    EXPECT_NE(reason.find("is too big, 8388609 bytes"), std::string::npos) << reason;
    EXPECT_EQ(capture.read("out.gif"), "kept");
}

TEST_F(compile_test, a_frame_size_a_gif_cannot_hold_creates_nothing) {
    capture.frames(1);
    capture.index("frame-0000.bmp  40000\n");
    const int64_t sizes[][2] = {{0, h}, {w, 0}, {65536, 1}, {-1, h}, {40000, 40000}};
    for (const auto& size : sizes) {
        EXPECT_FALSE(compile(nullptr, size[0], size[1])) << size[0] << "x" << size[1];
        EXPECT_FALSE(capture.exists("out.gif"));
    }
}

#ifndef _WIN32
// While it lives, files of this process stop growing at a number of bytes, as on a full disk.
class file_size_limit {
  public:
    explicit file_size_limit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending us
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &saved_); }

  private:
    rlimit saved_;
};

TEST_F(compile_test, a_failed_write_fails_the_compilation) {
    capture.frames(3);
    capture.index("frame-0000.bmp  40000\nframe-0001.bmp  40000\nframe-0002.bmp  40000\n");
    bool compiled = true;
    {
        file_size_limit limit(1000);
        compiled = compile();
    }
    EXPECT_FALSE(compiled);
    EXPECT_NE(reason.find("out.gif: write failed ("), std::string::npos) << reason;
    EXPECT_EQ(capture.size_of("out.gif"), 1000u);
}
#endif
