// The program's microsecond clock: the performance counter scaled to microseconds.
#include <windows.h>

#include <atomic>

#include "app/rekko.h"

namespace {

// Counter ticks per second, read on the first call and kept for the life of the process.
// Two threads racing through the first call only store the same value twice.
std::atomic<uint64_t> counter_frequency{0};

uint64_t frequency() {
    uint64_t ticks_per_second = counter_frequency.load(std::memory_order_relaxed);
    if (ticks_per_second == 0) {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        ticks_per_second = static_cast<uint64_t>(value.QuadPart);
        counter_frequency.store(ticks_per_second, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    return ticks_per_second;
}

}  // namespace

uint64_t clock_us() {
    // The largest counter whose product with 1000000 still fits in 64 bits; above it the
    // scaling goes through a double, which loses sub-microsecond precision only.
    constexpr uint64_t exact_limit = 18446744073709ull;
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    const uint64_t counter = static_cast<uint64_t>(value.QuadPart);
    if (counter < exact_limit) {
        return counter * 1000000u / frequency();
    }
    return static_cast<uint64_t>(static_cast<double>(counter) * 1000000.0 /
                                 static_cast<double>(frequency()));
}
