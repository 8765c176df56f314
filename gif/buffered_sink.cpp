#include "gif/buffered_sink.h"

#include <cstring>

void buffered_sink::write(const void* bytes, size_t count) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        if (used_ == block_bytes) {
            flush();
        }
        const size_t piece = count < block_bytes - used_ ? count : block_bytes - used_;
        std::memcpy(block_.get() + used_, from, piece);
        used_ += piece;
        from += piece;
        count -= piece;
    }
}

void buffered_sink::flush() {
    if (used_ > 0) {
        out_->write(block_.get(), used_);
        used_ = 0;
    }
}
