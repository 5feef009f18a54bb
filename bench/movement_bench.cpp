#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "data/init.h"
#include "data/lib_paths.h"
#include "world/gen_services.h"
#include "game/level_loop.h"
#include "game/play_loop.h"
#include "game/player_turn.h"
#include "game/scheduler.h"
#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/birth.h"
#include "player/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/level_storage.h"
#include "world/map_panels.h"
#include "game/running.h"
#include "world/flow.h"
#include "world/view.h"
#include "data/terrain.h"

// A run along a long corridor with the view, the sound flow and the scent
// brought up to date every step; and a long rest on a generated level with
// about a hundred monsters.

namespace fs = std::filesystem;

namespace {

bool set_up_level() {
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

// A corridor along one row of the level, walls remembered; the player at
// its west end.
void make_corridor() {
    const int y = level_height / 2;
    for (int r = 0; r < level_height; r++) {
        for (int c = 0; c < level_width; c++) {
            set_grid_feature(r, c, feat.granite);
            cave_monster_index[r][c] = 0;
            grid_pile_index[r][c] = 0;
        }
    }
    for (int c = 1; c < level_width - 1; c++) set_grid_feature(y, c, feat.floor);
    for (int r = y - 1; r <= y + 1; r++)
        for (int c = 0; c < level_width; c++) cave_info[r][c] |= cave_flags.remembered;
    player->pos_y = static_cast<int16_t>(y);
    player->pos_x = 1;
    cave_monster_index[y][1] = -1;
}

}  // namespace

static void BM_movement_rest_of_9999_turns(benchmark::State& state) {
    if (!set_up_level()) {
        state.SkipWithError("no library or display");
        return;
    }
    long game_turns = 0;
    for (auto _ : state) {
        player->rest_turns = 9999;
        player->hp_now = player->hp_max;
        while (player->rest_turns > 0 && !player->dead && game_turns < 2000000) {
            player->leave_level = 0;
            run_game_turn();
            game_turns++;
        }
    }
    state.counters["game_turns"] = static_cast<double>(game_turns);
    state.counters["rest_left"] = player->rest_turns;
    state.counters["monsters"] = monster_count;
}
BENCHMARK(BM_movement_rest_of_9999_turns)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_movement_run_step_in_a_corridor(benchmark::State& state) {
    if (!set_up_level()) {
        state.SkipWithError("no library or display");
        return;
    }
    for (int i = monster_list_size - 1; i > 0; i--) remove_monster(i);
    make_corridor();
    long steps = 0;
    long moves = 0;
    for (auto _ : state) {
        for (int taken = 0; taken < 500;) {
            const int direction = player->pos_x <= 1 ? 6 : 4;
            player->command_quantity = 0;
            continue_running(direction);
            taken++;
            while (player->run_steps > 0 && taken < 500) {
                recompute_view_and_light();
                compute_flow_map(0);
                lay_scent_trail();
                player->command_energy = 0;
                const int x = player->pos_x;
                continue_running(0);
                if (player->pos_x != x) moves++;
                taken++;
            }
            player->run_steps = 0;
        }
        steps += 500;
    }
    state.SetItemsProcessed(steps);
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["us/step"] = benchmark::Counter(static_cast<double>(steps),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                   benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_movement_run_step_in_a_corridor)->Unit(benchmark::kMillisecond);
