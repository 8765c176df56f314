// Frames for the encoder's tests and benchmarks: 4 bytes per pixel (red, green, blue, 0),
// rows bottom-up as the encoder takes them. Every picture is asymmetric and has red next to
// blue, so swapped channels and flipped rows show. The compilation's stored output
// (tests/compile/known_output_test.cpp) is made from these pictures: changing one changes it.
#pragma once

#include <cstdint>
#include <vector>

using frame_pixels = std::vector<uint8_t>;

// A desktop with a window, flat panels, a red button and lines of small glyphs in a few
// greys. Frame t differs from frame t - 1 in a small region: one more glyph typed on the
// last text line and the mouse arrow moved.
frame_pixels screen_frame(uint32_t width_px, uint32_t height_px, uint32_t t);
// Gradients drifting with t plus fresh noise per frame: nearly every pixel changes.
frame_pixels photo_frame(uint32_t width_px, uint32_t height_px, uint32_t t);
// Blocks of at most `colours` distinct colours, chosen by seed.
frame_pixels few_colour_frame(uint32_t width_px, uint32_t height_px, uint32_t colours,
                              uint32_t seed);
