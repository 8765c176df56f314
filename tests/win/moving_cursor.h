// Test and bench support: a picture that changes with every grab. The cursor is part of each
// grab, so moving the mouse once after each grab changes the next one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>

class moving_cursor {
  public:
    // The cursor walks right from origin, one pixel per grab, over span pixels.
    moving_cursor(POINT origin, int32_t span) : origin_(origin), span_(span) {}

    // Called often on the thread that dispatches the recorder's messages (so the motion it
    // causes is handled in order) with the grabs done so far; moves once per new grab count.
    // in_time tells whether the next grab is not due yet by a margin, so it surely sees the move.
    void follow(uint64_t grabs_done, bool in_time);

    // Grabs that surely show the cursor at a new place.
    std::set<uint64_t> moved_before;

  private:
    POINT origin_;
    int32_t span_;
    uint64_t moved_at_ = UINT64_MAX;
};
