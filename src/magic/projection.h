#pragma once
// How a projection travels and what it affects.

#include <cstdint>

// Bits of a projection's flags word, e.g. `projection_flags.beam`.
struct projection_flag_bits {
    uint32_t beam = 0x1;
    uint32_t explode = 0x40;
    uint32_t hits_wall = 0x80;
    uint32_t through_walls = 0x100;
    uint32_t stop_at_creature = 0x200000;
    uint32_t pass_target = 0x800000;
    uint32_t avoid_creatures = 0x1000000;
    uint32_t path_bend_check = 0x2000000;
};
inline constexpr projection_flag_bits projection_flags{};
