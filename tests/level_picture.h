#pragma once
// Builds the current level from a small picture, for tests of every part of
// the game that reads the level's grids. The level is as large as the
// picture; features and their flags come from the shipped terrain file.
//
//   '#' granite wall        '.' floor              ',' lit room floor
//   '+' closed door         '\'' open door          '~' shallow water
//   '=' permanent wall      '@' the player          'a'..'z', 'A'..'Z' creatures
//
// The player and creatures stand on floor; creature 'a' is monster index 1,
// 'z' 26, 'A' 27 and 'Z' 52 (cave_monster_index only; monster_list is left
// alone). Every grid next to a lit room floor other than plain floor (its
// walls and doors, a player or creature standing beside it) is a glowing
// room grid too.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/view.h"
#include "test_support.h"

struct level_picture_grid {
    int y = -1;
    int x = -1;
};

constexpr int LEVEL_PICTURE_CREATURES = 53;  // index 0 unused

// Where the picture put the player and each creature (-1 when absent).
struct level_picture {
    level_picture_grid player;
    std::array<level_picture_grid, LEVEL_PICTURE_CREATURES> creatures;
};

// The monster index of a creature letter, 0 for any other character.
inline int picture_creature_index(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 27;
    return 0;
}

// Loads the shipped limits and terrain once (again after a test freed them),
// with the caches in this process's own directory.
inline void load_shipped_terrain_for_pictures() {
    if (feature_list) return;
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    void (*saved_hook)(const char*) = data_file_message_hook;
    const std::string data_dir = test_temp_dir() + "picture-data";
    std::filesystem::create_directories(data_dir);
    lib_dir_edit = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/edit");
    lib_dir_data = string_duplicate(data_dir.c_str());
    data_file_message_hook = [](const char*) {};
    load_limits_file();
    load_terrain_file();
    string_release(lib_dir_edit);
    string_release(lib_dir_data);
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
    data_file_message_hook = saved_hook;
}

// Clears every level array and list, then builds the picture. A picture
// that cannot be read fails, naming its line.
inline ::testing::AssertionResult make_level_from_picture(const std::vector<std::string>& rows,
                                                          level_picture* out = nullptr) {
    load_shipped_terrain_for_pictures();
    if (!cave_info) allocate_level_storage();
    if (view_table[1].x != 1) build_view_tables();

    if (rows.empty() || rows.size() > LEVEL_MAX_ROWS) {
        return ::testing::AssertionFailure() << "picture needs 1.." << LEVEL_MAX_ROWS << " lines, has " << rows.size();
    }
    const size_t width = rows[0].size();
    if (width == 0 || width > LEVEL_MAX_COLUMNS) {
        return ::testing::AssertionFailure() << "picture line 1 needs 1.." << LEVEL_MAX_COLUMNS << " grids";
    }
    level_picture found;
    for (size_t y = 0; y < rows.size(); y++) {
        if (rows[y].size() != width) {
            return ::testing::AssertionFailure() << "picture line " << y + 1 << " is " << rows[y].size()
                                                 << " grids wide, line 1 is " << width << ": \"" << rows[y] << "\"";
        }
        for (size_t x = 0; x < width; x++) {
            const char c = rows[y][x];
            const int creature = picture_creature_index(c);
            if (std::string("#.,+'~=@").find(c) == std::string::npos && creature == 0) {
                return ::testing::AssertionFailure() << "picture line " << y + 1 << " column " << x + 1
                                                     << ": unknown grid '" << c << "'";
            }
            level_picture_grid& slot = c == '@' ? found.player : found.creatures[creature];
            if ((c == '@' || creature) && slot.y >= 0) {
                return ::testing::AssertionFailure() << "picture line " << y + 1 << " column " << x + 1 << ": a second '"
                                                     << c << "'";
            }
            if (c == '@' || creature) slot = {static_cast<int>(y), static_cast<int>(x)};
        }
    }

    for (int y = 0; y < LEVEL_MAX_ROWS; y++) {
        for (int x = 0; x < CAVE_INFO_ROW_STRIDE; x++) cave_info[y][x] = 0;
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            cave_feat[y][x] = 0;
            grid_pile_index[y][x] = 0;
            cave_monster_index[y][x] = 0;
            sound_flow_map[y][x] = 0;
            scent_map[y][x] = 0;
        }
    }
    temp_grid_list.count = 0;
    view_grid_count = 0;
    level_height = static_cast<uint8_t>(rows.size());
    level_width = static_cast<uint8_t>(width);

    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const char c = rows[y][x];
            int feature = feat.floor;
            switch (c) {
                case '#': feature = feat.granite; break;
                case '+': feature = feat.closed_door; break;
                case '\'': feature = feat.open_door; break;
                case '~': feature = feat.water; break;
                case '=': feature = feat.permanent_wall; break;
                default: break;
            }
            cave_feat[y][x] = static_cast<uint8_t>(feature);
            if (feature_list[feature].flags & TF_LOS) cave_info[y][x] |= cave_flags.transparent;
            if (c == '@') cave_monster_index[y][x] = -1;
            if (const int creature = picture_creature_index(c)) cave_monster_index[y][x] = static_cast<int16_t>(creature);
        }
    }
    const uint16_t lit_room = cave_flags.glowing | cave_flags.room;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            if (rows[y][x] != ',') continue;
            for (const grid_offset& d : direction_offsets_ddd) {
                const int ny = y + d.y, nx = x + d.x;
                if (grid_in_level(ny, nx) && rows[ny][nx] != '.') cave_info[ny][nx] |= lit_room;
            }
        }
    }
    if (found.player.y >= 0) {
        player->pos_y = static_cast<int16_t>(found.player.y);
        player->pos_x = static_cast<int16_t>(found.player.x);
    }
    if (out) *out = found;
    return ::testing::AssertionSuccess();
}
