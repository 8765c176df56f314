#include "gif/frame_mapping.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_encoder.h"
#include "gif/pixel_word.h"

void map_frame(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
               const colour_tree& tree) {
    map_frame(encoder, previous, pixels, tree, whole_frame(encoder.width_px, encoder.height_px));
}

void map_frame(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
               const colour_tree& tree, const frame_region& region) {
    uint8_t* const shown = encoder.displayed.get();
    encoder.nearest.start_frame(tree);
    uint32_t last_colour = ~0u;  // runs of one colour ask once
    uint8_t index = 0;
    for (uint64_t row = 0; row < region.rows; ++row) {
        const uint64_t first = (region.first_row + row) * encoder.width_px + region.left;
        for (uint64_t i = first; i < first + region.width; ++i) {
            const uint8_t* source = pixels + i * 4;
            uint8_t* out = shown + i * 4;
            if (previous != nullptr && same_colour(source, previous + i * 4)) {
                out[3] = static_cast<uint8_t>(encoder.transparent_index);
                continue;
            }
            const uint32_t colour = load_pixel(source) & colour_mask;
            if (colour != last_colour) {
                index = encoder.nearest.find(tree, source);
                last_colour = colour;
            }
            store_pixel(out, load_pixel(tree.palette[index]));
            out[3] = index;
        }
    }
}

// Error diffusion over the pixels of a region, taken in buffer order (row by row, each left to
// right). Shares go by offset in that order: +1, +w - 1, +w and +w + 1 with w the region's
// width; with shares_cross_sides false, those that would pass its left or right side are
// dropped. See the two callers for the rest.
static void dither_region(gif_encoder& encoder, const uint8_t* previous,
                          const uint8_t* encoded_source, const uint8_t* pixels,
                          const colour_tree& tree, const frame_region& region,
                          bool shares_cross_sides) {
    const uint64_t width = region.width;
    const uint64_t count = region.width * region.rows;
    const uint64_t places = width + 2;
    if (encoder.errors.empty()) {
        encoder.errors.obtain(*encoder.sink, (encoder.width_px + 2) * 4);
    }
    // Every frame starts with all errors zero. The buffer comes zero-filled, and each pixel's
    // accumulators are cleared once it is done, before any later pixel can take over its place
    // (shares go to later pixels only, or with a width of 1, at +w - 1, to the pixel itself,
    // where they are lost), so it is zero again at the end of every frame.
    int32_t* const errors = encoder.errors.get();
    uint8_t* const shown = encoder.displayed.get();
    const int32_t limit = encoder.error_clamp * 256;
    encoder.nearest.start_frame(tree);
    // The place of the pixel `offset` after the one at `place`; offsets are at most w + 1.
    auto place_of = [places](uint64_t place, uint64_t offset) {
        return place + offset < places ? place + offset : place + offset - places;
    };
    static constexpr int32_t sixteenths[4] = {6, 3, 4, 1};
    const uint64_t offsets[4] = {1, width - 1, width, width + 1};

    uint64_t j = 0;  // the pixel's number in the region
    uint64_t place = 0;
    for (uint64_t row = 0; row < region.rows; ++row) {
        const uint64_t first = (region.first_row + row) * encoder.width_px + region.left;
        for (uint64_t x = 0; x < width; ++x, ++j, place = place_of(place, 1)) {
            const uint64_t i = first + x;
            int32_t* carried = errors + place * 4;
            uint8_t* out = shown + i * 4;
            if (encoded_source != nullptr && same_colour(pixels + i * 4, encoded_source + i * 4)) {
                out[3] = static_cast<uint8_t>(encoder.transparent_index);
                carried[0] = 0;
                carried[1] = 0;
                carried[2] = 0;
                continue;
            }
            int32_t value[3];  // in 1/256 of a level
            uint8_t level[3];
            for (int c = 0; c < 3; ++c) {
                value[c] = pixels[i * 4 + c] * 256 + std::clamp(carried[c], -limit, limit);
                level[c] = static_cast<uint8_t>(std::clamp((value[c] + 127) / 256, 0, 255));
            }
            if (previous != nullptr && level[0] == previous[i * 4] &&
                level[1] == previous[i * 4 + 1] && level[2] == previous[i * 4 + 2]) {
                // Already on screen: transparent, and nothing passed on.
                std::memcpy(out, level, 3);
                out[3] = static_cast<uint8_t>(encoder.transparent_index);
            } else {
                const uint8_t index = encoder.nearest.find(tree, level);
                store_pixel(out, load_pixel(tree.palette[index]));
                out[3] = index;
                const bool right_inside = shares_cross_sides || x + 1 < width;
                const bool left_inside = shares_cross_sides || x > 0;
                const bool inside[4] = {right_inside, left_inside, true, right_inside};
                for (int t = 0; t < 4; ++t) {
                    if (inside[t] && j + offsets[t] < count) {
                        int32_t* target = errors + place_of(place, offsets[t]) * 4;
                        for (int c = 0; c < 3; ++c) {
                            target[c] +=
                                error_share(value[c] - tree.palette[index][c] * 256, sixteenths[t]);
                        }
                    }
                }
            }
            carried[0] = 0;
            carried[1] = 0;
            carried[2] = 0;
        }
    }
}

void dither_frame(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
                  const colour_tree& tree) {
    dither_region(encoder, previous, nullptr, pixels, tree,
                  whole_frame(encoder.width_px, encoder.height_px), true);
}

void dither_changed_region(gif_encoder& encoder, const uint8_t* previous,
                           const uint8_t* encoded_source, const uint8_t* pixels,
                           const colour_tree& tree, const frame_region& region) {
    dither_region(encoder, previous, encoded_source, pixels, tree, region, false);
}
