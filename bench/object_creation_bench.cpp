/*
 * Times object creation and dropping on real game data. Each benchmark first calls load_content,
 * which fills the global content tables once for the process. The three creation benchmarks differ
 * just in the request they hand to run_creation; the drop benchmark lays out its own room in the
 * level grids. Since random generator, player record, grids and object list are global, a creation
 * run sets what it depends on and clears the required type and the artifact marks when it ends.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/random.h"
#include "core/strings.h"
#include "state/alloc_tables.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "data/terrain.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/item_sets.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"

// Objects made per second from the shipped content at three depths, plain,
// good and typed, with the kind-table rebuilds each costs; and dropping an
// object where every grid near the landing point holds a pile.

namespace fs = std::filesystem;

namespace {

// A success is reused while the feature and kind tables still exist. A failure is remembered too,
// so later benchmarks skip at once instead of trying again.
bool load_content() {
    static bool tried = false;
    static bool ok = false;
    if (tried && ok && feature_list && object_kind_list) return true;
    if (tried && !ok) return false;
    tried = true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "object.txt")) return false;
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    // Static, so the scratch directory lasts until the program exits. The error_code overload
    // keeps a failed delete from throwing out of the destructor.
    static const struct remover {
        std::string dir;
        ~remover() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{pattern};
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    // The loaders take their directories from these globals, so both are redirected for the load
    // and set back once it is done.
    lib_dir_edit = string_duplicate(edit.c_str());
    lib_dir_data = string_duplicate(pattern.c_str());
    data_file_message_hook = [](const char*) {};
    load_limits_file();
    load_terrain_file();
    load_object_file();
    load_artifact_file();
    fill_artifact_item_sets();
    load_ego_item_file();
    load_flavor_file();
    // These tables are sized and built from the limits and the ego list, so they have to come
    // after the load calls.
    allocate_kind_tables(size_limits.object_kinds);
    build_ego_alloc_table(ego_item_list, size_limits.ego_items);
    if (!cave_info) allocate_level_storage();
    allocate_object_list();
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
    ok = true;
    return true;
}

enum request { ordinary, good, typed };

void run_creation(benchmark::State& state, request r) {
    if (!load_content()) {
        state.SkipWithError("shipped content missing");
        return;
    }
    rng_quick_mode = 0;
    // A fixed seed gives each run the same random sequence, which keeps timings and rebuild counts
    // comparable.
    rng_seed_table(1103u);
    const int depth = static_cast<int>(state.range(0));
    object_depth = static_cast<int16_t>(depth);
    player->dungeon_level = static_cast<int16_t>(depth);
    player->luck = 100;
    level_is_live = 1;
    required_object_type = r == typed ? tval.potion : 0;
    // The counter is global and keeps growing, so the run reports the difference: 5 rebuilds over
    // 1000 objects show as 0.005.
    const uint32_t rebuilds = kind_weight_rebuilds;
    for (auto _ : state) {
        object_entry o;
        benchmark::DoNotOptimize(create_object_for_depth(&o, r == good, false, r == typed));
        benchmark::DoNotOptimize(o);
    }
    required_object_type = 0;
    state.SetItemsProcessed(state.iterations());
    state.counters["rebuilds_per_object"] =
        static_cast<double>(kind_weight_rebuilds - rebuilds) / static_cast<double>(state.iterations());
    // Artifacts made during the run would stay marked as created and change what the next run can
    // make.
    for (int a = 0; a < size_limits.artifacts; a++) artifact_list[a].created = 0;
}

void BM_create_ordinary(benchmark::State& state) { run_creation(state, ordinary); }
void BM_create_good(benchmark::State& state) { run_creation(state, good); }
void BM_create_typed(benchmark::State& state) { run_creation(state, typed); }

// A 20 x 20 room whose 37 grids around the centre each hold ten chests.
void build_piled_room(int chest) {
    remove_all_objects();
    level_height = 20;
    level_width = 20;
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 20; x++) {
            const bool wall = y == 0 || x == 0 || y == 19 || x == 19;
            cave_feat[y][x] = static_cast<uint8_t>(wall ? 56 : 1);
            cave_info[y][x] = static_cast<uint16_t>(cave_flags.seen | (wall ? 0 : cave_flags.transparent));
            grid_pile_index[y][x] = 0;
        }
    }
    object_entry o;
    fill_object_from_kind(&o, chest);
    o.noticed = 1;
    for (const grid_offset& d : nearby_grid_offsets) {
        for (int i = 0; i < 10; i++) pile_object_at_grid(10 + d.y, 10 + d.x, &o);
    }
}

void BM_drop_among_piles(benchmark::State& state) {
    if (!load_content()) {
        state.SkipWithError("shipped content missing");
        return;
    }
    const int chest = find_kind_quietly(tval.chest, 1);
    // Kind 0 means no chest was found. Feature 1 is the floor build_piled_room lays, so it must be
    // able to hold objects or the piles could not form.
    if (!chest || !(feature_list[1].flags & TF_OBJECT)) {
        state.SkipWithError("no chest kind or floor feature");
        return;
    }
    player->pos_y = 1;
    player->pos_x = 1;
    object_entry o;
    fill_object_from_kind(&o, chest);
    int drops = 0;
    build_piled_room(chest);
    for (auto _ : state) {
        place_dropped_object(&o, 0, 10, 10, 0);
        // Drops add to the piles, so the room is rebuilt after drops 20, 40 and so on, with the
        // clock stopped. No drop then meets more than 19 earlier ones.
        if (++drops % 20 == 0) {
            state.PauseTiming();
            build_piled_room(chest);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    remove_all_objects();
}

}  // namespace

BENCHMARK(BM_create_ordinary)->Arg(0)->Arg(50)->Arg(100);
BENCHMARK(BM_create_good)->Arg(0)->Arg(50)->Arg(100);
BENCHMARK(BM_create_typed)->Arg(0)->Arg(50)->Arg(100);
BENCHMARK(BM_drop_among_piles)->Unit(benchmark::kMicrosecond);
