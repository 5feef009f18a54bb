/*
 * Changes what the player remembers of the level and which grids glow, sets what the side windows
 * follow, and stops repeated actions. The map routines edit bits in cave_info directly and return
 * at once when it is absent. They mostly do not draw: they raise pending flags on the player, and
 * the view and windows catch up when those flags are handled. Anything added here that changes
 * grids in bulk must raise the matching flags too.
 */
#include "world/level_mapping.h"

#include <algorithm>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "state/options.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/map_services.h"

namespace {

// Without a terrain table, or for a feature beyond it, the result is 0: such a grid counts as
// neither passable nor floor. The caller must keep y and x on the level.
uint32_t feature_flags(int y, int x) {
    const int f = cave_feat[y][x];
    if (!feature_list || f >= size_limits.features) return 0;
    return feature_list[f].flags;
}

// Forgetting the view is paired with rebuilding it, because glowing grids may have changed under
// the old view.
void request_level_wide_updates() {
    player->pending_update |= pending_update.forget_view | pending_update.view | pending_update.monsters;
    player->pending_redraw |= pending_redraw.map;
    player->pending_window |= pending_window.overhead_map;
}

void remember_unless_floor(int y, int x) {
    if (!(feature_flags(y, x) & TF_FLOOR)) cave_info[y][x] |= cave_flags.remembered;
}

}  // namespace

// Works outward from passable grids, so walls are learned only where they border open space and
// solid rock stays unknown.
void map_local_area(int y, int x, bool wide) {
    if (!cave_info) return;
    if (y == 0 || x == 0) {
        // Snaps to the nearest multiple of 11, so small moves keep the same centre: position 27
        // gives 22 and position 28 gives 33.
        y = (player->pos_y + 5) / 11 * 11;
        x = (player->pos_x + 5) / 11 * 11;
    }
    const int e = wide ? 1 : 0;
    // Each edge is rolled separately. The reach is 23 to 28 rows and 34 to 42 columns, or 29 to 34
    // and 43 to 51 when wide.
    int y1 = y - 23 - random_below(6) - 6 * e;
    int y2 = y + 23 + random_below(6) + 6 * e;
    int x1 = x - 34 - random_below(9) - 9 * e;
    int x2 = x + 34 + random_below(9) + 9 * e;
    y1 = std::max(y1, 1);
    x1 = std::max(x1, 1);
    // The loops stop before y2 and x2, so the last grid visited still has all its neighbours on
    // the level.
    y2 = std::min(y2, level_height - 1);
    x2 = std::min(x2, level_width - 1);
    for (int gy = y1; gy < y2; gy++) {
        for (int gx = x1; gx < x2; gx++) {
            if (!grid_in_interior(gy, gx) || !(feature_flags(gy, gx) & TF_PASSABLE)) continue;
            remember_unless_floor(gy, gx);
            for (int i = 0; i < 8; i++) remember_unless_floor(gy + direction_offsets_ddd[i].y, gx + direction_offsets_ddd[i].x);
        }
    }
    player->pending_redraw |= pending_redraw.map;
    player->pending_window |= pending_window.overhead_map;
}

// Spreads from each chosen grid to its neighbours. Without all, only passable grids spread, which
// leaves out the inside of solid rock. Grids reached repeatedly are unharmed, as bits are only
// added.
void light_entire_level(bool all, bool light) {
    if (!cave_info) return;
    if (floor_objects_notice_hook) floor_objects_notice_hook(all ? FLOOR_NOTICE_ALL : FLOOR_NOTICE_OUTSIDE_VAULTS);
    const bool remember_floors = !option_on(option_id::remember_seen_grids);
    for (int y = 1; y < level_height - 1; y++) {
        for (int x = 1; x < level_width - 1; x++) {
            if (!all && !(feature_flags(y, x) & TF_PASSABLE)) continue;
            for (const grid_offset& d : direction_offsets_ddd) {
                const int ny = y + d.y, nx = x + d.x;
                // Set before the vault test, so vault floors can glow although they are not
                // remembered.
                if (light) cave_info[ny][nx] |= cave_flags.glowing;
                const uint32_t flags = feature_flags(ny, nx);
                // Walls of a vault are still remembered; only its passable grids are held back.
                if (!all && (cave_info[ny][nx] & cave_flags.vault) && (flags & TF_PASSABLE)) continue;
                if (!(flags & TF_FLOOR) || remember_floors) cave_info[ny][nx] |= cave_flags.remembered;
            }
        }
    }
    request_level_wide_updates();
}

