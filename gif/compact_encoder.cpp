// The compact stream, in file order (numbers little-endian; blocks as in gif_stream.cpp):
//
//   header       as the default stream's
//   per image    21 F9 04 05, delay (16 bits), transparent index 00, terminator 00
//                2C, left, top, width, height of the changed pixels' bounding box (16 bits
//                each; top counted from the top of the picture), 0x80 + k - 1
//                local colour table: 2^k × red, green, blue; entry 0 is 00 00 00
//                LZW minimum code size max(k, 2), image data (lzw_coder.h)
//   trailer      3B
//
// Three 3 × 2 frames at depth 8: white (delay 5), then the same with the top right pixel red
// (delay 7), then that again (delay 4, added to the second image's):
//
//   47 49 46 38 39 61  03 00 02 00  F0 00 00  00 00 00 00 00 00   header, screen 3 × 2
//   21 FF 0B  4E 45 54 53 43 41 50 45 32 2E 30  03 01 00 00 00    NETSCAPE2.0, loop for ever
//   21 F9 04 05  05 00  00  00                                     delay 5
//   2C  00 00 00 00  03 00 02 00  80                               whole frame, 2 entries
//   00 00 00  FF FF FF                                             entry 0, white
//   02  03 8C 4F 05  00                                            code size 2; codes 4 1 6 7 4 5
//   21 F9 04 05  0B 00  00  00                                     delay 7 + 4 = 11
//   2C  02 00 00 00  01 00 01 00  80                               1 × 1 at (2, 0), 2 entries
//   00 00 00  FF 00 00                                             entry 0, red
//   02  02 0C 0B  00                                               code size 2; codes 4 1 4 5
//   3B                                                             trailer
#include "gif/compact_encoder.h"

#include <bit>
#include <cstring>

#include <emmintrin.h>  // SSE2, present on every x86-64

#include "gif/bgrx_pixels.h"
#include "gif/colour_tree.h"
#include "gif/encoded_frame.h"
#include "gif/frame_mapping.h"
#include "gif/gif_blocks.h"
#include "gif/lzw_coder.h"
#include "gif/pixel_word.h"
#include "text/require.h"

namespace {

constexpr uint32_t max_delay_cs = 0xFFFF;  // the graphic control extension's 16-bit field

// Per pixel of four, whether its colour differs between a and b: bits 0..3.
unsigned four_differ(const uint8_t* a, const uint8_t* b) {
    const __m128i colours = _mm_set1_epi32(static_cast<int>(colour_mask));
    const __m128i x =
        _mm_and_si128(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))),
                      colours);
    return ~static_cast<unsigned>(
               _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, _mm_setzero_si128())))) &
           0xF;
}

// Whether the 16 pixels at a and b all have the same colours: one test for 64 bytes, as most
// rows of a recording do not change.
bool sixteen_same(const uint8_t* a, const uint8_t* b) {
    const auto differ = [&](int k) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a) + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b) + k));
    };
    const __m128i any =
        _mm_or_si128(_mm_or_si128(differ(0), differ(1)), _mm_or_si128(differ(2), differ(3)));
    const __m128i colours = _mm_and_si128(any, _mm_set1_epi32(static_cast<int>(colour_mask)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(colours, _mm_setzero_si128())) == 0xFFFF;
}

// The first of the n pixels whose colour differs between a and b, or n.
uint64_t first_difference(const uint8_t* a, const uint8_t* b, uint64_t n) {
    uint64_t i = 0;
    while (i + 16 <= n && sixteen_same(a + i * 4, b + i * 4)) {
        i += 16;
    }
    for (; i + 4 <= n; i += 4) {
        const unsigned differ = four_differ(a + i * 4, b + i * 4);
        if (differ != 0) {
            return i + static_cast<uint64_t>(std::countr_zero(differ));
        }
    }
    for (; i < n; ++i) {
        if (!same_colour(a + i * 4, b + i * 4)) {
            return i;
        }
    }
    return n;
}

