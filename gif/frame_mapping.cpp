#include "gif/frame_mapping.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gif/gif_encoder.h"
#include "gif/nearest_colour.h"
#include "gif/pixel_word.h"
#include "gif/work_sharing.h"

namespace {

constexpr uint64_t band_rows = 16;  // the rows of one job

struct mapping {
    gif_encoder& encoder;
    const uint8_t* previous;
    const uint8_t* pixels;
    const colour_tree& tree;
    const frame_region& region;
    uint8_t* indices;
};

void map_rows(gif_encoder& encoder, nearest_colour_grid& nearest, const uint8_t* previous,
              const uint8_t* pixels, const colour_tree& tree, const frame_region& region,
              uint8_t* indices) {
    uint8_t* const shown = encoder.displayed.get();
    uint32_t last_colour = ~0u;  // runs of one colour ask once
    uint8_t index = 0;
    for (uint64_t row = 0; row < region.rows; ++row) {
        const uint64_t first = (region.first_row + row) * encoder.width_px + region.left;
        for (uint64_t i = first; i < first + region.width; ++i) {
            const uint8_t* source = pixels + i * 4;
            uint8_t* out = shown + i * 4;
            if (previous != nullptr && same_colour(source, previous + i * 4)) {
                indices[i] = static_cast<uint8_t>(encoder.transparent_index);
                continue;
            }
            const uint32_t colour = load_pixel(source) & colour_mask;
            if (colour != last_colour) {
                index = nearest.find(tree, source);
                last_colour = colour;
            }
            store_pixel(out, load_pixel(tree.palette[index]));
            indices[i] = index;
        }
    }
}

void map_band(void* context, uint32_t band, nearest_colour_grid& grid) {
    const mapping& m = *static_cast<const mapping*>(context);
    frame_region rows = m.region;
    rows.first_row += band * band_rows;
    rows.rows = std::min(band_rows, m.region.rows - band * band_rows);
    map_rows(m.encoder, grid, m.previous, m.pixels, m.tree, rows, m.indices);
}

}  // namespace

void map_frame(gif_encoder& encoder, work_sharing& sharing, const uint8_t* previous,
               const uint8_t* pixels, const colour_tree& tree, const frame_region& region,
               uint8_t* indices) {
    mapping m{encoder, previous, pixels, tree, region, indices};
    const uint32_t bands = static_cast<uint32_t>((region.rows + band_rows - 1) / band_rows);
    sharing.share(bands, map_band, &m, &tree);
}

// A 4-byte pixel's bytes as the four 32-bit lanes of a vector, byte 3 dropped.
static __m128i colour_lanes(uint32_t pixel) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel & colour_mask));
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
}

// Per lane the larger (or smaller) of two signed 32-bit values: SSE2 has no such instruction.
static __m128i lanes_max(__m128i a, __m128i b) {
    const __m128i a_greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_greater, a), _mm_andnot_si128(a_greater, b));
}
static __m128i lanes_min(__m128i a, __m128i b) {
    const __m128i a_greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_greater, b), _mm_andnot_si128(a_greater, a));
}

// Per lane x / 16 truncated towards zero: (x + 15) >> 4 for negative x.
static __m128i lanes_sixteenth(__m128i x) {
    return _mm_srai_epi32(_mm_add_epi32(x, _mm_srli_epi32(_mm_srai_epi32(x, 31), 28)), 4);
}

error_shares share_error(__m128i error) {
    const __m128i twice = _mm_slli_epi32(error, 1);
    const __m128i four_times = _mm_slli_epi32(error, 2);
    return error_shares{{lanes_sixteenth(_mm_add_epi32(four_times, twice)),
                         lanes_sixteenth(_mm_add_epi32(twice, error)), lanes_sixteenth(four_times),
                         lanes_sixteenth(error)}};
}

