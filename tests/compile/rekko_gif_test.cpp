/*
 * Runs the built rekko-gif program on a capture folder and checks its exit code, its stderr and
 * the GIF it writes. Each test's fixture writes three 7 x 5 frames and a three-line index before
 * the body runs, and cases may rewrite the index with capture.index. Several tests then build the
 * same GIF in-process through compile_capture with matching compile_options and require the two
 * files to be byte-identical. Failures must exit 1 with a last stderr line starting "rekko-gif: ",
 * and command lines not understood must exit 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gif/compile.h"
#include "rekko_version.h"
#include "tests/compile/capture_fixture.h"
#include "tests/support/lines.h"
#include "tests/support/run_program.h"
#include "text/text.h"

namespace {

// At 4 bytes a pixel, 7 * 5 gives the 140 bytes of pixel data that the failure cases quote.
constexpr int32_t w = 7, h = 5;

class rekko_gif_test : public testing::Test {
  protected:
    // The capture name carries the running test's name, so no two tests share one.
    rekko_gif_test()
        : capture(std::string("rekko-gif-") +
                  testing::UnitTest::GetInstance()->current_test_info()->name()) {
        capture.frames(3);
        // These durations are the ones the first test expects as delays {3, 3, 10}.
        capture.index("frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0002.bmp  100100\n");
    }

    // Arguments go to the program as given, with the capture folder as its working directory.
    program_result run(std::vector<std::string> args) const {
        return run_program(built_program("rekko-gif"), args, capture.folder());
    }
    // Tests append file names straight onto this, as in folder() + "small.gif".
    std::string folder() const { return wide_to_utf8(capture.folder()); }

    capture_fixture capture;
};

// Only '\n' counts, so progress redrawn with '\r' stays one line, and text with no newline counts
// 0.
size_t lines_in(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST_F(rekko_gif_test, writes_the_gif_the_recorder_writes_with_progress_on_one_line) {
    const program_result result = run({folder()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The text after the last '\r' must start with the final count; if there is no '\r', npos + 1
    // wraps to 0 and the whole text is checked.
    EXPECT_EQ(result.err.substr(result.err.rfind('\r') + 1).substr(0, 15), "Saving... 3 / 3");
    EXPECT_NE(result.err.find("\rSaving... 1 / 3\rSaving... 2 / 3\r"), std::string::npos)
        << result.err;
    EXPECT_EQ(lines_in(result.err), 1u);
    const std::string written = capture.read("out.gif");
    const gif_summary gif = read_gif_summary(written);
    EXPECT_TRUE(gif.trailer);
    EXPECT_EQ(gif.delays, (std::vector<uint16_t>{3, 3, 10}));

    // What the recorder's compilation writes for the same folder and settings.
    compile_options options;
    options.folder = capture.folder();
    options.width = w;
    options.height = h;
    options.output = capture.dir.path_of("recorder.gif");
    ASSERT_TRUE(compile_capture(options, nullptr));
    EXPECT_EQ(capture.read("recorder.gif"), written);
}

TEST_F(rekko_gif_test, palette_dither_size_and_output_are_taken) {
    const program_result result = run(
        {"--palette", "3", "--dither", "--size", "7x4", "-o", folder() + "small.gif", folder()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // -o replaces the default out.gif, which must not appear as well.
    EXPECT_FALSE(capture.exists("out.gif"));
    const gif_summary gif = read_gif_summary(capture.read("small.gif"));
    EXPECT_TRUE(gif.trailer);
    EXPECT_EQ(gif.height, 4);
    // A palette of 3 bits gives each of the three frames a table of 2^3 = 8 entries.
    EXPECT_EQ(gif.colour_counts, (std::vector<uint32_t>{8, 8, 8}));

    compile_options options;
    options.folder = capture.folder();
    options.width = w;
    options.height = 4;
    options.depth = 3;
    options.dither = true;
    options.output = capture.dir.path_of("recorder.gif");
    ASSERT_TRUE(compile_capture(options, nullptr));
    EXPECT_EQ(capture.read("recorder.gif"), capture.read("small.gif"));
}

TEST_F(rekko_gif_test, compact_writes_the_compilations_compact_stream) {
    const program_result result = run({"--compact", "--palette", "4", folder()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string written = capture.read("out.gif");
    const gif_summary gif = read_gif_summary(written);
    EXPECT_TRUE(gif.trailer);
    EXPECT_EQ(gif.delays, (std::vector<uint16_t>{3, 3, 10}));
    // Two colours each: tables of 4 entries (a transparent one and two colours) in place of 16.
    EXPECT_EQ(gif.colour_counts, (std::vector<uint32_t>{4, 4, 4}));

    compile_options options;
    options.folder = capture.folder();
    options.width = w;
    options.height = h;
    options.depth = 4;
    options.compact = true;
    options.output = capture.dir.path_of("recorder.gif");
    ASSERT_TRUE(compile_capture(options, nullptr));
    EXPECT_EQ(capture.read("recorder.gif"), written);
    // The same depth without compact must come out larger, so compact has to save bytes here.
    options.compact = false;
    ASSERT_TRUE(compile_capture(options, nullptr));
    EXPECT_LT(written.size(), capture.read("recorder.gif").size());
}

TEST_F(rekko_gif_test, failures_end_with_one_line_naming_the_file_and_exit_1) {
    // Frame files the grabber never writes: empty, a header alone, and a header claiming
    // 2147483647 x 2147483647 pixels over the pixels of a 7 x 5 frame.
    capture.dir.write("empty.bmp", "");
    // As the comment above says, this leaves a header with no pixels: the 54 bytes the header.bmp
    // case expects.
    capture.frame("header.bmp", w, h, 0, -static_cast<int64_t>(w * h * 4));
    std::string enormous = capture.read("frame-0000.bmp");
    // Offset 18 of a BMP header holds the 4-byte width, then the 4-byte height, both
    // little-endian, here each set to 0x7FFFFFFF.
    enormous.replace(18, 8, "\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F");
    capture.dir.write("enormous.bmp", enormous);
    std::string oversize = "frame-0000.bmp  40000\n";
    // Padding with spaces makes the index exactly one byte over index_size_limit.
    oversize.resize(index_size_limit + 1, ' ');
    // A directory under a GIF's name, so replacing it has to fail.
    std::filesystem::create_directory(std::filesystem::path(capture.dir.path_of("a-folder.gif")));

    struct {
        std::string index;
        std::vector<std::string> args;
        std::string expected;
    } const cases[] = {
        {"", {folder() + "nothing-here"}, "index.txt: not found"},
        {"", {folder()}, "index.txt: lists no frames"},
        {"", {"--size", "7x5", folder()}, "index.txt: lists no frames"},
        {oversize, {folder()}, "index.txt: File ["},
        {"frame-0000.bmp  40000\nframe-00", {folder()}, "frame-00: not found"},
        {"frame-0007.bmp  40000\n", {folder()}, "frame-0007.bmp: not found"},
        {"frame-0000.bmp  40000\nframe-0009.bmp  40000\n", {folder()}, "frame-0009.bmp: not found"},
        {"frame-0000.bmp  40000\n",
         {"--size", "8x5", folder()},
         "frame-0000.bmp: 140 bytes of pixel data, the frame size needs 160"},
        {"empty.bmp  40000\n", {folder()}, "empty.bmp: 0 bytes, no pixel data"},
        {"header.bmp  40000\n", {folder()}, "header.bmp: 54 bytes, no pixel data"},
        {"frame-0000.bmp  40000\nempty.bmp  40000\n", {folder()}, "empty.bmp: 0 bytes"},
        {"enormous.bmp  40000\n",
         {folder()},
         "enormous.bmp: 140 bytes of pixel data, the frame size needs 18446744056529682436"},
        {"./frame-0000.bmp  40000\n", {folder()}, "index.txt: line 1 names no frame file"},
        {"frame-0000.bmp  40000\n",
         {"-o", folder() + "no-such-folder/a.gif", folder()},
         "a.gif: not found"},
        {"frame-0000.bmp  40000\n",
         {"-o", folder() + "a-folder.gif", folder()},
         "a-folder.gif: cannot be replaced (MoveFileEx() failed with "},
        {"frame-0000.bmp  40000\n",
         {"-o", folder() + "frame-0001.bmp", folder()},
         "frame-0001.bmp: would overwrite a capture file"},
        // Windows drops the dots and spaces that end a name.
        {"frame-0000.bmp  40000\n",
         {"-o", folder() + "Index.txt. ", folder()},
         "Index.txt. : would overwrite a capture file"},
        {"frame-0000.bmp  40000\n",
         {"-o", folder() + "frame-0001.bmp.", folder()},
         "frame-0001.bmp.: would overwrite a capture file"},
    };
    // Where run() catches the program's output: there from the first run on.
    capture.dir.write("program.out", "");
    capture.dir.write("program.err", "");
    for (const auto& c : cases) {
        capture.index(c.index);
        // Taken before each run, so a run that leaves any file behind, or removes one, fails the
        // check below.
        const std::set<std::string> files = capture.names();
        const program_result result = run(c.args);
        EXPECT_EQ(result.exit_code, 1) << c.expected;
        const std::string last = last_line(result.err);
        // rfind with position 0 can only match at the start, so this checks the line begins with
        // the program's name.
        EXPECT_EQ(last.rfind("rekko-gif: ", 0), 0u) << result.err;
        EXPECT_NE(last.find(c.expected), std::string::npos) << result.err;
        // A failure leaves no GIF, finished or not, and no file of its own.
        EXPECT_EQ(capture.names(), files) << c.expected;
    }
    // The case with -o naming frame-0001.bmp must have left that frame whole: 54 + 7 * 5 * 4 = 194
    // bytes.
    EXPECT_EQ(capture.read("frame-0001.bmp").size(), 54u + w * h * 4);
}

TEST_F(rekko_gif_test, an_index_cut_after_a_name_gives_the_frames_it_lists) {
    // A recording cut short by a failed grab: the last name has no duration.
    capture.index("frame-0000.bmp  40000\nframe-0001.bmp");
    // The name with no duration still yields a frame, so the run succeeds with two delays.
    const program_result result = run({folder()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const gif_summary gif = read_gif_summary(capture.read("out.gif"));
    EXPECT_TRUE(gif.trailer);
    EXPECT_EQ(gif.delays, (std::vector<uint16_t>{4, 2}));
}

TEST_F(rekko_gif_test, a_command_line_not_understood_exits_2_and_help_and_version_exit_0) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"--palette", "9", folder()}, {"--fast", folder()}, {folder(), folder()}}) {
        const program_result result = run(args);
        EXPECT_EQ(result.exit_code, 2) << result.err;
        EXPECT_NE(result.err.find("rekko-gif --help"), std::string::npos) << result.err;
    }
    const program_result help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    // rfind with position 0 checks only that the help text begins with this usage line.
    EXPECT_EQ(help.out.rfind("Usage: rekko-gif [--palette N] [--dither] [--compact] [--size WxH] "
                             "[-o FILE] FOLDER",
                             0),
              0u)
        << help.out;
    // The version that the recorder's resources carry, whatever follows it.
    const program_result version = run({"--version", folder()});
    EXPECT_EQ(version.exit_code, 0);
    // REKKO_VERSION_TEXT is a string literal, so it joins the text around it.
    EXPECT_EQ(version.out, "rekko-gif " REKKO_VERSION_TEXT "\n");
    // --version ends the run before the folder is compiled, so no GIF is written.
    EXPECT_FALSE(capture.exists("out.gif"));
}
