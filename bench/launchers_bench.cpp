#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_library.h"
#include "core/random.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "magic/launchers.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/view.h"
#include "state/play_state.h"

#include "bench_display.h"

// Volleys of radius 20 from the player's grid in an open, lit 88 x 154
// cavern holding 100 monsters scattered over it, drawn on a headless
// display at delay factor 0. Budget: 100 ms a volley.

namespace {

constexpr int MONSTER_COUNT = 100;
constexpr int16_t MONSTER_HP = 30000;

bool set_up_cavern() {
    static bool ready = false;
    if (ready) return true;
    if (!open_lit_cavern()) return false;
    put_player_in_cavern();
    rng_seed_table(77);
    rng_quick_mode = 0;
    recompute_view_and_light();
    int placed = 0;
    for (int i = 0; placed < MONSTER_COUNT && i < 100000; i++) {
        const int y = 1 + random_below(LEVEL_MAX_ROWS - 2), x = 1 + random_below(LEVEL_MAX_COLUMNS - 2);
        if (cave_monster_index[y][x]) continue;
        dungeon_monster m{};
        m.race = 1;
        m.hit_points = m.max_hit_points = MONSTER_HP;
        if (place_monster_copy(y, x, m)) placed++;
    }
    player_settings.delay_factor = 0;
    ready = true;
    return true;
}

// Puts every monster back on full hit points, so that each volley meets the same cavern.
void heal_everyone() {
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (m) m->hit_points = MONSTER_HP;
    }
    player->hp_now = player->hp_max;
}

}  // namespace

// Arg: the volley's form (0 bolts, 1 beams, 2 arcs, 3 balls); kind -1 picks an element per shot.
static void BM_VolleyRadius20(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("no shipped data");
        return;
    }
    if (!open_bench_display()) {
        state.SkipWithError("no headless display");
        return;
    }
    map_view_rows = 80;
    map_view_cols = 160;
    messages_in_subwindow = 1;  // many messages: none waits for a key
    const int form = static_cast<int>(state.range(0));
    const int y = player->pos_y, x = player->pos_x;
    int64_t volleys = 0;
    static int64_t shots = 0;
    shots = 0;
    projection_observer_hook = [](const projection_grid*, int, const int32_t*) { shots++; };
    for (auto _ : state) {
        heal_everyone();
        benchmark::DoNotOptimize(send_volley(-1, VOLLEY_KIND_ELEMENTS, y, x, 10, 20, 6, form, true));
        volleys++;
    }
    projection_observer_hook = nullptr;
    state.counters["shots_per_volley"] = volleys ? static_cast<double>(shots) / static_cast<double>(volleys) : 0;
    messages_in_subwindow = 0;
    close_dos_display();
}
BENCHMARK(BM_VolleyRadius20)->Arg(VOLLEY_BOLTS)->Arg(VOLLEY_BEAMS)->Arg(VOLLEY_ARCS)->Arg(VOLLEY_BALLS)
    ->Unit(benchmark::kMillisecond);
