/*
 * Measures the map algorithms on levels built by hand instead of by the game's level generator.
 * Terrain data is loaded once per process, then each benchmark run rebuilds the chosen level in
 * the global map arrays and puts the player at row 43, column 77. Pair lists and the random walk
 * are drawn from fixed seeds before timing starts, so repeated runs do the same work. Everything
 * depends on build_world having succeeded, because the helpers read the level size, the grids and
 * the terrain flags it sets.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "state/player_record.h"
#include "world/flow.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/projection_path.h"
#include "world/view.h"

// The view, line of sight, projection paths, the sound flow and scent on two
// full-size levels: an open lit cavern with the player in the middle, and a
// maze of one-grid corridors.

namespace fs = std::filesystem;

namespace {

// The values travel as benchmark arguments and are cast back, so they must stay in step with the
// Arg calls below.
enum world_fixture { cavern = 0, maze = 1 };

// Loads the shipped terrain with its cache in a private directory, once.
bool load_terrain_once() {
    // A filled terrain table means an earlier call has already done the work.
    if (feature_list) return true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "terrain.txt")) return false;
    static std::string data_dir;
    // Stays empty if the directory cannot be made, so a later call tries again. Once set, it is
    // reused even when loading fails.
    if (data_dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "quelmire-world-bench-XXXXXX").string();
        // The call replaces the X characters inside the string itself, so afterwards pattern holds
        // the real directory name.
        if (!mkdtemp(pattern.data())) return false;
        data_dir = pattern;
        // Deletes the directory at program exit. It is constructed after data_dir and therefore
        // destroyed before it, so the path is still valid when the destructor reads it.
        static const struct remover {
            ~remover() {
                std::error_code ignored;
                fs::remove_all(data_dir, ignored);
            }
        } cleanup;
    }
    // The loaders find their directories through globals. Those are borrowed for the two loads and
    // then restored, and only the duplicates made here are released, never the caller's strings.
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    void (*saved_hook)(const char*) = data_file_message_hook;
    lib_dir_edit = string_duplicate(edit.c_str());
    lib_dir_data = string_duplicate(data_dir.c_str());
    data_file_message_hook = [](const char*) {};
    load_limits_file();
    load_terrain_file();
    string_release(lib_dir_edit);
    string_release(lib_dir_data);
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
    data_file_message_hook = saved_hook;
    return feature_list != nullptr;
}

// Writes the terrain number and its transparency bit together, because the two must agree. Other
// bits of the grid's info are left alone, so a caller can add lighting bits afterwards.
void put_feature(int y, int x, int feature) {
    cave_feat[y][x] = static_cast<uint8_t>(feature);
    if (feature_list[feature].flags & TF_LOS) {
        cave_info[y][x] |= cave_flags.transparent;
    } else {
        cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.transparent);
    }
}

// Builds the fixture as the current level; false when the terrain is missing.
bool build_world(world_fixture which) {
    if (!load_terrain_once()) return false;
    if (!cave_info) allocate_level_storage();
    // The second entry's x serves as the sign that the tables are already built, which spares
    // rebuilding them for every fixture.
    if (view_table[1].x != 1) build_view_tables();
    level_height = LEVEL_MAX_ROWS;
    level_width = LEVEL_MAX_COLUMNS;
    for (int y = 0; y < LEVEL_MAX_ROWS; y++) {
        // The info rows have a width of their own, so they are cleared in a separate loop from the
        // arrays that are LEVEL_MAX_COLUMNS wide.
        for (int x = 0; x < CAVE_INFO_ROW_STRIDE; x++) cave_info[y][x] = 0;
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
            sound_flow_map[y][x] = 0;
            scent_map[y][x] = 0;
        }
    }
    // Both lists could still name grids of the previous fixture, whose info bits have just been
    // wiped, so they are emptied too.
    view_grid_count = 0;
    temp_grid_list.count = 0;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            // The permanent border stays intact in both fixtures: the maze carver stops one grid
            // short of it.
            const bool edge = y == 0 || x == 0 || y == level_height - 1 || x == level_width - 1;
            put_feature(y, x, edge ? feat.permanent_wall : which == cavern ? feat.floor : feat.granite);
            if (which == cavern) cave_info[y][x] |= cave_flags.glowing | cave_flags.room;
        }
    }
    if (which == maze) {
        // A depth-first maze over the odd grids, from a fixed seed.
        rng_quick_mode = 0;
        rng_seed_table(8086);
        // The start has odd coordinates and every move is two grids, so all cells reached are
        // odd-odd. The even grids between them remain rock unless a passage is cut through.
        std::vector<std::pair<int, int>> stack = {{43, 77}};
        put_feature(43, 77, feat.floor);
        while (!stack.empty()) {
            // Copied, not referenced, because the push at the end of the loop may move the
            // vector's storage.
            const auto [y, x] = stack.back();
            std::pair<int, int> options[4];
            int count = 0;
            const int steps[4][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
            for (const auto& s : steps) {
                const int ny = y + s[0], nx = x + s[1];
                if (ny < 1 || nx < 1 || ny > level_height - 2 || nx > level_width - 2) continue;
                // Floor doubles as the visited mark. A cell is therefore entered once, and no
                // loops form: two cells are joined by a single route.
                if (cave_feat[ny][nx] == feat.floor) continue;
                options[count++] = {ny, nx};
            }
            if (count == 0) {
                // A dead end steps back to the previous cell. The loop ends when the starting cell
                // has no unvisited neighbour left either.
                stack.pop_back();
                continue;
            }
            const auto [ny, nx] = options[random_below(count)];
            // The midpoint is the wall between the two cells: going from row 43 to row 41 opens
            // row 42. Without it the new cell would be cut off.
            put_feature((y + ny) / 2, (x + nx) / 2, feat.floor);
            put_feature(ny, nx, feat.floor);
            stack.push_back({ny, nx});
        }
    }
    player->pos_y = 43;
    player->pos_x = 77;
    player->light_radius = 2;
    player->counter_blind = 0;
    cave_monster_index[43][77] = -1;
    // Flow and scent counters restart along with the maps cleared above, so no ages carry over
    // from an earlier fixture.
    flow_base = 0;
    scent_countdown = SCENT_COUNTDOWN_START;
    return true;
}

const char* fixture_name(int which) { return which == cavern ? "cavern" : "maze"; }

// Pairs of floor grids within distance 20 of each other.
std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> random_pairs(int count) {
    // Needs a built level. The fixed seed gives the same list for the same fixture, and a pair may
    // repeat or join a grid to itself.
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> pairs;
    rng_quick_mode = 0;
    rng_seed_table(1999);
    while (static_cast<int>(pairs.size()) < count) {
        const int y1 = 1 + random_below(level_height - 2), x1 = 1 + random_below(level_width - 2);
        // random_below(41) gives 0 to 40, so each offset lies between -20 and 20. That square
        // still has corners beyond distance 20, which the next test removes.
        const int y2 = y1 + random_below(41) - 20, x2 = x1 + random_below(41) - 20;
        // The interior test must come before the terrain lookups, since the second point can fall
        // outside the level and would index past the arrays.
        if (!grid_in_interior(y2, x2) || grid_distance(y1, x1, y2, x2) > 20) continue;
        if (!(feature_list[cave_feat[y1][x1]].flags & TF_PASSABLE)) continue;
        if (!(feature_list[cave_feat[y2][x2]].flags & TF_PASSABLE)) continue;
        pairs.push_back({{y1, x1}, {y2, x2}});
    }
    return pairs;
}

void BM_recompute_view(benchmark::State& state) {
    if (!build_world(static_cast<world_fixture>(state.range(0)))) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    state.SetLabel(fixture_name(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        recompute_view_and_light();
        benchmark::DoNotOptimize(view_grid_count);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_recompute_view)->Arg(cavern)->Arg(maze)->Unit(benchmark::kMicrosecond);

void BM_grids_have_los(benchmark::State& state) {
    if (!build_world(static_cast<world_fixture>(state.range(0)))) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    state.SetLabel(fixture_name(static_cast<int>(state.range(0))));
    const auto pairs = random_pairs(4096);
    size_t i = 0;
    for (auto _ : state) {
        // 4096 is a power of two, so the mask wraps the index cheaply: 4095 is followed by 0. The
        // mask and the list length must change together.
        const auto& p = pairs[i++ & 4095];
        benchmark::DoNotOptimize(grids_have_los(p.first.first, p.first.second, p.second.first, p.second.second));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_grids_have_los)->Arg(cavern)->Arg(maze);

void BM_trace_projection_path(benchmark::State& state) {
    if (!build_world(static_cast<world_fixture>(state.range(0)))) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    state.SetLabel(fixture_name(static_cast<int>(state.range(0))));
    const auto pairs = random_pairs(4096);
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ & 4095];
        // The end point is passed by pointer, so copies are handed over and the shared pair list
        // stays unchanged between iterations.
        int y2 = p.second.first, x2 = p.second.second;
        benchmark::DoNotOptimize(trace_projection_path(20, p.first.first, p.first.second, &y2, &x2, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_trace_projection_path)->Arg(cavern)->Arg(maze);

void BM_flow_rebuild(benchmark::State& state) {
    if (!build_world(static_cast<world_fixture>(state.range(0)))) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    state.SetLabel(fixture_name(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        compute_flow_map(1);
        benchmark::DoNotOptimize(sound_flow_map[43][77]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_flow_rebuild)->Arg(cavern)->Arg(maze)->Unit(benchmark::kMicrosecond);

// One iteration is a 1,000-step random walk, each step updating the view,
// the flow and the scent as the player's turn does: milliseconds per
// iteration read as microseconds per step.
void BM_walk_view_flow_scent(benchmark::State& state) {
    if (!build_world(static_cast<world_fixture>(state.range(0)))) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    state.SetLabel(fixture_name(static_cast<int>(state.range(0))));
    rng_quick_mode = 0;
    rng_seed_table(4711);
    // The walk itself, chosen beforehand so that only the updates are timed.
    std::vector<std::pair<int, int>> walk;
    int y = player->pos_y, x = player->pos_x;
    // A blocked step is drawn again without counting, so the walk has exactly 1,000 moves. The
    // wall border keeps the lookup one grid ahead within the level.
    while (walk.size() < 1000) {
        const int d = random_below(8);
        const int ny = y + direction_offsets_ddd[d].y, nx = x + direction_offsets_ddd[d].x;
        if (!(feature_list[cave_feat[ny][nx]].flags & TF_PASSABLE)) continue;
        y = ny;
        x = nx;
        walk.push_back({y, x});
    }
    // Each pass moves the player, so the start is saved here and put back before the next pass
    // follows the same walk.
    const int16_t start_y = player->pos_y, start_x = player->pos_x;
    for (auto _ : state) {
        player->pos_y = start_y;
        player->pos_x = start_x;
        // Runs once per pass inside the timed region, so its cost is spread over the 1,000 steps.
        compute_flow_map(1);
        for (const auto& [wy, wx] : walk) {
            player->pos_y = static_cast<int16_t>(wy);
            player->pos_x = static_cast<int16_t>(wx);
            recompute_view_and_light();
            compute_flow_map(0);
            lay_scent_trail();
        }
        benchmark::DoNotOptimize(scent_map[walk.back().first][walk.back().second]);
    }
    // Counts steps, not passes, so the reported rate is steps per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(walk.size()));
}
BENCHMARK(BM_walk_view_flow_scent)->Arg(cavern)->Arg(maze)->Unit(benchmark::kMillisecond);

}  // namespace
