#pragma once
// The machine's clock. Every clock read of the game goes through here, so that
// a scripted (headless) machine can run on virtual time.

#include <cstdint>

// Seconds since the epoch, as the machine sees them.
int64_t machine_time_seconds();

// The machine layer installs its own clock here; unset, the system clock is used.
extern int64_t (*machine_clock_hook)();
