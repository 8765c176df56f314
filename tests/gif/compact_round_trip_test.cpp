// The compact stream read back by giflib: every image where the changed pixels say it must be,
// with the delays the no-change rule adds up, and the screen after each image what the
// encoder says it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/gif/compact_expectations.h"
#include "tests/gif/encoding.h"
#include "tests/support/giflib_reader.h"

namespace {

// Decodes the compact stream of the frames and checks it against what the frames say; `exact`
// when each image's changed pixels have few enough colours to be shown as they are.
void expect_compact_round_trip(const std::vector<frame_pixels>& frames,
                               const std::vector<uint32_t>& delays, uint32_t width_px,
                               uint32_t height_px, uint32_t depth, bool dither,
                               bool exact = false) {
    SCOPED_TRACE(std::to_string(width_px) + " x " + std::to_string(height_px) + " depth " +
                 std::to_string(depth) + (dither ? " dithered" : ""));
    const encoded_run run = encode_compact(frames, delays, width_px, height_px, depth, dither);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(check_code_streams(run.bytes), "");
    const decoded_gif gif = read_with_giflib(run.bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.width, static_cast<int>(width_px));
    EXPECT_EQ(gif.height, static_cast<int>(height_px));
    EXPECT_TRUE(gif.loops_for_ever);
    const std::vector<expected_image> expected =
        expected_images(frames, delays, width_px, height_px);
    ASSERT_EQ(gif.images.size(), expected.size());
    const std::vector<std::vector<uint8_t>> shown = composite_frames(gif);
    size_t encoded = 0;  // the frame whose source the next image is compared with
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const decoded_image& image = gif.images[i];
        const expected_image& e = expected[i];
        EXPECT_EQ((box{image.left, image.top, image.width, image.height}), e.area);
        EXPECT_EQ(image.delay_cs, static_cast<int>(e.delay_cs));
        EXPECT_EQ(image.disposal, 1);
        EXPECT_EQ(image.transparent_index, 0);
        EXPECT_FALSE(image.interlaced);
        const size_t entries = image.colour_map.size() / 3;
        EXPECT_TRUE(entries >= 2 && entries <= (size_t{1} << depth) &&
                    (entries & (entries - 1)) == 0)
            << entries;
        EXPECT_TRUE(shown[i] == run.shown_after[e.last_frame]);
        if (e.blank) {
            EXPECT_EQ(image.indices, std::vector<uint8_t>{0});
            continue;
        }
        // Unchanged sources are transparent, so no error of the dithering reached them;
        // without dithering every changed pixel is coded.
        const size_t frame = e.last_frame;  // the frames merged into it have its colours
        if (exact) {
            EXPECT_TRUE(shown[i] == top_down_rgb(frames[frame].data(), width_px, height_px));
        }
        for (int y = 0; y < image.height && i > 0; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int px = image.left + x, py = image.top + y;
                const bool unchanged =
                    same_rgb(pixel_at(frames[frame], width_px, height_px, px, py),
                             pixel_at(frames[encoded], width_px, height_px, px, py));
                const uint8_t index = image.indices[static_cast<size_t>(y) * image.width + x];
                if (unchanged) {
                    ASSERT_EQ(index, 0) << "at " << px << "," << py;
                } else if (!dither) {
                    ASSERT_NE(index, 0) << "at " << px << "," << py;
                }
            }
        }
        encoded = frame;
    }
}

struct rgb {
    uint8_t r, g, b;
};

