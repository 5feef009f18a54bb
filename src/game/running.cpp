// Running. The run keeps its direction of travel and the previous direction
// (which may differ at a corner) in the player record; every step scans the
// grids ahead and to the sides of the previous direction for reasons to
// stop and for the ways the corridor goes on.

#include "game/running.h"

#include "ui/messages.h"
#include "state/terrain.h"
#include "game/movement.h"
#include "game/stairs_walk.h"
#include "state/options.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/map_services.h"
#include "world/targets.h"
#include "world/trap_list.h"

// The eight keypad directions in order around the compass, written twice so that turning from a
// middle position needs no wrapping. A positive offset turns left, a negative one right.
const std::array<uint8_t, 17> run_direction_cycle = {1, 2, 3, 6, 9, 8, 7, 4, 1, 2, 3, 6, 9, 8, 7, 4, 1};
// Index of each direction in the cycle: 6 is at 11, so one step on gives 9 and one back gives 3.
// The zeros for 0 and 5 are fillers, so callers must rule those directions out first.
const std::array<uint8_t, 10> run_cycle_position = {0, 8, 9, 10, 7, 0, 11, 6, 5, 4};

namespace {

constexpr int RUN_STEPS_DEFAULT = 1000;

bool valid_run_direction(int d) { return d >= 1 && d <= 9 && d != 5; }

// Cycle entry at an offset from a direction's own position; offsets of -3..+3
// stay inside the cycle for every valid direction.
int cycle_at(int direction, int offset) { return run_direction_cycle[run_cycle_position[direction] + offset]; }

// The grid is written even when the result is false, so callers must test the result before using
// it to index the level.
bool neighbour(int direction, int y, int x, int* ny, int* nx) {
    *ny = y + keypad_offsets[direction].y;
    *nx = x + keypad_offsets[direction].x;
    return grid_in_level(*ny, *nx);
}

bool perceived_monster_at(int y, int x) {
    if (!grid_in_level(y, x)) return false;
    const int m = cave_monster_index[y][x];
    if (m <= 0) return false;
    map_monster_view view;
    return map_monster(m, &view) && view.visibility > 0 && !view.disguised;
}

bool noticed_object_at(int y, int x) {
    int16_t kind = 0;
    uint8_t noticed = 0;
    return pile_first_noticed_hook && pile_first_noticed_hook(y, x, &kind, &noticed);
}

bool is_stairs(int f) {
    return f == feat.up_shaft || f == feat.down_shaft || f == feat.up_staircase || f == feat.down_staircase;
}

void stop_run() { interrupt_player(0); }

// One scan of the grids ahead; true when the run must stop. Sets the new
// current and previous directions.
bool run_must_stop() {
    run_state_record& rs = player->run_state;
    const int p = rs.previous_direction;
    if (!valid_run_direction(p)) return true;
    const int py = player->pos_y, px = player->pos_x;
    // Odd directions are diagonals and scan two neighbours to each side, five grids in all;
    // straight ones scan one to each side.
    const int max = (p & 1) ? 2 : 1;
    int option1 = 0, option2 = 0, check_dir = 0;

    for (int k = -max; k <= max; k++) {
        const int n = cycle_at(p, k);
        int gy, gx;
        if (!neighbour(n, py, px, &gy, &gx)) continue;

        if (perceived_monster_at(gy, gx)) return true;
        int fy, fx;
        // Looks one grid further along the direction of travel, so a monster is noticed before it
        // is adjacent.
        if (neighbour(p, gy, gx, &fy, &fx) && perceived_monster_at(fy, fx)) return true;
        if (noticed_object_at(gy, gx) || cave_visible_trap(gy, gx)) return true;

        // A grid not yet remembered counts as open, which lets the run enter unexplored corridors.
        bool open = true;
        if (cave_info[gy][gx] & cave_flags.remembered) {
            const int f = cave_feat[gy][gx];
            const uint32_t flags = grid_feature_flags(gy, gx);
            if (is_stairs(f)) {
                if (!option_on(option_id::run_ignore_stairs)) return true;
            } else if ((flags & TF_DOOR_CLOSED) && f != feat.secret_door) {
                if (!option_on(option_id::run_ignore_doors)) return true;
            } else if (!(flags & TF_PASSABLE) && !(flags & TF_WALL)) {
                return true;
            }
            open = (flags & TF_FLOOR) || ((flags & TF_DOOR_ANY) && !(flags & TF_DOOR_CLOSED));
        }

        if (open) {
            if (rs.open_area) continue;
            if (!option1) {
                option1 = n;
            } else if (option2) {
                // A third opening means a junction or a room, where the player should choose.
                return true;
            } else if (option1 != cycle_at(p, k - 1)) {
                return true;  // two openings that do not touch
            } else if (n & 1) {
                check_dir = cycle_at(p, k - 2);
                option2 = n;
            } else {
                check_dir = cycle_at(p, k + 1);
                option2 = option1;
                option1 = n;
            }
        } else if (rs.open_area) {
            if (k < 0) rs.break_right = 1;
            if (k > 0) rs.break_left = 1;
        }
    }

    if (rs.open_area) {
        // Negative offsets are the right side. An opening there ends the run if a wall had been
        // seen on that side, and a wall there ends it if the left has one too. The second loop
        // mirrors this.
        for (int k = -max; k < 0; k++) {
            const bool wall = run_grid_blocked(cycle_at(p, k), py, px);
            if (wall ? rs.break_left : rs.break_right) return true;
        }
        for (int k = max; k > 0; k--) {
            const bool wall = run_grid_blocked(cycle_at(p, k), py, px);
            if (wall ? rs.break_right : rs.break_left) return true;
        }
    } else if (!option1) {
        return true;
    } else if (!option2) {
        rs.current_direction = rs.previous_direction = static_cast<int16_t>(option1);
    } else if (!option_on(option_id::run_cut_corners)) {
        // Steps straight on but keeps the diagonal as previous direction, so the next scan looks
        // around the corner.
        rs.current_direction = static_cast<int16_t>(option1);
        rs.previous_direction = static_cast<int16_t>(option2);
    } else {
        const int cy = py + keypad_offsets[option1].y, cx = px + keypad_offsets[option1].x;
        // From the straight grid, walls ahead and at check_dir show that it is only the corner of
        // a bend, so the diagonal skips it.
        if (run_grid_blocked(option1, cy, cx) && run_grid_blocked(check_dir, cy, cx)) {
            rs.current_direction = rs.previous_direction = static_cast<int16_t>(option2);
        } else if (run_grid_unknown(option1, cy, cx) && run_grid_unknown(option2, cy, cx)) {
            // Both continuations are still unknown, so the straight step is taken to reveal them.
            // If they are known and no simple bend, it is a fork and the run stops.
            rs.current_direction = static_cast<int16_t>(option1);
            rs.previous_direction = static_cast<int16_t>(option2);
        } else {
            return true;
        }
    }
    return run_grid_blocked(rs.current_direction, py, px);
}

void start_run(int d) {
    run_state_record& rs = player->run_state;
    rs.current_direction = rs.previous_direction = static_cast<int16_t>(d);
    rs.open_area = 1;
    rs.break_left = rs.break_right = 0;

    const int py = player->pos_y, px = player->pos_x;
    const int ty = py + keypad_offsets[d].y, tx = px + keypad_offsets[d].x;
    const int left = cycle_at(d, 1), right = cycle_at(d, -1);
    bool short_left = false, deep_left = false, short_right = false, deep_right = false;
    // A wall next to the first step is short; one seen only from the grid after it is deep. Either
    // marks that side as walled.
    if (run_grid_blocked(left, py, px)) {
        rs.break_left = 1;
        short_left = true;
    } else if (run_grid_blocked(left, ty, tx)) {
        rs.break_left = 1;
        deep_left = true;
    }
    if (run_grid_blocked(right, py, px)) {
        rs.break_right = 1;
        short_right = true;
    } else if (run_grid_blocked(right, ty, tx)) {
        rs.break_right = 1;
        deep_right = true;
    }
    // Walls on both sides mean a corridor, which is followed by its openings instead of watched
    // for changes at the sides.
    if (rs.break_left && rs.break_right) {
        rs.open_area = 0;
        if (d & 1) {
            if (deep_left && !deep_right) rs.previous_direction = static_cast<int16_t>(right);
            else if (deep_right && !deep_left) rs.previous_direction = static_cast<int16_t>(left);
        } else if (run_grid_blocked(d, ty, tx)) {
            // At a bend the previous direction turns away from the nearer wall. Running 6 with a
            // short wall on the left only sets it to 2, so the first scan looks down.
            if (short_left && !short_right) rs.previous_direction = static_cast<int16_t>(cycle_at(d, -2));
            else if (short_right && !short_left) rs.previous_direction = static_cast<int16_t>(cycle_at(d, 2));
        }
    }
    player->run_steps = static_cast<int16_t>(player->command_quantity > 0 ? player->command_quantity : RUN_STEPS_DEFAULT);
}

}  // namespace

