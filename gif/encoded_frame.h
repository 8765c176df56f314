// A frame whose palette and palette indices are made: everything its image blocks need, and
// nothing of how it was made. The default stream's frames cover the whole picture; the compact
// stream's cover the rectangle of what changed.
#pragma once

#include <cstdint>

#include "gif/gif_writer_cb.h"
#include "gif/lzw_coder.h"
#include "gif/work_sharing.h"

struct encoded_frame {
    uint32_t delay_cs = 0;  // only the low 16 bits are written
    // The image: its top-left corner counted from the picture's top left, and its size.
    uint64_t left_px = 0, top_px = 0, width_px = 0, height_px = 0;
    uint32_t table_bits = 1;       // local colour table of 2^table_bits entries, 1..8
    uint8_t palette[256][4] = {};  // red, green, blue, spare; entry 0 is written black
    // Borrowed: the image's palette indices, one byte each, rows bottom-up `row_bytes` apart;
    // this points at its bottom-left one.
    const uint8_t* indices = nullptr;
    uint64_t row_bytes = 0;
};

// Graphic control extension, image descriptor, local colour table, LZW minimum code size and
// the image data, in file order.
void write_image(GifWriterCb& sink, lzw_dictionary& dictionary, uint32_t transparent_index,
                 const encoded_frame& frame);

// Where encoded frames go, in order, where their indices are made, and who shares the work of
// encoding them. The encoders of gif_encoder.h and compact_encoder.h do the work and write
// each frame at once, from one plane; the compilation shares the work among its threads, hands
// frames to be written on another, and gives each frame in flight a plane of its own. A frame
// asks for its plane only after the frames before it were put.
class frame_outlet : public work_sharing {
  public:
    // A frame-sized plane for the next frame's indices (rows bottom-up, width_px apart); it
    // is the frame's until the frame has been put and written.
    virtual uint8_t* next_plane() = 0;
    // The next frame of the stream. Its indices stay untouched until it is written.
    virtual void put(const encoded_frame& frame) = 0;

  protected:
    ~frame_outlet() = default;
};
