#pragma once
// Temporary: the scheduler's energy table and the noise counters, until the
// play loop that owns them is merged in.

#include <cstdint>

extern int32_t noise_total;
extern int32_t pending_noise;
int energy_for_speed(int speed);
