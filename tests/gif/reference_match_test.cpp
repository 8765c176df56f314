/*
 * Checks byte for byte that the fast encoder writes the same stream as reference_gif, mostly
 * through expect_same_bytes, and by feeding both side by side where dithering switches per frame.
 * The cases cover depths 1 to 8 with and without dither on ordinary, single-column and single-row
 * sizes. Other cases use frames long enough to restart the dictionary, long runs of small frames,
 * and random grey frames built so diffused errors reach pixels left unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "gif/gif_encoder.h"
#include "tests/gif/encoding.h"
#include "tests/gif/memory_sink.h"
#include "tests/gif/reference_gif.h"

namespace {

struct frame_size {
    uint32_t width_px, height_px;
};

// The encoder must report success before bytes are compared; the message names size, depth and
// dither mode so one failing case among many can be found.
void expect_same_bytes(const std::vector<frame_pixels>& frames, frame_size size, uint32_t depth,
                       bool dither) {
    const encoded_run fast = encode_frames(frames, size.width_px, size.height_px, depth, dither);
    const std::vector<uint8_t> plain =
        encode_with_reference(frames, size.width_px, size.height_px, depth, dither);
    ASSERT_TRUE(fast.ok);
    EXPECT_TRUE(fast.bytes == plain) << size.width_px << " x " << size.height_px << " depth "
                                     << depth << (dither ? " dithered" : "");
}

}  // namespace

TEST(encoder_against_reference, the_same_bytes_at_every_depth) {
    // In 1 x 9 the error offsets w - 1, w and w + 1 overlap the offset 1, and in 13 x 1 all three
    // fall past the last pixel.
    for (frame_size size : {frame_size{37, 23}, frame_size{1, 9}, frame_size{13, 1}}) {
        const std::vector<frame_pixels> frames = mixed_sequence(size.width_px, size.height_px);
        for (uint32_t depth = 1; depth <= 8; ++depth) {
            for (bool dither : {false, true}) {
                expect_same_bytes(frames, size, depth, dither);
            }
        }
    }
}

TEST(encoder_against_reference, the_same_bytes_across_dictionary_restarts) {
    // Noisy frames need several dictionaries each.
    const frame_size size{160, 120};
    std::vector<frame_pixels> frames;
    for (uint32_t t = 0; t < 4; ++t) {
        frames.push_back(photo_frame(size.width_px, size.height_px, t));
    }
    frames.push_back(screen_frame(size.width_px, size.height_px, 1));
    frames.push_back(screen_frame(size.width_px, size.height_px, 2));
    // Depth 3 gives short codes and frequent table growth, depth 8 the widest palette.
    for (uint32_t depth : {3u, 8u}) {
        for (bool dither : {false, true}) {
            expect_same_bytes(frames, size, depth, dither);
        }
    }
}

TEST(encoder_against_reference, the_same_bytes_over_many_small_frames) {
    const frame_size size{19, 11};
    std::vector<frame_pixels> frames;
    // Every fifth frame is a photo frame among screen frames; tried at depth 5 undithered and
    // depth 8 dithered.
    for (uint32_t t = 0; t < 40; ++t) {
        frames.push_back(t % 5 == 4 ? photo_frame(size.width_px, size.height_px, t)
                                    : screen_frame(size.width_px, size.height_px, t));
    }
    expect_same_bytes(frames, size, 5, false);
    expect_same_bytes(frames, size, 8, true);
}

TEST(encoder_against_reference, the_same_bytes_when_dithering_comes_and_goes) {
    const uint32_t w = 31, h = 17;
    const std::vector<frame_pixels> frames = mixed_sequence(w, h);
    memory_sink sink;
    gif_encoder encoder;
    ASSERT_TRUE(start_stream(encoder, sink, w, h));
    reference_gif plain(w, h);
    for (size_t k = 0; k < frames.size(); ++k) {
        // Dithering is off for frames 1, 4, 7 and so on, so the mode switches both ways; both
        // writers get delay 4 and depth 6.
        const bool dither = k % 3 != 1;
        add_frame(encoder, frames[k].data(), 4, 6, dither);
        plain.add_frame(frames[k].data(), 4, 6, dither);
    }
    finish_stream(encoder);
    plain.finish();
    EXPECT_TRUE(sink.bytes == plain.bytes);
}

TEST(encoder_against_reference, the_same_bytes_where_errors_run_into_pixels_already_shown) {
    // The second frame shows again what the first left on screen, but for some pixels: their
    // errors run on into pixels already shown, where the shares from above and from the left
    // can cancel exactly (in greys, all three channels at once). Small random sizes and
    // depths, many of them, as that meeting is rare.
    std::mt19937 random(20261213);
    auto next = [&random] { return static_cast<uint32_t>(random()); };
    // The fixed seed repeats the same 300 cases each run: widths 1 to 6, heights 8 to 47, depths 1
    // to 4.
    for (uint32_t run = 0; run < 300; ++run) {
        const uint32_t w = 1 + next() % 6, h = 8 + next() % 40, depth = 1 + next() % 4;
        frame_pixels first(w * h * 4, 0);
        for (size_t i = 0; i < w * h; ++i) {
            // Grey: one random byte fills all three channels.
            std::fill_n(&first[i * 4], 3, static_cast<uint8_t>(next()));
        }
        reference_gif shown(w, h);
        shown.add_frame(first.data(), 4, depth, true);
        frame_pixels second(w * h * 4, 0);
        // The second frame starts as what the reference displays after the first, then about one
        // pixel in four gets a random grey.
        for (size_t i = 0; i < w * h; ++i) {
            std::copy_n(&shown.displayed[i * 4], 3, &second[i * 4]);
            if (next() % 4 == 0) {
                std::fill_n(&second[i * 4], 3, static_cast<uint8_t>(next()));
            }
        }
        // Showing first again after second gives a third frame that differs from the screen where
        // second changed it.
        expect_same_bytes({first, second, first}, {w, h}, depth, true);
    }
}