// Paints the rectangle (picture coordinates, clipped to the frame) in a check of two colours.
frame_pixels painted(frame_pixels frame, uint32_t width_px, uint32_t height_px, int left, int top,
                     int width, int height, rgb a, rgb b) {
    for (int y = std::max(top, 0); y < std::min(top + height, static_cast<int>(height_px)); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + width, static_cast<int>(width_px));
             ++x) {
            const rgb c = (x + y) % 2 == 0 ? a : b;
            uint8_t* p = &frame[(static_cast<size_t>(height_px - 1 - y) * width_px + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return frame;
}

// Changes at every edge and corner, a single pixel, two far-apart pixels, runs without a
// change, a whole new frame and a change back to colours shown before.
std::vector<frame_pixels> edge_sequence(uint32_t w, uint32_t h) {
    const int wi = static_cast<int>(w), hi = static_cast<int>(h);
    const rgb red{230, 20, 20}, blue{20, 20, 230}, ink{30, 30, 30}, paper{250, 250, 250};
    std::vector<frame_pixels> frames = {few_colour_frame(w, h, 20, 3)};
    const auto next = [&](int left, int top, int width, int height, rgb a, rgb b) {
        frames.push_back(painted(frames.back(), w, h, left, top, width, height, a, b));
    };
    next(0, 0, 1, 1, red, red);  // the top left pixel
    frames.push_back(frames.back());
    frames.push_back(frames.back());
    next(wi - 3, hi - 2, 3, 2, blue, red);  // bottom right corner
    next(wi - 1, 0, 1, 1, ink, ink);        // top right pixel
    next(0, hi - 1, 4, 1, paper, ink);      // bottom left
    next(0, 0, 1, hi, blue, paper);         // left column
    next(0, 0, wi, 1, ink, red);            // top row
    next(wi - 1, 0, 1, hi, red, paper);     // right column
    next(0, hi - 1, wi, 1, blue, blue);     // bottom row
    frames.push_back(frames.back());
    next(1, 1, 1, 1, paper, paper);  // two pixels far apart
    frames.back() = painted(frames.back(), w, h, wi - 2, hi - 2, 1, 1, red, red);
    frames.push_back(few_colour_frame(w, h, 20, 4));  // everything
    next(2, 2, 3, 3, red, blue);
    frames.push_back(frames[frames.size() - 2]);  // back to what was shown before
    frames.push_back(frames.back());
    return frames;
}

}  // namespace

TEST(compact_round_trip, rectangles_at_every_edge_at_every_depth) {
    struct frame_size {
        uint32_t width_px, height_px;
    };
    for (frame_size size :
         {frame_size{23, 17}, frame_size{1, 9}, frame_size{13, 1}, frame_size{1, 1}}) {
        const std::vector<frame_pixels> frames = edge_sequence(size.width_px, size.height_px);
        std::vector<uint32_t> delays;
        for (size_t k = 0; k < frames.size(); ++k) {
            delays.push_back(static_cast<uint32_t>(k % 4 + 2));
        }
        for (uint32_t depth = 1; depth <= 8; ++depth) {
            for (bool dither : {false, true}) {
                // 20 colours and a few painted ones fit a palette of 31.
                expect_compact_round_trip(frames, delays, size.width_px, size.height_px, depth,
                                          dither, !dither && depth >= 5);
            }
        }
    }
}

TEST(compact_round_trip, delays_of_unchanged_frames_add_up_to_65535_then_a_blank_image) {
    const uint32_t w = 7, h = 5;
    const frame_pixels first = photo_frame(w, h, 0);
    const frame_pixels second = painted(first, w, h, 6, 4, 1, 1, rgb{1, 2, 3}, rgb{1, 2, 3});
    const std::vector<frame_pixels> frames = {first, first,  first,  first, first,
                                              first, second, second, second};
    // 40000 + 20000 + 5535 fill the first image exactly; 1 overflows into a blank image, which
    // takes 65534 more; 3 overflows again; the change then starts an image that takes 10.
    const std::vector<uint32_t> delays = {40000, 20000, 5535, 1, 65534, 3, 9, 10, 65535};
    for (uint32_t depth : {1u, 8u}) {
        for (bool dither : {false, true}) {
            expect_compact_round_trip(frames, delays, w, h, depth, dither);
        }
    }
    const decoded_gif gif = read_with_giflib(encode_compact(frames, delays, w, h, 8, false).bytes);
    ASSERT_TRUE(gif.ok);
    std::vector<int> written;
    for (const decoded_image& image : gif.images) {
        written.push_back(image.delay_cs);
    }
    EXPECT_EQ(written, (std::vector<int>{65535, 65535, 3, 19, 65535}));
}

TEST(compact_round_trip, photos_and_screens_at_every_depth) {
    for (uint32_t depth = 1; depth <= 8; ++depth) {
        for (bool dither : {false, true}) {
            const std::vector<frame_pixels> frames = mixed_sequence(37, 23);
            expect_compact_round_trip(frames, std::vector<uint32_t>(frames.size(), 3), 37, 23,
                                      depth, dither);
        }
    }
    std::vector<frame_pixels> frames;
    for (uint32_t t = 0; t < 4; ++t) {
        frames.push_back(photo_frame(211, 97, t));  // several dictionaries an image
        frames.push_back(screen_frame(211, 97, t));
    }
    expect_compact_round_trip(frames, std::vector<uint32_t>(frames.size(), 2), 211, 97, 8, false);
    expect_compact_round_trip(frames, std::vector<uint32_t>(frames.size(), 2), 211, 97, 3, true);
}

TEST(compact_round_trip, a_whole_frame_gets_the_palette_and_indices_of_the_default_stream) {
    const uint32_t w = 37, h = 23;
    const std::vector<frame_pixels> frames = {photo_frame(w, h, 5)};
    for (uint32_t depth = 1; depth <= 8; ++depth) {
        const decoded_gif plain = read_with_giflib(encode_frames(frames, w, h, depth, false).bytes);
        const decoded_gif compact =
            read_with_giflib(encode_compact(frames, {1}, w, h, depth, false).bytes);
        ASSERT_TRUE(plain.ok && compact.ok);
        const decoded_image& a = plain.images[0];
        const decoded_image& b = compact.images[0];
        EXPECT_EQ(a.indices, b.indices) << "depth " << depth;
        // The compact table is the default one cut after the entries made.
        ASSERT_LE(b.colour_map.size(), a.colour_map.size());
        EXPECT_TRUE(std::equal(b.colour_map.begin(), b.colour_map.end(), a.colour_map.begin()))
            << "depth " << depth;
        const uint8_t highest = *std::max_element(b.indices.begin(), b.indices.end());
        EXPECT_LT(b.colour_map.size() / 3, 2u * (highest + 1u)) << "depth " << depth;
    }
}
