/*
 * Encodes frame sequences and decodes them with giflib. It checks the stream structure of each
 * image and compares the composited result with what the encoder reports on screen after every
 * frame. It covers the same sizes and depths as the byte-match tests, long code streams at 211 x
 * 97, and frames of few colours that must come back exactly. In those, an unchanged frame must be
 * coded wholly as transparent index 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/gif/encoding.h"
#include "tests/support/giflib_reader.h"

namespace {

// giflib reads the stream, finds every image whole and as written, and reading the images
// over each other gives what the encoder said would be on screen after each frame.
void expect_round_trip(const std::vector<frame_pixels>& frames, uint32_t width_px,
                       uint32_t height_px, uint32_t depth, bool dither) {
    // Every failure below is tagged with size, depth and dither mode.
    SCOPED_TRACE(std::to_string(width_px) + " x " + std::to_string(height_px) + " depth " +
                 std::to_string(depth) + (dither ? " dithered" : ""));
    const encoded_run run = encode_frames(frames, width_px, height_px, depth, dither);
    ASSERT_TRUE(run.ok);
    // An empty string from check_code_streams is the passing result.
    EXPECT_EQ(check_code_streams(run.bytes), "");
    const decoded_gif gif = read_with_giflib(run.bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.width, static_cast<int>(width_px));
    EXPECT_EQ(gif.height, static_cast<int>(height_px));
    EXPECT_TRUE(gif.loops_for_ever);
    ASSERT_EQ(gif.images.size(), frames.size());
    for (size_t k = 0; k < gif.images.size(); ++k) {
        const decoded_image& image = gif.images[k];
        EXPECT_EQ(image.left, 0);
        EXPECT_EQ(image.top, 0);
        EXPECT_EQ(image.width, static_cast<int>(width_px));
        EXPECT_EQ(image.height, static_cast<int>(height_px));
        EXPECT_FALSE(image.interlaced);
        // A local table of 2^depth entries, three bytes each, with entry 0 black; frame k must
        // carry disposal 1, transparent index 0 and a delay of k + 1 centiseconds.
        EXPECT_EQ(image.colour_map.size(), (size_t{3} << depth));
        EXPECT_EQ(image.colour_map[0] + image.colour_map[1] + image.colour_map[2], 0);
        EXPECT_EQ(image.disposal, 1);
        EXPECT_EQ(image.transparent_index, 0);
        EXPECT_EQ(image.delay_cs, static_cast<int>(k + 1));
    }
    // Drawing each decoded image over the last must give the encoder's shown_after for that frame.
    const std::vector<std::vector<uint8_t>> shown = composite_frames(gif);
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_TRUE(shown[k] == run.shown_after[k]) << "after frame " << k;
    }
}

}  // namespace

TEST(giflib_round_trip, what_is_decoded_is_what_the_encoder_shows) {
    struct frame_size {
        uint32_t width_px, height_px;
    };
    for (frame_size size : {frame_size{37, 23}, frame_size{1, 9}, frame_size{13, 1}}) {
        const std::vector<frame_pixels> frames = mixed_sequence(size.width_px, size.height_px);
        for (uint32_t depth = 1; depth <= 8; ++depth) {
            for (bool dither : {false, true}) {
                expect_round_trip(frames, size.width_px, size.height_px, depth, dither);
            }
        }
    }
}

TEST(giflib_round_trip, long_code_streams_decode) {
    std::vector<frame_pixels> frames;
    for (uint32_t t = 0; t < 3; ++t) {
        frames.push_back(photo_frame(211, 97, t));
    }
    frames.push_back(screen_frame(211, 97, 2));
    // Long streams at the two smallest and two largest depths, each dithered and undithered.
    for (uint32_t depth : {1u, 2u, 7u, 8u}) {
        expect_round_trip(frames, 211, 97, depth, false);
        expect_round_trip(frames, 211, 97, depth, true);
    }
}

TEST(giflib_round_trip, frames_of_few_colours_come_back_exactly) {
    const uint32_t width = 29, height = 17;
    for (uint32_t depth = 1; depth <= 8; ++depth) {
        // One colour fewer than 2^depth leaves a palette slot for every colour beside transparent
        // index 0.
        const uint32_t colours = (1u << depth) - 1;
        const std::vector<frame_pixels> frames = {
            few_colour_frame(width, height, colours, depth),
            few_colour_frame(width, height, colours, depth),  // unchanged
            few_colour_frame(width, height, colours, depth + 100)};
        const encoded_run run = encode_frames(frames, width, height, depth, false);
        const decoded_gif gif = read_with_giflib(run.bytes);
        ASSERT_TRUE(gif.ok) << gif.error;
        const std::vector<std::vector<uint8_t>> shown = composite_frames(gif);
        ASSERT_EQ(shown.size(), frames.size());
        // Without dither, each composited frame must equal the input rows exactly, in top-down
        // order.
        for (size_t k = 0; k < frames.size(); ++k) {
            EXPECT_TRUE(shown[k] == top_down_rgb(frames[k].data(), width, height))
                << "depth " << depth << " frame " << k;
        }
        // The unchanged second frame must be coded entirely with transparent index 0.
        EXPECT_TRUE(std::all_of(gif.images[1].indices.begin(), gif.images[1].indices.end(),
                                [](uint8_t index) { return index == 0; }));
    }
}
