// The compact stream of rekko-gif --compact: the same frames as gif_encoder writes them, with
// the same palettes, nearest colours, LZW coding and delays, in far fewer bytes. Usage:
//
//   compact_encoder encoder;
//   if (!start_compact_stream(encoder, sink, width_px, height_px)) ...  // nothing was written
//   add_compact_frame(encoder, pixels, delay_cs, depth, dither);  // per frame; then check the sink
//   finish_compact_stream(encoder);                               // once every frame went well
//
// Pixels as for gif_encoder. Three things differ from its stream:
//  1. A pixel is unchanged when its source colour equals the source colour of the last frame
//     encoded; it gets the transparent index and keeps the colour it is shown in. Only changed
//     pixels feed the palette and are mapped (or dithered). The first frame is written whole.
//     So a still picture quantised once is not coded again in every frame because its
//     quantised colours differ from its own.
//  2. An image covers only the bounding box of its frame's changed pixels. A frame without any
//     changed pixel adds its delay to the frame before; that is why each frame is written only
//     once the next one is known. Only when the sum would pass 65535 hundredths does the
//     frame before go out as it is and a 1 × 1 transparent image take the new delay.
//  3. A local colour table holds 2^k entries, k the smallest from 1 up with 2^k above the
//     number of palette entries the frame's palette made (index 0 is transparent); the LZW
//     minimum code size is max(k, 2).
// Block layout and an example: compact_encoder.cpp.
#pragma once

#include <cstdint>

#include "gif/encoded_frame.h"
#include "gif/frame_region.h"
#include "gif/gif_encoder.h"
#include "gif/gif_writer_cb.h"
#include "gif/sink_block.h"

class compact_encoder {
  public:
    compact_encoder() = default;
    compact_encoder(const compact_encoder&) = delete;
    compact_encoder& operator=(const compact_encoder&) = delete;

    // The working state both streams share: the displayed image, the index plane (which
    // holds the held frame's indices), the palette scratch, the LZW dictionary, the
    // nearest-colour cells and the dithering errors.
    gif_encoder work;
    // add_compact_frame's copy of the source pixels of the last frame encoded, made on its
    // first frame (plan_compact_frame's caller keeps the source itself).
    sink_block<uint8_t> encoded_source;

    // The last frame encoded, not written yet: its delay may still grow.
    bool holding = false;
    encoded_frame held;
    uint8_t blank_index = 0;  // the transparent index: the 1 × 1 image that only carries a delay
};

// As start_stream: false, nothing written, for sizes a GIF cannot hold.
bool start_compact_stream(compact_encoder& encoder, GifWriterCb& sink, uint64_t width,
                          uint64_t height);
// delay: hundredths of a second, at most 65535; depth: 1..8.
void add_compact_frame(compact_encoder& encoder, const uint8_t* pixels, uint32_t delay,
                       uint32_t depth, bool dither);
// Writes the held frame and the trailer.
void finish_compact_stream(compact_encoder& encoder);

// add_compact_frame in the two steps of gif_encoder.h, for a frame whose source before is
// `previous_source` (the last frame given to the encoder; null for the first): the changed
// rectangle and its palette, which need nothing else of the frames before, in `scratch`...
void plan_compact_frame(const compact_encoder& encoder, uint8_t* scratch,
                        const uint8_t* previous_source, const uint8_t* pixels, uint32_t depth,
                        frame_plan& plan);
// plan_compact_frame for pixels as a frame file holds them (blue, green, red, x), which it turns
// into red, green, blue, 0 in place, row by row as it compares them with the frame before: one
// pass over the frame fewer.
void plan_compact_file_frame(const compact_encoder& encoder, uint8_t* scratch,
                             const uint8_t* previous_source, uint8_t* pixels, uint32_t depth,
                             frame_plan& plan);
// ... and the rest, frame after frame. The held frame goes to outlet once this frame ends it;
// the new one is held.
void encode_planned_compact_frame(compact_encoder& encoder, const uint8_t* previous_source,
                                  const uint8_t* pixels, uint32_t delay, bool dither,
                                  const frame_plan& plan, frame_outlet& outlet);
// The held frame to outlet, after the last frame and before the trailer.
void put_held_frame(compact_encoder& encoder, frame_outlet& outlet);

// The number of bits of a local colour table for a palette of `entries` entries besides the
// transparent index: the smallest k >= 1 with 2^k > entries.
uint32_t compact_table_bits(uint64_t entries);
