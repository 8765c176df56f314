// The grabber's helpers on the real screen: the cursor drawn at its hot spot, whichever cursor
// is shown, and the question whether a screen copy writes every pixel of an area.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "app/cursor_drawing.h"
#include "app/screen_coverage.h"
#include "tests/app/recorder_fixture.h"
#include "tests/win/backdrop.h"
#include "toolkit/zel_dc.h"

namespace {

// A 16 x 16 cursor that is white all over, with the given hot spot.
HCURSOR white_square_cursor(int hot_x, int hot_y) {
    const int side = GetSystemMetrics(SM_CXCURSOR);
    std::vector<uint8_t> and_mask(static_cast<size_t>(side) * side / 8, 0xFF);
    std::vector<uint8_t> xor_mask(and_mask.size(), 0x00);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const size_t bit = static_cast<size_t>(y) * side + x;
            and_mask[bit / 8] &= static_cast<uint8_t>(~(0x80 >> bit % 8));
            xor_mask[bit / 8] |= static_cast<uint8_t>(0x80 >> bit % 8);
        }
    }
    return CreateCursor(GetModuleHandleW(nullptr), hot_x, hot_y, side, side, and_mask.data(),
                        xor_mask.data());
}

// Top-left corner of the white pixels drawn on black; (-1, -1) when there are none.
POINT white_corner(zel_memory_dc& surface, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (GetPixel(surface.handle, x, y) == RGB(255, 255, 255)) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

TEST(cursor_drawing, draws_each_cursor_at_its_own_hot_spot) {
    const RECT area{300, 200, 400, 300};
    backdrop under({area.left - 50, area.top - 50, area.right + 50, area.bottom + 50});
    under.paint(RGB(0, 0, 0));
    SetForegroundWindow(under.handle);
    const POINT at{area.left + 40, area.top + 50};
    SetCursorPos(at.x, at.y);
    const HCURSOR cursors[2] = {white_square_cursor(0, 0), white_square_cursor(12, 7)};
    const POINT hot_spots[2] = {{0, 0}, {12, 7}};

    cursor_drawing drawing;
    zel_window_dc screen;
    screen.handle = GetDC(nullptr);
    // Back and forth: a hot spot kept for one cursor must not stick to the next.
    for (int round = 0; round < 3; ++round) {
        const int k = round % 2;
        SetCursor(cursors[k]);
        ASSERT_TRUE(pump_until([&] {
            CURSORINFO shown{};
            shown.cbSize = sizeof shown;
            return GetCursorInfo(&shown) && shown.hCursor == cursors[k];
        }));
        zel_memory_dc surface;
        ASSERT_TRUE(surface.create(100, 100, screen.handle, true, false));
        drawing.read();
        drawing.draw(surface.handle, area);
        const POINT corner = white_corner(surface, 100, 100);
        EXPECT_EQ(corner.x, at.x - area.left - hot_spots[k].x) << "round " << round;
        EXPECT_EQ(corner.y, at.y - area.top - hot_spots[k].y) << "round " << round;
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    DestroyCursor(cursors[0]);
    DestroyCursor(cursors[1]);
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
