// Whether a rectangle of the screen is visible anywhere: on Windows, whether any display
// monitor intersects it.
#pragma once

#include "settings/ini_item.h"

using monitor_query = bool (*)(const rect32& rect);

bool rect_meets_a_monitor(const rect32& rect);
