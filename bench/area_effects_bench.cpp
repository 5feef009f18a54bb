#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench_library.h"
#include "ui/messages.h"
#include "core/random.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "magic/area_effects.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/monsters_in_view.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "platform/display.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/view.h"

#include "cavern_support.h"

// The area effects on the open, lit 88 x 154 cavern with 300 monsters and
// 1000 floor objects at delay factor 0, the level rebuilt (untimed) before
// each call. Budgets: destruction, quake and wreck 1 ms each, the extended
// detection of everything 0.3 ms, lighting a 2000-grid room 1 ms, and the
// holy word on 100 monsters in view 2.2 times 100 hidden strikes.

namespace {

constexpr int MONSTERS = 300;
constexpr int NEAR_MONSTERS = 100;  // within 12 of the player, so in view
constexpr int OBJECTS = 1000;
constexpr int16_t MONSTER_HP = 30000;

// Kinds in use, chosen once.
std::array<int16_t, 64> kinds{};

void choose_kinds() {
    if (kinds[0]) return;
    size_t n = 0;
    for (int k = 1; k < size_limits.object_kinds && n < kinds.size(); k += 7)
        if (object_kind_list[k].name && object_kind_list[k].tval) kinds[n++] = static_cast<int16_t>(k);
}

// The cavern with its monsters and objects, the player in the middle, the
// same every time. room_rows x room_columns around the player are a room.
void build_cavern(int room_rows = 0, int room_columns = 0) {
    remove_all_objects();
    size_limits.monsters = MONSTERS + 1;
    open_lit_cavern();
    put_player_in_cavern();
    player->dungeon_level = 30;
    // Out of the rock's way: the player's own harm would refresh the windows
    // through the setters, which is not what is measured.
    player->counter_decorporeal = 1;
    choose_kinds();
    const std::vector<int16_t>& races = ordinary_races();
    rng_seed_table(45);
    rng_quick_mode = 0;
    const int py = player->pos_y, px = player->pos_x;
    for (int y = py - room_rows / 2; y < py - room_rows / 2 + room_rows; y++)
        for (int x = px - room_columns / 2; x < px - room_columns / 2 + room_columns; x++)
            cave_info[y][x] |= cave_flags.room;
    // The near ones first, then the rest farther than 25 grids.
    int placed = crowd_round_player(races, NEAR_MONSTERS, 12, MONSTER_HP);
    for (int i = 0; placed < MONSTERS && i < 100000; i++) {
        const int y = 1 + random_below(LEVEL_MAX_ROWS - 2), x = 1 + random_below(LEVEL_MAX_COLUMNS - 2);
        if (grid_distance(py, px, y, x) <= 25) continue;
        if (place_sleeping_monster(y, x, races[static_cast<size_t>(placed) % races.size()], MONSTER_HP)) placed++;
    }
    for (int i = 0; i < OBJECTS; i++) {
        object_entry o{};
        fill_object_from_kind(&o, kinds[static_cast<size_t>(i) % kinds.size()]);
        pile_object_at_grid(1 + random_below(LEVEL_MAX_ROWS - 2), 1 + random_below(LEVEL_MAX_COLUMNS - 2), &o);
    }
    recompute_view_and_light();
    pending_noise = 0;
    messages_in_subwindow = 1;  // many messages: none waits for a key
    player_settings.delay_factor = 0;
}

int monsters_in_line_of_fire() {
    int n = 0;
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster* m = monster_at_slot(i);
        n += m && (cave_info[m->y][m->x] & cave_flags.in_line_of_fire);
    }
    return n;
}

template <typename Effect>
void run_on_fresh_cavern(benchmark::State& state, Effect effect, int room_rows = 0, int room_columns = 0) {
    if (!start_game_for_cavern()) {
        state.SkipWithError("no shipped library");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        build_cavern(room_rows, room_columns);
        state.ResumeTiming();
        effect();
    }
    state.counters["monsters"] = monster_count;
}

}  // namespace

static void BM_destroy_area_radius_15(benchmark::State& state) {
    run_on_fresh_cavern(state, [] { destroy_area(player->pos_y, player->pos_x + 3, 15, false); });
}
BENCHMARK(BM_destroy_area_radius_15)->Unit(benchmark::kMicrosecond);

static void BM_quake_area_radius_12(benchmark::State& state) {
    run_on_fresh_cavern(state, [] { quake_area(player->pos_y, player->pos_x + 3, 12); });
}
BENCHMARK(BM_quake_area_radius_12)->Unit(benchmark::kMicrosecond);

// The whole cavern is one room, so the wreck reaches its full 16 grids.
static void BM_wreck_area_power_200(benchmark::State& state) {
    run_on_fresh_cavern(
        state, [] { benchmark::DoNotOptimize(wreck_area(player->pos_y, player->pos_x + 3, 200)); }, LEVEL_MAX_ROWS - 2,
        LEVEL_MAX_COLUMNS - 2);
}
BENCHMARK(BM_wreck_area_power_200)->Unit(benchmark::kMicrosecond);

static void BM_sense_everything_extended(benchmark::State& state) {
    run_on_fresh_cavern(state, [] { benchmark::DoNotOptimize(sense_everything(true, true)); });
}
BENCHMARK(BM_sense_everything_extended)->Unit(benchmark::kMicrosecond);

// 40 x 50 grids of room around the player.
static void BM_light_room_2000_grids(benchmark::State& state) {
    run_on_fresh_cavern(state, [] { light_room(player->pos_y, player->pos_x); }, 40, 50);
}
BENCHMARK(BM_light_room_2000_grids)->Unit(benchmark::kMicrosecond);

static void BM_holy_word_100_in_view(benchmark::State& state) {
    run_on_fresh_cavern(state, [] { benchmark::DoNotOptimize(holy_word_in_view(60)); });
    state.counters["in_view"] = monsters_in_line_of_fire();
}
BENCHMARK(BM_holy_word_100_in_view)->Unit(benchmark::kMicrosecond);

// The yardstick of the holy word: one hidden radius-0 strike on each of the 100 monsters in view.
static void BM_hidden_strikes_100(benchmark::State& state) {
    constexpr uint32_t flags =
        projection_flags.jump_to_target | projection_flags.hidden | projection_flags.affect_monsters;
    run_on_fresh_cavern(state, [] {
        for (int i = 1; i < monster_list_size; i++) {
            const dungeon_monster* m = monster_at_slot(i);
            if (!m || !(cave_info[m->y][m->x] & cave_flags.in_line_of_fire)) continue;
            benchmark::DoNotOptimize(
                cast_projection(-1, 0, m->y, m->x, m->y, m->x, 60, projection_kind.scare, flags, 0, 0));
        }
    });
    state.counters["in_view"] = monsters_in_line_of_fire();
}
BENCHMARK(BM_hidden_strikes_100)->Unit(benchmark::kMicrosecond);
