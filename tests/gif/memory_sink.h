// A GifWriterCb that keeps the stream in memory, counts the blocks it has lent out, and can
// be told to fail: the first write that would pass byte_limit fails, after which ok stays
// false and no further byte is taken.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gif/gif_writer_cb.h"

class memory_sink final : public GifWriterCb {
  public:
    void write(const void* data, size_t count) override {
        if (!ok) {
            return;
        }
        if (written + count > byte_limit) {
            ok = false;
            return;
        }
        written += count;
        if (keep_bytes) {
            const uint8_t* first = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), first, first + count);
        }
    }
    void* allocate(size_t count) override {
        ++live_blocks;
        return std::calloc(count == 0 ? 1 : count, 1);
    }
    void deallocate(void* block) override {
        --live_blocks;
        std::free(block);
    }

    std::vector<uint8_t> bytes;
    uint64_t written = 0;  // bytes taken, kept or not
    bool ok = true;
    bool keep_bytes = true;
    uint64_t byte_limit = UINT64_MAX;
    int live_blocks = 0;  // allocated and not yet given back
};
