#include <windows.h>

#include "settings/monitor.h"

namespace {

// Called only for monitors that meet the clip rectangle: the first one answers the question.
BOOL CALLBACK note_monitor(HMONITOR, HDC, LPRECT, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

}  // namespace

bool rect_meets_a_monitor(const rect32& rect) {
    const RECT clip{rect.left, rect.top, rect.right, rect.bottom};
    bool found = false;
    EnumDisplayMonitors(nullptr, &clip, note_monitor, reinterpret_cast<LPARAM>(&found));
    return found;
}
