// Painting: the fill routine on a memory surface, and a screenshot of the real window over a
// blue backdrop: the framed area shows the backdrop, ringed by exactly one pixel of pure green.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/paint.h"
#include "tests/app/recorder_fixture.h"
#include "tests/win/backdrop.h"

TEST(fill_rect, paints_opaque_translucent_and_invisible_colours) {
    const COLORREF blue = RGB(0, 0, 255);
    struct {
        uint32_t colour;
        RECT rect;
        COLORREF inside;
    } cases[] = {
        {0xFF00FF00, {1, 1, 4, 4}, RGB(0, 255, 0)},
        {0xFF000000, {1, 1, 4, 4}, RGB(1, 0, 0)},      // black is painted as red 1
        {0x00FFFFFF, {1, 1, 4, 4}, blue},              // alpha 0 paints nothing
        {0x800000FF, {4, 4, 1, 1}, RGB(128, 0, 127)},  // half red over blue, corners reversed
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.colour);
        zel_memory_dc surface;
        ASSERT_TRUE(surface.create(6, 6, nullptr, true, false));
        fill_all(surface, blue);
        fill_rect(surface, c.rect, paint_colour{c.colour, true});
        const COLORREF inside = GetPixel(surface.handle, 2, 2);
        EXPECT_LE(std::abs(GetRValue(inside) - GetRValue(c.inside)), 1);
        EXPECT_EQ(GetGValue(inside), GetGValue(c.inside));
        EXPECT_LE(std::abs(GetBValue(inside) - GetBValue(c.inside)), 1);
        EXPECT_EQ(GetPixel(surface.handle, 4, 4), blue) << "the right and bottom edges stay out";
        EXPECT_EQ(GetPixel(surface.handle, 0, 0), blue);
    }
}

namespace {

// The screen's pixels in an area, as 0x00RRGGBB, row by row from the top.
class screenshot {
  public:
    explicit screenshot(const RECT& area)
        : left(area.left),
          top(area.top),
          width(area.right - area.left),
          pixels(static_cast<size_t>(width) * (area.bottom - area.top)) {
        const int height = area.bottom - area.top;
        HDC screen = GetDC(nullptr);
        HDC copy = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ previous = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        SelectObject(copy, previous);
        BITMAPINFO info = top_down_rgb32(width, height);
        GetDIBits(copy, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
        DeleteObject(bitmap);
        DeleteDC(copy);
        ReleaseDC(nullptr, screen);
    }
    uint32_t at(int x, int y) const { return pixels[(y - top) * width + (x - left)] & 0xFFFFFF; }

  private:
    int left, top, width;
    std::vector<uint32_t> pixels;
};

constexpr uint32_t blue = 0x0000FF, green = 0x00FF00;

}  // namespace

using recorder_painting = recorder_fixture;

TEST_F(recorder_painting, framed_area_shows_what_lies_beneath_inside_one_green_pixel) {
    // Away from where the other window tests put their frames.
    backdrop below(RECT{700, 500, 1220, 920});
    // Wine stacks the X windows in the order they were shown: showing the frame again puts it
    // above the backdrop made after it.
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_SHOW);
    below.paint(RGB(0, 0, 255));
    // The usual size, and the smallest the frame can take.
    const SIZE sizes[] = {{400, 300}, {1, 1}};
    for (const SIZE& size : sizes) {
        SCOPED_TRACE(size.cx);
        MoveWindow(window, 760, 560, size.cx, size.cy, TRUE);
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT ring = client;
        InflateRect(&ring, 1, 1);
        RECT outer = ring;
        InflateRect(&outer, 1, 1);
        // The first pixel that is not as it should be, or an empty text.
        const auto mismatch = [&]() -> std::string {
            const screenshot shot(outer);
            for (int y = outer.top; y < outer.bottom; ++y) {
                for (int x = outer.left; x < outer.right; ++x) {
                    const POINT p{x, y};
                    const uint32_t pixel = shot.at(x, y);
                    const char* wrong = PtInRect(&client, p) ? (pixel != blue ? "not blue" : "")
                                        : PtInRect(&ring, p) ? (pixel != green ? "not green" : "")
                                                             : (pixel == green ? "green" : "");
                    if (*wrong != 0) {
                        return std::to_string(x) + "," + std::to_string(y) + " is " + wrong;
                    }
                }
            }
            return "";
        };
        // Painting reaches the screen a little after the messages that ask for it.
        EXPECT_TRUE(pump_until([&] { return mismatch().empty(); }, 5000)) << mismatch();
    }
}
