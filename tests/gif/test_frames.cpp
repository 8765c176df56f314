/*
 * Builds repeatable test pictures in the encoder's 4-byte, bottom-up layout from integer hashing
 * alone, so the same arguments always give the same bytes. mix and mix3 turn coordinates and a
 * frame number into pseudo-random bits. put maps a top-down (x, y) onto the bottom-up buffer and
 * zeroes the fourth byte. Each generator allocates width × height × 4 bytes and paints every pixel
 * through put.
 */
#include "tests/gif/test_frames.h"

#include <algorithm>

namespace {

// Alternating xor-shifts and odd multiplies spread every input bit across the result, so
// neighbouring inputs give unrelated outputs; unsigned arithmetic wraps modulo 2^32.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Nesting mix makes argument order matter: mix3(a, b, c) and mix3(b, a, c) differ.
uint32_t mix3(uint32_t a, uint32_t b, uint32_t c) {
    return mix(a * 0x9E3779B1U ^ mix(b * 0x85EBCA77U ^ mix(c + 0x165667B1U)));
}

struct rgb {
    uint8_t r, g, b;
};

// Writes picture row y (0 = top) of the bottom-up buffer.
void put(frame_pixels& pixels, uint32_t width_px, uint32_t height_px, uint32_t x, uint32_t y,
         rgb colour) {
    // Picture row y is stored at buffer row height_px - 1 - y; for height 3, y = 0 lands at offset
    // (2 × width + x) × 4. The 64-bit product keeps large frames from wrapping, and y must be
    // below height_px.
    uint8_t* p = &pixels[(static_cast<uint64_t>(height_px - 1 - y) * width_px + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = 0;
}

constexpr uint32_t cell_w = 7;
constexpr uint32_t line_h = 12;

// The glyph cell's ink at (dx, dy) inside a 5 × 8 box; 0 none, 1 edge grey, 2 full ink.
int glyph_ink(uint32_t code, uint32_t dx, uint32_t dy) {
    if (dx >= 5 || dy >= 8) {
        return 0;
    }
    const uint32_t bits = mix(code);
    // Full ink comes from bit (dx × 8 + dy) mod 31 of the code's hash; for dx = 1, dy = 2 that is
    // bit 10.
    if ((bits >> ((dx * 8 + dy) % 31)) & 1) {
        return 2;
    }
    // Otherwise two hash bits that are both zero, one chance in four, give edge grey.
    return ((bits >> ((dx + dy * 5) % 29)) & 3) == 0 ? 1 : 0;
}

}  // namespace

frame_pixels screen_frame(uint32_t width_px, uint32_t height_px, uint32_t t) {
    frame_pixels pixels(static_cast<uint64_t>(width_px) * height_px * 4);
    const uint32_t win_left = width_px / 8;
    const uint32_t win_right = width_px - width_px / 6;
    const uint32_t win_top = height_px / 10;
    const uint32_t win_bottom = height_px - height_px / 12;
    const uint32_t title_bottom = win_top + std::max(3u, height_px / 16);
    const uint32_t side_right = win_left + (win_right - win_left) / 5;
    const uint32_t text_left = side_right + 6;
    const uint32_t text_top = title_bottom + 4;
    // A window too short for text leaves lines at 0, and the text branch below is skipped.
    const uint32_t lines = win_bottom > text_top ? (win_bottom - text_top) / line_h : 0;
    const uint32_t last_line = lines > 0 ? lines - 1 : 0;

    for (uint32_t y = 0; y < height_px; ++y) {
        for (uint32_t x = 0; x < width_px; ++x) {
            rgb colour{58, 110, 165};  // desktop blue
            const bool in_window = x >= win_left && x < win_right && y >= win_top && y < win_bottom;
            if (in_window) {
                if (y < title_bottom) {
                    colour = {0, 120, 215};
                    if (x + 12 >= win_right && x + 4 < win_right) {
                        colour = {200, 30, 30};  // the red close button
                    }
                } else if (x < side_right) {
                    colour = {230, 230, 230};
                } else {
                    colour = {250, 250, 250};
                    if (x >= text_left && y >= text_top && lines > 0) {
                        const uint32_t line = (y - text_top) / line_h;
                        const uint32_t column = (x - text_left) / cell_w;
                        // Every line but the last is shown whole; the last shows only columns
                        // below t, so each frame adds one glyph.
                        const bool typed = line != last_line || column < t;
                        // Blanks depend on column and line but not on t, so they stay put from
                        // frame to frame.
                        const bool space = mix3(column, line, 7) % 6 == 0;
                        if (line < lines && typed && !space) {
                            const int ink =
                                glyph_ink(column * 1009 + line, (x - text_left) % cell_w,
                                          (y - text_top) % line_h);
                            if (ink == 2) {
                                colour = line % 3 == 1 ? rgb{160, 20, 20} : rgb{30, 30, 30};
                            } else if (ink == 1) {
                                colour = {128, 128, 128};
                            }
                        }
                    }
                }
            }
            put(pixels, width_px, height_px, x, y, colour);
        }
    }

    // The mouse arrow: an 8 × 12 white triangle with a black edge.
    const uint32_t arrow_x = width_px > 8 ? (t * 13 + width_px / 3) % (width_px - 8) : 0;
    // The arrow moves 13 right and 5 down per frame, wrapping inside the frame; a frame too small
    // for it pins it to 0.
    const uint32_t arrow_y = height_px > 12 ? (t * 5 + height_px / 2) % (height_px - 12) : 0;
    for (uint32_t dy = 0; dy < 12 && arrow_y + dy < height_px; ++dy) {
        // Row dy is dy × 2 / 3 + 1 pixels wide, one at the top and eight at row 11; both loops
        // stop at the frame edge.
        for (uint32_t dx = 0; dx <= dy * 2 / 3 && arrow_x + dx < width_px; ++dx) {
            const bool edge = dx == 0 || dx == dy * 2 / 3 || dy == 11;
            put(pixels, width_px, height_px, arrow_x + dx, arrow_y + dy,
                edge ? rgb{0, 0, 0} : rgb{255, 255, 255});
        }
    }
    return pixels;
}

frame_pixels photo_frame(uint32_t width_px, uint32_t height_px, uint32_t t) {
    frame_pixels pixels(static_cast<uint64_t>(width_px) * height_px * 4);
    for (uint32_t y = 0; y < height_px; ++y) {
        for (uint32_t x = 0; x < width_px; ++x) {
            const uint32_t noise = mix3(x, y, t);
            auto channel = [&](int base, int shift) {
                return static_cast<uint8_t>(
                    std::clamp(base + static_cast<int>((noise >> shift) & 31) - 15, 0, 255));
            };
            const int r = 40 + static_cast<int>((x * 180) / width_px) + static_cast<int>(t % 20);
            const int g = 30 + static_cast<int>((y * 200) / height_px);
            const int b = 220 - static_cast<int>(((x + y) * 160) / (width_px + height_px)) -
                          static_cast<int>(t % 13);
            put(pixels, width_px, height_px, x, y, {channel(r, 0), channel(g, 8), channel(b, 16)});
        }
    }
    return pixels;
}

frame_pixels few_colour_frame(uint32_t width_px, uint32_t height_px, uint32_t colours,
                              uint32_t seed) {
    std::vector<rgb> palette;
    for (uint32_t k = 0; k < colours; ++k) {
        // Two k can hash to the same colour, so colours is only an upper bound on distinct
        // colours.
        const uint32_t bits = mix3(k, seed, 99);
        palette.push_back({static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                           static_cast<uint8_t>(bits >> 16)});
    }
    frame_pixels pixels(static_cast<uint64_t>(width_px) * height_px * 4);
    for (uint32_t y = 0; y < height_px; ++y) {
        for (uint32_t x = 0; x < width_px; ++x) {
            // Dividing x by 3 and y by 2 before hashing makes 3 × 2 blocks; colours must be
            // non-zero for the modulo.
            const uint32_t k = mix3(x / 3, y / 2, seed) % colours;
            put(pixels, width_px, height_px, x, y, palette[k]);
        }
    }
    return pixels;
}
