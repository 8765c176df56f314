// Writes an endlessly looping animated GIF89a from full-size 32-bit frames, one palette per
// frame, through a GifWriterCb. Usage:
//
//   gif_encoder encoder;
//   if (!start_stream(encoder, sink, width_px, height_px)) ...  // nothing was written
//   add_frame(encoder, pixels, delay_cs, depth, dither);  // per frame; then check the sink
//   finish_stream(encoder);                               // once every frame went well
//
// Pixels are width_px × height_px × 4 bytes: red, green, blue and an ignored byte, rows
// bottom-up (the first row in memory is the bottom of the picture). The depth (1..8) makes
// palettes of 2^depth entries, entry 0 being the transparent index that marks pixels whose
// colour on screen stays as it was. Block layout: gif_stream.cpp.
#pragma once

#include <cstdint>

#include "gif/buffered_sink.h"
#include "gif/encoded_frame.h"
#include "gif/gif_writer_cb.h"
#include "gif/lzw_coder.h"
#include "gif/nearest_colour.h"
#include "gif/sink_block.h"

// The state of one GIF being written. Its buffers come from the sink and go back to it when
// the encoder is destroyed, whether or not the stream was finished.
class gif_encoder {
  public:
    gif_encoder() = default;
    gif_encoder(const gif_encoder&) = delete;
    gif_encoder& operator=(const gif_encoder&) = delete;

    GifWriterCb* sink = nullptr;  // borrowed from the caller of start_stream; null before it
    // The stream's bytes go out through it; declared before the blocks that live on the sink's
    // memory, so it goes last.
    buffered_sink output;
    uint64_t width_px = 0;
    uint64_t height_px = 0;
    uint64_t pixel_count = 0;  // width_px × height_px
    uint64_t byte_count = 0;   // pixel_count × 4
    bool first_frame = true;
    // Per pixel: red, green, blue of what a viewer shows after the frames written so far, and
    // a byte nothing reads.
    sink_block<uint8_t> displayed;
    // Per pixel, one byte: the palette index it got in the frame being written. Rows bottom-up
    // as in the other buffers.
    sink_block<uint8_t> indices;
    sink_block<uint8_t> scratch;  // the pixels that feed palette building, reordered by it
    lzw_dictionary dictionary;
    nearest_colour_grid nearest;  // per-frame answers of the palette search
    // Dithering error carried to later pixels: red, green, blue and an unused slot per pixel,
    // in 1/256 of a colour level. An error travels at most W + 1 pixels ahead, so W + 2
    // pixels' accumulators are live at a time: pixel j keeps its own at place j mod P, P the
    // smallest power of two of at least W + 2.
    // Made on the first dithered frame.
    sink_block<int32_t> errors;
    uint32_t transparent_index = 0;
    int32_t error_clamp = 256;  // bound of a carried error, in whole colour levels
};

// Refuses (false, nothing written) a width or height of 0 or above 65535, which a GIF cannot
// hold, and frames of 2^31 pixels or more. Otherwise gets the buffers, writes the header and
// the loop extension, and returns true.
bool start_stream(gif_encoder& encoder, GifWriterCb& sink, uint64_t width, uint64_t height);
// delay: hundredths of a second (its low 16 bits are written); depth: 1..8.
void add_frame(gif_encoder& encoder, const uint8_t* pixels, uint32_t delay, uint32_t depth,
               bool dither);
// add_frame without the writing: the frame's palette and indices (in the encoder's index
// plane, until the next frame) as an image for write_image.
void encode_frame(gif_encoder& encoder, const uint8_t* pixels, uint32_t delay, uint32_t depth,
                  bool dither, encoded_frame& frame);
// Writes the trailer.
void finish_stream(gif_encoder& encoder);
