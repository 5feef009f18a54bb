#pragma once
// Tables of the level-generation driver and the report of the last build.

#include <array>
#include <cstdint>

#include "world/gen_support.h"

struct room_profile {
    std::array<int16_t, 11> chance;  // by depth decile 0..10
    uint8_t min_depth;
};
extern const std::array<room_profile, ROOM_TYPE_COUNT> room_profiles;
extern const std::array<uint8_t, ROOM_TYPE_COUNT> room_build_order;
int room_cost(int type);
constexpr int ROOM_BUDGET_LIMIT = 29;

// The block count of one side of a dungeon level: each of two cuts (one
// chance in five) takes a sixth of what is left, rounded at random.
int level_blocks_after_cuts(int blocks);

// The stair kind the player arrives on (0 none), from the recorded kind.
int arrival_stair_kind(int recorded, int depth);

struct generation_report {
    int restarts = 0;
    bool destroyed = false;
    bool wrecked = false;  // a destroyed level whose ghost was placed
    bool gate = false;
    int monster_count = 0;          // before the gate doubling
    int monster_count_spawned = 0;  // after it
    int monster_depth = 0;
    int built_depth = 0;
};
extern generation_report last_generation;

// Checks every terrain feature the generator writes; quits when one cannot
// be used.
void check_generator_terrain();
