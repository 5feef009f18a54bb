#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/ghost_bones.h"
#include "monsters/monster_list.h"
#include "monsters/race_choice.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "state/player_record.h"
#include "world/gen_support.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/level_essences.h"
#include "state/level_storage.h"
#include "world/trap_list.h"

// Level generation over a fixed catalog: seeds at depths 1, 10, 20, 41, 80
// and 127, three gate levels and the town by day and by night. Figures:
// grids built per second, levels per second, the slowest level, the
// largest count any capped generation loop reached and the bone files that
// did not open.

namespace {

struct catalog_entry {
    int depth;
    int deepest;  // gate levels
    int32_t turn;
    uint32_t seed;
};

std::vector<catalog_entry> catalog() {
    std::vector<catalog_entry> entries;
    uint32_t seed = 1000;
    for (int depth : {1, 10, 20, 41, 80, 127})
        for (int i = 0; i < 6; i++) entries.push_back({depth, 0, 1, seed++});
    for (int depth : {10, 30, 99}) entries.push_back({depth, depth, 1, seed++});
    entries.push_back({0, 0, 1, seed++});
    entries.push_back({0, 0, 50000, seed++});
    return entries;
}

bool set_up_generator() {
    if (!start_game_on_library_copy()) return false;
    if (!object_list) allocate_object_list();
    return true;
}

// A fresh player and empty lists at the entry's depth, then the level.
void build(const catalog_entry& e) {
    *player = player_record{};
    set_option_defaults();
    wipe_trap_list();
    remove_all_objects();
    clear_monster_list();
    for (int y = 0; y < LEVEL_MAX_ROWS; y++)
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
        }
    invalidate_race_alloc_cache();
    kind_cache_depth = -1;
    player->dungeon_level = static_cast<int16_t>(e.depth);
    if (e.deepest) {
        player->deepest_level = static_cast<int16_t>(e.deepest);
        player->descend_to_deepest = 1;
    }
    turn = e.turn;
    town_seed = e.seed * 7u + 1u;
    rng_quick_mode = 0;
    rng_index = 0;
    rng_seed_table(e.seed);
    make_level();
}

}  // namespace

static void BM_level_generation_catalog(benchmark::State& state) {
    if (!set_up_generator()) {
        state.SkipWithError("no library or display");
        return;
    }
    const std::vector<catalog_entry> entries = catalog();
    double grids = 0, seconds = 0, levels = 0;
    double slowest = 0;
    catalog_entry slowest_entry{};
    int largest_loop = 0;
    // The library copy's bone directory is empty: each ghost race picked
    // looks for its file in vain.
    const uint64_t failed_opens = ghost_bone_failed_opens;
    double runs = 0;
    for (auto _ : state) {
        runs++;
        for (const catalog_entry& e : entries) {
            reset_loop_stats();
            const auto start = std::chrono::steady_clock::now();
            build(e);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seconds += took;
            grids += static_cast<double>(level_height) * level_width;
            levels++;
            if (took > slowest) {
                slowest = took;
                slowest_entry = e;
            }
            for (const gen_loop_stat& l : gen_loop_stats) largest_loop = std::max(largest_loop, l.max);
        }
    }
    state.counters["grids_per_s"] = seconds > 0 ? grids / seconds : 0;
    state.counters["levels_per_s"] = seconds > 0 ? levels / seconds : 0;
    state.counters["slowest_level_ms"] = slowest * 1000;
    state.counters["slowest_seed"] = slowest_entry.seed;
    state.counters["slowest_depth"] = slowest_entry.depth;
    state.counters["largest_capped_loop"] = largest_loop;
    state.counters["bone_opens_failed_per_run"] = runs ? static_cast<double>(ghost_bone_failed_opens - failed_opens) / runs : 0;
}
BENCHMARK(BM_level_generation_catalog)->Unit(benchmark::kMillisecond);

// The essences of a new level on the fullest level of the catalog (the most
// monsters and objects): each pass starts from the level as it was before
// the step, the same draws included.
static void BM_level_essences_fullest_level(benchmark::State& state) {
    if (!set_up_generator()) {
        state.SkipWithError("no library or display");
        return;
    }
    catalog_entry fullest{};
    int most = -1;
    for (const catalog_entry& e : catalog()) {
        if (e.depth == 0) continue;
        build(e);
        const int held = monster_count + object_count;
        if (held > most) {
            most = held;
            fullest = e;
        }
    }
    // Rebuilt without its essences: the level as the step finds it.
    essence_roll_hook = [](int, int, int, int) {};
    build(fullest);
    essence_roll_hook = maybe_place_essence;
    std::vector<object_entry> objects(object_list, object_list + size_limits.objects);
    const int16_t list_size = object_list_size, count = object_count;
    std::vector<int16_t> piles(&grid_pile_index[0][0], &grid_pile_index[0][0] + LEVEL_MAX_ROWS * LEVEL_MAX_COLUMNS);
    const auto table = rng_table;
    const uint16_t index = rng_index;
    int made = 0;
    for (auto _ : state) {
        std::copy(objects.begin(), objects.end(), object_list);
        object_list_size = list_size;
        object_count = count;
        std::copy(piles.begin(), piles.end(), &grid_pile_index[0][0]);
        rng_table = table;
        rng_index = index;
        const auto start = std::chrono::steady_clock::now();
        make_level_essences();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        made = object_count - count;
    }
    state.counters["monsters"] = monster_count;
    state.counters["objects"] = count;
    state.counters["essence_stacks_made"] = made;
    state.counters["depth"] = fullest.depth;
}
BENCHMARK(BM_level_essences_fullest_level)->UseManualTime()->Unit(benchmark::kMicrosecond);
