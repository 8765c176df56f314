// The countdown runs on GetTickCount, a 32-bit millisecond counter that wraps after 49.7 days.
#pragma once

#include <cstdint>

// Milliseconds from now_ms until deadline_ms, negative once the deadline has passed. Taken as a
// signed difference, so it stays right when the counter wraps between the two.
inline int32_t ms_until(uint32_t deadline_ms, uint32_t now_ms) {
    return static_cast<int32_t>(deadline_ms - now_ms);
}
