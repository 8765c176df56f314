// Holder of one block of working memory obtained through a GifWriterCb and given back through
// the same sink.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "gif/gif_writer_cb.h"
#include "text/require.h"

template <typename T>
class sink_block {
  public:
    sink_block() = default;
    ~sink_block() { release(); }
    sink_block(const sink_block&) = delete;
    sink_block& operator=(const sink_block&) = delete;

    // Takes `count` zero-filled elements from the sink, which must outlive this holder; with an
    // alignment (a power of two), the first starts at a multiple of it, further on in a block
    // that much larger.
    void obtain(GifWriterCb& sink, size_t count, size_t alignment = 1) {
        REQUIRE(block_ == nullptr);
        REQUIRE(std::has_single_bit(alignment));
        void* block = sink.allocate(count * sizeof(T) + alignment - 1);
        REQUIRE(block != nullptr);
        sink_ = &sink;
        block_ = block;
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        first_ = reinterpret_cast<T*>((at + alignment - 1) & ~(alignment - 1));
    }
    // Gives the block back; afterwards the holder is empty, and calling it again does nothing.
    void release() {
        if (block_ != nullptr) {
            sink_->deallocate(block_);
        }
        block_ = nullptr;
        first_ = nullptr;
        sink_ = nullptr;
    }
    T* get() const { return first_; }
    bool empty() const { return block_ == nullptr; }

  private:
    GifWriterCb* sink_ = nullptr;  // borrowed from the caller of obtain
    void* block_ = nullptr;        // owned: from sink_->allocate
    T* first_ = nullptr;           // in block_
};
