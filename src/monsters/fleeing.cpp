/*
 * Picks the grid a monster should head for to leave the player's view. A stored target that is
 * still hidden is used first. Without one, a monster already out of view looks for a nearby hidden
 * grid with a higher sound flow value, while one in view tries its neighbours and then a cost
 * search over the surrounding window. When that search fails close to the player, the monster
 * turns to fight; in the remaining cases it heads straight away from the player. Targets stored by
 * the search are what later calls reuse.
 */
#include "monsters/fleeing.h"

#include <array>
#include <cstdlib>

#include "ui/messages.h"
#include "core/random.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/movement.h"
#include "monsters/placement.h"
#include "monsters/turn_support.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"

namespace {

constexpr int WINDOW = 31;
constexpr int HALF = 15;
// In the cost table 0 means not reached yet, 1 to 99 is a path cost, and 100 shuts the grid for
// good.
constexpr uint8_t CLOSED = 100;

bool grid_in_view(int y, int x) { return (cave_info[y][x] & cave_flags.in_view) != 0; }

// The cheapest out-of-view grid reachable in a 31 x 31 window around the
// monster; false when none costs below 50.
bool local_escape_search(const dungeon_monster& m, int* out_y, int* out_x) {
    std::array<std::array<uint8_t, WINDOW>, WINDOW> cost{};
    const int my = m.y, mx = m.x;
    const int py = player->pos_y, px = player->pos_x;
    cost[HALF][HALF] = 1;
    // Shutting the player's grid beforehand keeps paths from running through the player.
    if (std::abs(py - my) <= HALF && std::abs(px - mx) <= HALF) cost[py - my + HALF][px - mx + HALF] = CLOSED;
    // 15 is enough for all 15 rings; the budget ends the loop early just after a find has lowered
    // it.
    int best = 100, budget = 15;
    int best_y = -1, best_x = -1;
    for (int d = 0; d < HALF; d++) {
        for (int wy = HALF - d; wy <= HALF + d; wy++) {
            for (int wx = HALF - d; wx <= HALF + d; wx++) {
                // Skips the inside of the square, so that each pass expands just the ring at
                // distance d.
                if (wy != HALF - d && wy != HALF + d && wx != HALF - d && wx != HALF + d) continue;
                const int c = cost[wy][wx];
                if (c < 1 || c > 99) continue;
                const int gy = my + wy - HALF, gx = mx + wx - HALF;
                // The neighbours' cave_info is read below without a bounds check of its own, so
                // the grid being expanded must not lie on the edge.
                if (!grid_in_interior(gy, gx)) continue;
                for (int i = 0; i < 8; i++) {
                    const grid_offset o = adjacent_grid_order[static_cast<size_t>(i)];
                    const int ny = wy + o.y, nx = wx + o.x;
                    if (ny < 0 || nx < 0 || ny >= WINDOW || nx >= WINDOW) continue;
                    const int old = cost[ny][nx];
                    if (!(old == 0 || (old > c + 1 && old <= 99))) continue;
                    const int ly = gy + o.y, lx = gx + o.x;
                    const int chance = monster_move_chance(m, ly, lx, nullptr);
                    if (chance == 0) {
                        cost[ny][nx] = CLOSED;
                        continue;
                    }
                    // A grid next to the player costs 3 more.
                    const int fresh = c + 100 / chance + (grid_distance(ly, lx, py, px) <= 1 ? 3 : 0);
                    cost[ny][nx] = static_cast<uint8_t>(fresh > 99 ? 99 : fresh);
                    if (grid_in_view(ly, lx)) continue;
                    int value = cost[ny][nx];
                    // Grids on the player's side are made less attractive, separately by row and
                    // by column: a cost of 4 counts as 8 if one axis is nearer to the player than
                    // to the monster, and as 16 if both are.
                    if (std::abs(ly - py) < std::abs(ly - my)) value *= 2;
                    if (std::abs(lx - px) < std::abs(lx - mx)) value *= 2;
                    if (value > best || (value == best && random_below(2))) continue;
                    // The next grid in the same direction must be unseen and enterable too, so the
                    // monster can go on from its hiding place.
                    const int ay = ly + o.y, ax = lx + o.x;
                    if (!grid_in_level(ay, ax) || (cave_info[ay][ax] & cave_flags.seen)) continue;
                    if (monster_move_chance(m, ay, ax, nullptr) == 0) continue;
                    best = value;
                    best_y = ly;
                    best_x = lx;
                    // Each ring adds at least 1 to the cost, so far rings cannot beat a cheap
                    // find. A value of 6 found on ring 3 sets the budget to 4, and the loop stops
                    // after ring 7.
                    budget = value - d + 1;
                }
            }
        }
        if (--budget < 0) break;
    }
    if (best >= 50 || best_y < 0) return false;
    *out_y = best_y;
    *out_x = best_x;
    return true;
}

}  // namespace

