/*
 * Supplies the time in seconds, looking up the hook on each call.
 */
#include "core/clock.h"

#include <ctime>

int64_t (*machine_clock_hook)() = nullptr;

int64_t machine_time_seconds() {
    if (machine_clock_hook) return machine_clock_hook();
    return static_cast<int64_t>(std::time(nullptr));
}
