#pragma once
// Storage of the current level's grid arrays and grid lists: allocated once
// at start-up for the largest level and never resized.

#include <cstdint>

constexpr int LEVEL_MAX_ROWS = 88;
constexpr int LEVEL_MAX_COLUMNS = 154;
constexpr int CAVE_INFO_ROW_STRIDE = 256;  // so that a grid code is also an index

constexpr int VIEW_GRID_LIST_SIZE = 1536;
constexpr int SEEN_BEFORE_LIST_SIZE = 2000;
constexpr int PLAYER_LIT_GRID_LIST_SIZE = LEVEL_MAX_ROWS * LEVEL_MAX_COLUMNS;  // every grid once
constexpr int EFFECT_GRID_LIST_SIZE = 1500;

// One grid of a lingering effect.
struct effect_grid_entry {
    uint8_t row;
    uint8_t column;
    uint8_t effect;  // index in the effect list
    uint8_t spare;
};
static_assert(sizeof(effect_grid_entry) == 4);

// Rows of the per-grid arrays, indexed [y][x]; null until allocated.
extern uint16_t (*cave_info)[CAVE_INFO_ROW_STRIDE];
extern uint8_t (*cave_feat)[LEVEL_MAX_COLUMNS];
extern int16_t (*grid_pile_index)[LEVEL_MAX_COLUMNS];
extern int16_t (*cave_monster_index)[LEVEL_MAX_COLUMNS];
extern uint8_t (*sound_flow_map)[LEVEL_MAX_COLUMNS];
extern uint8_t (*scent_map)[LEVEL_MAX_COLUMNS];

// Grid codes (row * 256 + column).
extern uint16_t* view_grid_list;
// Scratch of the view update alone (the temporary grid list has its own).
extern uint16_t* seen_before_list;
extern uint16_t* player_lit_grids;
extern effect_grid_entry* effect_grid_list;

// Allocates every array above zero-filled (freeing earlier ones first).
void allocate_level_storage();
void free_level_storage();
