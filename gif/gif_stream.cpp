// The GIF89a stream, in file order (numbers little-endian):
//
//   header       "GIF89a", screen width and height (16 bits each), 0xF0 (global table of
//                2 entries, colour resolution 7), background 0, aspect 0, table 00 00 00 00 00 00
//   loop         21 FF 0B "NETSCAPE2.0" 03 01, loop count 0 (for ever) in 16 bits, 00
//   per frame    21 F9 04 05 (disposal 1: leave in place; transparent colour flag), delay in
//                hundredths (16 bits), transparent index 00, terminator 00
//                2C, left 0, top 0, width, height (16 bits each), 0x80 + depth - 1
//                local colour table: 2^depth × red, green, blue; entry 0 is 00 00 00
//                LZW minimum code size (depth, at least 2), image data (lzw_coder.h)
//   trailer      3B
//
// A 2 × 1 frame at depth 1 (one colour, 0x10 0x20 0x30), delay 7:
//
//   47 49 46 38 39 61  02 00 01 00  F0 00 00  00 00 00 00 00 00   header, screen 2 × 1
//   21 FF 0B  4E 45 54 53 43 41 50 45 32 2E 30  03 01 00 00 00    NETSCAPE2.0, loop for ever
//   21 F9 04 05  07 00  00  00                                     delay 7, transparent 0
//   2C  00 00 00 00  02 00 01 00  80                               full frame, 2-entry table
//   00 00 00  10 20 30                                             entry 0, entry 1
//   02  02 4C 58  00                                               code size 2, one sub-block
//   3B                                                             trailer
//
// (The codes of the sub-block, 3 bits each: clear 4, index 1, index 1, clear 4, end 5.)

#include <cstring>

#include "gif/colour_tree.h"
#include "gif/encoded_frame.h"
#include "gif/frame_mapping.h"
#include "gif/gif_blocks.h"
#include "gif/gif_encoder.h"
#include "gif/lzw_coder.h"
#include "text/require.h"

bool start_stream(gif_encoder& encoder, GifWriterCb& sink, uint64_t width, uint64_t height) {
    REQUIRE(encoder.sink == nullptr);
    // The tree addresses pixels with signed 32-bit positions.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
        width * height > 0x7FFFFFFF) {
        return false;
    }
    encoder.sink = &sink;
    encoder.output.attach(sink);
    encoder.width_px = width;
    encoder.height_px = height;
    encoder.pixel_count = width * height;
    encoder.byte_count = encoder.pixel_count * 4;
    encoder.first_frame = true;
    encoder.displayed.obtain(sink, encoder.byte_count);
    encoder.scratch.obtain(sink, palette_scratch_bytes(encoder.pixel_count));
    encoder.dictionary.obtain(sink);
    encoder.nearest.obtain(sink);
    encoder.transparent_index = 0;
    encoder.error_clamp = 256;
    write_stream_header(encoder.output, width, height);
    encoder.output.flush();
    return true;
}

uint8_t* gif_encoder::next_plane() {
    if (indices.empty()) {
        indices.obtain(*sink, pixel_count);
    }
    return indices.get();
}

void gif_encoder::share(uint32_t count, shared_job job, void* context, const colour_tree* tree) {
    if (tree != nullptr) {
        nearest.start_frame(*tree);
    }
    for (uint32_t k = 0; k < count; ++k) {
        job(context, k, nearest);
    }
}

void gif_encoder::put(const encoded_frame& frame) {
    write_image(output, dictionary, transparent_index, frame);
    output.flush();
}

void plan_frame(const gif_encoder& encoder, uint8_t* scratch, const uint8_t* pixels, uint32_t depth,
                bool dither, frame_plan& plan) {
    REQUIRE(pixels != nullptr);
    REQUIRE(depth >= 1 && depth <= 8);
    plan.changed = true;
    plan.region = whole_frame(encoder.width_px, encoder.height_px);
    plan.grid = nullptr;
    // Without dithering the palette takes only what changed on screen: it waits for the frame
    // before.
    plan.palette_made = dither;
    if (dither) {
        build_palette(scratch, encoder.width_px, encoder.transparent_index, nullptr, pixels, depth,
                      plan.region, plan.tree);
    }
}

void encode_planned_frame(gif_encoder& encoder, const uint8_t* pixels, uint32_t delay,
                          uint32_t depth, bool dither, frame_plan& plan, frame_outlet& outlet) {
    REQUIRE(encoder.sink != nullptr);
    const uint8_t* previous = encoder.first_frame ? nullptr : encoder.displayed.get();
    if (!plan.palette_made) {
        build_palette(encoder.scratch.get(), encoder.width_px, encoder.transparent_index, previous,
                      pixels, depth, plan.region, plan.tree, &outlet);
        plan.palette_made = true;
    }
    uint8_t* const indices = outlet.next_plane();
    if (dither) {
        dither_frame(encoder, previous, pixels, plan.tree, plan.grid, indices);
    } else {
        map_frame(encoder, outlet, previous, pixels, plan.tree, plan.region, indices);
    }
    encoder.first_frame = false;

    encoded_frame frame;
    frame.delay_cs = delay;
    frame.left_px = 0;
    frame.top_px = 0;
    frame.width_px = encoder.width_px;
    frame.height_px = encoder.height_px;
    frame.table_bits = depth;
    std::memcpy(frame.palette, plan.tree.palette, sizeof frame.palette);
    frame.indices = indices;
    frame.row_bytes = encoder.width_px;
    outlet.put(frame);
}

void add_frame(gif_encoder& encoder, const uint8_t* pixels, uint32_t delay, uint32_t depth,
               bool dither) {
    REQUIRE(encoder.sink != nullptr);
    frame_plan plan;
    plan_frame(encoder, encoder.scratch.get(), pixels, depth, dither, plan);
    encode_planned_frame(encoder, pixels, delay, depth, dither, plan, encoder);
}

void finish_stream(gif_encoder& encoder) {
    REQUIRE(encoder.sink != nullptr);
    write_trailer(encoder.output);
    encoder.output.flush();
}
