/*
 * Turns frame durations into GIF delays, carrying each frame's truncated remainder, and a
 * too-short frame's whole time, into the next delay.
 */
#include "gif/frame_delays.h"

#include <algorithm>

bool frame_delays::take(uint64_t duration_us, bool last, uint16_t& delay_cs) {
    total_us += duration_us;
    const uint64_t delay = (total_us - carry_us) / us_per_delay_unit;
    if (delay < min_delay_cs && !last) {
        return false;
    }
    // Only whole units are charged, so the remainder stays in total_us - carry_us for the next
    // frame.
    carry_us += delay * us_per_delay_unit;
    delay_cs = static_cast<uint16_t>(std::clamp<uint64_t>(delay, min_delay_cs, max_delay_cs));
    return true;
}
