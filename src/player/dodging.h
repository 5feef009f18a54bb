#pragma once
// How well the character evades blows, missiles, projections and traps.

#include <cstdint>

// The dodging value scaled to 0..scale (a full dodge of 150 points gives scale).
int16_t dodge_skill_value(int scale);
