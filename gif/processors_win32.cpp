#include "gif/processors.h"

#include <windows.h>

#include <bit>
#include <thread>

unsigned usable_processors() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) &&
        process_mask != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<uint64_t>(process_mask)));
    }
    const unsigned system = std::thread::hardware_concurrency();
    return system > 0 ? system : 1;
}