// Error diffusion over the pixels of a region, taken in buffer order (row by row, each left to
// right). Shares go by offset in that order: +1, +w - 1, +w and +w + 1 with w the region's
// width; with shares_cross_sides false, those that would pass its left or right side are
// dropped. See the two callers for the rest. Red, green and blue are worked on together, one
// 32-bit lane each (the fourth lane stays 0).
static void dither_region(gif_encoder& encoder, const uint8_t* previous,
                          const uint8_t* encoded_source, const uint8_t* pixels,
                          const colour_tree& tree, nearest_colour_grid& nearest,
                          const frame_region& region, bool shares_cross_sides, uint8_t* indices) {
    const uint64_t width = region.width;
    const uint64_t count = region.width * region.rows;
    // Shares go at most w + 1 pixels ahead, so w + 2 places would do; a power of two makes
    // finding a place one mask.
    const uint64_t place_mask = std::bit_ceil(width + 2) - 1;
    if (encoder.errors.empty()) {
        encoder.errors.obtain(*encoder.sink, std::bit_ceil(encoder.width_px + 2) * 4);
    }
    // Every frame starts with all errors zero. The buffer comes zero-filled, and each pixel's
    // accumulators are cleared once it is done, before any later pixel can take over its place
    // (shares go to later pixels only, or with a width of 1, at +w - 1, to the pixel itself,
    // where they are lost), so it is zero again at the end of every frame.
    int32_t* const errors = encoder.errors.get();
    uint8_t* const shown = encoder.displayed.get();
    const __m128i limit = _mm_set1_epi32(encoder.error_clamp * 256);
    const __m128i negative_limit = _mm_set1_epi32(-encoder.error_clamp * 256);
    const __m128i half_level = _mm_set1_epi32(127);
    const __m128i zero = _mm_setzero_si128();
    // The accumulators of the pixel `offset` after the one at `place`.
    auto accumulator = [errors, place_mask](uint64_t place, uint64_t offset) {
        return reinterpret_cast<__m128i*>(errors + ((place + offset) & place_mask) * 4);
    };
    const uint64_t offsets[4] = {1, width - 1, width, width + 1};
    // The last level met exactly (no fraction carried) whose nearest entry is the level itself:
    // met so again, as a window's colours are, it has the same index and no error to pass on.
    uint32_t exact_level = UINT32_MAX;
    uint8_t exact_index = 0;
    uint32_t exact_entry = 0;

    // The share the pixel before passed on to this one, kept out of memory: the serial chain
    // from pixel to pixel then goes through no store and load.
    __m128i right_share = zero;

    uint64_t j = 0;  // the pixel's number in the region
    uint64_t place = 0;
    for (uint64_t row = 0; row < region.rows; ++row) {
        const uint64_t first = (region.first_row + row) * encoder.width_px + region.left;
        for (uint64_t x = 0; x < width; ++x, ++j, place = (place + 1) & place_mask) {
            const uint64_t i = first + x;
            // A dithered level lies near its source colour, mostly in the same cell: its list
            // is fetched while the pixels before are done.
            if (x + 2 < width) {
                nearest.prefetch(load_pixel(pixels + (i + 2) * 4));
            }
            __m128i* const carried = accumulator(place, 0);
            uint8_t* out = shown + i * 4;
            if (encoded_source != nullptr && same_colour(pixels + i * 4, encoded_source + i * 4)) {
                indices[i] = static_cast<uint8_t>(encoder.transparent_index);
                _mm_storeu_si128(carried, zero);
                right_share = zero;
                continue;
            }
            const __m128i carried_error = _mm_add_epi32(_mm_loadu_si128(carried), right_share);
            right_share = zero;
            // Nothing carried to a source colour already on screen, as most of a window's are:
            // its level is its colour, shown already.
            if (previous != nullptr && same_colour(pixels + i * 4, previous + i * 4) &&
                _mm_movemask_epi8(_mm_cmpeq_epi32(carried_error, zero)) == 0xFFFF) {
                store_pixel(out, load_pixel(pixels + i * 4) & colour_mask);
                indices[i] = static_cast<uint8_t>(encoder.transparent_index);
                _mm_storeu_si128(carried, zero);  // the share passed on may have cancelled it
                continue;
            }
            // In 1/256 of a level: the source and the clamped error carried to it.
            const __m128i value =
                _mm_add_epi32(_mm_slli_epi32(colour_lanes(load_pixel(pixels + i * 4)), 8),
                              lanes_min(lanes_max(carried_error, negative_limit), limit));
            // (value + 127) / 256, limited to 0 .. 255 by the saturating packs; a negative sum
            // shifted down instead of divided still ends at 0.
            const __m128i levels = _mm_srai_epi32(_mm_add_epi32(value, half_level), 8);
            const __m128i level_bytes = _mm_packus_epi16(_mm_packs_epi32(levels, zero), zero);
            const uint32_t level = static_cast<uint32_t>(_mm_cvtsi128_si32(level_bytes));
            if (previous != nullptr &&
                ((level ^ load_pixel(previous + i * 4)) & colour_mask) == 0) {
                // Already on screen: transparent, and nothing passed on.
                store_pixel(out, level & colour_mask);
                indices[i] = static_cast<uint8_t>(encoder.transparent_index);
            } else if ((level & colour_mask) == exact_level &&
                       _mm_movemask_epi8(_mm_cmpeq_epi32(
                           value, _mm_slli_epi32(colour_lanes(level), 8))) == 0xFFFF) {
                store_pixel(out, exact_entry);
                indices[i] = exact_index;
            } else {
                const uint32_t found = nearest.find_entry(tree, level);
                const uint8_t index = static_cast<uint8_t>(found >> 24);
                const uint32_t entry = found & colour_mask;
                store_pixel(out, entry);
                indices[i] = index;
                const __m128i error = _mm_sub_epi32(value, _mm_slli_epi32(colour_lanes(entry), 8));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(error, zero)) == 0xFFFF) {
                    exact_level = entry & colour_mask;
                    exact_index = index;
                    exact_entry = entry;
                }
                const error_shares shares = share_error(error);
                const bool right_inside = shares_cross_sides || x + 1 < width;
                const bool left_inside = shares_cross_sides || x > 0;
                const bool every_inside = right_inside && left_inside && j + width + 1 < count;
                const bool inside[4] = {right_inside, left_inside, true, right_inside};
                if (every_inside || (right_inside && j + 1 < count)) {
                    right_share = shares.sixteenths[0];
                }
                for (int t = 1; t < 4; ++t) {
                    if (every_inside || (inside[t] && j + offsets[t] < count)) {
                        __m128i* target = accumulator(place, offsets[t]);
                        _mm_storeu_si128(
                            target, _mm_add_epi32(_mm_loadu_si128(target), shares.sixteenths[t]));
                    }
                }
            }
            _mm_storeu_si128(carried, zero);
        }
    }
}

void dither_frame(gif_encoder& encoder, const uint8_t* previous, const uint8_t* pixels,
                  const colour_tree& tree, nearest_colour_grid* prepared, uint8_t* indices) {
    if (prepared == nullptr) {
        encoder.nearest.start_frame(tree);
    }
    dither_region(encoder, previous, nullptr, pixels, tree,
                  prepared != nullptr ? *prepared : encoder.nearest,
                  whole_frame(encoder.width_px, encoder.height_px), true, indices);
}

void dither_changed_region(gif_encoder& encoder, const uint8_t* previous,
                           const uint8_t* encoded_source, const uint8_t* pixels,
                           const colour_tree& tree, const frame_region& region, uint8_t* indices) {
    encoder.nearest.start_frame(tree);
    dither_region(encoder, previous, encoded_source, pixels, tree, encoder.nearest, region, false,
                  indices);
}