// One past the last of the pixels from .. n - 1 whose colour differs, or `from` when none does.
uint64_t end_of_difference(const uint8_t* a, const uint8_t* b, uint64_t from, uint64_t n) {
    while (n >= from + 16 && sixteen_same(a + (n - 16) * 4, b + (n - 16) * 4)) {
        n -= 16;
    }
    while (n >= from + 4) {
        const unsigned differ = four_differ(a + (n - 4) * 4, b + (n - 4) * 4);
        if (differ != 0) {
            return n - 4 + static_cast<uint64_t>(std::bit_width(differ));
        }
        n -= 4;
    }
    while (n > from && same_colour(a + (n - 1) * 4, b + (n - 1) * 4)) {
        --n;
    }
    return n;
}

// The bounding box of the pixels whose colour differs between two frames; false when none does.
// Rows go from the top down, each handed to prepare_row just before it is compared. Once a
// change is found, a row needs looking at only left and right of the box so far, and inside
// it only when neither side differs.
template <typename row_step>
bool find_changed_region(const uint8_t* pixels, const uint8_t* before, uint64_t width_px,
                         uint64_t height_px, row_step prepare_row, frame_region& region) {
    const uint64_t row_bytes = width_px * 4;
    bool found = false;
    uint64_t first_row = 0;
    uint64_t last_row = 0;
    uint64_t left = 0;
    uint64_t right = 0;  // one past the rightmost changed column
    for (uint64_t row = 0; row < height_px; ++row) {
        prepare_row(row);
        const uint8_t* a = pixels + row * row_bytes;
        const uint8_t* b = before + row * row_bytes;
        if (!found) {
            left = first_difference(a, b, width_px);
            if (left < width_px) {
                found = true;
                first_row = row;
                last_row = row;
                right = end_of_difference(a, b, left, width_px);
            }
            continue;
        }
        const uint64_t row_left = first_difference(a, b, left);
        const uint64_t row_right = end_of_difference(a, b, right, width_px);
        if (row_left < left || row_right > right ||
            first_difference(a + left * 4, b + left * 4, right - left) < right - left) {
            last_row = row;
            left = row_left;
            right = row_right;
        }
    }
    if (found) {
        region = frame_region{left, first_row, right - left, last_row - first_row + 1};
    }
    return found;
}

template <typename row_step>
void plan_compact(const compact_encoder& encoder, uint8_t* scratch, const uint8_t* previous_source,
                  const uint8_t* pixels, uint32_t depth, row_step prepare_row, frame_plan& plan) {
    const gif_encoder& work = encoder.work;
    REQUIRE(pixels != nullptr);
    REQUIRE(depth >= 1 && depth <= 8);
    plan.region = whole_frame(work.width_px, work.height_px);
    plan.changed =
        previous_source == nullptr || find_changed_region(pixels, previous_source, work.width_px,
                                                          work.height_px, prepare_row, plan.region);
    plan.palette_made = plan.changed;
    if (plan.changed) {
        build_palette(scratch, work.width_px, work.transparent_index, previous_source, pixels,
                      depth, plan.region, plan.tree);
    }
}

void hold_blank_frame(compact_encoder& encoder, uint32_t delay) {
    encoded_frame& blank = encoder.held;
    encoder.holding = true;
    blank.delay_cs = delay;
    blank.left_px = 0;
    blank.top_px = 0;
    blank.width_px = 1;
    blank.height_px = 1;
    blank.table_bits = 1;
    std::memset(blank.palette, 0, sizeof blank.palette);
    blank.indices = &encoder.blank_index;
    blank.row_bytes = 1;
}

}  // namespace

uint32_t compact_table_bits(uint64_t entries) {
    uint32_t bits = 1;
    while ((uint64_t{1} << bits) <= entries) {
        ++bits;
    }
    return bits;
}

bool start_compact_stream(compact_encoder& encoder, GifWriterCb& sink, uint64_t width,
                          uint64_t height) {
    if (!start_stream(encoder.work, sink, width, height)) {
        return false;
    }
    encoder.blank_index = static_cast<uint8_t>(encoder.work.transparent_index);
    return true;
}

