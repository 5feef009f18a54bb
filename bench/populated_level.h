#pragma once
// A generated level 10 with about a hundred monsters and a few lit torches
// near a resting-ready player, on the shipped library, made once per program.

#include "bench_library.h"

#include "core/random.h"
#include "core/terminal.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "player/birth.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/map_panels.h"

inline bool set_up_populated_level() {
    static bool ready = false;
    if (ready) return true;
    if (!start_game_on_library_copy()) return false;
    rng_seed_table(42);
    rng_quick_mode = 0;

    reset_player_record(true);
    player->race = 0;
    bind_player_table_rows();
    player->hp_max = player->hp_now = 100;
    player->current_speed = 110;
    player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
    player->nourishment = 8000;
    player->light_radius = 2;
    player->game_running = 1;
    player->dungeon_level = 10;
    turn = 1;
    make_level();
    set_map_view_size(terminal_windows[0]->width - 13, terminal_windows[0]->height - 2);
    // About a hundred monsters.
    for (int tries = 0; monster_count < 100 && tries < 1000; tries++) spawn_random_monster_away(5, true);
    for (int i = monster_list_size - 1; i > 0 && monster_count > 100; i--) remove_monster(i);

    // A few lit torches on floor grids near the player.
    int torches = 0;
    for (int d = 2; d < 12 && torches < 4; d++) {
        const int y = player->pos_y + (torches % 2 ? d : -d) / 2, x = player->pos_x + d;
        if (!grid_in_level(y, x) || !(grid_feature_flags(y, x) & TF_FLOOR)) continue;
        object_entry o{};
        o.k_idx = kind_index_of(tval.light, 0);
        o.tval = tval.light;
        o.pval1 = 5000;
        o.pval2 = 2;
        o.pval2_flags = object_pval_flags.LIGHT;
        o.flags3 = object_flags3.LIT;
        o.quantity = 1;
        if (pile_object_at_grid(y, x, &o)) torches++;
    }
    game_in_progress = 1;
    level_is_live = 1;
    ready = true;
    return true;
}