// Covers the border as well as the interior, and also hides traps and unmarks objects so that no
// trace of the old map is left on display.
void forget_entire_level(bool also_unlight) {
    if (!cave_info) return;
    const uint16_t cleared = cave_flags.remembered | (also_unlight ? cave_flags.glowing : 0);
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) cave_info[y][x] &= static_cast<uint16_t>(~cleared);
    }
    if (hide_all_traps_hook) hide_all_traps_hook();
    if (floor_objects_notice_hook) floor_objects_notice_hook(FLOOR_UNNOTICE_ALL);
    request_level_wide_updates();
}

void set_level_daylight(bool day) {
    if (!cave_info) return;
    const uint16_t bits = cave_flags.remembered | cave_flags.glowing;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            if (day)
                cave_info[y][x] |= bits;
            else
                cave_info[y][x] &= static_cast<uint16_t>(~bits);
        }
    }
    // Needs its own pass after the first. At night a shop lights the row below it, which a single
    // pass would then clear again. The bounds test is needed because this loop includes the
    // border.
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            if (!(feature_flags(y, x) & TF_SHOP)) continue;
            for (const grid_offset& d : direction_offsets_ddd) {
                if (grid_in_level(y + d.y, x + d.x)) cave_info[y + d.y][x + d.x] |= bits;
            }
        }
    }
    if (day)
        player->level_flags |= level_flags.daylight;
    else
        player->level_flags &= ~level_flags.daylight;
    request_level_wide_updates();
}

// The three trackers store the new subject as 16 bits and raise only the flag of the display that
// shows it.
void track_monster_health(int monster) {
    player->health_bar_monster = static_cast<int16_t>(monster);
    player->pending_redraw |= pending_redraw.health;
}

void track_monster_race(int race) {
    player->monster_race_tracked = static_cast<int16_t>(race);
    player->pending_window |= pending_window.monster_recall;
}

void track_object_kind(int kind) {
    player->object_kind_tracked = static_cast<int16_t>(kind);
    player->pending_window |= pending_window.object_recall;
}

// Each activity is touched only if it is under way, so calling this on an idle player raises no
// needless redraws. Sneaking survives level 0.
void interrupt_player(int level) {
    if (player->command_repeats) {
        if (player->trap_setting_turns) message_show("(Interrupted)");
        player->command_repeats = 0;
        player->pending_redraw |= pending_redraw.activity;
    }
    if (player->rest_turns) {
        player->rest_turns = 0;
        map_refresh_status_item(STATUS_ITEM_REGENERATION);
        player->pending_redraw |= pending_redraw.activity;
    }
    // A crossing of rubble, trees or water starts again after any interruption.
    player->crossing = 0;
    player->crossing_direction = 0;
    if (player->run_steps) {
        // Ending a run asks for the light radius to be worked out again.
        player->run_steps = 0;
        player->pending_update |= pending_update.light_radius;
    }
    if (level > 0) {
        if (player->sneaking) {
            player->sneaking = 0;
            player->pending_update |= pending_update.bonuses;
            player->pending_redraw |= pending_redraw.activity;
        }
        // hitpoint_warn counts tenths of full health: at 3 with 50 hit points the limit is 15, so
        // 14 or fewer cancels the pending pick-up. At 0 it does not trigger for nonnegative
        // health.
        if ((player->pending_notice & (pending_notice.floor_objects | pending_notice.pickup)) &&
            player->hp_now < player->hp_max * player_settings.hitpoint_warn / 10)
            player->undisturbed_turn = 0;
    }
    if (option_on(option_id::flush_disturb)) request_input_flush(0);
}
