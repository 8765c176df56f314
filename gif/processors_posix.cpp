#include "gif/processors.h"

#include <sched.h>

#include <thread>

unsigned usable_processors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    const unsigned system = std::thread::hardware_concurrency();
    return system > 0 ? system : 1;
}
