// Running frame sequences through the encoder for the tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/gif/test_frames.h"

struct encoded_run {
    std::vector<uint8_t> bytes;
    // The encoder's displayed image after each frame: red, green, blue, top row first.
    std::vector<std::vector<uint8_t>> shown_after;
    bool ok = false;
};

class memory_sink;

// Frame k gets delay k + 1.
encoded_run encode_frames(const std::vector<frame_pixels>& frames, uint32_t width_px,
                          uint32_t height_px, uint32_t depth, bool dither);
// The compact stream of the frames, frame k with delays[k]; shown_after has one image per frame.
encoded_run encode_compact(const std::vector<frame_pixels>& frames,
                           const std::vector<uint32_t>& delays, uint32_t width_px,
                           uint32_t height_px, uint32_t depth, bool dither);
// The same through a sink of the caller's, emptied first (it may lend blocks again).
encoded_run encode_frames(const std::vector<frame_pixels>& frames, uint32_t width_px,
                          uint32_t height_px, uint32_t depth, bool dither, memory_sink& sink);
std::vector<uint8_t> encode_with_reference(const std::vector<frame_pixels>& frames,
                                           uint32_t width_px, uint32_t height_px, uint32_t depth,
                                           bool dither);

// Red, green, blue, top row first, from a bottom-up 4-byte buffer.
std::vector<uint8_t> top_down_rgb(const uint8_t* pixels, uint32_t width_px, uint32_t height_px);

// Fully changed, unchanged, fully changed, partly changed, unchanged, partly, fully changed.
std::vector<frame_pixels> mixed_sequence(uint32_t width_px, uint32_t height_px);
