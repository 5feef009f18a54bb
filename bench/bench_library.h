#pragma once
// The shipped library for benchmarks: the edit files of the source tree and a
// temporary data directory for the caches, removed when the program ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/strings.h"
#include "data/datafile.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/view.h"

// Points lib_dir_edit at the shipped lib/edit and lib_dir_data at a fresh
// temporary directory, and silences the data-file messages; false when the
// shipped file `needed` is missing or no directory can be made.
inline bool use_shipped_edit_files(const char* needed) {
    namespace fs = std::filesystem;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / needed)) return false;
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    static struct remover {
        std::string dir;
        ~remover() {
            std::error_code ignored;
            if (!dir.empty()) fs::remove_all(dir, ignored);
        }
    } cleanup;
    if (!cleanup.dir.empty()) {
        std::error_code ignored;
        fs::remove_all(cleanup.dir, ignored);
    }
    cleanup.dir = pattern;
    lib_dir_edit = string_duplicate(edit.c_str());
    lib_dir_data = string_duplicate(pattern.c_str());
    data_file_message_hook = [](const char*) {};
    return true;
}

// A copy of the shipped library (edit, file, pref and help, with empty
// writable directories) in a temporary directory, made once; its path with a
// trailing '/', or null when it cannot be made. It is left for the system's
// temporary-file cleaning, as the game writes into it while benchmarks run.
inline const std::string* shipped_library_copy() {
    namespace fs = std::filesystem;
    static std::string path;
    static bool tried = false;
    if (tried) return path.empty() ? nullptr : &path;
    tried = true;
    const fs::path source = fs::path(__FILE__).parent_path().parent_path() / "lib";
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-lib-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return nullptr;
    for (const char* dir : {"edit", "file", "pref", "help", "info", "user", "apex", "bone", "data", "save", "xtra"})
        fs::create_directories(fs::path(pattern) / dir);
    for (const char* dir : {"edit", "file", "pref", "help"})
        fs::copy(source / dir, fs::path(pattern) / dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    path = pattern + "/";
    return &path;
}

// The headless display and the whole start-up on the library copy, once per
// program; false when either cannot be had.
inline bool start_game_on_library_copy() {
    static int ready = 0;
    char name[] = "quelmire";
    char* argv[] = {name, nullptr};
    // Other benchmarks of the same process close the display after them.
    if (ready > 0 && !terminal_windows[0]) {
        reset_color_table();
        headless_reset();
        if (init_dos_display(1, argv) != 0) ready = -1;
    }
    if (ready) return ready > 0;
    ready = -1;
    const std::string* lib = shipped_library_copy();
    if (!lib) return false;
    reset_color_table();
    headless_reset();
    if (init_dos_display(1, argv) != 0) return false;
    set_lib_paths(lib->c_str());
    game_data_init();
    ready = 1;
    return true;
}

// A level of the largest size on the shipped terrain and monsters: permanent
// walls round a glowing open floor, extra_flags on every grid, and no
// monster or object on it. False without the shipped files.
inline bool open_lit_cavern(uint16_t extra_flags = 0) {
    if (!feature_list || !monster_kind_list) {
        if (!use_shipped_edit_files("monster.txt")) return false;
        if (!feature_list) {
            load_limits_file();
            load_terrain_file();
        }
        if (!monster_kind_list) load_monster_file();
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
            cave_info[y][x] =
                static_cast<uint16_t>(cave_flags.glowing | extra_flags | (edge ? 0 : cave_flags.transparent));
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
        }
    }
    return true;
}

// A fresh player of 30000 hit points at depth 30 in the middle of the
// cavern, with the level live.
inline void put_player_in_cavern() {
    *player = player_record{};
    player->luck = 100;
    player->dungeon_level = 30;
    player->hp_max = player->hp_now = 30000;
    player->pos_y = LEVEL_MAX_ROWS / 2;
    player->pos_x = LEVEL_MAX_COLUMNS / 2;
    cave_monster_index[player->pos_y][player->pos_x] = -1;
    level_is_live = 1;
}
