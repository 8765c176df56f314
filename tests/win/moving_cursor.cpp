/*
 * Moves the mouse one pixel per new grab count, wrapping over span_ pixels, and records the grabs
 * that are sure to see the move.
 */
#include "tests/win/moving_cursor.h"

void moving_cursor::follow(uint64_t grabs_done, bool in_time) {
    if (grabs_done == moved_at_) {
        return;
    }
    SetCursorPos(origin_.x + static_cast<int32_t>(grabs_done % static_cast<uint64_t>(span_)),
                 origin_.y);
    moved_at_ = grabs_done;
    if (in_time) {
        moved_before.insert(grabs_done);
    }
}
