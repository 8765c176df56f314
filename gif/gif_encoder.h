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
//
// add_frame is two steps, which the compilation runs on different threads: plan_frame, the
// work that needs nothing of the frames before, and encode_planned_frame, the rest in frame
// order, which hands the encoded frame to a frame_outlet (the encoder itself writes it at
// once).
#pragma once

#include <cstdint>

#include "gif/buffered_sink.h"
#include "gif/colour_tree.h"
#include "gif/encoded_frame.h"
#include "gif/frame_region.h"
#include "gif/gif_writer_cb.h"
#include "gif/lzw_coder.h"
#include "gif/nearest_colour.h"
#include "gif/sink_block.h"

// The state of one GIF being written. Its buffers come from the sink and go back to it when
// the encoder is destroyed, whether or not the stream was finished. As a frame_outlet it does
// all the work on its caller's thread and writes each frame at once, from its own index plane.
class gif_encoder final : public frame_outlet {
  public:
    gif_encoder() = default;
    ~gif_encoder() = default;
    gif_encoder(const gif_encoder&) = delete;
    gif_encoder& operator=(const gif_encoder&) = delete;

    // The encoder's own plane, made on the first frame (a compilation that brings its planes
    // never asks for it).
    uint8_t* next_plane() override;
    // Every job in turn, with the encoder's own grid.
    void share(uint32_t count, shared_job job, void* context, const colour_tree* tree) override;
    bool has_helpers() const override { return false; }
    void put(const encoded_frame& frame) override;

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
    sink_block<uint8_t> scratch;  // palette building's, of palette_scratch_bytes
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

// What is known of a frame before the frames ahead of it are encoded.
struct frame_plan {
    bool changed = true;  // the compact stream's: some pixel differs from the source before
    frame_region region;  // the pixels to code
    bool palette_made = false;
    colour_tree tree;  // the palette, once made
    // Borrowed from the planner: a grid started on the palette and filled for the frame's
    // colours ahead, for the dithering; null when the plan made none.
    nearest_colour_grid* grid = nullptr;
};

// The part of add_frame that needs nothing of the frames before: with dithering, the palette
// (from all pixels, counted in `scratch`, the caller's, of palette_scratch_bytes). Reads only
// the encoder's size, so it may run on another thread while earlier frames are encoded.
void plan_frame(const gif_encoder& encoder, uint8_t* scratch, const uint8_t* pixels, uint32_t depth,
                bool dither, frame_plan& plan);
// The rest, frame after frame: the palette unless the plan has it, then the mapping (or
// dithering) against what is on screen into a plane from `outlet`, which then gets the frame.
void encode_planned_frame(gif_encoder& encoder, const uint8_t* pixels, uint32_t delay,
                          uint32_t depth, bool dither, frame_plan& plan, frame_outlet& outlet);
// Writes the trailer.
void finish_stream(gif_encoder& encoder);
