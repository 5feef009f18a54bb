/*
 * Owns the array of lingering effects and resets it together with the list of grids they cover.
 * Allocation frees any earlier array first, so it may be repeated.
 */
#include "world/lingering_effects.h"

#include <algorithm>

#include "data/limits.h"
#include "world/grids.h"
#include "world/level_storage.h"

effect_record* effect_list = nullptr;
int16_t effect_grid_count = 0;

void allocate_effect_list() {
    free_effect_list();
    // At least one entry, all zeroed, even when the limit is 0.
    effect_list = new effect_record[std::max<int>(size_limits.effects, 1)]{};
    effect_grid_count = 0;
}

void free_effect_list() {
    delete[] effect_list;
    effect_list = nullptr;
    effect_grid_count = 0;
}

void wipe_effects() {
    if (effect_list) std::fill(effect_list, effect_list + size_limits.effects, effect_record{});
    // The list is the only record here of which grids carry the flag, so each flag is cleared
    // before its entry is blanked.
    if (effect_grid_list && cave_info) {
        for (int i = 0; i < effect_grid_count && i < EFFECT_GRID_LIST_SIZE; i++) {
            const effect_grid_entry& e = effect_grid_list[i];
            if (e.row < LEVEL_MAX_ROWS && e.column < LEVEL_MAX_COLUMNS) cave_info[e.row][e.column] &= ~cave_flags.has_effect;
            effect_grid_list[i] = effect_grid_entry{};
        }
    }
    effect_grid_count = 0;
}
