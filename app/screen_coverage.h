// Whether copying an area of the screen writes every pixel of it: only when the area lies
// wholly on one monitor, since elsewhere BitBlt may leave the target as it was.
#pragma once

#include <windows.h>

#include <atomic>

class screen_coverage {
  public:
    // Asking the monitors costs a good part of a grab, so the answer is kept until the area
    // moves or monitors_changed is called.
    bool covers(const RECT& area);
    // From any thread.
    void monitors_changed() { stale_ = true; }

  private:
    std::atomic<bool> stale_{true};
    RECT area_{};
    bool covers_ = false;
};
