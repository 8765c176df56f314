// Filling is done with the opaque background of an empty ExtTextOutW: no brush to create, select
// and delete for each rectangle.
#include "app/paint.h"

#include <utility>

#include "text/require.h"

namespace {

COLORREF solid(uint32_t colour) {
    const COLORREF rgb = colour & 0xFFFFFFu;
    return rgb == 0 ? painted_black : rgb;
}

void fill_opaque(HDC dc, const RECT& rect, uint32_t colour) {
    SetBkColor(dc, solid(colour));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

}  // namespace

void fill_rect(zel_hdc& target, const RECT& rect, paint_colour colour) {
    REQUIRE(target.handle != nullptr);
    REQUIRE(colour.set);
    const uint32_t alpha = colour.colour >> 24;
    if (alpha == 255) {
        fill_opaque(target.handle, rect, colour.colour);
        return;
    }
    if (alpha == 0) {
        return;
    }
    RECT ordered = rect;
    if (ordered.left > ordered.right) {
        std::swap(ordered.left, ordered.right);
    }
    if (ordered.top > ordered.bottom) {
        std::swap(ordered.top, ordered.bottom);
    }
    zel_memory_dc surface;
    if (!surface.create(ordered.right - ordered.left, ordered.bottom - ordered.top, target.handle,
                        false, true)) {
        return;  // without a surface there is nothing to blend; the rectangle stays as it was
    }
    fill_all(surface, colour.colour & 0xFFFFFFu);
    blend_copy(surface, surface.extent, target.handle, ordered.left, ordered.top,
               static_cast<uint8_t>(alpha));
}

void fill_all(zel_memory_dc& surface, uint32_t colour) {
    REQUIRE(surface.handle != nullptr);
    REQUIRE(colour < 0x1000000u);
    fill_opaque(surface.handle, surface.extent, colour);
}

void blend_copy(zel_memory_dc& source, const RECT& source_rect, HDC target, int32_t x, int32_t y,
                uint8_t alpha) {
    const int32_t width = source_rect.right - source_rect.left;
    const int32_t height = source_rect.bottom - source_rect.top;
    if (alpha == 0 || alpha == 255) {
        BitBlt(target, x, y, width, height, source.handle, source_rect.left, source_rect.top,
               SRCCOPY);
        return;
    }
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    // gdi32's own entry of the blend: msimg32's AlphaBlend only forwards to it, and msimg32 is
    // not a DLL that Windows takes from System32 only.
    GdiAlphaBlend(target, x, y, width, height, source.handle, source_rect.left, source_rect.top,
                  width, height, blend);
    // Reading a pixel flushes GDI's batch, so the blend is on the target when this returns.
    GetPixel(target, x, y);
}
