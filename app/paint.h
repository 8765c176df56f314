// One-colour fills of rectangles. The recorder paints with two opaque colours only (the colour
// key of its client area and the green frame line); translucent fills blend a temporary surface.
#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/zel_dc.h"

// COLORREF layout in bits 0 to 23, alpha in bits 24 to 31 (255 opaque, 0 paints nothing).
struct paint_colour {
    uint32_t colour = 0;
    bool set = false;
};

constexpr paint_colour opaque(COLORREF colour) {
    return {0xFF000000u | colour, true};
}

// Pure red is the colour key: the client area, painted in it, is see-through and click-through.
inline constexpr COLORREF colour_key = RGB(255, 0, 0);
inline constexpr paint_colour colour_key_red = opaque(colour_key);
inline constexpr paint_colour frame_line_green = opaque(RGB(0, 255, 0));
// Black as the recorder paints it: red 1, which the eye cannot tell from pure black.
inline constexpr COLORREF painted_black = RGB(1, 0, 0);

void fill_rect(zel_hdc& target, const RECT& rect, paint_colour colour);
// colour: a COLORREF without alpha bits.
void fill_all(zel_memory_dc& surface, uint32_t colour);
// Opaque copy for alpha 0 and 255, constant-alpha blend otherwise.
void blend_copy(zel_memory_dc& source, const RECT& source_rect, HDC target, int32_t x, int32_t y,
                uint8_t alpha);
