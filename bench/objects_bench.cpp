/*
 * Measures three costs over the shipped object tables: formatting names, squeezing a crowded
 * object list, and assigning flavors. load_objects prepares the shared tables once, and
 * object_of_kind turns a table row into a plain object for the first two. For squeezing, fill_list
 * builds a crowded level and returns a snapshot, which restore_list copies back before each timed
 * call because squeezing alters the list. The snapshot has to cover objects, pile heads and both
 * counters together, or the links between them would no longer agree.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "objects/flavors.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "world/grids.h"
#include "state/level_storage.h"

#include "object_files.h"

// Names of the shipped kinds, compaction of a full object list, and the
// flavors of a new game, all with the shipped object data.

namespace fs = std::filesystem;

// Runs once per process; a missing file leaves ready false, so the next call tries again. The
// limits come first because the object files need them, and level storage must exist before
// fill_list writes to the grids.
static bool load_objects() {
    static bool ready = false;
    if (ready) return true;
    if (!use_shipped_edit_files("object.txt")) return false;
    load_limits_file();
    load_shipped_object_files();
    allocate_level_storage();
    flavor_seed = 1;
    assign_all_flavors();
    ready = true;
    return true;
}

// Copies the kind's base values by hand and leaves all other fields zero, so the objects have no
// artifact, ego or inscription data and no position.
static object_entry object_of_kind(int k) {
    object_entry o{};
    const object_kind& r = object_kind_list[k];
    o.k_idx = static_cast<int16_t>(k);
    o.tval = r.tval;
    o.sval = r.sval;
    o.pval1 = r.pval;
    o.pval1_flags = r.pval_flags;
    o.dice_count = r.dice_count;
    o.dice_sides = r.dice_sides;
    o.weight = r.weight;
    o.base_armor = r.base_armor;
    o.quantity = 1;
    o.base_value = r.cost;
    o.price_percent = 100;
    return o;
}

// Every named kind, half of them identified.
static void BM_ObjectNames(benchmark::State& state) {
    if (!load_objects()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    const int detail = static_cast<int>(state.range(0));
    std::vector<object_entry> objects;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (!object_kind_list[k].name) continue;
        object_entry o = object_of_kind(k);
        // Odd kinds are known and quantities cycle through 1 to 3, so singular and plural names
        // both occur: kind 1 is a known pair, kind 2 an unknown three, kind 3 a known single.
        if (k % 2) o.knowledge = object_knowledge.known;
        o.quantity = static_cast<uint8_t>(1 + k % 3);
        objects.push_back(o);
    }
    char buffer[256];
    for (auto _ : state) {
        for (const object_entry& o : objects) {
            format_object_name(buffer, sizeof buffer, &o, 1, detail);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_ObjectNames)->Arg(0)->Arg(3);

// A 150 x 80 open level whose list is filled to the limit with objects of the
// shipped kinds on random grids; holes > 0 empties that many slots again.
struct filled_list {
    std::vector<object_entry> objects;
    std::vector<int16_t> piles;
    int16_t size = 0;
    int16_t count = 0;
};

static filled_list fill_list(int slots, int holes) {
    // The limit is set before the list is allocated, so that the allocation has room for the
    // requested slots. Indexes are int16_t, which makes 32767 the largest usable value.
    size_limits.objects = static_cast<uint16_t>(slots);
    allocate_object_list();
    level_height = 80;
    level_width = 150;
    for (int y = 0; y < LEVEL_MAX_ROWS; y++) {
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            grid_pile_index[y][x] = 0;
            cave_info[y][x] = cave_flags.transparent;
        }
    }
    std::vector<int> kinds;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (object_kind_list[k].name) kinds.push_back(k);
    }
    rng_quick_mode = 1;
    // A fixed quick generator state yields the same level on each call; the mode is switched off
    // again once the list is built.
    rng_quick_state = 12345;
    // Index 0 means no object, so a list of 1024 slots is full at 1023.
    while (object_count < slots - 1) {
        const object_entry o = object_of_kind(kinds[static_cast<size_t>(random_below(static_cast<int32_t>(kinds.size())))]);
        const int y = 1 + random_below(level_height - 2), x = 1 + random_below(level_width - 2);
        // A new slot each time, so that the list really fills.
        const int16_t i = grab_object_slot();
        if (!i) break;
        object_list[i] = o;
        object_list[i].grid_y = static_cast<uint8_t>(y);
        object_list[i].grid_x = static_cast<uint8_t>(x);
        // Puts the object at the head of its grid's pile: the old head becomes its successor, and
        // 0 ends the chain.
        object_list[i].next_in_pile = grid_pile_index[y][x];
        grid_pile_index[y][x] = i;
    }
    for (int n = 0; n < holes; n++) remove_object_by_index(1 + random_below(object_list_size - 1));
    rng_quick_mode = 0;
    filled_list saved;
    // Saves all the slots, not just those below object_list_size, so a restore also resets entries
    // that a squeeze has touched.
    saved.objects.assign(object_list, object_list + slots);
    saved.piles.assign(&grid_pile_index[0][0], &grid_pile_index[0][0] + LEVEL_MAX_ROWS * LEVEL_MAX_COLUMNS);
    saved.size = object_list_size;
    saved.count = object_count;
    return saved;
}

static void restore_list(const filled_list& saved) {
    // Needs object_list to be still the allocation made by fill_list, since it writes as many
    // entries as were saved.
    std::memcpy(static_cast<void*>(object_list), saved.objects.data(), saved.objects.size() * sizeof(object_entry));
    std::memcpy(&grid_pile_index[0][0], saved.piles.data(), saved.piles.size() * sizeof(int16_t));
    object_list_size = saved.size;
    object_count = saved.count;
}

// range(0): slots; range(1): the goal; range(2): holes made before (packing alone with goal 0).
static void BM_SqueezeObjectList(benchmark::State& state) {
    if (!load_objects()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    const filled_list saved = fill_list(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
    const int goal = static_cast<int>(state.range(1));
    for (auto _ : state) {
        // Restoring copies the whole list and grid, which would swamp the squeeze if it were
        // timed.
        state.PauseTiming();
        restore_list(saved);
        state.ResumeTiming();
        squeeze_object_list(goal);
    }
    state.counters["left"] = object_count;
}
// The rows with goal 64 start from a full list and have to free slots; those with goal 0 start
// with holes and just pack.
BENCHMARK(BM_SqueezeObjectList)
    ->Args({1024, 64, 0})
    ->Args({1024, 0, 64})
    ->Args({32767, 64, 0})
    ->Args({32767, 0, 1024})
    ->Unit(benchmark::kMicrosecond);

static void BM_AssignAllFlavors(benchmark::State& state) {
    if (!load_objects()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    uint32_t seed = 1;
    for (auto _ : state) {
        // A new seed each time, 1, 2, 3 and so on, spreads the timing over different flavor
        // assignments instead of repeating one.
        flavor_seed = seed++;
        assign_all_flavors();
    }
}
BENCHMARK(BM_AssignAllFlavors)->Unit(benchmark::kMicrosecond);
