#include <gtest/gtest.h>
#include <windows.h>

#include "settings/monitor.h"

// Asks the real monitor list of the session the test runs in.
TEST(rect_meets_a_monitor, finds_the_monitors_that_a_rectangle_overlaps) {
    const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int32_t top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int32_t right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int32_t bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ASSERT_LT(left, right);
    struct {
        rect32 rect;
        bool meets;
    } const cases[] = {
        {{left, top, left + 400, top + 300}, true},
        {{left - 400, top - 300, left + 1, top + 1}, true},  // one pixel in the corner
        {{right - 1, bottom - 1, right + 400, bottom + 300}, true},
        {{left - 400, top - 300, left, top}, false},  // touches the corner from outside
        {{right, top, right + 400, top + 300}, false},
        {{left - 100000, top, left - 99000, top + 300}, false},
        {{left + 400, top + 300, left, top}, false},  // inverted
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rect_meets_a_monitor(c.rect), c.meets)
            << c.rect.left << ' ' << c.rect.top << ' ' << c.rect.right << ' ' << c.rect.bottom;
    }
}
