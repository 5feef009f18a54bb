// The screenshot command, a key in the monster browser and the kill count,
// on the shipped library of the headless machine.

#include "bench_library.h"

#include <benchmark/benchmark.h>

#include <string>

#include "ui/screen.h"
#include "game/kill_count.h"
#include "game/knowledge_menu.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "game/screenshot.h"
#include "monsters/monster_list.h"
#include "state/player_record.h"
#include "world/map_panels.h"

namespace {

constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");

// The whole library, the tall screen, and the player in the lit cavern with
// its map and side panel drawn.
bool set_up_play() {
    static int ready = 0;
    if (ready) return ready > 0;
    ready = -1;
    if (!start_game_on_library_copy()) return false;
    if (!open_lit_cavern()) return false;
    put_player_in_cavern();
    switch_display_mode(true, true);
    set_map_view_size(terminal_windows[0]->width - 13, terminal_windows[0]->height - 2);
    game_in_progress = 1;
    ready = 1;
    return true;
}

bool typed(benchmark::State& state, const std::string& keys) {
    std::string error;
    if (headless_load_keys(keys, &error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

}  // namespace

// ')' 'h' Return: the five look dumps with their redraws, the defaults, the
// redraw for the picture, an 80 x 50 HTML page and the redraw after it.
static void BM_screenshot_html_80x50(benchmark::State& state) {
    if (!set_up_play()) {
        state.SkipWithError("no library");
        return;
    }
    if (terminal_windows[0]->height != 50) {
        state.SkipWithError("not the 50-row screen");
        return;
    }
    for (auto _ : state) {
        if (!typed(state, "h\\r")) break;
        screenshot_command();
    }
}
BENCHMARK(BM_screenshot_html_80x50)->Unit(benchmark::kMillisecond);

// The monster browser with every race known: 100 keys along the groups
// (down 52, up 48), each drawing the browser again. The time is per key.
static void BM_monster_browser_key(benchmark::State& state) {
    if (!set_up_play()) {
        state.SkipWithError("no library");
        return;
    }
    set_option(option_id::cheat_know, true);
    constexpr int KEYS = 100;
    const std::string keys = "3" + std::string(52, '2') + std::string(48, '8') + "\\e\\e";
    for (auto _ : state) {
        if (!typed(state, keys)) break;
        knowledge_menu();
    }
    state.counters["keys"] = KEYS;
    set_option(option_id::cheat_know, false);
}
BENCHMARK(BM_monster_browser_key)->Unit(benchmark::kMillisecond);

// Every race killed (the uniques dead): the report written and shown.
static void BM_kill_count_every_race(benchmark::State& state) {
    if (!set_up_play()) {
        state.SkipWithError("no library");
        return;
    }
    long total = 0;
    for (int r = 1; r < size_limits.monster_races; r++) {
        if (!monster_kind_list[r].name) continue;
        monster_memory_list[r].kills = static_cast<int16_t>(1 + r % 7);
        total += 1 + r % 7;
        if (monster_kind_list[r].gen_flags & UNIQUE) monster_kind_list[r].population_limit = 0;
    }
    player->total_kills = static_cast<int32_t>(total);
    for (auto _ : state) {
        if (!typed(state, "\\e")) break;
        show_kill_count();
    }
}
BENCHMARK(BM_kill_count_every_race)->Unit(benchmark::kMillisecond);
