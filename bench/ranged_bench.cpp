/*
 * Times three parts of ranged combat: tracing a missile's path, collecting targets and firing a
 * whole shot. The first two rebuild a bare cavern by writing the level arrays directly, and the
 * second then fills a map panel with monsters. The third starts the full game once, builds a
 * corridor and puts counting hooks between the terminal and its display, so that it can fail if
 * the flight is drawn or waited on. The level, the player and the generator are global state
 * shared by all three.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/messages.h"
#include "core/random.h"
#include "core/terminal.h"
#include "game/init.h"
#include "state/options.h"
#include "objects/creation.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/skills.h"
#include "world/map_panels.h"
#include "world/generate.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "player/birth.h"
#include "data/savefile_dungeon.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "game/ranged_attacks.h"
#include "monsters/map_view.h"
#include "monsters/monster_list.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/targets.h"
#include "world/projection_path.h"
#include "world/view.h"

// Aiming a missile with spread 5 across an open lit cavern, from the middle
// towards seeded targets all around; and the target list of a full map
// panel holding 200 visible monsters; and a sling shot down an empty lit
// corridor with delay factor 0, counting what reaches the display.

namespace fs = std::filesystem;

namespace {

// Loads the shipped terrain with its cache in a private directory, once.
bool load_terrain_once() {
    // A terrain list already in memory, from whichever loader, is used as it is, and the temporary
    // directory is then not made.
    if (feature_list) return true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "terrain.txt")) return false;
    static std::string data_dir;
    if (data_dir.empty()) {
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // string and is copied to data_dir only after success.
        std::string pattern = (fs::temp_directory_path() / "quelmire-ranged-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        data_dir = pattern;
        // Static objects are destroyed in reverse order of construction. This one is built after
        // data_dir, so the path still exists when the destructor deletes the directory at program
        // exit.
        static const struct remover {
            ~remover() {
                std::error_code ignored;
                fs::remove_all(data_dir, ignored);
            }
        } cleanup;
    }
    // The two directories and the message hook are swapped only while the files load. The
    // temporary copies are released afterwards and the saved pointers put back, so callers see
    // their own settings again.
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

// Each call rewrites every grid, so terrain and monster indices left by an earlier benchmark do
// not leak into the next. Storage and view tables are made only when they are not there yet.
bool build_cavern() {
    if (!load_terrain_once()) return false;
    if (!cave_info) allocate_level_storage();
    // The second entry's x serves as the mark that the tables have been built.
    if (view_table[1].x != 1) build_view_tables();
    level_height = LEVEL_MAX_ROWS;
    level_width = LEVEL_MAX_COLUMNS;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const bool edge = y == 0 || x == 0 || y == level_height - 1 || x == level_width - 1;
            cave_feat[y][x] = edge ? feat.permanent_wall : feat.floor;
            // Edge walls are lit and in the line of fire but not transparent, so they can be seen
            // while blocking what lies behind. The flags are assigned, not added, which clears
            // older ones.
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
        // The range 1 to height - 2, and likewise for columns, keeps targets off the outer wall.
        // The pair is passed by address, so each pass draws fresh variables.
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
    // A negative index marks the player's grid. As it is not zero, the placing loop below treats
    // the grid as occupied.
    cave_monster_index[23][33] = -1;
    rng_quick_mode = 0;
    rng_seed_table(515);
    int placed = 0;
    while (placed < 200) {
        // With 47 rows and 66 columns this gives rows 1 to 46 and columns 1 to 65, which leaves
        // ample room for 200 monsters, so the loop ends soon.
        const int y = 1 + random_below(map_view_rows - 1), x = 1 + random_below(map_view_cols - 1);
        if (cave_monster_index[y][x] != 0) continue;
        // Numbering starts at 1 because index 0 in cave_monster_index means an empty grid.
        const int index = ++placed;
        if (index >= size_limits.monsters) return false;
        // The entry is written straight into the list, so its coordinates and the grid's index
        // must be kept in agreement by hand: the list says where the monster is, and the grid says
        // which monster it holds.
        dungeon_monster& m = monster_list[index];
        m = dungeon_monster{};
        m.race = 1;
        m.y = static_cast<uint8_t>(y);
        m.x = static_cast<uint8_t>(x);
        m.visibility = 2;
        m.hit_points = m.max_hit_points = 10;
        cave_monster_index[y][x] = static_cast<int16_t>(index);
    }
    // The size is one past the highest index in use: 200 monsters give 201.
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
    // Each pass has to rebuild the list from nothing. Entries that piled up from pass to pass, or
    // monsters left out, would miss the count of 200 and turn the timing into an error.
    if (target_list_count != 200) state.SkipWithError("the list does not hold the 200 monsters");
    state.counters["listed"] = target_list_count;
    remove_monster_map_hooks();
}
BENCHMARK(BM_collect_targets_200_monsters)->Unit(benchmark::kMicrosecond);

// What reaches the main window's display module during a shot.
struct shot_record {
    long delays = 0;
    long map_cells = 0;     // map cells other than the landing grid's
    int land_y = 0, land_x = 0;
    term_text_hook text = nullptr;
    term_cells_hook cells = nullptr;
    term_request_hook request = nullptr;
} shot_sent;
// Screen cells sent during the current shot, as row and column pairs. The hooks receive the column
// first, so the order is swapped when they are stored.
std::vector<std::pair<int, int>> shot_cells;

// Records each of the n cells and then forwards the call unchanged, so the display still does its
// work. Without an earlier hook the result is 0.
int count_text(int col, int row, int n, uint8_t color, const uint8_t* chars) {
    for (int i = 0; i < n; i++) shot_cells.push_back({row, col + i});
    return shot_sent.text ? shot_sent.text(col, row, n, color, chars) : 0;
}
int count_cells(int col, int row, int n, const uint8_t* colors, const uint8_t* chars, const uint8_t* tile_colors,
                const uint8_t* tile_chars) {
    for (int i = 0; i < n; i++) shot_cells.push_back({row, col + i});
    return shot_sent.cells ? shot_sent.cells(col, row, n, colors, chars, tile_colors, tile_chars) : 0;
}
// Only delay requests are counted, but requests of every kind are forwarded.
int count_request(term_request code, int value) {
    if (code == term_request::delay) shot_sent.delays++;
    return shot_sent.request ? shot_sent.request(code, value) : 0;
}

constexpr int CORRIDOR_ROW = 10;

// The whole library on the headless machine, a character with a sling and
// an east-west corridor of lit floor with the player at its west end.
bool set_up_corridor() {
    // 0 means not tried, 1 ready and -1 failed. It becomes -1 before the work starts, so any early
    // return counts as a lasting failure and the setup is not repeated.
    static int ready = 0;
    if (ready) return ready > 0;
    ready = -1;
    if (!start_game_on_library_copy()) return false;
    rng_seed_table(31);
    rng_quick_mode = 0;
    reset_player_record(true);
    player->race = 0;
    bind_player_table_rows();
    player->hp_max = player->hp_now = 100;
    player->current_speed = 110;
    player->dungeon_level = 1;
    player->skills[SKILL_ARCHERY_SLINGS].cur = player->skills[SKILL_ARCHERY_SLINGS].max = 100;
    player->shots_per_round = 1;
    player->launcher_multiplier = 2;
    player->launcher_ammo_tval = tval.shot;
    player_settings.delay_factor = 0;
    // The item prompt asks without drawing its list over the map.
    set_option(option_id::always_show_list, false);
    empty_current_level();
    level_height = 21;
    level_width = 66;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const bool open = y == CORRIDOR_ROW && x > 0 && x < level_width - 1;
            // The feature is set first and the flags are added to whatever that leaves. In a level
            // 66 wide the floor covers columns 1 to 64 of row 10, and the rest is granite.
            set_grid_feature(y, x, open ? feat.floor : feat.granite);
            cave_info[y][x] |= cave_flags.glowing | cave_flags.remembered | cave_flags.seen | cave_flags.in_view |
                               (open ? cave_flags.in_line_of_fire | cave_flags.transparent : 0);
        }
    }
    player->pos_y = CORRIDOR_ROW;
    player->pos_x = 1;
    cave_monster_index[CORRIDOR_ROW][1] = -1;
    set_map_view_size(terminal_windows[0]->width - 13, terminal_windows[0]->height - 2);
    // With the panel at the level's corner, a map cell on screen turns into a grid by subtracting
    // the map's screen offset alone, which the benchmark's count relies on.
    player->map_panel_top = 0;
    player->map_panel_left = 0;
    const int sling = kind_index_of(tval.sling, 1), shot = kind_index_of(tval.shot, 2);
    if (sling <= 0 || shot <= 0) return false;
    fill_object_from_kind(&inventory[inventory_slot.bow], sling);
    set_object_identified(&inventory[inventory_slot.bow]);
    inventory[inventory_slot.bow].quantity = 1;
    level_is_live = 1;
    game_in_progress = 1;
    redraw_map_panel();
    terminal_refresh();
    ready = 1;
    return true;
}

// One shot east from a fresh stack in the pack; the landed shot is taken away.
void shoot_once(int shot_kind) {
    // Refilling the stack to 20 before each shot keeps the ammunition from running out and gives
    // each pass the same starting pack.
    object_entry& stack = inventory[0];
    fill_object_from_kind(&stack, shot_kind);
    set_object_identified(&stack);
    stack.quantity = 20;
    player->pack_count = 1;
    message_line_busy = 0;
    message_column = 0;
    std::string error;
    // The keys answer the command's prompts for an item and a direction, so they must be queued
    // before it is called.
    headless_load_keys("a6", &error);
    player->command_energy = 0;
    fire_missile_command();
    terminal_refresh();
    // Clears the whole corridor, so objects do not pile up from shot to shot, and notes where the
    // missile lay. The inner loop empties a grid holding several objects, and the pointer's
    // distance from object_list gives the index to remove.
    for (int x = 1; x < level_width; x++) {
        while (object_entry* o = grid_pile_top(CORRIDOR_ROW, x)) {
            shot_sent.land_y = CORRIDOR_ROW;
            shot_sent.land_x = x;
            remove_object_by_index(static_cast<int>(o - object_list));
        }
    }
}

void BM_fire_down_a_corridor_without_delay(benchmark::State& state) {
    if (!set_up_corridor()) {
        state.SkipWithError("no library or display");
        return;
    }
    const int shot = kind_index_of(tval.shot, 2);
    term_window* t = current_terminal;
    // The record is cleared before the current hooks are saved in it, and they are saved before
    // being replaced. Any other order would lose them or make the counting functions call
    // themselves.
    shot_sent = shot_record{};
    shot_sent.text = t->on_text;
    shot_sent.cells = t->on_cells;
    shot_sent.request = t->on_request;
    t->on_text = count_text;
    t->on_cells = count_cells;
    t->on_request = count_request;
    long shots = 0;
    for (auto _ : state) {
        shot_cells.clear();
        shoot_once(shot);
        shots++;
        for (auto [row, col] : shot_cells) {
            // Turns a screen cell into a level grid: a cell 10 rows below the map's first row is
            // grid row 10. Cells above or left of the map, or past the level's edges, belong to
            // other parts of the screen and are not counted.
            const int y = row - MAP_SCREEN_ROW, x = col - MAP_SCREEN_COLUMN;
            if (row < MAP_SCREEN_ROW || col < MAP_SCREEN_COLUMN || y >= level_height || x >= level_width) continue;
            // The landing grid may change, since the missile comes to rest there. A change
            // anywhere else on the map means that the flight was drawn.
            if (y != shot_sent.land_y || x != shot_sent.land_x) shot_sent.map_cells++;
        }
    }
    // The display gets its own hooks back before the results are judged, so later benchmarks do
    // not go through the counters.
    t->on_text = shot_sent.text;
    t->on_cells = shot_sent.cells;
    t->on_request = shot_sent.request;
    state.counters["delays"] = static_cast<double>(shot_sent.delays);
    state.counters["other_map_cells"] = static_cast<double>(shot_sent.map_cells);
    if (shot_sent.delays || shot_sent.map_cells) state.SkipWithError("the flight was drawn or waited on");
    state.SetItemsProcessed(shots);
}
BENCHMARK(BM_fire_down_a_corridor_without_delay)->Unit(benchmark::kMicrosecond);

}  // namespace
