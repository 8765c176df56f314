// The grabber's helpers on the real screen: the cursor drawn whole, at its own size and hot
// spot, whichever cursor is shown, and the question whether a screen copy writes every pixel
// of an area.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cursor_drawing.h"
#include "app/screen_coverage.h"
#include "tests/app/recorder_fixture.h"
#include "tests/win/backdrop.h"
#include "toolkit/zel_dc.h"

namespace {

// A cursor of side x side pixels, white where it is opaque: the top-left white x white square
// of it, the rest see-through. Monochrome, from AND and XOR masks, or in colour, from a 32-bit
// bitmap with alpha and an all-opaque mask.
struct pointer_kind {
    bool colour;
    int side, white, hot_x, hot_y;
};

HCURSOR make_pointer(const pointer_kind& kind) {
    const size_t row_bytes = static_cast<size_t>(kind.side + 15) / 16 * 2;  // WORD-aligned rows
    std::vector<uint8_t> and_mask(row_bytes * kind.side, 0xFF);
    std::vector<uint8_t> xor_mask(and_mask.size(), 0x00);
    for (int y = 0; y < kind.white; ++y) {
        for (int x = 0; x < kind.white; ++x) {
            const size_t byte = y * row_bytes + x / 8;
            and_mask[byte] &= static_cast<uint8_t>(~(0x80 >> x % 8));
            xor_mask[byte] |= static_cast<uint8_t>(0x80 >> x % 8);
        }
    }
    if (!kind.colour) {
        return CreateCursor(GetModuleHandleW(nullptr), kind.hot_x, kind.hot_y, kind.side, kind.side,
                            and_mask.data(), xor_mask.data());
    }
    BITMAPINFO info = top_down_rgb32(kind.side, kind.side);
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* argb = static_cast<uint32_t*>(bits);
    for (int y = 0; y < kind.side; ++y) {
        for (int x = 0; x < kind.side; ++x) {
            argb[y * kind.side + x] = x < kind.white && y < kind.white ? 0xFFFFFFFFu : 0;
        }
    }
    HBITMAP mask = CreateBitmap(kind.side, kind.side, 1, 1, and_mask.data());
    ICONINFO icon{FALSE, static_cast<DWORD>(kind.hot_x), static_cast<DWORD>(kind.hot_y), mask,
                  colour};
    HCURSOR cursor = CreateIconIndirect(&icon);
    DeleteObject(mask);
    DeleteObject(colour);
    return cursor;
}

// The smallest rectangle around the white pixels of a bottom-up 32-bit DIB section, and how
// many there are; an empty rectangle when there are none.
struct white_area {
    RECT box{};
    int count = 0;
};

white_area find_white(HBITMAP dib) {
    GdiFlush();
    const zel_hbitmap view(dib);
    const int width = view.bits.bmWidth, height = view.bits.bmHeight;
    const auto* rows = static_cast<const uint8_t*>(view.bits.bmBits);
    white_area found;
    found.box = {width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + (height - 1 - y) * width * 4);
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) {
                found.box = {std::min<LONG>(found.box.left, x), std::min<LONG>(found.box.top, y),
                             std::max<LONG>(found.box.right, x + 1),
                             std::max<LONG>(found.box.bottom, y + 1)};
                ++found.count;
            }
        }
    }
    return found;
}

TEST(cursor_drawing, draws_each_cursor_whole_at_its_own_size_and_hot_spot) {
    const auto deadline = test_deadline(std::chrono::seconds(120));
    const RECT area{300, 200, 500, 400};
    const int width = area.right - area.left, height = area.bottom - area.top;
    backdrop under({area.left - 50, area.top - 50, area.right + 50, area.bottom + 50});
    under.paint(RGB(0, 0, 0));
    SetForegroundWindow(under.handle);
    const POINT at{area.left + 100, area.top + 100};
    SetCursorPos(at.x, at.y);
    const int system_side = GetSystemMetrics(SM_CXCURSOR);
    // Back and forth between sizes and hot spots: what is kept for one cursor must not stick to
    // the next. The large ones are what an enlarged or high-resolution pointer looks like.
    const pointer_kind kinds[] = {
        {false, system_side, 16, 0, 0}, {false, system_side, 16, 12, 7},
        {false, 64, 64, 40, 20},        {true, 64, 64, 0, 0},
        {true, 96, 96, 90, 5},          {false, system_side, 16, 0, 0},
    };

    cursor_drawing drawing;
    zel_window_dc screen;
    screen.handle = GetDC(nullptr);
    for (const pointer_kind& kind : kinds) {
        const std::string name = std::string(kind.colour ? "colour " : "monochrome ") +
                                 std::to_string(kind.side) + " hot spot " +
                                 std::to_string(kind.hot_x) + "," + std::to_string(kind.hot_y);
        const HCURSOR cursor = make_pointer(kind);
        ASSERT_NE(cursor, nullptr) << name;
        SetCursor(cursor);
        ASSERT_TRUE(pump_until([&] {
            CURSORINFO shown{};
            shown.cbSize = sizeof shown;
            return GetCursorInfo(&shown) && shown.hCursor == cursor;
        })) << name
            << " was not shown";
        zel_memory_dc surface;
        ASSERT_TRUE(surface.create(width, height, screen.handle, true, false));
        drawing.read();
        drawing.draw(surface.handle, area);
        const white_area white = find_white(surface.bitmap);
        const LONG left = at.x - area.left - kind.hot_x, top = at.y - area.top - kind.hot_y;
        EXPECT_EQ(white.box.left, left) << name;
        EXPECT_EQ(white.box.top, top) << name;
        EXPECT_EQ(white.box.right, left + kind.white) << name;
        EXPECT_EQ(white.box.bottom, top + kind.white) << name;
        EXPECT_EQ(white.count, kind.white * kind.white) << name;
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        DestroyCursor(cursor);
    }
}

TEST(screen_coverage, holds_only_for_areas_wholly_on_a_monitor_wherever_the_area_was_before) {
    const LONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONG height = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        RECT area;
        bool covered;
    } cases[] = {
        {{100, 100, 500, 400}, true},
        {{width - 300, 100, width + 20, 400}, false},  // past the right edge
        {{0, 0, width, height}, true},
        {{-1, 0, width, height}, false},
        {{100, 100, 500, 400}, true},  // again after an area that was not covered
        {{width + 10, 10, width + 50, 50}, false},
        {{100, 100, 100, 400}, false},  // empty
    };
    screen_coverage coverage;
    for (const auto& c : cases) {
        EXPECT_EQ(coverage.covers(c.area), c.covered)
            << c.area.left << " " << c.area.top << " " << c.area.right << " " << c.area.bottom;
    }
    coverage.monitors_changed();
    EXPECT_TRUE(coverage.covers(cases[0].area));
}

}  // namespace
