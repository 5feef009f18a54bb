/*
 * Builds the current level from a text picture. The rows are read and measured first, then one
 * pass writes terrain, player position and monsters grid by grid, and a second pass lights the
 * rooms. Monsters go through a function supplied by the caller. The level arrays, player record,
 * terrain and race lists must be ready beforehand; bits are only added to cave_info, so the caller
 * has to start from a cleared level.
 */
#pragma once
// The level pictures of the demo programs: '#' granite, '+' and '\'' doors,
// '~' water, 'X' permanent wall, '0'..'8' shop entrances, '@' the player,
// 'a'..'z' a monster of the first race with that symbol, '.' floor and ','
// lit room floor. A bad picture quits naming its line.

#include <fstream>
#include <string>
#include <vector>

#include "core/strings.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"

// Being noreturn, it lets the code after each check rely on the condition that was tested.
[[noreturn]] inline void demo_stop(const std::string& why) { quit_with(why.c_str()); }

// Slots without a name are skipped and the lowest index wins. The search starts at 1, which leaves
// 0 free to mean that no race matched.
inline int race_with_symbol(char c) {
    for (int r = 1; r < size_limits.monster_races; r++) {
        if (monster_kind_list[r].name && monster_kind_list[r].char_ == static_cast<uint8_t>(c)) return r;
    }
    return 0;
}

// place_monster gets race, row and column and returns false on failure. It runs in the middle of
// the scan: the terrain of its own grid and of those after it is not written yet.
template <class PlaceMonster>
void read_demo_picture(const char* path, PlaceMonster place_monster) {
    std::ifstream in(path);
    if (!in) demo_stop(std::string("Cannot read the picture '") + path + "'.");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        // Files with CR LF line ends would otherwise make each row one grid too wide.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    // The limits are checked before the sizes are narrowed to 8 bits below.
    if (rows.empty() || rows.size() > LEVEL_MAX_ROWS) demo_stop("The picture needs 1 to 88 lines.");
    const size_t width = rows[0].size();
    if (width == 0 || width > LEVEL_MAX_COLUMNS) demo_stop("Picture line 1: it needs 1 to 154 grids.");
    level_height = static_cast<uint8_t>(rows.size());
    level_width = static_cast<uint8_t>(width);
    bool found_player = false;
    for (int y = 0; y < level_height; y++) {
        if (rows[y].size() != width) demo_stop("Picture line " + std::to_string(y + 1) + ": not as wide as line 1.");
        for (int x = 0; x < level_width; x++) {
            const char c = rows[y][x];
            int f = feat.floor;
            if (c == '#') {
                f = feat.granite;
            } else if (c == '+') {
                f = feat.closed_door;
            } else if (c == '\'') {
                f = feat.open_door;
            } else if (c == '~') {
                f = feat.water;
            } else if (c == 'X') {
                f = feat.permanent_wall;
            } else if (c >= '0' && c <= '8') {
                // Relies on the nine entrances having consecutive terrain numbers: '3' becomes
                // shop_entrance + 3.
                f = feat.shop_entrance + (c - '0');
            } else if (c == '@') {
                if (found_player) demo_stop("Picture line " + std::to_string(y + 1) + ": a second '@'.");
                found_player = true;
                player->pos_y = static_cast<int16_t>(y);
                player->pos_x = static_cast<int16_t>(x);
                // A value of -1 marks the player's grid in the monster index.
                cave_monster_index[y][x] = -1;
            } else if (c >= 'a' && c <= 'z') {
                const int r = race_with_symbol(c);
                if (r == 0 || !place_monster(r, y, x))
                    demo_stop("Picture line " + std::to_string(y + 1) + ": no monster race for '" + c + "'.");
            } else if (c != '.' && c != ',') {
                demo_stop("Picture line " + std::to_string(y + 1) + ": unknown grid '" + c + "'.");
            }
            cave_feat[y][x] = static_cast<uint8_t>(f);
            if (feature_list[f].flags & TF_LOS) cave_info[y][x] |= cave_flags.transparent;
        }
    }
    if (!found_player) demo_stop("The picture has no '@'.");
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            // A ',' also lights the walls and doors next to it, but a '.' beside it stays dark.
            if (rows[y][x] != ',') continue;
            for (const grid_offset& d : direction_offsets_ddd) {
                const int ny = y + d.y, nx = x + d.x;
                if (grid_in_level(ny, nx) && rows[ny][nx] != '.') cave_info[ny][nx] |= cave_flags.glowing | cave_flags.room;
            }
        }
    }
}
