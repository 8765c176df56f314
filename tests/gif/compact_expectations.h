// What the compact stream must hold, worked out from the frames alone, for the tests and the
// fuzz target that read it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/gif/test_frames.h"

struct box {
    int left = 0, top = 0, width = 0, height = 0;  // picture coordinates, top row 0
    bool operator==(const box&) const = default;
};

struct expected_image {
    size_t last_frame = 0;  // the last frame whose delay went into it
    uint32_t delay_cs = 0;
    box area;
    bool blank = false;  // the 1 × 1 transparent image of a delay overflow
};

const uint8_t* pixel_at(const frame_pixels& frame, uint32_t width_px, uint32_t height_px, int x,
                        int y);
bool same_rgb(const uint8_t* a, const uint8_t* b);

// The bounding box of the pixels whose colour differs; width 0 when none does.
box changed_box(const frame_pixels& now, const frame_pixels& before, uint32_t width_px,
                uint32_t height_px);

// One per image of the stream: frame k with delays[k].
std::vector<expected_image> expected_images(const std::vector<frame_pixels>& frames,
                                            const std::vector<uint32_t>& delays, uint32_t width_px,
                                            uint32_t height_px);
