/*
 * Gives the level's grid arrays and lists zeroed blocks of fixed size and takes them back. Both
 * paths work on the shared pointers below, which are null whenever no storage is held.
 */
#include "state/level_storage.h"

#include <cstring>

#include "core/strings.h"

uint16_t (*cave_info)[CAVE_INFO_ROW_STRIDE] = nullptr;
uint8_t (*cave_feat)[LEVEL_MAX_COLUMNS] = nullptr;
int16_t (*grid_pile_index)[LEVEL_MAX_COLUMNS] = nullptr;
int16_t (*cave_monster_index)[LEVEL_MAX_COLUMNS] = nullptr;
uint8_t (*sound_flow_map)[LEVEL_MAX_COLUMNS] = nullptr;
uint8_t (*scent_map)[LEVEL_MAX_COLUMNS] = nullptr;

uint16_t* view_grid_list = nullptr;
uint16_t* seen_before_list = nullptr;
uint16_t* player_lit_grids = nullptr;
effect_grid_entry* effect_grid_list = nullptr;

// T is one element for a list but a whole row for a grid array: cave_info takes 88 rows of 256
// two-byte cells, 45056 bytes.
template <typename T>
static void allocate_zeroed(T*& p, size_t count) {
    void* block = memory_alloc(sizeof(T) * count);
    std::memset(block, 0, sizeof(T) * count);
    p = static_cast<T*>(block);
}

// Takes the pointer by reference so the caller's own goes null; wipe_effect_list tests for that.
template <typename T>
static void release(T*& p) {
    memory_free(p);
    p = nullptr;
}

void allocate_level_storage() {
    // Must come first, since the assignments below overwrite the old pointers.
    free_level_storage();
    allocate_zeroed(view_grid_list, VIEW_GRID_LIST_SIZE);
    allocate_zeroed(seen_before_list, SEEN_BEFORE_LIST_SIZE);
    allocate_zeroed(player_lit_grids, PLAYER_LIT_GRID_LIST_SIZE);
    allocate_zeroed(effect_grid_list, EFFECT_GRID_LIST_SIZE);
    allocate_zeroed(cave_info, LEVEL_MAX_ROWS);
    allocate_zeroed(cave_feat, LEVEL_MAX_ROWS);
    allocate_zeroed(grid_pile_index, LEVEL_MAX_ROWS);
    allocate_zeroed(cave_monster_index, LEVEL_MAX_ROWS);
    allocate_zeroed(sound_flow_map, LEVEL_MAX_ROWS);
    allocate_zeroed(scent_map, LEVEL_MAX_ROWS);
}

// An array added to the allocation belongs here too, or reallocating leaks its block.
void free_level_storage() {
    release(view_grid_list);
    release(seen_before_list);
    release(player_lit_grids);
    release(effect_grid_list);
    release(cave_info);
    release(cave_feat);
    release(grid_pile_index);
    release(cave_monster_index);
    release(sound_flow_map);
    release(scent_map);
}
