/*
 * Converts between UTF-8 and UTF-16 units held in wchar_t. Decoding gives up on the whole input at
 * the first malformed sequence, and turns code points above 0xFFFF into surrogate pairs. Encoding
 * writes each unit as one to three bytes.
 */
#include <cstdint>

#include "text/text.h"

std::wstring utf8_to_wide(const std::string& input) {
    // Value offsets that remove the length marks of the lead and continuation bytes, indexed by
    // the number of continuation bytes t (32-bit wrap-around arithmetic is intended).
    static constexpr uint32_t offsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                            0x03C82080u, 0xFA082080u, 0x82082080u};
    static constexpr uint8_t lead_masks[6] = {0x80, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    static constexpr uint8_t lead_marks[6] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

    std::wstring out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const size_t size = input.size();
    out.reserve(size);
    for (size_t pos = 0; pos < size;) {
        const uint8_t lead = bytes[pos];
        // t counts the continuation bytes implied by the lead byte: 0xE2 gives 2, a three-byte
        // sequence. A stray continuation byte 0x80-0xBF gets t = 0 and then fails the mask check
        // below.
        const size_t t = lead < 0xC0   ? 0
                         : lead < 0xE0 ? 1
                         : lead < 0xF0 ? 2
                         : lead < 0xF8 ? 3
                         : lead < 0xFC ? 4
                                       : 5;
        if (pos + t >= size || (lead & lead_masks[t]) != lead_marks[t]) {
            return {};
        }
        uint32_t value = 0;
        for (size_t k = 0; k <= t; ++k) {
            const uint8_t b = bytes[pos + k];
            if (k > 0 && (b & 0xC0) != 0x80) {
                return {};
            }
            // For 0xC3 0xA9 the value is 0xC3*64 + 0xA9 = 0x3169, and subtracting offsets[1] =
            // 0x3080 leaves 0xE9.
            value = value * 64 + b;
        }
        value -= offsets[t];
        // Values past U+10FFFF, which the five- and six-byte forms can produce, are rejected.
        if (value >= 0x110000) {
            return {};
        }
        if (value >= 0x10000) {
            // For U+1F600, u = 0xF600, which gives the units 0xD83D and 0xDE00.
            const uint32_t u = value - 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (u >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (u & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(value));
        }
        pos += t + 1;
    }
    return out;
}

std::string wide_to_utf8(const std::wstring& input) {
    std::string out;
    out.reserve(input.size() * 4);
    for (const wchar_t c : input) {
        const auto unit = static_cast<uint16_t>(c);
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            out.push_back(static_cast<char>(0xC0 | unit >> 6));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            // Units from 0x800 upward, lone surrogates included, take three bytes: 0x20AC gives E2
            // 82 AC.
            out.push_back(static_cast<char>(0xE0 | unit >> 12));
            out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    out.shrink_to_fit();
    return out;
}
