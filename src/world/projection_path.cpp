/*
 * Traces the grids a projection passes through from a source towards a target, and answers whether
 * one grid can be reached from another. The tracer finds the target in the view table, gathers the
 * grids on its slopes and takes one step per row or column, choosing the alternative with the
 * lowest score. The path, its scores and its length live in shared arrays that each trace
 * overwrites. The reach test runs the same tracer, then puts those arrays back. The view table,
 * and the line-of-fire flags around the player, must be filled in beforehand.
 */
#include "world/projection_path.h"

#include <cstdlib>

#include "state/terrain.h"
#include "magic/projection.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/view.h"

// Grids are stored as packed codes, nearest first and without the source. Only the first
// projection_path_length entries belong to the current path.
std::array<uint16_t, PROJECTION_PATH_MAX> projection_path;
std::array<uint8_t, PROJECTION_PATH_MAX> projection_path_score;
int32_t projection_path_length = 0;

namespace {

// A grid the path may use, with its two centre slopes kept for comparing it with the target's.
struct path_candidate {
    uint16_t grid;
    uint8_t slope_low;
    uint8_t slope_high;
};

inline bool projectable(int y, int x) { return (grid_feature_flags(y, x) & TF_PROJECT) != 0; }

// The words run backwards: slopes 0 to 31 are in the last one. Slope 40 is bit 8 of bits[2].
inline bool has_slope(const std::array<uint32_t, 4>& bits, int i) { return (bits[3 - i / 32] >> (i % 32)) & 1u; }

inline int sign_of(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

// Returns the number of grids, negated if the path passed a creature, or 0 when there is no path.
// The target coordinates are overwritten with the last grid reached, and may already have been
// pulled in when 0 is returned.
int trace_projection_path(int range, int y1, int x1, int* y2, int* x2, uint32_t flags) {
    // 1.
    projection_path_length = 0;
    if (range < 1) return 0;
    if (y1 == *y2 && x1 == *x2) return 0;
    if (!grid_in_level(y1, x1)) return 0;
    const bool through_walls = flags & projection_flags.through_walls;

    // 2. Player mode.
    const int py = player->pos_y, px = player->pos_x;
    // The line-of-fire flags describe the player's view, so they help only when the player is at
    // one end and walls matter.
    const bool player_mode = !through_walls && ((y1 == py && x1 == px) || (*y2 == py && *x2 == px));

    // 3. A target beyond the view tables is pulled in along the same line.
    int dy = *y2 - y1, dx = *x2 - x1;
    const int d = grid_distance(y1, x1, *y2, *x2);
    if (d > view_radius) {
        // Adding half of d with the matching sign rounds to the nearest grid in either direction,
        // as integer division cuts towards zero. An offset of 40 straight down becomes (760 + 20)
        // / 40 = 19.
        dy = (19 * dy + sign_of(dy) * (d / 2)) / d;
        dx = (19 * dx + sign_of(dx) * (d / 2)) / d;
        *y2 = y1 + dy;
        *x2 = x1 + dx;
    }
    const int ty = *y2, tx = *x2;

    // 4. The octant, in the order of view_table_entry.grids.
    int octant;
    // Exact diagonals go to octants 0, 3, 4 and 7, which advance by column. An offset of 5 down
    // and 2 left is octant 2, a steep one that advances by row.
    const int ay = std::abs(dy), ax = std::abs(dx);
    if (dy >= 0 && dx >= 0) {
        octant = dx < dy ? 1 : 0;
    } else if (dy >= 0) {
        octant = ax < dy ? 2 : 3;
    } else if (dx < 0) {
        octant = ay <= ax ? 4 : 5;
    } else {
        octant = dx < ay ? 6 : 7;
    }
    const bool steep = octant == 1 || octant == 2 || octant == 5 || octant == 6;

    // 5. The target's entry.
    const int16_t target_offset = static_cast<int16_t>(dy * 256 + dx);
    const view_table_entry* target = nullptr;
    for (int i = 1; i < VIEW_TABLE_ENTRIES; i++) {
        if (view_table[i].grids[octant] == target_offset) {
            target = &view_table[i];
            break;
        }
    }
    // An offset that is not in the table has no path.
    if (!target) return 0;
    const int target_low = target->centre_slope_low, target_high = target->centre_slope_high;

    // 6. Candidates: grids that a target slope still passes through.
    const uint16_t origin = grid_code(y1, x1);
    std::array<path_candidate, VIEW_TABLE_ENTRIES> candidates;
    int candidate_count = 0;
    // One bit for each slope not yet blocked. The first word has only 30 bits in use, so there are
    // 126 slopes.
    std::array<uint32_t, 4> remaining = {0x3FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (int i = 1; i < VIEW_TABLE_ENTRIES; i++) {
        const view_table_entry& e = view_table[i];
        // None of this grid's slopes is still open, so walls already hide it completely.
        if (!((e.slope_bits[0] & remaining[0]) | (e.slope_bits[1] & remaining[1]) | (e.slope_bits[2] & remaining[2]) |
              (e.slope_bits[3] & remaining[3]))) {
            continue;
        }
        const uint16_t g = grid_code_add(origin, e.grids[octant]);
        const int y = grid_code_row(g), x = grid_code_column(g);
        if (!grid_in_interior(y, x)) continue;
        // Merely sharing some open slope is not enough: one of the target's own two slopes must be
        // open and cross this grid.
        if ((has_slope(remaining, target_low) && has_slope(e.slope_bits, target_low)) ||
            (has_slope(remaining, target_high) && has_slope(e.slope_bits, target_high))) {
            candidates[candidate_count++] = {g, e.centre_slope_low, e.centre_slope_high};
        }
        // The wall was collected first and closes its slopes only now, so a path can end in a wall
        // but not go beyond it. This relies on the table listing nearer grids before farther ones.
        if (!through_walls && !projectable(y, x)) {
            for (int w = 0; w < 4; w++) remaining[w] &= ~e.slope_bits[w];
        }
    }

    // 7.
    if (candidate_count == 0) return 0;

    const bool stop_at_creature = flags & projection_flags.stop_at_creature;
    const bool avoid_creatures = flags & projection_flags.avoid_creatures;
    const bool pass_target = flags & projection_flags.pass_target;
    const bool keeps_going = flags & (projection_flags.beam | projection_flags.explode | projection_flags.avoid_creatures);
    const bool bend_check = flags & projection_flags.path_bend_check;

    // With both flags set, stopping wins over avoiding. A creature scores 0 when neither is set
    // and does not sway the choice.
    auto creature_score = [&](int y, int x) {
        if (!cave_monster_index[y][x]) return 0;
        return stop_at_creature ? 2 : avoid_creatures ? 1 : 0;
    };

    // A bend step allows one more step; the distance limit stays the range.
    int step_limit = range;
    bool passed_creature = false;
    int length = 0;
    bool stop = false;

    // 8.-12. One step per row (steep) or column: the candidates there are its
    // alternatives. Two target slopes can put three candidates in one column;
    // taking them as separate steps would jump over a grid, so all of them are
    // alternatives of one step, and only those next to the path's last grid.
    auto nearness = [&](const path_candidate& p) {
        const int a = std::abs(target_low - p.slope_low), b = std::abs(target_high - p.slope_high);
        return a < b ? a : b;
    };
    for (int c = 0; c < candidate_count && !stop && length < PROJECTION_PATH_MAX;) {
        const uint16_t lead = candidates[c].grid;
        const int major = steep ? grid_code_row(lead) : grid_code_column(lead);
        // Neighbours are measured from the last grid taken, or from the source before the first
        // step.
        const uint16_t from = length ? projection_path[length - 1] : origin;
        const int from_y = grid_code_row(from), from_x = grid_code_column(from);
        path_candidate options[3];
        int alternatives = 0;
        for (; c < candidate_count; c++) {
            const uint16_t g = candidates[c].grid;
            if ((steep ? grid_code_row(g) : grid_code_column(g)) != major) break;
            // Skipped candidates still use up their place in the list, so the outer loop moves on
            // to the next row or column.
            if (std::abs(grid_code_row(g) - from_y) > 1 || std::abs(grid_code_column(g) - from_x) > 1) continue;
            if (alternatives == 3) continue;
            // Nearer the target's slopes first; a tie keeps the collection order.
            int at = alternatives++;
            while (at > 0 && nearness(candidates[c]) < nearness(options[at - 1])) {
                options[at] = options[at - 1];
                at--;
            }
            options[at] = candidates[c];
        }
        // Nothing next to the last grid: the path cannot go on without a gap.
        if (alternatives == 0) break;

        // 9. Scores and stop marks.
        int score[3] = {0, 0, 0};
        bool stop_mark[3] = {false, false, false};
        for (int k = 0; k < alternatives; k++) {
            const int y = grid_code_row(options[k].grid), x = grid_code_column(options[k].grid);
            // Both the step count and the distance must reach the range, so a path may take more
            // steps than the range while still close to the source. The target stops it unless
            // pass_target is set.
            if ((length >= step_limit - 1 && grid_distance(y1, x1, y, x) >= range) ||
                (!pass_target && y == ty && x == tx)) {
                stop_mark[k] = true;
            }
            if (!through_walls && !projectable(y, x)) score[k] = 2;
            if (score[k] < 2) {
                const int s = creature_score(y, x);
                if (s) score[k] = s;
            }
            // The hundred outweighs the other scores: a wall in the line of fire scores 2 and is
            // preferred to open floor outside it at 100. A wall outside scores 102.
            if (player_mode && !(cave_info[y][x] & cave_flags.in_line_of_fire)) score[k] += 100;
        }

        // 10. The first unless a later one scores strictly lower.
        int pick = 0;
        for (int k = 1; k < alternatives; k++) {
            if (score[k] < score[pick]) pick = k;
        }
        const uint16_t g = options[pick].grid;
        const int y = grid_code_row(g), x = grid_code_column(g);
        projection_path[length] = g;
        projection_path_score[length] = static_cast<uint8_t>(score[pick]);
        length++;

        // 11. The score's hundreds only say "outside the line of fire": a wall
        // there still blocks, a creature there is still a creature.
        const int kind = score[pick] % 100;
        if (stop_mark[pick] || kind == 2) stop = true;
        const bool holds_creature = cave_monster_index[y][x] != 0;
        // A creature on the target itself is the aim of the projection and does not count as
        // passed.
        if (kind == 1 && !(y == ty && x == tx)) passed_creature = true;
        if (score[pick] >= 100 && holds_creature) {
            // Beams, explosions and creature-avoiding paths only note a creature outside the line
            // of fire; others end on it.
            if (keeps_going) {
                passed_creature = true;
            } else {
                stop = true;
            }
        }

        // 12. A diagonal step between two blocked corners is not taken.
        if (bend_check && length >= 2) {
            const uint16_t previous = projection_path[length - 2];
            const int prev_y = grid_code_row(previous), prev_x = grid_code_column(previous);
            // A step from (5, 5) to (6, 6) has the corners (6, 5) and (5, 6). With at least one
            // open, the better corner goes in before the diagonal grid, which moves one place
            // along.
            if (prev_y != y && prev_x != x) {
                auto corner_score = [&](int cy, int cx) {
                    if (!grid_in_interior(cy, cx)) return 2;
                    if (!through_walls && !projectable(cy, cx)) return 2;
                    return creature_score(cy, cx);
                };
                const int score_a = corner_score(y, prev_x), score_b = corner_score(prev_y, x);
                // A creature that stops the projection also scores 2 and blocks its corner like a
                // wall. The diagonal grid is then taken off the path again.
                if (score_a > 1 && score_b > 1) {
                    length--;
                    stop = true;
                } else if (length < PROJECTION_PATH_MAX) {
                    // On a tie the corner in the new row is used.
                    const bool use_b = score_b < score_a;
                    const uint16_t corner = use_b ? grid_code(prev_y, x) : grid_code(y, prev_x);
                    projection_path[length] = projection_path[length - 1];
                    projection_path_score[length] = projection_path_score[length - 1];
                    projection_path[length - 1] = corner;
                    projection_path_score[length - 1] = static_cast<uint8_t>(use_b ? score_b : score_a);
                    length++;
                    step_limit++;
                } else {
                    // No room for the corner: end before the diagonal.
                    length--;
                    stop = true;
                }
            }
        }
    }

    // 13.
    if (length == 0) return 0;
    const uint16_t last = projection_path[length - 1];
    *y2 = grid_code_row(last);
    *x2 = grid_code_column(last);
    projection_path_length = length;
    // The stored length stays positive; only the returned one carries the sign.
    return passed_creature ? -length : length;
}

// Returns 0 when out of reach and 1 when reached. It returns 2 when stopping at or avoiding
// creatures was asked for and none was passed.
int projection_reaches(int y1, int x1, int y2, int x2, uint32_t flags) {
    const bool through_walls = flags & projection_flags.through_walls;
    if (!grid_in_level(y1, x1) || !grid_in_level(y2, x2)) return 0;

    // 1. The view already knows what the player can hit.
    if (!through_walls && !(flags & projection_flags.hits_wall)) {
        const int py = player->pos_y, px = player->pos_x;
        if ((y1 == py && x1 == px && !(cave_info[y2][x2] & cave_flags.in_line_of_fire)) ||
            (y2 == py && x2 == px && !(cave_info[y1][x1] & cave_flags.in_line_of_fire))) {
            return 0;
        }
    }

    // 2. Trace without disturbing a path that is being walked.
    const std::array<uint16_t, PROJECTION_PATH_MAX> saved_path = projection_path;
    const std::array<uint8_t, PROJECTION_PATH_MAX> saved_score = projection_path_score;
    const int32_t saved_length = projection_path_length;
    // Copies, because the trace overwrites its target and the real one is compared below.
    int ty = y2, tx = x2;
    const int steps = trace_projection_path(view_radius, y1, x1, &ty, &tx, flags);
    // Read from the shared variable before it is restored, since the returned count may be
    // negative.
    const int length = projection_path_length;
    int last_y = -1, last_x = -1;
    if (length > 0) {
        last_y = grid_code_row(projection_path[length - 1]);
        last_x = grid_code_column(projection_path[length - 1]);
    }
    projection_path = saved_path;
    projection_path_score = saved_score;
    projection_path_length = saved_length;

    // 3.
    if (steps == 0 || length == 0) return 0;
    // The path must end exactly on the target. One too far away is pulled in by the trace and so
    // fails here, unless pass_target is set.
    if (!(flags & projection_flags.pass_target) && !(last_y == y2 && last_x == x2)) return 0;
    // A path that ends in a wall does not count as reaching it.
    if (!through_walls && !projectable(last_y, last_x)) return 0;
    if ((flags & (projection_flags.stop_at_creature | projection_flags.avoid_creatures)) && steps > 0) return 2;
    return 1;
}
