#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>
#ifndef _WIN32
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#endif

#include "diag/file_handle.h"
#include "gif/compile.h"
#include "tests/compile/capture_fixture.h"
#include "tests/gif/encoding.h"
#include "tests/gif/reference_gif.h"

#ifdef __SANITIZE_ADDRESS__
// Running out of memory is one of the failures tested here: the sanitizer's allocator must
// answer a request it cannot meet with null, as the C library's does, instead of stopping.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

constexpr int32_t w = 7, h = 5;
constexpr size_t header_bytes = 38;  // "GIF89a", screen descriptor, colour table, loop
const char three_frames[] =
    "frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0002.bmp  100100\n";

class compile_test : public testing::Test {
  protected:
    compile_test() : capture(testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    compile_options options(int64_t width = w, int64_t height = h) const {
        compile_options options;
        options.folder = capture.folder();
        options.width = width;
        options.height = height;
        options.expected_frames = 3;
        return options;
    }
    bool compile(compile_progress* progress = nullptr, int64_t width = w, int64_t height = h) {
        return compile_capture(options(width, height), progress, &reason);
    }
    // A compilation expected to fail: it must leave the folder as it was, the same files and
    // an earlier out.gif with its bytes.
    bool compile_keeping_folder(int64_t width = w, int64_t height = h) {
        const std::set<std::string> before = capture.names();
        const bool had_gif = before.count("out.gif") == 1;
        const std::string earlier = had_gif ? capture.read("out.gif") : "";
        const bool compiled = compile(nullptr, width, height);
        EXPECT_EQ(capture.names(), before);
        if (had_gif) {
            EXPECT_EQ(capture.read("out.gif"), earlier);
        }
        return compiled;
    }
    gif_summary out() const { return read_gif_summary(capture.read("out.gif")); }
    // The GIF of three frames compiled with nothing else going on (empty when that failed);
    // out.gif then holds an earlier file.
    std::string three_frames_alone() {
        capture.frames(3);
        capture.index(three_frames);
        const std::string alone = compile() ? capture.read("out.gif") : "";
        capture.dir.write("out.gif", "earlier");
        return alone;
    }

    capture_fixture capture;
    std::string reason;
};

// Keeps, for each progress call, what the folder holds beside the capture files.
struct progress_record final : compile_progress {
    explicit progress_record(const capture_fixture& c) : capture(c), before(c.names()) {}
    void on_frame(uint32_t frame_number, uint32_t expected) override {
        call now{frame_number, expected, {}, 0};
        for (const std::string& name : capture.names()) {
            if (before.count(name) == 0) {
                now.others.push_back(name);
                now.other_bytes = capture.size_of(name);
            }
        }
        calls.push_back(now);
    }
    struct call {
        uint32_t frame_number, expected;
        std::vector<std::string> others;  // files that were not there before
        uint64_t other_bytes;             // the size of the last of them
    };
    const capture_fixture& capture;
    const std::set<std::string> before;
    std::vector<call> calls;
};

// The frames capture_fixture::frames writes, as the encoder takes them: red, green, blue, 0,
// the bottom row first.
frame_pixels f_frame(int32_t shift) {
    frame_pixels pixels(static_cast<size_t>(w) * h * 4);
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t rgb = red_f_on_blue(x, h - 1 - row, shift);
            uint8_t* p = pixels.data() + (static_cast<size_t>(row) * w + x) * 4;
            p[0] = static_cast<uint8_t>(rgb >> 16);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb);
        }
    }
    return pixels;
}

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
        // The GIF grows in a file of its own; out.gif appears only once it is complete.
        ASSERT_EQ(progress.calls[i].others.size(), 1u) << i;
        EXPECT_NE(progress.calls[i].others[0], "out.gif");
    }
    // Nothing of a frame is written before its progress; earlier frames are written on
    // another thread meanwhile, so the file only grows.
    EXPECT_EQ(progress.calls[0].other_bytes, header_bytes);
    EXPECT_GE(progress.calls[1].other_bytes, progress.calls[0].other_bytes);
    EXPECT_GE(progress.calls[2].other_bytes, progress.calls[1].other_bytes);
    EXPECT_EQ(out().delays, (std::vector<uint16_t>{5, 5}));
    EXPECT_EQ(capture.names(), (std::set<std::string>{"frame-0000.bmp", "frame-0001.bmp",
                                                      "frame-0002.bmp", "index.txt", "out.gif"}));
}

