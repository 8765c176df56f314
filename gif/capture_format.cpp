/*
 * Formats and parses the capture folder's bytes for both sides. The grabber names each frame file
 * with frame_file_name, sizes and heads its buffer with prepare_frame_image before the pixels are
 * filled, and closes index lines with index_tail. The compilation walks the index with
 * index_reader, maps each name to a folder-local wide name with frame_file_in_folder, and checks
 * each frame header with frame_size_from_header. Both sides go through the same offset constants
 * and little-endian helpers, so a header prepare_frame_image writes passes
 * frame_size_from_header's checks.
 */
#include "gif/capture_format.h"

#include <algorithm>
#include <cstring>

#include "fs/path.h"
#include "text/require.h"
#include "text/text.h"

namespace {

// Byte offsets in the frame file header (see the table in the header file).
constexpr size_t signature_at = 0;
constexpr size_t file_size_at = 2;
constexpr size_t pixel_offset_at = 10;
constexpr size_t info_size_at = 14;
constexpr size_t width_at = 18;
constexpr size_t height_at = 22;
constexpr size_t planes_at = 26;
constexpr size_t bits_at = 28;
constexpr size_t compression_at = 30;
constexpr uint32_t info_header_bytes = 40;
constexpr uint16_t bits_per_pixel = 32;

// Writes the low byte first. The caller must keep at + 1 inside the image.
void put_u16(std::string& image, size_t at, uint16_t value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

void put_u32(std::string& image, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Each char is cast to uint8_t before widening, so a byte such as 0xFF adds 0xFF and does not
// sign-extend into the higher bytes.
uint32_t get_u32(const std::string& header, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(header[at + i])) << (8 * i);
    }
    return value;
}

uint16_t get_u16(const std::string& header, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(header[at]) |
                                 static_cast<uint8_t>(header[at + 1]) << 8);
}

}  // namespace

std::string frame_file_name(uint64_t tick) {
    // "%04u" of the tick; the 64-bit conversion gives the same text and never wraps.
    return format_string("frame-%04I64u.bmp", tick);
}

void prepare_frame_image(std::string& image, int32_t width, int32_t height) {
    REQUIRE(width > 0 && height > 0);
    // 32-bit rows need no padding: ((W * 32 + 31) / 32) * 4 is W * 4.
    const uint64_t file_bytes =
        bmp_header_bytes + static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // For example, 4000 x 4000 gives 54 + 64,000,000 bytes, which fits. The check keeps the 32-bit
    // casts of file_bytes below from truncating.
    REQUIRE(file_bytes <= UINT32_MAX);
    image.resize(static_cast<size_t>(file_bytes));

    // Info header (BITMAPINFOHEADER), the format GetDIBits reads and fills in.
    put_u32(image, info_size_at, info_header_bytes);
    put_u32(image, width_at, static_cast<uint32_t>(width));
    put_u32(image, height_at, static_cast<uint32_t>(height));  // positive: bottom-up rows
    put_u16(image, planes_at, 1);
    put_u16(image, bits_at, bits_per_pixel);
    put_u32(image, compression_at, 0);  // BI_RGB

    // File header (BITMAPFILEHEADER).
    image[signature_at] = 'B';
    image[signature_at + 1] = 'M';
    put_u32(image, file_size_at, static_cast<uint32_t>(file_bytes));
    put_u32(image, pixel_offset_at, static_cast<uint32_t>(bmp_header_bytes));
}

std::string index_tail(uint64_t duration_us) {
    return format_string("  %I64u\n", duration_us);
}

std::wstring frame_file_in_folder(const std::string& name) {
    std::wstring wide = utf8_to_wide(name);
    if (wide == L"." || wide == L".." ||
        std::any_of(wide.begin(), wide.end(), is_invalid_name_char)) {
        // An emptied name tells the caller the line points at no file in the folder.
        wide.clear();
    }
    return wide;
}

bool index_reader::next(index_line& line) {
    if (at_end()) {
        return false;
    }
    const char* begin = text_.data() + position_;
    const char* text_end = text_.data() + text_.size();
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', text_end - begin));
    const char* end = lf ? lf : text_end;
    // Skips past the LF, so the next call starts on the following line. A last line without LF
    // sets position_ to the text's size, so at_end() turns true.
    position_ = static_cast<size_t>(end - text_.data()) + (lf ? 1 : 0);

    const char_range trimmed = trim_whitespace({begin, end});
    const char* name_end = trimmed.begin;
    while (name_end != trimmed.end && !is_whitespace(*name_end)) {
        ++name_end;
    }
    // For "frame-0004.bmp  100100" the name is "frame-0004.bmp" and the rest is "  100100". A
    // blank line gives an empty name.
    line.name = string_from_range({trimmed.begin, name_end});
    // The writer formats durations as 64-bit numbers, so they are read back as such; a line
    // without a number (a recording cut short by a failed grab) counts 0.
    const std::string rest = string_from_range({name_end, trimmed.end});
    uint64_t duration = 0;
    line.duration_us = scan_string(rest.c_str(), "%I64u", &duration) == 1 ? duration : 0;
    return true;
}

bool frame_size_from_header(const std::string& header, int32_t& width, int32_t& height) {
    if (header.size() < bmp_header_bytes || header[signature_at] != 'B' ||
        header[signature_at + 1] != 'M' || get_u32(header, pixel_offset_at) != bmp_header_bytes ||
        get_u32(header, info_size_at) != info_header_bytes ||
        get_u16(header, bits_at) != bits_per_pixel || get_u32(header, compression_at) != 0) {
        return false;
    }
    // A stored value above INT32_MAX turns negative here and fails the check below.
    width = static_cast<int32_t>(get_u32(header, width_at));
    height = static_cast<int32_t>(get_u32(header, height_at));
    return width > 0 && height > 0;
}
