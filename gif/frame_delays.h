// Frame durations (microseconds, from the index) turned into GIF delays (hundredths of a
// second) without drift: each delay is what the running total adds in whole hundredths, so the
// delays written always sum to the total time rounded down.
//
//   durations 33400, 33300, 100100 us  ->  delays 3, 3, 10
//   total       33400   66700   166800
//   carry       30000   60000   160000
//
// Browsers show a delay of 0 or 1 as 10 hundredths, which would play a fast recording ten
// times too slowly. So a frame that would get less than 2 is left out (unless it is the last
// one): its time stays in the total and the next frame written absorbs it. The last frame gets
// at least 2; a delay beyond the 16-bit field is written as its largest value.
#pragma once

#include <cstdint>

inline constexpr uint64_t us_per_delay_unit = 10000;  // one hundredth of a second
inline constexpr uint16_t min_delay_cs = 2;
inline constexpr uint16_t max_delay_cs = 65535;

class frame_delays {
  public:
    // Takes the next frame's duration. True when the frame is to be encoded, with its delay in
    // delay_cs; false when its time passes on to the next frame written.
    bool take(uint64_t duration_us, bool last, uint16_t& delay_cs);

    uint64_t total_us = 0;  // every duration taken so far
    uint64_t carry_us = 0;  // the part of total_us already given out as delay
};
