// Without a display there is no monitor list to ask, so a saved rectangle is trusted; the
// loader has already refused one without area.
#include "settings/monitor.h"

bool rect_meets_a_monitor(const rect32&) {
    return true;
}