void put_held_frame(compact_encoder& encoder, frame_outlet& outlet) {
    if (encoder.holding) {
        outlet.put(encoder.held);
        encoder.holding = false;
    }
}

void plan_compact_frame(const compact_encoder& encoder, uint8_t* scratch,
                        const uint8_t* previous_source, const uint8_t* pixels, uint32_t depth,
                        frame_plan& plan) {
    plan_compact(
        encoder, scratch, previous_source, pixels, depth, [](uint64_t) {}, plan);
}

void plan_compact_file_frame(const compact_encoder& encoder, uint8_t* scratch,
                             const uint8_t* previous_source, uint8_t* pixels, uint32_t depth,
                             frame_plan& plan) {
    const uint64_t row_bytes = encoder.work.width_px * 4;
    if (previous_source == nullptr) {
        bgrx_to_rgb0(pixels, encoder.work.byte_count);
    }
    // Each row is turned just before it is compared, while it is in the nearest cache.
    const auto turn_row = [&](uint64_t row) { bgrx_to_rgb0(pixels + row * row_bytes, row_bytes); };
    plan_compact(encoder, scratch, previous_source, pixels, depth, turn_row, plan);
}

void encode_planned_compact_frame(compact_encoder& encoder, const uint8_t* previous_source,
                                  const uint8_t* pixels, uint32_t delay, bool dither,
                                  const frame_plan& plan, frame_outlet& outlet) {
    gif_encoder& work = encoder.work;
    REQUIRE(work.sink != nullptr);
    REQUIRE(delay <= max_delay_cs);
    REQUIRE(plan.palette_made == plan.changed);
    if (!plan.changed) {
        if (encoder.held.delay_cs + delay <= max_delay_cs) {
            encoder.held.delay_cs += delay;
            return;
        }
        put_held_frame(encoder, outlet);
        hold_blank_frame(encoder, delay);
        return;
    }
    put_held_frame(encoder, outlet);

    const frame_region& region = plan.region;
    uint8_t* const indices = outlet.next_plane();
    if (dither) {
        const uint8_t* shown = work.first_frame ? nullptr : work.displayed.get();
        dither_changed_region(work, shown, previous_source, pixels, plan.tree, region, indices);
    } else {
        map_frame(work, outlet, previous_source, pixels, plan.tree, region, indices);
    }

    encoded_frame& held = encoder.held;
    encoder.holding = true;
    held.delay_cs = delay;
    held.left_px = region.left;
    held.top_px = work.height_px - region.first_row - region.rows;  // counted from the top
    held.width_px = region.width;
    held.height_px = region.rows;
    held.table_bits = compact_table_bits(plan.tree.heap_size);
    std::memcpy(held.palette, plan.tree.palette, sizeof held.palette);
    held.indices = indices + region.first_row * work.width_px + region.left;
    held.row_bytes = work.width_px;
    work.first_frame = false;
}

void add_compact_frame(compact_encoder& encoder, const uint8_t* pixels, uint32_t delay,
                       uint32_t depth, bool dither) {
    gif_encoder& work = encoder.work;
    REQUIRE(work.sink != nullptr);
    if (encoder.encoded_source.empty()) {
        encoder.encoded_source.obtain(*work.sink, work.byte_count);
    }
    const uint8_t* previous_source = work.first_frame ? nullptr : encoder.encoded_source.get();
    frame_plan plan;
    plan_compact_frame(encoder, work.scratch.get(), previous_source, pixels, depth, plan);
    encode_planned_compact_frame(encoder, previous_source, pixels, delay, dither, plan, work);
    const frame_region& region = plan.region;
    for (uint64_t row = region.first_row; plan.changed && row < region.first_row + region.rows;
         ++row) {
        const uint64_t at = (row * work.width_px + region.left) * 4;
        std::memcpy(encoder.encoded_source.get() + at, pixels + at, region.width * 4);
    }
}

void finish_compact_stream(compact_encoder& encoder) {
    REQUIRE(encoder.work.sink != nullptr);
    put_held_frame(encoder, encoder.work);
    write_trailer(encoder.work.output);
    encoder.work.output.flush();
}
