/*
 * Works out, from the source frames alone, which images a compact stream should hold. Frames are
 * stored bottom row first with four bytes a pixel, and pixel_at reads them by top-down
 * coordinates. changed_box finds the bounding box of differing colours, and expected_images uses
 * it to start an image on each change or to merge an unchanged frame's delay into the image
 * before.
 */
#include "tests/gif/compact_expectations.h"

#include <algorithm>

const uint8_t* pixel_at(const frame_pixels& frame, uint32_t width_px, uint32_t height_px, int x,
                        int y) {
    // Picture row y is stored row height-1-y; with height 5, y 0 reads stored row 4.
    return &frame[(static_cast<size_t>(height_px - 1 - y) * width_px + x) * 4];
}

bool same_rgb(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

box changed_box(const frame_pixels& now, const frame_pixels& before, uint32_t width_px,
                uint32_t height_px) {
    // Bounds start inverted so the first difference sets all four; right stays -1 when none does.
    int left = static_cast<int>(width_px), right = -1, top = static_cast<int>(height_px),
        bottom = -1;
    for (int y = 0; y < static_cast<int>(height_px); ++y) {
        for (int x = 0; x < static_cast<int>(width_px); ++x) {
            if (!same_rgb(pixel_at(now, width_px, height_px, x, y),
                          pixel_at(before, width_px, height_px, x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? box{} : box{left, top, right - left + 1, bottom - top + 1};
}

std::vector<expected_image> expected_images(const std::vector<frame_pixels>& frames,
                                            const std::vector<uint32_t>& delays, uint32_t width_px,
                                            uint32_t height_px) {
    std::vector<expected_image> images = {
        {0, delays[0], box{0, 0, static_cast<int>(width_px), static_cast<int>(height_px)}}};
    size_t encoded = 0;
    for (size_t k = 1; k < frames.size(); ++k) {
        // The comparison is with the last frame that got an image, not the frame just before.
        const box area = changed_box(frames[k], frames[encoded], width_px, height_px);
        if (area.width > 0) {
            images.push_back({k, delays[k], area});
            encoded = k;
        } else if (images.back().delay_cs + delays[k] <= 65535) {
            images.back().delay_cs += delays[k];
            images.back().last_frame = k;
        } else {
            // A delay past 65535 starts a 1 × 1 blank image; later unchanged frames add to it, and
            // encoded stays put.
            images.push_back({k, delays[k], box{0, 0, 1, 1}, true});
        }
    }
    return images;
}
