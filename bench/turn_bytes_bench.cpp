#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/pty_game.h"
#include "../tests/scenario_program.h"

// The bytes the console back end sends on a pseudo-terminal for one player
// turn of the game program, with the map, side panel and status line up: a
// hold in which nothing on the screen changes, and a step along a lit
// corridor and inside a lit room. The figures are bytes, not times.

namespace fs = std::filesystem;

namespace {

// The game on the picture, past the news, the sheet and the arrival hint;
// false when it cannot be started.
bool start_on(pty_game& game, const char* picture, std::string* why) {
    const std::string* lib = shipped_library_copy();
    if (!lib) {
        *why = "no library copy";
        return false;
    }
    const std::string dir = *lib + "user/";
    fs::remove_all(*lib + "save");
    fs::create_directories(*lib + "save");
    const program_result saved = run_scenario_save(dir, *lib, picture, "Cyd");
    if (saved.status != 0) {
        *why = "scenario_save failed: " + saved.err;
        return false;
    }
    if (!game.start(std::string(QUELMIRE_BINARY_DIR) + "/quelmire", {"-uCyd"}, pty_game_env(*lib, dir))) {
        *why = "no pseudo-terminal";
        return false;
    }
    bool ok = true;
    for (const char* key : {" ", " ", ",", ","}) game.sent_for(key, &ok);
    if (!ok) *why = "the game did not settle";
    return ok;
}

void measure(benchmark::State& state, const char* picture, const char* keys, const char* counter) {
    pty_game game;
    std::string why;
    if (!start_on(game, picture, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    double bytes = 0, worst = 0, turns = 0;
    bool ok = true;
    for (auto _ : state) {
        for (const char* k = keys; *k; k++) {
            const double sent = static_cast<double>(game.sent_for(std::string(1, *k), &ok).size());
            bytes += sent;
            worst = std::max(worst, sent);
            turns++;
        }
    }
    if (!ok) state.SkipWithError("the game did not settle");
    state.counters[counter] = worst;
    state.counters["mean_bytes"] = turns ? bytes / turns : 0;
}

}  // namespace

static void BM_turn_bytes_idle_hold(benchmark::State& state) {
    measure(state, lit_corridor_picture, ",", "bytes_per_turn");
}
BENCHMARK(BM_turn_bytes_idle_hold)->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_turn_bytes_step_lit_corridor(benchmark::State& state) {
    measure(state, lit_corridor_picture, "66", "bytes_per_step");
}
BENCHMARK(BM_turn_bytes_step_lit_corridor)->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_turn_bytes_step_lit_room(benchmark::State& state) {
    measure(state, lit_room_picture, "6644", "bytes_per_step");
}
BENCHMARK(BM_turn_bytes_step_lit_room)->Iterations(2)->Unit(benchmark::kMillisecond);
