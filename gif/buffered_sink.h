// Gathers the encoder's many small writes (most fields of the stream go out a byte at a time)
// into one block of 64 KiB, which goes on to the real sink when it is full and when flushed:
// the encoder flushes after the header, after each frame and after the trailer, so the file
// takes one write per 64 KiB or per frame, and the caller's check of its sink after a frame
// sees every byte of it. Working memory passes straight through to the real sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/gif_writer_cb.h"
#include "gif/sink_block.h"

class buffered_sink final : public GifWriterCb {
  public:
    static constexpr size_t block_bytes = 65536;

    buffered_sink() = default;
    ~buffered_sink() = default;
    buffered_sink(const buffered_sink&) = delete;
    buffered_sink& operator=(const buffered_sink&) = delete;

    // Takes the block from `out`, which must outlive this sink.
    void attach(GifWriterCb& out) {
        out_ = &out;
        block_.obtain(out, block_bytes);
    }
    void write(const void* bytes, size_t count) override;
    void* allocate(size_t bytes) override { return out_->allocate(bytes); }
    void deallocate(void* block) override { out_->deallocate(block); }
    // Passes what is gathered on.
    void flush();

  private:
    GifWriterCb* out_ = nullptr;  // borrowed from the caller of attach
    sink_block<uint8_t> block_;   // owned, from out_
    size_t used_ = 0;
};
