#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gif/frame_delays.h"

namespace {

struct written {
    size_t line;  // 0-based index line
    uint16_t delay_cs;
    bool operator==(const written&) const = default;
};

std::vector<written> delays_of(const std::vector<uint64_t>& durations_us) {
    frame_delays delays;
    std::vector<written> out;
    for (size_t i = 0; i < durations_us.size(); ++i) {
        uint16_t delay = 0;
        if (delays.take(durations_us[i], i + 1 == durations_us.size(), delay)) {
            out.push_back({i, delay});
        }
    }
    return out;
}

}  // namespace

TEST(frame_delays, totals_turn_into_hundredths_without_drift) {
    struct {
        std::vector<uint64_t> durations_us;
        std::vector<written> expected;
    } const cases[] = {
        // The carry keeps the rounding from adding up.
        {{33400, 33300, 100100}, {{0, 3}, {1, 3}, {2, 10}}},
        // Below 2 hundredths a frame is left out and the next one written takes its time.
        {{15000, 15000, 15000, 15000}, {{1, 3}, {3, 3}}},
        {{9999, 1}, {{1, 2}}},  // delay 0, then 1: the last frame shows at least 2
        {{19999, 1, 30000}, {{1, 2}, {2, 3}}},
        {{10000}, {{0, 2}}},
        {{0}, {{0, 2}}},
        {{0, 0, 25000}, {{2, 2}}},
        // Past the 16-bit field: the largest delay, not a wrapped small one.
        {{655360000, 40000}, {{0, 65535}, {1, 4}}},
        {{5000000000u}, {{0, 65535}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(delays_of(c.durations_us), c.expected) << c.durations_us.size() << " lines";
    }
}

TEST(frame_delays, the_delays_sum_to_the_total_rounded_down) {
    std::vector<uint64_t> durations;
    uint64_t total = 0;
    for (uint64_t i = 0; i < 500; ++i) {
        durations.push_back((i * 7919) % 45000);  // 0 to 45 ms, many of them under 20 ms
        total += durations.back();
    }
    durations.push_back(30000);
    total += 30000;
    uint64_t sum = 0;
    for (const written& w : delays_of(durations)) {
        EXPECT_GE(w.delay_cs, 2);
        sum += w.delay_cs;
    }
    EXPECT_EQ(sum, total / 10000);
}
