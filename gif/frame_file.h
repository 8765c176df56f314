// One frame file of a capture folder opened for reading. Only the pixel data is used: the
// frame size comes from the caller, and the 54 header bytes are skipped unread (rekko-gif reads
// them for its default frame size).
#pragma once

#include <cstdint>
#include <string>

#include "diag/file_handle.h"

class frame_file {
  public:
    // Opens the file read-only, sharing it with other readers (another compilation, a virus
    // scanner) but not with a writer. False, with a reason, when it cannot be opened or holds
    // no pixel data (54 bytes or less).
    bool open(const std::wstring& path, std::string* reason);
    // The 54 header bytes.
    bool read_header(std::string& header, std::string* reason);
    // False, with a reason, when the file holds fewer than pixel_bytes bytes of pixel data.
    bool holds_pixels(uint64_t pixel_bytes, std::string* reason) const;
    // Fills pixels with the first byte_count bytes of pixel data; a file that holds fewer is
    // refused, and bytes beyond them are not read.
    bool read_pixels(uint8_t* pixels, uint32_t byte_count, std::string* reason);
    // Closes the file, if open; open may then be called again.
    void close() { file_.close(); }

  private:
    bool read_at(uint64_t offset, void* buffer, uint32_t count, std::string* reason);

    file_handle file_;
    uint64_t file_bytes_ = 0;
};