// Only a remembered wall blocks. Unknown grids and those outside the level give false, so the run
// does not react to walls the player has not seen.
bool run_grid_blocked(int direction, int y, int x) {
    if (direction < 0 || direction > 9) return false;
    const int ny = y + keypad_offsets[direction].y, nx = x + keypad_offsets[direction].x;
    if (!grid_in_level(ny, nx)) return false;
    return (grid_feature_flags(ny, nx) & TF_WALL) && (cave_info[ny][nx] & cave_flags.remembered);
}

bool run_grid_unknown(int direction, int y, int x) {
    if (direction < 0 || direction > 9) return true;
    const int ny = y + keypad_offsets[direction].y, nx = x + keypad_offsets[direction].x;
    // Outside the level counts as unknown, though run_grid_blocked calls the same grid unblocked.
    if (!grid_in_level(ny, nx)) return true;
    return !(cave_info[ny][nx] & cave_flags.remembered);
}

void continue_running(int direction) {
    if (direction) {
        // A stored or loaded direction must never index the cycle.
        if (!valid_run_direction(direction)) return;
        // A fresh run takes its first step without a scan; later calls pass 0 and must get through
        // run_must_stop first.
        start_run(direction);
    } else if (run_must_stop()) {
        stop_run();
        return;
    }
    if (!valid_run_direction(player->run_state.current_direction)) {
        stop_run();
        return;
    }
    player->run_steps--;
    player->command_energy = 100;
    take_player_step(player->run_state.current_direction, false);
}

void run_command() {
    if (player->counter_confused) {
        message_show("You are too confused!");
        return;
    }
    int direction = 0;
    if (!prompt_repeatable_direction(&direction)) return;
    if (!valid_run_direction(direction)) return;
    const int ty = player->pos_y + keypad_offsets[direction].y, tx = player->pos_x + keypad_offsets[direction].x;
    // An impossible first step returns before any run state or energy is changed.
    if (!grid_in_level(ty, tx) || !can_step_into(ty, tx)) return;
    continue_running(direction);
}
