#include "gif/bgrx_pixels.h"

#include <cstring>

#include <emmintrin.h>  // SSE2, present on every x86-64

// Per 32-bit pixel x | red << 16 | green << 8 | blue (little-endian) becomes blue << 16 |
// green << 8 | red: green stays, red and blue trade places, x goes. Four pixels a step, where
// swapping the two 16-bit halves of red | blue moves both at once.
void bgrx_to_rgb0(uint8_t* pixels, size_t byte_count) {
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i red_blue = _mm_set1_epi32(0x00FF00FF);
    size_t at = 0;
    for (; at + 16 <= byte_count; at += 16) {
        __m128i* four = reinterpret_cast<__m128i*>(pixels + at);
        const __m128i v = _mm_loadu_si128(four);
        const __m128i swapped =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_and_si128(v, red_blue), 0xB1), 0xB1);
        _mm_storeu_si128(four, _mm_or_si128(swapped, _mm_and_si128(v, green)));
    }
    for (; at + 4 <= byte_count; at += 4) {
        uint32_t v;
        std::memcpy(&v, pixels + at, 4);
        v = (v & 0xFFu) << 16 | (v & 0xFF00u) | (v >> 16 & 0xFFu);
        std::memcpy(pixels + at, &v, 4);
    }
}
