/*
 * Runs whole game turns on a populated level and watches them through replaceable hooks. Two
 * benchmarks put a timing wrapper in player_turn_hook, which calls the real process_player_turn
 * inside; the third wraps the main terminal's output hooks to count cells. Results gather in
 * namespace-scope variables because plain function hooks cannot carry state. Each benchmark puts
 * the original hooks back at its end, since the next one uses the same globals.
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

// Game turns of a resting player on a generated level of about a hundred
// monsters with lit torches on the floor: turns a second, the slowest player
// turns, and the cells sent to the terminal in turns where nothing visible
// changes.

namespace {

std::vector<double> player_turn_micros;
// Stands in for process_player_turn and stores the duration of each call in microseconds, without
// the monsters' share of the game turn.
void timed_player_turn() {
    const auto start = std::chrono::steady_clock::now();
    process_player_turn();
    player_turn_micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
}

uint64_t cells_sent = 0;
term_text_hook real_text = nullptr;
term_cells_hook real_cells = nullptr;

}  // namespace

static void BM_play_resting_game_turns(benchmark::State& state) {
    if (!set_up_populated_level()) {
        state.SkipWithError("no library or display");
        return;
    }
    player_turn_micros.clear();
    player_turn_hook = timed_player_turn;
    long turns = 0;
    for (auto _ : state) {
        // Topped up before each game turn so the rest never runs out, and the leave flag is
        // cleared so that play stays on this level.
        player->rest_turns = 10000;
        player->leave_level = 0;
        run_game_turn();
        turns++;
    }
    player_turn_hook = process_player_turn;
    state.SetItemsProcessed(turns);
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    state.counters["monsters"] = monster_count;
    if (!player_turn_micros.empty()) {
        std::sort(player_turn_micros.begin(), player_turn_micros.end());
        // Picks the 99th percentile from the sorted samples: with 200 of them the index is 198,
        // the second slowest, and with one it is 0.
        state.counters["p99_player_turn_us"] = player_turn_micros[player_turn_micros.size() * 99 / 100];
    }
}
BENCHMARK(BM_play_resting_game_turns)->Unit(benchmark::kMicrosecond);

// Game turns in which the player does not act and the monsters stand still.
static void BM_play_cells_of_a_quiet_turn(benchmark::State& state) {
    if (!set_up_populated_level()) {
        state.SkipWithError("no library or display");
        return;
    }
    term_window* t = terminal_windows[0];
    // Without energy the player does not act. This first turn and refresh flush drawing left from
    // the setup, so it is not counted as the work of a quiet turn.
    player->turn_energy = 0;
    run_game_turn();
    terminal_refresh();
    real_text = t->on_text;
    real_cells = t->on_cells;
    // The lambda has no captures, so it converts to a plain function pointer; it adds the cell
    // count and passes the call on to the saved hook.
    t->on_text = [](int c, int r, int n, uint8_t a, const uint8_t* s) {
        cells_sent += static_cast<uint64_t>(n);
        return real_text(c, r, n, a, s);
    };
    // This hook is optional and is wrapped just when the terminal has one, so the lambda never
    // calls a null pointer.
    if (real_cells) {
        t->on_cells = [](int c, int r, int n, const uint8_t* a, const uint8_t* s, const uint8_t* ta, const uint8_t* ts) {
            cells_sent += static_cast<uint64_t>(n);
            return real_cells(c, r, n, a, s, ta, ts);
        };
    }
    cells_sent = 0;
    long turns = 0;
    long quiet_turns = 0;
    uint64_t quiet_cells = 0;
    for (auto _ : state) {
        player->turn_energy = 0;
        player->leave_level = 0;
        const int monsters_before = monster_count;
        // The running total is noted before the turn, so that the cells of a turn with a changed
        // monster count can be left out.
        const uint64_t cells_before = cells_sent;
        run_game_turn();
        terminal_refresh();
        turns++;
        // A monster born in sight is a visible change; those turns are not counted.
        if (monster_count == monsters_before) {
            quiet_turns++;
            quiet_cells += cells_sent - cells_before;
        }
    }
    // If no turn was quiet the divisor becomes 1, which gives 0 instead of a division by zero.
    state.counters["cells/turn"] = static_cast<double>(quiet_cells) / static_cast<double>(quiet_turns ? quiet_turns : 1);
    state.counters["turns_with_a_new_monster"] = static_cast<double>(turns - quiet_turns);
    t->on_text = real_text;
    t->on_cells = real_cells;
}
BENCHMARK(BM_play_cells_of_a_quiet_turn)->Unit(benchmark::kMicrosecond);

// A rest of 1000 player turns on the populated level: the worst time from
// one player turn to the next (the monsters' game turns between included).
namespace {
std::chrono::steady_clock::time_point last_player_turn;
double worst_player_turn_us = 0;
long player_turns_seen = 0;
void watched_player_turn() {
    const auto now = std::chrono::steady_clock::now();
    // The first turn has no predecessor, so the stored time point is not yet meaningful and is
    // skipped.
    if (player_turns_seen > 0)
        worst_player_turn_us =
            std::max(worst_player_turn_us, std::chrono::duration<double, std::micro>(now - last_player_turn).count());
    player_turns_seen++;
    process_player_turn();
    // Stamped after the turn is processed, so the measured gap runs from the end of one player
    // turn to the start of the next.
    last_player_turn = std::chrono::steady_clock::now();
}
}  // namespace

static void BM_play_rest_1000_turns(benchmark::State& state) {
    if (!set_up_populated_level()) {
        state.SkipWithError("no library or display");
        return;
    }
    player_turn_hook = watched_player_turn;
    for (auto _ : state) {
        worst_player_turn_us = 0;
        player_turns_seen = 0;
        player->rest_turns = 10000;
        // Stops at 1001 player turns, which span 1000 gaps; the counter below subtracts one for
        // the same reason. Death or leaving the level ends the loop early.
        while (player_turns_seen <= 1000 && player->game_running && !player->leave_level) {
            player->rest_turns = 10000;
            run_game_turn();
        }
    }
    player_turn_hook = process_player_turn;
    state.counters["worst_player_turn_us"] = worst_player_turn_us;
    state.counters["player_turns"] = static_cast<double>(player_turns_seen - 1);
    state.counters["monsters"] = monster_count;
}
// One iteration is already a whole rest of 1000 turns, so the library is told not to repeat it.
BENCHMARK(BM_play_rest_1000_turns)->Unit(benchmark::kMillisecond)->Iterations(1);
