// Test and bench support: a scene on the real screen under the recorder, and a message pump
// that waits for a condition.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches the thread's messages until the condition holds, checking it about every
// millisecond; false after the timeout.
bool pump_until(const std::function<bool()>& condition, DWORD timeout_ms = 30000);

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
