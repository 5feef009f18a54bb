#pragma once
// The tables that choose monster races and ego items by depth, and the
// per-kind bytes of object allocation. Built at start-up from the loaded data.

#include <cstdint>

#include "state/monster_data.h"
#include "state/object_data.h"

constexpr int ALLOC_LEVELS = 128;  // levels 0..127

// One race that may appear at random, ordered by level, then by race index.
struct race_alloc_entry {
    int16_t race;
    uint8_t level;
    uint8_t base_prob;      // 100 / rarity
    uint8_t filtered_prob;  // base_prob while the race filter accepts the race
    uint8_t final_prob;     // weight for the level last asked for
};
static_assert(sizeof(race_alloc_entry) == 6);

// One ego kind that may be rolled, ordered the same way.
struct ego_alloc_entry {
    int16_t ego;
    uint8_t level;
    uint8_t base_prob;
    uint8_t filtered_prob;
    uint8_t final_prob;
};
static_assert(sizeof(ego_alloc_entry) == 6);

extern race_alloc_entry* race_alloc_table;
extern int16_t race_alloc_count;
extern ego_alloc_entry* ego_alloc_table;
extern int16_t ego_alloc_count;

// One byte per object kind (size_limits.object_kinds): 1 when the kind
// passed the kind filter, and the allocation weight at the cached depth.
extern uint8_t* kind_allowed;
extern uint8_t* kind_weights;

// Builds race_alloc_table from races 1..count-1 with a non-zero rarity.
// False (and no table) when none of them has level 0: the town would stay empty.
bool build_race_alloc_table(const monster_kind* races, int count);
// Builds ego_alloc_table from ego kinds 1..count-1 with a non-zero rarity.
void build_ego_alloc_table(const ego_kind* egos, int count);
// kind_allowed all 1, kind_weights all 0, for count kinds.
void allocate_kind_tables(int count);

void free_alloc_tables();
