// Holder of one block of working memory obtained through a GifWriterCb and given back through
// the same sink.
#pragma once

#include <cstddef>

#include "gif/gif_writer_cb.h"
#include "text/require.h"

template <typename T>
class sink_block {
  public:
    sink_block() = default;
    ~sink_block() { release(); }
    sink_block(const sink_block&) = delete;
    sink_block& operator=(const sink_block&) = delete;

    // Takes `count` zero-filled elements from the sink, which must outlive this holder.
    void obtain(GifWriterCb& sink, size_t count) {
        REQUIRE(block_ == nullptr);
        void* block = sink.allocate(count * sizeof(T));
        REQUIRE(block != nullptr);
        sink_ = &sink;
        block_ = static_cast<T*>(block);
    }
    // Gives the block back; afterwards the holder is empty, and calling it again does nothing.
    void release() {
        if (block_ != nullptr) {
            sink_->deallocate(block_);
        }
        block_ = nullptr;
        sink_ = nullptr;
    }
    T* get() const { return block_; }
    bool empty() const { return block_ == nullptr; }

  private:
    GifWriterCb* sink_ = nullptr;  // borrowed from the caller of obtain
    T* block_ = nullptr;           // owned: from sink_->allocate
};
