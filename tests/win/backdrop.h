// Test and bench support: a scene on the real screen for the recorder to capture.
#pragma once

#include <windows.h>

// A plain, borderless window over the area; paint() shows a new colour at once.
class backdrop {
  public:
    explicit backdrop(const RECT& area);
    ~backdrop();
    backdrop(const backdrop&) = delete;
    backdrop& operator=(const backdrop&) = delete;

    void paint(COLORREF colour);

    HWND handle = nullptr;
};
