#include "gif/gif_blocks.h"

#include "gif/encoded_frame.h"
#include "gif/lzw_coder.h"

static void write_u16(GifWriterCb& sink, uint64_t value) {
    write_byte(sink, static_cast<uint8_t>(value));
    write_byte(sink, static_cast<uint8_t>(value >> 8));
}

void write_stream_header(GifWriterCb& sink, uint64_t width_px, uint64_t height_px) {
    sink.write("GIF89a", 6);
    write_u16(sink, width_px);   // logical screen width
    write_u16(sink, height_px);  // logical screen height
    write_byte(sink, 0xF0);      // global colour table of 2 entries, colour resolution 7
    write_byte(sink, 0);         // background colour index
    write_byte(sink, 0);         // pixel aspect ratio
    for (int i = 0; i < 6; ++i) {
        write_byte(sink, 0);  // global colour table: two black entries
    }
    write_byte(sink, 0x21);  // extension introducer
    write_byte(sink, 0xFF);  // application extension
    write_byte(sink, 0x0B);  // block size
    sink.write("NETSCAPE2.0", 11);
    write_byte(sink, 0x03);  // sub-block size
    write_byte(sink, 0x01);  // sub-block id: loop count
    write_u16(sink, 0);      // loop count 0: for ever
    write_byte(sink, 0x00);  // block terminator
}

void write_graphic_control(GifWriterCb& sink, uint32_t delay_cs, uint32_t transparent_index) {
    write_byte(sink, 0x21);  // extension introducer
    write_byte(sink, 0xF9);  // graphic control extension
    write_byte(sink, 0x04);  // block size
    write_byte(sink, 0x05);  // disposal 1 (leave in place), no user input, transparency on
    write_u16(sink, delay_cs);
    write_byte(sink, static_cast<uint8_t>(transparent_index));
    write_byte(sink, 0x00);  // block terminator
}

void write_image_descriptor(GifWriterCb& sink, uint64_t left_px, uint64_t top_px, uint64_t width_px,
                            uint64_t height_px, uint32_t table_bits) {
    write_byte(sink, 0x2C);  // image separator
    write_u16(sink, left_px);
    write_u16(sink, top_px);
    write_u16(sink, width_px);
    write_u16(sink, height_px);
    // Local colour table of 2^table_bits entries, not interlaced, not sorted.
    write_byte(sink, static_cast<uint8_t>(0x80 + table_bits - 1));
}

void write_colour_table(GifWriterCb& sink, const uint8_t (*palette)[4], uint64_t entry_count) {
    for (int c = 0; c < 3; ++c) {
        write_byte(sink, 0);
    }
    for (uint64_t index = 1; index < entry_count; ++index) {
        for (int c = 0; c < 3; ++c) {
            write_byte(sink, palette[index][c]);
        }
    }
}

void write_trailer(GifWriterCb& sink) {
    write_byte(sink, 0x3B);
}

void write_image(GifWriterCb& sink, lzw_dictionary& dictionary, uint32_t transparent_index,
                 const encoded_frame& frame) {
    write_graphic_control(sink, frame.delay_cs, transparent_index);
    write_image_descriptor(sink, frame.left_px, frame.top_px, frame.width_px, frame.height_px,
                           frame.table_bits);
    write_colour_table(sink, frame.palette, uint64_t{1} << frame.table_bits);
    write_byte(sink, static_cast<uint8_t>(lzw_minimum_code_size(frame.table_bits)));
    write_image_data(sink, dictionary, frame.indices, frame.row_bytes, frame.width_px,
                     frame.height_px, frame.table_bits);
}
