/*
 * Lights, darkens and drains stretches of the level by changing flag bits in cave_info, and lays a
 * staircase under the player. The two room passes work alike: spread_temp_grids fills the shared
 * temp_grid_list, the flags change over the whole list, the view is recalculated once, the grids
 * are redrawn, and clear_temp_grids gives the list back. The player's versions cast a ball first
 * and then run the room pass on the same grid. Draining leaves the shared list alone and walks its
 * own rings around the centre.
 */
#include "magic/area_effects.h"

#include <algorithm>

#include "ui/messages.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/options.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/visibility.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "objects/piles.h"
#include "world/grids.h"
#include "world/map_draw.h"
#include "world/trap_list.h"
#include "world/view.h"

namespace {

// No level is wider or taller than this, so no grid lies farther from another.
constexpr int MAX_DRAIN_RADIUS = LEVEL_MAX_ROWS + LEVEL_MAX_COLUMNS;

// The limits are inclusive: 25 gives "in a small bolt." and 26 gives "as a bolt." A count of 0
// still gets the first phrase.
const char* drained_light_phrase(int count) {
    if (count <= 10) return "in a tiny bolt.";
    if (count <= 25) return "in a small bolt.";
    if (count <= 45) return "as a bolt.";
    if (count <= 70) return "as a large bolt.";
    if (count <= 100) return "as a large bolt!";
    if (count <= 145) return "in a powerful bolt!";
    return "in a massive bolt!";
}

// Runs the recalculation at once instead of leaving the bits pending, because the room passes
// redraw straight afterwards and light_room then reads monster visibility.
void update_view_and_monsters_now() {
    player->pending_update |= pending_update.view | pending_update.monsters;
    recalculate_player();
}

// The text unless blind, a ball of the kind on the player's grid, then the room there.
bool player_light_or_darkness(const char* text, int kind, void (*room)(int, int), int damage, int radius) {
    if (!player->counter_blind) message_show(text);
    const int py = player->pos_y, px = player->pos_x;
    cast_projection(-1, radius, py, px, py, px, damage, kind,
                    projection_flags.explode | projection_flags.affect_grids | projection_flags.affect_monsters, 0, 0);
    room(py, px);
    return true;
}

}  // namespace

void light_room(int y, int x) {
    if (!grid_in_level(y, x)) return;
    spread_temp_grids(y, x, 0, true);
    // The count is held to the array size so that the loops cannot index past the rows and
    // columns.
    const int n = std::min<int>(temp_grid_list.count, TEMP_GRID_LIST_SIZE);
    for (int i = 0; i < n; i++) {
        uint16_t& info = cave_info[temp_grid_list.rows[static_cast<size_t>(i)]][temp_grid_list.columns[static_cast<size_t>(i)]];
        // Sets the glow and drops the temporary mark in one write. All grids get this before the
        // view is worked out, so the recalculation sees the whole room lit.
        info = static_cast<uint16_t>((info & ~cave_flags.temp_mark) | cave_flags.glowing);
    }
    // The view keeps its own marks, so the list survives the recalculation.
    update_view_and_monsters_now();
    // A second pass, because the wake-up message depends on visibility as it stands under the new
    // light.
    for (int i = 0; i < n; i++) {
        const int gy = temp_grid_list.rows[static_cast<size_t>(i)];
        const int gx = temp_grid_list.columns[static_cast<size_t>(i)];
        redraw_grid(gy, gx);
        const int index = cave_monster_index[gy][gx];
        dungeon_monster* m = index > 0 ? monster_at_slot(index) : nullptr;
        if (!m || m->sleep == 0) continue;
        // The jolt is 50 to 250. With a jolt of 120, a monster at sleep 200 drops to 80 and sleeps
        // on, while one at 120 or less wakes.
        const int rouse = 50 + random_below(201);
        if (m->sleep > rouse) {
            m->sleep = static_cast<uint8_t>(m->sleep - rouse);
            continue;
        }
        m->sleep = 0;
        // Other monsters wake without a message, so the player is not told of something unseen or
        // still disguised.
        if (m->visibility == 2 && !(m->status & monster_status.disguised)) {
            char name[80];
            format_monster_name(name, sizeof name, *m, 0);
            message_printf("%^s wakes up.", name);
        }
    }
    clear_temp_grids();
}

bool light_area(int damage, int radius) {
    return player_light_or_darkness("You are surrounded by white light.", projection_kind.weak_light, light_room,
                                    damage, radius);
}

