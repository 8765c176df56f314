// A 4-byte pixel (red, green, blue, byte 3) read and written as one 32-bit word; on the
// little-endian machines we build for, red is its low byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little);

inline constexpr uint32_t colour_mask = 0x00FFFFFF;  // red, green, blue; not byte 3

inline uint32_t load_pixel(const uint8_t* pixel) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    return word;
}
inline void store_pixel(uint8_t* pixel, uint32_t word) {
    std::memcpy(pixel, &word, 4);
}
// Red, green and blue equal; byte 3 is not compared.
inline bool same_colour(const uint8_t* a, const uint8_t* b) {
    return ((load_pixel(a) ^ load_pixel(b)) & colour_mask) == 0;
}
