#pragma once
// Stat arithmetic on the 3..18, 18/01.. scale (18/01 is 19, 18/100 is 118).

#include <cstddef>
#include <cstdint>

// The value moved by amount steps: up by 1 below 18 and by 10 from 18 on;
// down by 10 from 28, to 18 from 19..27, else by 1 but never below 3.
int adjust_stat_value(int value, int amount);
// "    %2d", " 18/%02d", "18/%03d" or "18/***", always six characters.
void format_stat_value(char* buffer, size_t size, int value);