bool monster_seek_escape_grid(int index, int* out_y, int* out_x) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || m->distance >= 25) return false;
    const int py = player->pos_y, px = player->pos_x;
    const int my = m->y, mx = m->x;

    // Must come before the view test below, which uses the target as an index into cave_info.
    if (monster_has_target(*m) && !grid_in_level(m->target_y, m->target_x)) clear_monster_target(*m);
    if (monster_has_target(*m)) {
        if (grid_in_view(m->target_y, m->target_x)) {
            clear_monster_target(*m);
        } else {
            const int ady = std::abs(m->target_y - py), adx = std::abs(m->target_x - px);
            // The target is a knight's move from the player, such as (11, 12) with the player at
            // (10, 10). The monster then shifts to a hidden neighbour of its own grid that is no
            // harder to enter, if there is one; otherwise the old target stands.
            if ((ady == 1 && adx == 2) || (ady == 2 && adx == 1)) {
                bool f = false;
                const int target_chance = monster_move_chance(*m, m->target_y, m->target_x, &f);
                for (int i = 7; i >= 0; i--) {
                    const int y = my + adjacent_grid_order[static_cast<size_t>(i)].y;
                    const int x = mx + adjacent_grid_order[static_cast<size_t>(i)].x;
                    if (!grid_in_level(y, x) || grid_in_view(y, x)) continue;
                    if (y == m->target_y && x == m->target_x) continue;
                    if (monster_move_chance(*m, y, x, nullptr) < target_chance) continue;
                    m->target_y = static_cast<uint8_t>(y);
                    m->target_x = static_cast<uint8_t>(x);
                    break;
                }
            }
            *out_y = m->target_y;
            *out_x = m->target_x;
            return true;
        }
    }

    const monster_kind& r = race_of(*m);
    if (!grid_in_view(my, mx)) {
        const int own = sound_flow_map[my][mx];
        // Races that pass or destroy walls skip this flow search, as does a monster on a grid with
        // flow 0; both go on to the straight retreat at the end.
        if (!(r.behaviour_flags & (turn_flags::PASS_WALL | turn_flags::KILL_WALL)) && own != 0) {
            int best = own, best_y = -1, best_x = -1;
            for (int i = 1; i < grids_within_radius[3]; i++) {
                const int y = my + nearby_grid_offsets[static_cast<size_t>(i)].y;
                const int x = mx + nearby_grid_offsets[static_cast<size_t>(i)].x;
                if (!grid_in_level(y, x) || grid_in_view(y, x)) continue;
                if (sound_flow_map[y][x] > best) {
                    best = sound_flow_map[y][x];
                    best_y = y;
                    best_x = x;
                }
            }
            if (best_y >= 0) {
                *out_y = best_y;
                *out_x = best_x;
                return true;
            }
        }
    } else {
        // The random start varies which side is tried first. A neighbour is taken if it is hidden,
        // has a move chance of at least 50 and a flow value not below the monster's own.
        const int start = random_below(8);
        const int own = sound_flow_map[my][mx];
        for (int k = 0; k < 8; k++) {
            const grid_offset o = adjacent_grid_order[static_cast<size_t>((start + k) % 8)];
            const int y = my + o.y, x = mx + o.x;
            if (!grid_in_level(y, x) || grid_in_view(y, x)) continue;
            if (monster_move_chance(*m, y, x, nullptr) < 50 || sound_flow_map[y][x] < own) continue;
            *out_y = y;
            *out_x = x;
            return true;
        }
        int y = 0, x = 0;
        if (local_escape_search(*m, &y, &x)) {
            // Storing the target lets the next calls skip the search until that grid comes into
            // view.
            m->target_y = static_cast<uint8_t>(y);
            m->target_x = static_cast<uint8_t>(x);
            *out_y = y;
            *out_x = x;
            return true;
        }
        if (m->distance <= 2) {
            // Read before the fear is cleared, because the result depends on it: a monster that
            // was afraid gets false even though the player's grid is written, and one that was
            // just lurking gets true.
            const bool fear_was_running = m->fear != 0;
            set_monster_fear(m, 0, false);
            clear_monster_target(*m);
            m->mode = monster_mode.close_in;
            m->preferred_range = 1;
            // Given the test above, this means a distance of exactly 2; an adjacent monster turns
            // without a message.
            if (m->visibility && m->distance > 1) {
                char name[80];
                format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
                message_printf("%^s turns to fight!", name);
            }
            *out_y = py;
            *out_x = px;
            return !fear_was_running;
        }
    }
    *out_y = my + (my - py);
    *out_x = mx + (mx - px);
    return true;
}
