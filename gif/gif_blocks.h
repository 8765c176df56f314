// The blocks of a GIF89a stream, one function each, in the order they appear in the file:
// header and loop extension, then per image a graphic control extension, an image descriptor
// and a local colour table (the image data is lzw_coder's), and the trailer. The layout and a
// hex dump of a tiny stream: gif_stream.cpp.
#pragma once

#include <cstdint>

#include "gif/gif_writer_cb.h"

// "GIF89a", the logical screen (a global table of two black entries, never used: every image
// has a local table), and the NETSCAPE2.0 extension that loops for ever.
void write_stream_header(GifWriterCb& sink, uint64_t width_px, uint64_t height_px);
// Disposal 1 (the image stays in place), transparency on; only the low 16 bits of the delay.
void write_graphic_control(GifWriterCb& sink, uint32_t delay_cs, uint32_t transparent_index);
// An image at (left, top), top counted from the top of the picture, with a local colour table
// of 2^table_bits entries (table_bits 1..8).
void write_image_descriptor(GifWriterCb& sink, uint64_t left_px, uint64_t top_px, uint64_t width_px,
                            uint64_t height_px, uint32_t table_bits);
// Entries 0 .. entry_count - 1 as red, green, blue; entry 0 is the transparent index and is
// written black whatever the palette holds there.
void write_colour_table(GifWriterCb& sink, const uint8_t (*palette)[4], uint64_t entry_count);
void write_trailer(GifWriterCb& sink);
