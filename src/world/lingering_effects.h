#pragma once
// The lingering spell effects of the current level: one record per slot and
// the count of effect-grid entries in use. Only the storage lives here so far.

#include <cstdint>

// stand-in: the records are stored and saved, but nothing creates or
// processes an effect yet.
struct effect_record {
    uint8_t kind = 0;  // 0 a free slot
    uint8_t projection = 0;
    uint8_t y = 0;
    uint8_t x = 0;
    int16_t target_y = 0;
    int16_t target_x = 0;
    int8_t countdown = 0;
    int8_t interval = 0;
    uint8_t age = 0;
    uint8_t lifetime = 0;
    int16_t power = 0;
    int16_t radius = 0;
    uint8_t source = 0;  // not saved
    uint16_t flags = 0;
};

// size_limits.effects slots; null until allocated.
extern effect_record* effect_list;
// Entries of effect_grid_list in use.
extern int16_t effect_grid_count;

// Allocates the slots zero-filled (freeing earlier ones) and empties the grid list.
void allocate_effect_list();
void free_effect_list();
// Frees every slot and empties the grid list, clearing the grids' marks.
void wipe_effects();
