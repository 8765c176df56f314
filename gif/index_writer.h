// "index.txt" as the grabber writes it (the format is in capture_format.h). A line goes in two
// pieces: the frame's name once its file is on disk, the tail ("  %I64u\n") once the next
// distinct frame is taken or the recording ends. Every write is checked, and after a failure
// (a full disk, say) the file can be cut back to what matches the frames on disk:
//
//   frame-0000.bmp  33400\n     complete lines        <- complete_bytes
//   frame-0001.bmp              the open line's name  <- named_bytes
//   frame-00                    what a failed write left: cut away
#pragma once

#include <cstdint>
#include <string>

#include "diag/file_handle.h"

class index_writer {
  public:
    // Creates the index empty, without sharing: a second recorder on the folder fails here.
    bool open(const std::wstring& path);
    void close() { file.close(); }
    bool is_open() const { return file.is_open(); }

    // True while the last name written waits for its tail.
    bool line_open() const { return named_bytes_ > complete_bytes_; }
    // Appends a frame's name; the line must be closed.
    bool add_name(const std::string& name);
    // Appends the open line's tail.
    bool close_line(uint64_t duration_us);
    // Cuts away whatever failed writes left, keeping the complete lines and the open line's
    // name.
    bool cut_back();

    file_handle file;

  private:
    uint64_t complete_bytes_ = 0;
    uint64_t named_bytes_ = 0;
};
