/*
 * Times four displacement calls on a level that offers them no free grid, so the figures are those
 * of a search that fails. search builds the level before the loop, repeats one call on it, then
 * compares the places of player and monster with those at the start. Nothing is rebuilt between
 * iterations, so a call that moved something would change the work of the following ones; the
 * closing check reports that as an error.
 */
#include <benchmark/benchmark.h>

#include "bench_library.h"
#include "core/random.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "magic/displacement.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/view.h"

// The searches of the displacement routines on an 88 x 154 level of solid
// rock with only the player's and one monster's grid open: each must give up
// and return, the player and the monster staying where they are.

namespace {

// Slot of the lone monster, written by each set-up and read by the blink call and the check in
// search; above 0 once it is placed.
int walled_monster = 0;

// The files and tables are loaded once, behind loaded, while the level, the player and the monster
// are laid out again on each call. False without the edit files or when placing the monster gave
// no slot.
bool set_up_solid_level() {
    static bool loaded = false;
    if (!loaded) {
        if (!use_shipped_edit_files("monster.txt")) return false;
        if (!feature_list) {
            load_limits_file();
            load_terrain_file();
        }
        if (!monster_kind_list) load_monster_file();
        if (!cave_info) allocate_level_storage();
        if (!object_list) allocate_object_list();
        if (view_table[1].x != 1) build_view_tables();
        loaded = true;
    }
    // Other benchmarks reuse the level arrays: build it afresh each time.
    allocate_monster_lists();
    level_width = LEVEL_MAX_COLUMNS;
    level_height = LEVEL_MAX_ROWS;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            cave_feat[y][x] = grid_in_interior(y, x) ? feat.granite : feat.permanent_wall;
            cave_info[y][x] = 0;
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
        }
    }
    *player = player_record{};
    player->luck = 100;
    player->hp_max = player->hp_now = 30000;
    player->pos_y = LEVEL_MAX_ROWS / 2;
    player->pos_x = LEVEL_MAX_COLUMNS / 2;
    cave_feat[player->pos_y][player->pos_x] = feat.floor;
    cave_monster_index[player->pos_y][player->pos_x] = -1;
    // Opened before the monster is put here; the eight grids round it stay granite.
    cave_feat[10][10] = feat.floor;
    dungeon_monster m{};
    m.race = 1;
    m.hit_points = m.max_hit_points = 30000;
    walled_monster = place_monster_copy(10, 10, m);
    level_is_live = 1;
    player_settings.delay_factor = 0;
    // The same seed before each run, so the searches start from the same draws.
    rng_seed_table(7);
    rng_quick_mode = 0;
    return walled_monster > 0;
}

template <typename F>
void search(benchmark::State& state, F call) {
    if (!set_up_solid_level()) {
        state.SkipWithError("no shipped data");
        return;
    }
    const int y = player->pos_y, x = player->pos_x;
    for (auto _ : state) call();
    const dungeon_monster* m = monster_at_slot(walled_monster);
    // A null m counts as moved too: the monster's slot is then empty.
    if (player->pos_y != y || player->pos_x != x || !m || m->y != 10 || m->x != 10)
        state.SkipWithError("something moved on a level with no free grid");
}

}  // namespace

static void BM_TeleportToOnASolidLevel(benchmark::State& state) {
    search(state, [] { teleport_to(20, 20, 0, true, 0); });
}
BENCHMARK(BM_TeleportToOnASolidLevel)->Unit(benchmark::kMillisecond);

static void BM_RandomTeleportOnASolidLevel(benchmark::State& state) {
    search(state, [] { random_teleport_player(200, false, false); });
}
BENCHMARK(BM_RandomTeleportOnASolidLevel)->Unit(benchmark::kMicrosecond);

static void BM_BlinkMonsterOnASolidLevel(benchmark::State& state) {
    search(state, [] { blink_monster_away(walled_monster, 10, false); });
}
BENCHMARK(BM_BlinkMonsterOnASolidLevel)->Unit(benchmark::kMicrosecond);

static void BM_MoveMonsterBesideOnASolidLevel(benchmark::State& state) {
    search(state, [] { move_monster_beside(10, 10, 40, 40); });
}
BENCHMARK(BM_MoveMonsterBesideOnASolidLevel)->Unit(benchmark::kMicrosecond);
