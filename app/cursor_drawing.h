// Draws the mouse cursor into a grab, the way the user sees it over the framed area.
#pragma once

#include <windows.h>

class cursor_drawing {
  public:
    // Reads where the cursor is and what it looks like; taken before the screen is copied.
    void read();
    // Draws the cursor read last at its place relative to area (screen coordinates), whatever
    // its visibility flag says; clipped away when it lies outside the area.
    void draw(HDC target, const RECT& area);

  private:
    // GetIconInfo copies both of a cursor's bitmaps just to tell its hot spot, which never
    // changes for a cursor, so it is asked once for each cursor the grabs meet.
    POINT hotspot_of(HCURSOR cursor);

    CURSORINFO cursor_{};
    HCURSOR known_cursor_ = nullptr;
    POINT known_hotspot_{};
};