TEST_F(compile_test, the_gif_has_the_reference_bytes_and_replaces_a_longer_one) {
    capture.frames(3);
    capture.index(three_frames);
    const std::vector<frame_pixels> frames = {f_frame(0), f_frame(1), f_frame(2)};
    const std::vector<uint32_t> delays = {3, 3, 10};
    const struct {
        uint32_t depth;
        bool dither, compact;
    } cases[] = {
        {8, false, false}, {3, true, false}, {1, false, false}, {8, false, true}, {2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << (c.dither ? " dither" : "")
                                        << (c.compact ? " compact" : ""));
        std::vector<uint8_t> expected;
        if (c.compact) {
            expected = encode_compact(frames, delays, w, h, c.depth, c.dither).bytes;
        } else {
            reference_gif reference(w, h);
            for (size_t k = 0; k < frames.size(); ++k) {
                reference.add_frame(frames[k].data(), delays[k], c.depth, c.dither);
            }
            reference.finish();
            expected = reference.bytes;
        }
        capture.dir.write("out.gif", std::string(expected.size() + 4096, 'x'));
        compile_options o = options();
        o.depth = c.depth;
        o.dither = c.dither;
        o.compact = c.compact;
        ASSERT_TRUE(compile_capture(o, nullptr, &reason)) << reason;
        EXPECT_EQ(capture.read("out.gif"), std::string(expected.begin(), expected.end()));
        EXPECT_EQ(capture.names().size(), 5u);  // the frames, the index and out.gif
    }
}

TEST_F(compile_test, other_readers_of_the_frames_do_not_stop_the_compilation) {
    const std::string alone = three_frames_alone();
    ASSERT_FALSE(alone.empty()) << reason;

    // Another compilation of the folder, or a scanner, reading every file at the same time.
    std::vector<std::unique_ptr<file_handle>> readers;
    for (const std::string name :
         {"frame-0000.bmp", "frame-0001.bmp", "frame-0002.bmp", "index.txt"}) {
        readers.push_back(std::make_unique<file_handle>());
        ASSERT_TRUE(readers.back()->open(capture.dir.path_of(name), file_access::generic_read,
                                         file_access::share_read, file_access::open_existing, 0));
    }
    ASSERT_TRUE(compile()) << reason;
    EXPECT_EQ(capture.read("out.gif"), alone);
    readers.clear();

    // One who shares the file with nobody still keeps the compilation out.
    capture.dir.write("out.gif", "earlier");
    file_handle exclusive;
    ASSERT_TRUE(exclusive.open(capture.dir.path_of("frame-0001.bmp"), file_access::generic_read,
                               file_access::share_none, file_access::open_existing, 0));
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("frame-0001.bmp: cannot be opened (CreateFile() failed with "),
              std::string::npos)
        << reason;
}

namespace {

// Starts a second compilation of the same folder into the same out.gif while the first one
// is on its first frame.
struct second_compilation final : compile_progress {
    explicit second_compilation(const compile_options& o) : options(o) {}
    void on_frame(uint32_t frame_number, uint32_t) override {
        if (frame_number == 1) {
            compiled = compile_capture(options, nullptr, &reason);
        }
    }
    compile_options options;
    bool compiled = false;
    std::string reason;
};

}  // namespace

TEST_F(compile_test, two_compilations_into_the_same_gif_at_once_both_finish_it) {
    const std::string alone = three_frames_alone();
    ASSERT_FALSE(alone.empty()) << reason;
    const std::set<std::string> files = capture.names();

    second_compilation second(options());
    ASSERT_TRUE(compile(&second)) << reason;
    EXPECT_TRUE(second.compiled) << second.reason;
    EXPECT_EQ(capture.read("out.gif"), alone);
    EXPECT_EQ(capture.names(), files);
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

TEST_F(compile_test, an_index_without_frames_gives_no_gif) {
    capture.frames(1);
    capture.index("");
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("index.txt: lists no frames"), std::string::npos) << reason;
    capture.dir.write("out.gif", "earlier");
    EXPECT_FALSE(compile_keeping_folder());
}

TEST_F(compile_test, frames_of_58_bytes_hold_one_pixel_and_of_54_none) {
    capture.frame("frame-0000.bmp", 1, 1);
    EXPECT_EQ(capture.read("frame-0000.bmp").size(), 58u);
    capture.frame("frame-0001.bmp", 1, 1, 0, -4);
    capture.index("frame-0000.bmp  40000\nframe-0001.bmp  40000\n");
    EXPECT_FALSE(compile_keeping_folder(1, 1));
    EXPECT_NE(reason.find("frame-0001.bmp: 54 bytes, no pixel data"), std::string::npos) << reason;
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
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("frame-0000.bmp: 139 bytes of pixel data, the frame size needs 140"),
              std::string::npos)
        << reason;
    // A frame size larger than the frames, as after resizing during a recording.
    capture.frame("frame-0000.bmp", w, h);
    EXPECT_FALSE(compile_keeping_folder(w + 1, h));
    EXPECT_EQ(capture.read("out.gif"), exact);
}

