// The capture folder: how one recording lies on disk between the grabber, which writes it, and
// the compilation, which reads it. Both sides live here so the bytes are formatted in one place.
//
//   index.txt        one line per stored frame, in display order
//   frame-0000.bmp   one 32-bit BMP per stored frame, named by the grab tick that took it;
//   frame-0002.bmp   unchanged grabs store nothing, so numbers have gaps, and past tick 9999
//   frame-10000.bmp  the name grows a fifth digit
//
// Frame file (little-endian), W x H the size of the capture bitmaps:
//
//   offset  size  field                      value
//        0     2  signature                  "BM"
//        2     4  file size                  54 + W*H*4
//        6     4  reserved                   0
//       10     4  pixel data offset          54
//       14     4  info header size           40
//       18     4  width                      W
//       22     4  height                     H, positive: rows run bottom-up
//       26     2  planes                     1
//       28     2  bits per pixel             32
//       30     4  compression                0 (BI_RGB)
//       34    20  image size .. colours      not written (GetDIBits may fill the image size)
//       54 W*H*4  pixels                     blue, green, red, x; the bottom row first
//
// Index line: the name, two spaces, the microseconds the frame stayed current, LF:
//
//   frame-0000.bmp  33400\n
//   frame-0001.bmp  33300\n
//   frame-0004.bmp  100100\n
//
// The name is appended when the frame file is written, the tail ("  %I64u\n") when the next
// distinct frame is taken or the recording stops; a recording cut short by a failed grab leaves
// its last name without a tail. Readers take LF lines (a last line without LF counts), trim them
// by the whitespace set, take the name up to the first whitespace and the rest as a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr wchar_t index_file_name[] = L"index.txt";
inline constexpr wchar_t frame_file_pattern[] = L"frame-*.bmp";
inline constexpr size_t bmp_header_bytes = 54;

// ---- Writer side (the grabber) ----

// "frame-%04u.bmp" with the grab tick.
std::string frame_file_name(uint64_t tick);

// Sizes image to 54 + W*H*4 bytes (growth zero-filled; an equal size keeps the buffer and its
// bytes) and writes the 40-byte info header at byte 14 and the file header ("BM", file size,
// pixel offset 54). The grabber then lets GetDIBits fill the pixels from byte 54, with the
// header at byte 14 as the format. W and H are those of a capture bitmap: positive, and small
// enough that the file size fits its 32-bit field.
void prepare_frame_image(std::string& image, int32_t width, int32_t height);

// The tail that closes an index line: "  %I64u\n".
std::string index_tail(uint64_t duration_us);

// ---- Reader side (the compilation) ----

struct index_line {
    std::string name;          // up to the first whitespace; empty for a blank line
    uint64_t duration_us = 0;  // 0 when the line holds no readable number
};

// The name an index line gives, as the name of a file in the capture folder; empty when it is
// none: empty, not UTF-8, "." or "..", or holding a separator, a NUL or another character no
// file name holds. So an index can only point at the files beside it.
std::wstring frame_file_in_folder(const std::string& name);

// Takes the index text apart line by line. Borrows the text, which must outlive the reader.
class index_reader {
  public:
    explicit index_reader(const std::string& text) : text_(text) {}
    explicit index_reader(std::string&&) = delete;

    // Reads the next line; false when the text is used up.
    bool next(index_line& line);
    // True once next() has taken the last line.
    bool at_end() const { return position_ >= text_.size(); }

  private:
    const std::string& text_;
    size_t position_ = 0;
};

// The frame size a frame file's header states. False unless the header is the kind the grabber
// writes: "BM", pixels at 54, a 40-byte info header, 32 bits, uncompressed, bottom-up, W and H
// above 0.
bool frame_size_from_header(const std::string& header, int32_t& width, int32_t& height);
