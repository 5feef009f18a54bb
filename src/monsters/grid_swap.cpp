/*
 * Exchanges the occupants of two grids and carries out what follows from it. The two entries of
 * cave_monster_index are swapped first, then the monsters' own coordinates and the player's
 * position are brought into line with them. The redraw, an effect on the second grid and traps
 * come last, because they act on the level as it stands after the swap.
 */
#include "monsters/grid_swap.h"

#include <cstdlib>

#include "monsters/monster_list.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/visibility.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"

// Puts a monster on its new grid and refreshes it; whether it was perceived
// before or after.
static bool move_monster_to(int index, int y, int x) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m) return false;
    const bool before = m->visibility > 0;
    m->y = static_cast<uint8_t>(y);
    m->x = static_cast<uint8_t>(x);
    refresh_monster_visibility(index, true);
    return before || m->visibility > 0;
}

// Looks the step up in keypad_offsets, skipping 5, and gives 0 when no entry matches.
static int keypad_direction(int dy, int dx) {
    for (int d = 1; d <= 9; d++) {
        if (d != 5 && keypad_offsets[static_cast<size_t>(d)].y == dy && keypad_offsets[static_cast<size_t>(d)].x == dx) {
            return d;
        }
    }
    return 0;
}

void swap_grid_occupants(int y1, int x1, int y2, int x2) {
    if (!grid_in_level(y1, x1) || !grid_in_level(y2, x2)) return;
    if (y1 == y2 && x1 == x2) return;
    // Both entries are read before either is written. Above zero is a monster's slot, below zero
    // the player, and zero nobody.
    const int first = cave_monster_index[y1][x1];
    const int second = cave_monster_index[y2][x2];
    cave_monster_index[y1][x1] = static_cast<int16_t>(second);
    cave_monster_index[y2][x2] = static_cast<int16_t>(first);

    bool perceived = false;
    // The right side of |= is evaluated in any case, so the second monster is moved even when the
    // first was perceived; || would skip it.
    if (second > 0) perceived |= move_monster_to(second, y1, x1);
    if (first > 0) perceived |= move_monster_to(first, y2, x2);

    const bool player_moved = first < 0 || second < 0;
    if (player_moved) {
        const int from_y = first < 0 ? y1 : y2, from_x = first < 0 ? x1 : x2;
        const int to_y = first < 0 ? y2 : y1, to_x = first < 0 ? x2 : x1;
        const int dy = to_y - from_y, dx = to_x - from_x;
        const bool adjacent = std::abs(dy) <= 1 && std::abs(dx) <= 1;
        player->crossing = 0;
        player->crossing_direction = 0;
        player->last_move_direction = 0;
        // Stays 0 after a jump; only a step to a neighbouring grid has a direction.
        if (adjacent) player->last_move_direction = static_cast<uint8_t>(keypad_direction(dy, dx));
        player->pos_y = static_cast<int16_t>(to_y);
        player->pos_x = static_cast<int16_t>(to_x);
        player->pending_update |= pending_update.view | pending_update.monsters_full | pending_update.panel;
        player->pending_redraw |= pending_redraw.activity;
        player->pending_window |= pending_window.visible_monsters | pending_window.overhead_map;
        // A jump from the first grid redraws the monsters' flow unless it is
        // a short hop within sight; coming from the second grid never does.
        if (first < 0 && !adjacent &&
            !((cave_info[to_y][to_x] & cave_flags.in_view) && grid_distance(from_y, from_x, to_y, to_x) <= 5)) {
            player->pending_update |= pending_update.flow;
        }
    }

    // Strikes the second grid only, and only when the first has no effect of its own; a negative
    // number from the lookup hook means nothing to strike.
    if (!(cave_info[y1][x1] & cave_flags.has_effect) && (cave_info[y2][x2] & cave_flags.has_effect) &&
        effect_at_grid_hook) {
        const int effect = effect_at_grid_hook(y2, x2);
        if (effect >= 0 && effect_strike_grid_hook) effect_strike_grid_hook(effect, y2, x2);
    }

    if (player_moved || perceived) {
        redraw_grid(y1, x1);
        redraw_grid(y2, x2);
    }

    // The occupant is read from the level again, since the strike above may have changed who
    // stands here.
    if (cave_monster_index[y1][x1] != 0 && (cave_info[y1][x1] & cave_flags.has_trap)) {
        arrive_on_trap_grid(cave_monster_index[y1][x1]);
    }
    if (cave_monster_index[y2][x2] != 0 && (cave_info[y2][x2] & cave_flags.has_trap)) {
        arrive_on_trap_grid(cave_monster_index[y2][x2]);
    }
}
