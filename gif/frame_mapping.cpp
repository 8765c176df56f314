#include "gif/frame_mapping.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_encoder.h"
#include "gif/pixel_word.h"

void map_frame(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
               const colour_tree& tree) {
    uint8_t* const shown = encoder.displayed.get();
    for (uint64_t i = 0; i < encoder.pixel_count; ++i) {
        const uint8_t* source = pixels + i * 4;
        uint8_t* out = shown + i * 4;
        if (previous != nullptr && same_colour(source, previous + i * 4)) {
            out[3] = static_cast<uint8_t>(encoder.transparent_index);
            continue;
        }
        const uint8_t index = find_nearest(tree, source);
        store_pixel(out, load_pixel(tree.palette[index]));
        out[3] = index;
    }
}

// Where an error goes: linear offset in units of the width plus a pixel offset, and share.
struct error_target {
    int64_t rows;
    int64_t columns;
    int32_t sixteenths;
};
static constexpr error_target error_targets[4] = {{0, 1, 6}, {1, -1, 3}, {1, 0, 4}, {1, 1, 1}};

void dither_frame(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
                  const colour_tree& tree) {
    const uint64_t count = encoder.pixel_count;
    if (encoder.errors.empty()) {
        encoder.errors.obtain(*encoder.sink, count * 4);
    }
    int32_t* const errors = encoder.errors.get();
    std::memset(errors, 0, count * 4 * sizeof(int32_t));
    uint8_t* const shown = encoder.displayed.get();
    const int32_t limit = encoder.error_clamp * 256;
    const int64_t width = static_cast<int64_t>(encoder.width_px);

    for (uint64_t i = 0; i < count; ++i) {
        int32_t* carried = errors + i * 4;
        int32_t value[3];  // in 1/256 of a level
        uint8_t level[3];
        for (int c = 0; c < 3; ++c) {
            value[c] = pixels[i * 4 + c] * 256 + std::clamp(carried[c], -limit, limit);
            level[c] = static_cast<uint8_t>(std::clamp((value[c] + 127) / 256, 0, 255));
        }
        uint8_t* out = shown + i * 4;
        if (previous != nullptr && level[0] == previous[i * 4] && level[1] == previous[i * 4 + 1] &&
            level[2] == previous[i * 4 + 2]) {
            // Already on screen: transparent, and nothing passed on.
            std::memcpy(out, level, 3);
            out[3] = static_cast<uint8_t>(encoder.transparent_index);
            continue;
        }
        const uint8_t index = find_nearest(tree, level);
        store_pixel(out, load_pixel(tree.palette[index]));
        out[3] = index;
        for (const error_target& target : error_targets) {
            const uint64_t j = i + static_cast<uint64_t>(target.rows * width + target.columns);
            if (j >= count) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const int32_t error = value[c] - tree.palette[index][c] * 256;
                errors[j * 4 + c] += error_share(error, target.sixteenths);
            }
        }
    }
}
