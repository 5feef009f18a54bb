/*
 * Times a long rest through complete game turns, and single steps of a run along a corridor. Both
 * begin with set_up_populated_level, but the run benchmark then removes the monsters and
 * overwrites the map with make_corridor. The rest is registered first, so in the usual order it
 * still meets the generated level with its monsters. In the run, the player goes back and forth
 * along one row, and every continued step pays for view, flow and scent.
 */
#include "populated_level.h"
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
#include "game/init.h"
#include "core/lib_paths.h"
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
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/map_panels.h"
#include "game/running.h"
#include "world/flow.h"
#include "world/view.h"
#include "data/terrain.h"

// A run along a long corridor with the view, the sound flow and the scent
// brought up to date every step; and a long rest on a generated level with
// about a hundred monsters.

namespace {

// A corridor along one row of the level, walls remembered; the player at
// its west end.
void make_corridor() {
    // The corridor takes the middle row.
    const int y = level_height / 2;
    for (int r = 0; r < level_height; r++) {
        for (int c = 0; c < level_width; c++) {
            set_grid_feature(r, c, feat.granite);
            // Clears only the map's side of the link, so the monsters must already be removed. It
            // also wipes the player's old mark, which is set again at his new grid below.
            cave_monster_index[r][c] = 0;
            grid_pile_index[r][c] = 0;
        }
    }
    // The first and last columns stay granite and close the corridor, which is what ends a run.
    for (int c = 1; c < level_width - 1; c++) set_grid_feature(y, c, feat.floor);
    for (int r = y - 1; r <= y + 1; r++)
        for (int c = 0; c < level_width; c++) cave_info[r][c] |= cave_flags.remembered;
    player->pos_y = static_cast<int16_t>(y);
    player->pos_x = 1;
    cave_monster_index[y][1] = -1;
}

}  // namespace

static void BM_movement_rest_of_9999_turns(benchmark::State& state) {
    if (!set_up_populated_level()) {
        state.SkipWithError("no library or display");
        return;
    }
    long game_turns = 0;
    for (auto _ : state) {
        player->rest_turns = 9999;
        player->hp_now = player->hp_max;
        // Ends when the rest is used up, the player dies, or 2000000 game turns have passed. The
        // count is not reset between iterations, so the cap covers the whole benchmark.
        while (player->rest_turns > 0 && !player->dead && game_turns < 2000000) {
            // Cleared before each turn, so a request to leave the level does not carry over into
            // the rest of the loop.
            player->leave_level = 0;
            run_game_turn();
            game_turns++;
        }
    }
    state.counters["game_turns"] = static_cast<double>(game_turns);
    state.counters["rest_left"] = player->rest_turns;
    state.counters["monsters"] = monster_count;
}
// One iteration is enough, as a single rest already spans thousands of turns.
BENCHMARK(BM_movement_rest_of_9999_turns)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_movement_run_step_in_a_corridor(benchmark::State& state) {
    if (!set_up_populated_level()) {
        state.SkipWithError("no library or display");
        return;
    }
    // Goes from the highest slot down and leaves slot 0 alone.
    for (int i = monster_list_size - 1; i > 0; i--) remove_monster(i);
    make_corridor();
    long steps = 0;
    long moves = 0;
    for (auto _ : state) {
        for (int taken = 0; taken < 500;) {
            // Directions follow the numeric keypad: 6 is east, 4 is west. At column 1 the player
            // runs east; from anywhere else he heads back west.
            const int direction = player->pos_x <= 1 ? 6 : 4;
            player->command_quantity = 0;
            // A nonzero direction starts a run; the calls with 0 below carry it on. Either kind
            // counts as one step taken.
            continue_running(direction);
            taken++;
            while (player->run_steps > 0 && taken < 500) {
                recompute_view_and_light();
                compute_flow_map(0);
                lay_scent_trail();
                player->command_energy = 0;
                const int x = player->pos_x;
                continue_running(0);
                // Only a changed column counts as a move, so the call on which a run stops is left
                // out. The starting call of each run is not compared either, so moves stays below
                // steps.
                if (player->pos_x != x) moves++;
                taken++;
            }
            // A run cut off at 500 steps is ended here, so the next one starts cleanly.
            player->run_steps = 0;
        }
        // Both loops stop at exactly 500, so the figure is the same for every iteration.
        steps += 500;
    }
    state.SetItemsProcessed(steps);
    state.counters["moves"] = static_cast<double>(moves);
    // The rate is steps per second, and kInvert turns it into seconds per step. 1000 steps in 0.01
    // seconds is 100000 per second, which inverts to 10 microseconds.
    state.counters["us/step"] = benchmark::Counter(static_cast<double>(steps),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                   benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_movement_run_step_in_a_corridor)->Unit(benchmark::kMillisecond);
