#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/gif_encoder.h"
#include "tests/gif/encoding.h"
#include "tests/gif/memory_sink.h"
#include "tests/gif/reference_gif.h"

namespace {

struct frame_size {
    uint32_t width_px, height_px;
};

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
    for (uint32_t depth : {3u, 8u}) {
        for (bool dither : {false, true}) {
            expect_same_bytes(frames, size, depth, dither);
        }
    }
}

TEST(encoder_against_reference, the_same_bytes_over_many_small_frames) {
    const frame_size size{19, 11};
    std::vector<frame_pixels> frames;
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
        const bool dither = k % 3 != 1;
        add_frame(encoder, frames[k].data(), 4, 6, dither);
        plain.add_frame(frames[k].data(), 4, 6, dither);
    }
    finish_stream(encoder);
    plain.finish();
    EXPECT_TRUE(sink.bytes == plain.bytes);
}
