// writer: the file sink of the GIF encoder. Every write goes straight to the file; the first
// failure (a platform error, or fewer bytes written than asked) clears ok and stays in the
// file handle's error record ("WriteFile" or "CheckFileWrite"), and every later write is
// skipped, so the caller checks ok once per frame and after the trailer.
#pragma once

#include <cstddef>

#include "diag/file_handle.h"
#include "gif/gif_writer_cb.h"

class writer final : public GifWriterCb {
  public:
    writer() = default;
    ~writer() = default;
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;

    void write(const void* bytes, size_t count) override;
    // Zero-filled heap memory. The encoder has no way to go on without it, so running out of
    // memory throws std::bad_alloc, as operator new does; the compilation catches it.
    void* allocate(size_t bytes) override;
    void deallocate(void* block) override;

    file_handle file;  // opened by the compilation on the output file
    bool ok = true;
};