TEST_F(compile_test, a_missing_frame_after_good_ones_fails_and_keeps_the_earlier_gif) {
    capture.frames(2);
    capture.index("frame-0000.bmp  40000\nframe-0001.bmp  40000\nframe-0002.bmp  40000\n");
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("frame-0002.bmp: not found"), std::string::npos) << reason;

    // A frame too short to be shown is not read but still checked, so its absence fails the
    // same way, and so does too little pixel data in it.
    capture.dir.write("out.gif", "earlier");
    capture.index("frame-0000.bmp  40000\nframe-0002.bmp  5000\nframe-0001.bmp  40000\n");
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("frame-0002.bmp: not found"), std::string::npos) << reason;
    capture.frame("frame-0002.bmp", w, h, 0, -1);
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("frame-0002.bmp: 139 bytes of pixel data, the frame size needs 140"),
              std::string::npos)
        << reason;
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
    capture.dir.write("out.gif", "earlier");
    for (const auto& c : cases) {
        capture.index(c.index);
        EXPECT_FALSE(compile_keeping_folder()) << c.index;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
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
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("index.txt: File ["), std::string::npos) << reason;
    EXPECT_NE(reason.find("is too big, 8388609 bytes"), std::string::npos) << reason;

    // Held open without sharing by another program: the open's own failure.
    file_handle holder;
    ASSERT_TRUE(holder.open(capture.dir.path_of("index.txt"),
                            file_access::generic_read | file_access::generic_write,
                            file_access::share_none, file_access::open_existing, 0));
    EXPECT_FALSE(compile_keeping_folder());
    EXPECT_NE(reason.find("index.txt: cannot be opened (CreateFile() failed with "),
              std::string::npos)
        << reason;
}

TEST_F(compile_test, a_frame_size_a_gif_cannot_hold_creates_nothing) {
    capture.frames(1);
    capture.index("frame-0000.bmp  40000\n");
    const int64_t sizes[][2] = {{0, h}, {w, 0}, {65536, 1}, {-1, h}, {40000, 40000}};
    for (const auto& size : sizes) {
        EXPECT_FALSE(compile_keeping_folder(size[0], size[1])) << size[0] << "x" << size[1];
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

TEST_F(compile_test, a_failed_write_fails_the_compilation_and_keeps_the_earlier_gif) {
    capture.frames(3);
    capture.index("frame-0000.bmp  40000\nframe-0001.bmp  40000\nframe-0002.bmp  40000\n");
    capture.dir.write("out.gif", "earlier");
    const std::set<std::string> files = capture.names();
    bool compiled = true;
    {
        file_size_limit limit(1000);
        compiled = compile();
    }
    EXPECT_FALSE(compiled);
    EXPECT_NE(reason.find("out.gif: write failed ("), std::string::npos) << reason;
    EXPECT_EQ(capture.read("out.gif"), "earlier");
    EXPECT_EQ(capture.names(), files);
}

// While it lives, this process can map at most headroom_bytes more than it has mapped now.
class address_space_limit {
  public:
    explicit address_space_limit(uint64_t headroom_bytes) {
        // Memory the heap keeps mapped after earlier tests freed it would take allocations
        // without a new mapping, past the limit: it goes back to the system first.
        malloc_trim(0);
        getrlimit(RLIMIT_AS, &saved_);
        uint64_t mapped_pages = 0;
        std::ifstream("/proc/self/statm") >> mapped_pages;
        rlimit limit = saved_;
        limit.rlim_cur =
            mapped_pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + headroom_bytes;
        setrlimit(RLIMIT_AS, &limit);
    }
    ~address_space_limit() { setrlimit(RLIMIT_AS, &saved_); }

  private:
    rlimit saved_;
};

TEST_F(compile_test, running_out_of_memory_fails_with_the_reason_and_keeps_the_earlier_gif) {
    constexpr int32_t side = 2048;  // 16 MiB of pixels
    capture.frame("frame-0000.bmp", side, side);
    capture.index("frame-0000.bmp  40000\n");
    capture.dir.write("out.gif", "earlier");
    const std::set<std::string> files = capture.names();
    for (const bool compact : {false, true}) {
        compile_options o = options(side, side);
        o.compact = compact;
        bool compiled = true;
        {
            address_space_limit limit(8 << 20);
            compiled = compile_capture(o, nullptr, &reason);
        }
        EXPECT_FALSE(compiled) << compact;
        EXPECT_NE(reason.find("out.gif: out of memory for frames of 2048x2048"), std::string::npos)
            << reason;
        EXPECT_EQ(capture.read("out.gif"), "earlier");
        EXPECT_EQ(capture.names(), files);
    }
    // With the memory back, the same folder compiles.
    ASSERT_TRUE(compile(nullptr, side, side)) << reason;
    EXPECT_TRUE(out().trailer);
}
#endif