void create_stairs() {
    const int y = player->pos_y, x = player->pos_x;
    // Both refusals come before the pile is cleared, so a failed spell leaves the grid as it was.
    if (!grid_in_level(y, x) || !grid_is_clearable(y, x)) {
        message_show("The object resists the spell.");
        return;
    }
    clear_grid_pile(y, x);
    int stairs = feat.down_staircase;
    // The surface gets only a way down. A quest level of kind 1, or a depth beyond 126, gets only
    // a way up. Elsewhere it is an even chance, with the initial down staircase standing when the
    // roll is not 0.
    if (player->dungeon_level == 0) {
        stairs = feat.down_staircase;
    } else if (quest_kind_at_depth(player->dungeon_level) == 1 || player->dungeon_level > 126) {
        stairs = feat.up_staircase;
    } else if (random_below(2) == 0) {
        stairs = feat.up_staircase;
    }
    set_grid_feature(y, x, stairs);
    // A staircase is no place for a trap.
    if (!(grid_feature_flags(y, x) & TF_TRAP)) remove_trap(y, x, -1);
}

void darken_room(int y, int x) {
    if (!grid_in_level(y, x)) return;
    spread_temp_grids(y, x, 0, true);
    const int n = std::min<int>(temp_grid_list.count, TEMP_GRID_LIST_SIZE);
    for (int i = 0; i < n; i++) {
        const int gy = temp_grid_list.rows[static_cast<size_t>(i)];
        const int gx = temp_grid_list.columns[static_cast<size_t>(i)];
        // Collects the bits to remove: the glow for every grid, and the memory as well for open
        // ones.
        uint16_t off = cave_flags.glowing;
        // Walls stay remembered, so the room's outline stays on the map.
        if (cave_info[gy][gx] & cave_flags.transparent) off |= cave_flags.remembered;
        cave_info[gy][gx] &= static_cast<uint16_t>(~off);
    }
    update_view_and_monsters_now();
    for (int i = 0; i < n; i++)
        redraw_grid(temp_grid_list.rows[static_cast<size_t>(i)], temp_grid_list.columns[static_cast<size_t>(i)]);
    clear_temp_grids();
}

bool darken_area(int damage, int radius) {
    return player_light_or_darkness("Darkness surrounds you.", projection_kind.weak_darkness, darken_room, damage,
                                    radius);
}

int drain_area_light(int pace, int y, int x, int radius, char* text, int text_size, bool drain) {
    // Settles updates already waiting, so that the sight and glow tests below work on current
    // data.
    if (process_pending_updates_hook) process_pending_updates_hook();
    // A negative radius becomes 0, which leaves just the centre grid to examine.
    radius = std::clamp(radius, 0, MAX_DRAIN_RADIUS);
    int count = 0;
    if (grid_in_level(y, x)) {
        for (int d = radius; d >= 0; d--) {
            const int top = std::max(0, y - d), bottom = std::min(level_rows() - 1, y + d);
            const int left = std::max(0, x - d), right = std::min(level_columns() - 1, x + d);
            for (int gy = top; gy <= bottom; gy++) {
                for (int gx = left; gx <= right; gx++) {
                    // The loops cover the whole bounding square, but only grids at distance
                    // exactly d count for this ring. No grid is therefore counted twice as d
                    // shrinks.
                    if (grid_distance(y, x, gy, gx) != d) continue;
                    uint16_t& info = cave_info[gy][gx];
                    if (!(info & cave_flags.transparent) || !(info & cave_flags.glowing)) continue;
                    if (!grids_have_los(y, x, gy, gx)) continue;
                    count++;
                    // Without drain this is a pure count: no flag changes, no redraw and no pause.
                    if (!drain) continue;
                    info &= static_cast<uint16_t>(~(cave_flags.glowing | cave_flags.temp_mark | cave_flags.remembered));
                    const int m = cave_monster_index[gy][gx];
                    // The monster's visibility is refreshed after its grid loses the light and
                    // before the grid is drawn again.
                    if (m > 0) refresh_monster_visibility(m, false);
                    redraw_grid(gy, gx);
                }
            }
            const int delay = player_settings.delay_factor;
            if (drain && delay != 0) {
                terminal_refresh();
                // The view is brought up to date after each ring, so the darkness is seen closing
                // in on the centre.
                player->pending_update |= pending_update.view;
                recalculate_player();
                if (pace > 0) {
                    // With a delay factor of 5, this branch waits 5 and the slower one waits 5 * 5
                    // + 50 = 75. Factors 1 and 2 give no pause here.
                    if (delay > 2) term_delay(delay);
                } else {
                    term_delay(delay * delay + 50);
                }
            }
        }
        // Left pending for a later recalculation. It also covers a delay factor of 0, where no
        // ring updated the view.
        if (drain) player->pending_update |= pending_update.view;
    }
    // Reached even for a centre outside the level, where the count is 0.
    if (text && text_size > 0) copy_bounded(text, drained_light_phrase(count), static_cast<size_t>(text_size));
    return count;
}

bool project_around_at_type106(int y, int x) {
    if (!grid_in_level(y, x)) return false;
    // The ball does no damage; its work is done through the grids it affects. The result is
    // whatever cast_projection reports.
    return cast_projection(-1, 1, y, x, y, x, 0, projection_kind.make_traps,
                           projection_flags.explode | projection_flags.affect_grids | projection_flags.hidden, 0, 0);
}
