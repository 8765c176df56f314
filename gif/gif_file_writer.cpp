#include "gif/gif_file_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

void writer::write(const void* bytes, size_t count) {
    // file_handle takes at most 4 GiB - 1 bytes per call, so a longer request goes in pieces.
    const auto* at = static_cast<const char*>(bytes);
    while (ok && count > 0) {
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
        ok = file.write(at, piece);
        at += piece;
        count -= piece;
    }
}

void* writer::allocate(size_t bytes) {
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void writer::deallocate(void* block) {
    std::free(block);
}
