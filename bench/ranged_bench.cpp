#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "data/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "game/ranged_attacks.h"
#include "monsters/map_view.h"
#include "monsters/monster_list.h"
#include "player/player_record.h"
#include "world/grids.h"
#include "world/level_storage.h"
#include "world/map_draw.h"
#include "world/targets.h"
#include "world/projection_path.h"
#include "world/view.h"

// Aiming a missile with spread 5 across an open lit cavern, from the middle
// towards seeded targets all around; and the target list of a full map
// panel holding 200 visible monsters.

namespace fs = std::filesystem;

namespace {

// Loads the shipped terrain with its cache in a private directory, once.
bool load_terrain_once() {
    if (feature_list) return true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "terrain.txt")) return false;
    static std::string data_dir;
    if (data_dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "quelmire-ranged-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        data_dir = pattern;
        static const struct remover {
            ~remover() {
                std::error_code ignored;
                fs::remove_all(data_dir, ignored);
            }
        } cleanup;
    }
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

bool build_cavern() {
    if (!load_terrain_once()) return false;
    if (!cave_info) allocate_level_storage();
    if (view_table[1].x != 1) build_view_tables();
    level_height = LEVEL_MAX_ROWS;
    level_width = LEVEL_MAX_COLUMNS;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const bool edge = y == 0 || x == 0 || y == level_height - 1 || x == level_width - 1;
            cave_feat[y][x] = edge ? feat.permanent_wall : feat.floor;
            cave_info[y][x] = static_cast<uint16_t>((edge ? 0 : cave_flags.transparent) | cave_flags.glowing |
                                                    cave_flags.in_line_of_fire);
            cave_monster_index[y][x] = 0;
        }
    }
    player->pos_y = static_cast<int16_t>(level_height / 2);
    player->pos_x = static_cast<int16_t>(level_width / 2);
    player->target_kind = 0;
    return true;
}

void BM_aim_missile_path(benchmark::State& state) {
    if (!build_cavern()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    rng_quick_mode = 0;
    rng_seed_table(2024);
    for (auto _ : state) {
        int ty = 1 + random_below(level_height - 2), tx = 1 + random_below(level_width - 2);
        aim_missile_path(20, player->pos_y, player->pos_x, &ty, &tx, 0, 5);
        benchmark::DoNotOptimize(projection_path_length);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_aim_missile_path)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A 47 x 66 panel (a 50-row screen) at the cavern's corner, the player in
// its middle and 200 fully visible monsters on seeded grids of it.
bool fill_panel_with_monsters() {
    if (!build_cavern()) return false;
    if (!monster_list) allocate_monster_lists();
    clear_monster_list();
    install_monster_map_hooks();
    map_view_rows = 47;
    map_view_cols = 66;
    player->map_panel_top = 0;
    player->map_panel_left = 0;
    player->pos_y = 23;
    player->pos_x = 33;
    cave_monster_index[23][33] = -1;
    rng_quick_mode = 0;
    rng_seed_table(515);
    int placed = 0;
    while (placed < 200) {
        const int y = 1 + random_below(map_view_rows - 1), x = 1 + random_below(map_view_cols - 1);
        if (cave_monster_index[y][x] != 0) continue;
        const int index = ++placed;
        if (index >= size_limits.monsters) return false;
        dungeon_monster& m = monster_list[index];
        m = dungeon_monster{};
        m.race = 1;
        m.y = static_cast<uint8_t>(y);
        m.x = static_cast<uint8_t>(x);
        m.visibility = 2;
        m.hit_points = m.max_hit_points = 10;
        cave_monster_index[y][x] = static_cast<int16_t>(index);
    }
    monster_list_size = static_cast<int16_t>(placed + 1);
    return true;
}

void BM_collect_targets_200_monsters(benchmark::State& state) {
    if (!fill_panel_with_monsters()) {
        state.SkipWithError("lib/edit not found or too few monster slots");
        return;
    }
    for (auto _ : state) {
        collect_targets(TARGET_MONSTERS_IN_FIRE);
        benchmark::DoNotOptimize(target_list_count);
    }
    if (target_list_count != 200) state.SkipWithError("the list does not hold the 200 monsters");
    state.counters["listed"] = target_list_count;
    remove_monster_map_hooks();
}
BENCHMARK(BM_collect_targets_200_monsters)->Unit(benchmark::kMicrosecond);

}  // namespace
