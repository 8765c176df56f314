// Without a display there is no monitor list to ask. The saved rectangle is trusted as long as
// it has an area, since an inverted one cannot meet any monitor.
#include "settings/monitor.h"

bool rect_meets_a_monitor(const rect32& rect) {
    return rect.left < rect.right && rect.top < rect.bottom;
}
