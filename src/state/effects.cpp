#include "state/effects.h"

#include <algorithm>

#include "state/grids.h"
#include "state/level_storage.h"
#include "state/limits.h"

void wipe_effect_list() {
    for (int i = 0; effect_list && i < size_limits.effects; i++) effect_list[i] = effect_record{};
    if (effect_grid_list) {
        // The listed grids lose their marks too, so no grid points at a freed effect.
        for (int i = 0; cave_info && i < effect_grid_count && i < EFFECT_GRID_LIST_SIZE; i++) {
            const effect_grid_entry& e = effect_grid_list[i];
            if (e.row < LEVEL_MAX_ROWS && e.column < LEVEL_MAX_COLUMNS)
                cave_info[e.row][e.column] &= static_cast<uint16_t>(~cave_flags.has_effect);
        }
        std::fill_n(effect_grid_list, EFFECT_GRID_LIST_SIZE, effect_grid_entry{});
    }
    effect_grid_count = 0;
}
