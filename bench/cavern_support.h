#pragma once
// What the benchmarks on the crowded cavern of bench_library.h share: the
// game started with a map panel as large as the cavern, the ordinary races,
// and sleeping monsters scattered round the player.

#include <cstdint>
#include <span>
#include <vector>

#include "bench_library.h"
#include "core/random.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "monsters/monster_list.h"
#include "state/player_record.h"
#include "world/map_draw.h"

// The whole start-up on the library copy, then a map panel as large as the
// cavern, once per program; false when the start-up cannot be had.
inline bool start_game_for_cavern() {
    static int ready = 0;
    if (ready) return ready > 0;
    ready = -1;
    if (!start_game_on_library_copy()) return false;
    map_view_rows = 80;
    map_view_cols = 160;
    ready = 1;
    return true;
}

// The first 64 shipped races that are not unique, chosen once.
inline const std::vector<int16_t>& ordinary_races() {
    static std::vector<int16_t> races;
    if (!races.empty()) return races;
    constexpr uint32_t unique = monster_flag(monster_gen_flag_names, "UNIQUE");
    for (int r = 1; r < size_limits.monster_races && races.size() < 64; r++)
        if (monster_kind_list[r].name && !(monster_kind_list[r].gen_flags & unique))
            races.push_back(static_cast<int16_t>(r));
    return races;
}

// A sleeping monster of the race with hp hit points on the grid; false when
// none was placed (the grid taken, the race full or the list out of slots).
inline bool place_sleeping_monster(int y, int x, int16_t race, int16_t hp) {
    if (cave_monster_index[y][x]) return false;
    dungeon_monster m{};
    m.race = race;
    m.hit_points = m.max_hit_points = hp;
    m.sleep = 40;
    return place_monster_copy(y, x, m) != 0;
}

// count sleeping monsters of the races by turns, each of hp hit points, on
// free grids at most radius grids from the player along each axis, drawn
// with the table generator as it stands; the number placed. The races'
// population counts start again first: emptying the list leaves them, and a
// race holds 255 at most.
inline int crowd_round_player(std::span<const int16_t> races, int count, int radius, int16_t hp) {
    for (int16_t r : races) monster_kind_list[r].population = 0;
    const int py = player->pos_y, px = player->pos_x;
    int placed = 0;
    for (int i = 0; placed < count && i < 100000; i++) {
        const int y = py - radius + random_below(2 * radius + 1), x = px - radius + random_below(2 * radius + 1);
        if (place_sleeping_monster(y, x, races[static_cast<size_t>(placed) % races.size()], hp)) placed++;
    }
    return placed;
}
