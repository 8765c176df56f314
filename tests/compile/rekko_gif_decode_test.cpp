// rekko-gif's output read back by independent decoders: giflib for frames, delays and every
// pixel, ImageMagick for frame count, delays and size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/compile/capture_fixture.h"
#include "tests/support/giflib_reader.h"
#include "tests/support/run_program.h"
#include "text/text.h"

namespace {

constexpr int32_t w = 7, h = 5;

struct played_gif {
    std::vector<uint16_t> delays;
    std::vector<std::vector<uint32_t>> screens;  // 0xRRGGBB per pixel, top row first
    std::vector<size_t> opaque_pixels;           // pixels of each image not transparent
};

// Plays the GIF onto a screen as a viewer does (every frame is left in place).
played_gif play(const std::string& bytes) {
    played_gif out;
    const decoded_gif gif = read_with_giflib(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!gif.ok) {
        ADD_FAILURE() << "giflib cannot read the file: " << gif.error;
        return out;
    }
    for (const decoded_image& image : gif.images) {
        out.delays.push_back(static_cast<uint16_t>(image.delay_cs));
        out.opaque_pixels.push_back(static_cast<size_t>(
            std::count_if(image.indices.begin(), image.indices.end(),
                          [&](uint8_t index) { return index != image.transparent_index; })));
    }
    for (const std::vector<uint8_t>& shown : composite_frames(gif)) {
        std::vector<uint32_t> screen;
        for (size_t at = 0; at + 3 <= shown.size(); at += 3) {
            screen.push_back(static_cast<uint32_t>(shown[at]) << 16 | shown[at + 1] << 8 |
                             shown[at + 2]);
        }
        out.screens.push_back(screen);
    }
    return out;
}

class rekko_gif_decode_test : public testing::Test {
  protected:
    rekko_gif_decode_test()
        : capture(std::string("decode-") +
                  testing::UnitTest::GetInstance()->current_test_info()->name()) {
        capture.frames(3);
    }
    void run_rekko_gif(std::vector<std::string> options = {}) const {
        options.push_back(wide_to_utf8(capture.folder()));
        const program_result result =
            run_program(built_program("rekko-gif"), options, capture.folder());
        ASSERT_EQ(result.exit_code, 0) << result.err;
    }

    capture_fixture capture;
};

}  // namespace

TEST_F(rekko_gif_decode_test, giflib_sees_every_frame_delay_and_pixel) {
    struct {
        std::vector<std::string> options;
        std::string index;
        std::vector<uint16_t> delays;
    } const cases[] = {
        {{}, "frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0002.bmp  100100\n", {3, 3, 10}},
        // The frame listed twice adds its 5 hundredths to the one before.
        {{"--compact"},
         "frame-0000.bmp  33400\nframe-0001.bmp  33300\nframe-0001.bmp  50000\n"
         "frame-0002.bmp  100100\n",
         {3, 8, 10}},
    };
    for (const auto& c : cases) {
        capture.index(c.index);
        run_rekko_gif(c.options);
        const played_gif gif = play(capture.read("out.gif"));
        EXPECT_EQ(gif.delays, c.delays);
        ASSERT_EQ(gif.screens.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    ASSERT_EQ(gif.screens[i][y * w + x], red_f_on_blue(x, y, i))
                        << "frame " << i << " at " << x << "," << y;
                }
            }
        }
        // Only the pixels the F left or reached are coded after the first frame: 10 of them.
        EXPECT_EQ(gif.opaque_pixels, (std::vector<size_t>{w * h, 10, 10}));
    }
}

TEST_F(rekko_gif_decode_test, a_frame_listed_twice_is_all_transparent_the_second_time) {
    capture.index("frame-0002.bmp  40000\nframe-0002.bmp  40000\n");
    run_rekko_gif();
    const played_gif gif = play(capture.read("out.gif"));
    EXPECT_EQ(gif.opaque_pixels, (std::vector<size_t>{w * h, 0}));
}

TEST_F(rekko_gif_decode_test, imagemagick_sees_the_frames_delays_and_size) {
    capture.index("frame-0000.bmp  9999\nframe-0001.bmp  33300\nframe-0002.bmp  100100\n");
    run_rekko_gif();
    const program_result identify = run_program(
        L"/usr/bin/identify",
        {"-format", "%T %wx%h\n", wide_to_utf8(capture.dir.path_of("out.gif"))}, capture.folder());
    ASSERT_EQ(identify.exit_code, 0) << identify.err;
    // The first frame is too short to show; the second takes its time: 43299 us -> 4.
    EXPECT_EQ(identify.out, "4 7x5\n10 7x5\n");
}
