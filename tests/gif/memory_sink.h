// A GifWriterCb that keeps the stream in memory, counts the blocks it has lent out, and can
// be told to fail: the first write that would pass byte_limit fails, after which ok stays
// false and no further byte is taken.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "gif/gif_writer_cb.h"

class memory_sink final : public GifWriterCb {
  public:
    memory_sink() = default;
    ~memory_sink() {
        for (const auto& [count, block] : kept_) {
            std::free(block);
        }
    }
    memory_sink(const memory_sink&) = delete;
    memory_sink& operator=(const memory_sink&) = delete;

    void write(const void* data, size_t count) override {
        ++write_calls;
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
        void* block = nullptr;
        const auto kept = kept_.find(count);
        if (kept != kept_.end()) {
            block = kept->second;
            kept_.erase(kept);
            std::memset(block, 0, count);
        } else {
            block = std::calloc(count == 0 ? 1 : count, 1);
        }
        if (reuse_blocks) {
            lent_[block] = count;
        }
        return block;
    }
    void deallocate(void* block) override {
        --live_blocks;
        const auto lent = lent_.find(block);
        if (lent == lent_.end()) {
            std::free(block);
            return;
        }
        kept_.emplace(lent->second, block);
        lent_.erase(lent);
    }

    std::vector<uint8_t> bytes;
    uint64_t written = 0;      // bytes taken, kept or not
    uint64_t write_calls = 0;  // calls of write, failed ones too
    bool ok = true;
    bool keep_bytes = true;
    uint64_t byte_limit = UINT64_MAX;
    int live_blocks = 0;  // allocated and not yet given back
    // Blocks given back are kept and lent again, zeroed, for a request of the same size: the
    // fuzz target encodes thousands of small GIFs a second, and fresh blocks of megabytes
    // (mapped and faulted in each time) would cost more than the encoding.
    bool reuse_blocks = false;

  private:
    std::map<void*, size_t> lent_;       // with reuse_blocks: the blocks lent, and sizes
    std::multimap<size_t, void*> kept_;  // given back, to lend again
};
