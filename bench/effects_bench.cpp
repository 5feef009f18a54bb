/*
 * Times process_effects under three loads: several effects due at once, a list full of waiting
 * ones, and one effect that ends while it owns scattered grids. The cave is built once and shared,
 * and each benchmark then lays out its own effects in effect_list. Two of them also fill
 * effect_grid_list, whose entries name their owner by its slot in effect_list. Processing changes
 * both lists, so they are laid out again with the clock stopped, before each call or, for the
 * waiting effects, every 100 calls.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "state/options.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/effects.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/view.h"

// Lingering effects on an open, lit 88 x 154 cave with no monsters, the
// player far from every effect.

namespace fs = std::filesystem;

namespace {

// Builds the cave on the first successful call and returns at once on later ones, so the
// benchmarks share one cave and one run of random numbers. False when the edit files, the
// temporary directory or enough effect slots are lacking.
bool set_up_cave() {
    static bool ready = false;
    if (ready) return true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "terrain.txt") || !fs::exists(edit / "limits.txt")) return false;
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    // Static, so its destructor removes the cache directory at program exit, not on return from
    // here.
    static const struct remover {
        std::string dir;
        ~remover() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{pattern};
    lib_dir_edit = string_duplicate(edit.c_str());
    lib_dir_data = string_duplicate(pattern.c_str());
    data_file_message_hook = [](const char*) {};
    if (!feature_list) {
        load_limits_file();
        load_terrain_file();
    }
    if (!cave_info) allocate_level_storage();
    if (!object_list) allocate_object_list();
    allocate_monster_lists();
    if (view_table[1].x != 1) build_view_tables();
    level_width = LEVEL_MAX_COLUMNS;
    level_height = LEVEL_MAX_ROWS;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const bool edge = !grid_in_interior(y, x);
            cave_feat[y][x] = edge ? feat.permanent_wall : feat.floor;
            cave_info[y][x] = static_cast<uint16_t>(cave_flags.glowing | (edge ? 0 : cave_flags.transparent));
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
        }
    }
    *player = player_record{};
    player->luck = 100;
    player->dungeon_level = 30;
    player->hp_max = player->hp_now = 30000;
    player->pos_y = 80;
    player->pos_x = 140;
    cave_monster_index[player->pos_y][player->pos_x] = -1;
    level_is_live = 1;
    rng_seed_table(99);
    rng_quick_mode = 0;
    // Needs the finished grids and the player's position, so it follows both.
    recompute_view_and_light();
    player_settings.delay_factor = 0;
    allocate_effect_list();
    ready = size_limits.effects >= 128;
    return ready;
}

// Fills the grid list to the cap with grids of the given effect, spread over the cave.
void fill_grid_list(int effect) {
    // Walks down rows 1 to 80, then moves 7 columns on, wrapping within columns 1 to 150: entry 80
    // is row 1, column 8, and entry 1760 is row 1, column 5. As 7 and 150 share no factor, no grid
    // repeats within 12000 entries.
    for (int i = 0; i < EFFECT_GRID_LIMIT; i++)
        effect_grid_list[i] = {static_cast<uint8_t>(1 + i % 80), static_cast<uint8_t>(1 + (i / 80) * 7 % 150),
                               static_cast<uint8_t>(effect), 0};
    effect_grid_count = EFFECT_GRID_LIMIT;
}

// A fire cloud already started, with age 0 and a lifetime of 250. A countdown of 0 makes it due on
// the next turn; a larger one keeps it waiting.
effect_record cloud(int y, int x, int radius, int countdown) {
    effect_record e{};
    e.kind = EFFECT_LINGERING_CLOUD;
    e.projection = static_cast<uint8_t>(projection_kind.fire);
    e.y = static_cast<uint8_t>(y);
    e.x = static_cast<uint8_t>(x);
    e.interval = 1;
    e.countdown = static_cast<int8_t>(countdown);
    e.lifetime = 250;
    e.power = 10;
    e.radius = static_cast<int16_t>(radius);
    e.flags = effect_flags.started;
    return e;
}

}  // namespace

// One game turn: five clouds of radius 3, an advancing wall of radius 5 and
// a full grid list (an idle effect owns it).
static void BM_EffectsOneTurn(benchmark::State& state) {
    if (!set_up_cave()) {
        state.SkipWithError("no shipped data");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        wipe_effect_list();
        // Rows 10, 18, 26, 34 and 42: at radius 3 the first covers rows 7 to 13 and the next 15 to
        // 21, so the clouds do not overlap.
        for (int i = 0; i < 5; i++) effect_list[i] = cloud(10 + 8 * i, 20, 3, 0);
        effect_record& wall = effect_list[5];
        wall = cloud(40, 60, 5, 0);
        wall.kind = EFFECT_ADVANCING_WALL;
        wall.target_y = 40;
        wall.target_x = 100;
        wall.age = 3;
        // The idle owner: its countdown of 100 keeps it from being due, so the full list stays in
        // place during the timed call.
        effect_list[6] = cloud(60, 60, 1, 100);
        fill_grid_list(6);
        state.ResumeTiming();
        process_effects();
    }
}
BENCHMARK(BM_EffectsOneTurn)->Unit(benchmark::kMicrosecond);

// Every slot live, none due.
static void BM_EffectsNoneDue(benchmark::State& state) {
    if (!set_up_cave()) {
        state.SkipWithError("no shipped data");
        return;
    }
    wipe_effect_list();
    int turns = 0;
    for (auto _ : state) {
        // True on the first pass too, so the list is filled before any call. The countdown goes
        // back to 120 every 100 calls, and stays above zero as long as a call takes off no more
        // than one.
        if (turns++ % 100 == 0) {
            state.PauseTiming();
            for (int i = 0; i < size_limits.effects; i++) effect_list[i] = cloud(10 + i % 60, 10 + i % 100, 1, 120);
            state.ResumeTiming();
        }
        process_effects();
    }
}
BENCHMARK(BM_EffectsNoneDue)->Unit(benchmark::kNanosecond);

// Taking one effect's 41 grids off a full list (the effect then ends).
static void BM_EffectsUnlistOne(benchmark::State& state) {
    if (!set_up_cave()) {
        state.SkipWithError("no shipped data");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        wipe_effect_list();
        effect_list[0] = cloud(10, 10, 1, 0);
        // Equal to the lifetime that cloud sets, so the effect is at its end when processed.
        effect_list[0].age = 250;
        fill_grid_list(1);
        // Hands entries 0, 36, 72 and so on up to 1440 to effect 0, so its grids lie scattered
        // among those of effect 1.
        for (int i = 0; i < 41; i++) effect_grid_list[i * 36].effect = 0;
        state.ResumeTiming();
        process_effects();
    }
}
BENCHMARK(BM_EffectsUnlistOne)->Unit(benchmark::kMicrosecond);
