/*
 * Tells whether an area lies wholly on one monitor, asking the system again only when the area
 * differs from the last one or the monitors were marked changed.
 */
#include "app/screen_coverage.h"

bool screen_coverage::covers(const RECT& area) {
    if (stale_.exchange(false) || !EqualRect(&area, &area_)) {
        area_ = area;
        covers_ = false;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        const HMONITOR on = MonitorFromRect(&area, MONITOR_DEFAULTTONULL);
        if (!IsRectEmpty(&area) && on != nullptr && GetMonitorInfoW(on, &monitor)) {
            RECT both;
            IntersectRect(&both, &area, &monitor.rcMonitor);
            // Clipping the area to its monitor leaves it unchanged only when the monitor holds all
            // of it.
            covers_ = EqualRect(&both, &area) != 0;
        }
    }
    return covers_;
}
