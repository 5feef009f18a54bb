/*
 * Holds the size of the current level and the basic work on its grids: darkness around the player,
 * feature changes, visible picks, angles and a shared list of marked grids. add_temp_grid and
 * spread_temp_grids fill that list and set temp_mark on the same grids, so clear_temp_grids has to
 * run before the list serves another job. The hook-driven sort at the end needs both of its hooks
 * set beforehand.
 */
#include "world/grids.h"

#include <cstdlib>

#include "core/numeric.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/map_draw.h"
#include "world/view.h"

uint8_t level_width = 0;
uint8_t level_height = 0;

// May stay null; grid_is_clearable then skips the artifact test.
bool (*grid_pile_has_artifact_hook)(int y, int x) = nullptr;

temp_grid_list_record temp_grid_list;

// Both hooks must be set before sorting. The compare hook gets the two data pointers and two
// indexes, and true means the first element may stand before the second.
sort_compare_fn sort_compare_hook = nullptr;
sort_swap_fn sort_swap_hook = nullptr;

bool player_grid_dark() {
    const int y = player->pos_y, x = player->pos_x;
    if (!grid_in_level(y, x)) return true;
    return !grid_is_lit(y, x);
}

// Gives the weighted share of passable grids in view that are not seen, nearer grids counting
// more. With nine open grids in view and just two neighbours seen, 39 of 49 is 79 percent, but a
// seen grid that close caps the result at 33.
int surrounding_darkness_percent(int radius) {
    if (!player_grid_dark()) return 0;
    if (radius < 1) return 100;
    if (radius > 3) radius = 3;
    int total = 0, dark = 0;
    bool lit_nearby = false;
    const int count = grids_within_radius[radius];
    for (int i = 0; i < count; i++) {
        const int y = player->pos_y + nearby_grid_offsets[i].y;
        const int x = player->pos_x + nearby_grid_offsets[i].x;
        // A grid beyond the level's edge is not there to count.
        if (!grid_in_level(y, x)) continue;
        const uint16_t info = cave_info[y][x];
        if (!(info & cave_flags.in_view)) continue;
        if (!(grid_feature_flags(y, x) & TF_PASSABLE)) continue;
        // The index limits rely on nearby_grid_offsets running outwards from the player's own grid
        // at index 0.
        const int weight = i == 0 ? 9 : i < 9 ? 5 : i < 21 ? 3 : 2;
        total += weight;
        if (!(info & cave_flags.seen)) {
            dark += weight;
        } else if (i < 9) {
            lit_nearby = true;
        }
    }
    // Nothing passable in view counts as no darkness, which also avoids dividing by zero.
    if (total == 0) return 0;
    int percent = dark * 100 / total;
    if (percent > 33 && lit_nearby) percent = 33;
    return percent;
}

bool grid_is_clearable(int y, int x) {
    if (y < 0 || x < 0 || y >= LEVEL_MAX_ROWS || x >= LEVEL_MAX_COLUMNS) return false;
    if (grid_feature_flags(y, x) & TF_PERMANENT) return false;
    if (grid_pile_has_artifact_hook && grid_pile_has_artifact_hook(y, x)) return false;
    return true;
}

// Keeps the transparent bit in step with the feature's TF_LOS flag, as code such as
// spread_temp_grids reads the bit and not the feature. A bad position or feature is ignored
// without notice.
void set_grid_feature(int y, int x, int feature) {
    if (y < 0 || x < 0 || y >= LEVEL_MAX_ROWS || x >= LEVEL_MAX_COLUMNS) return;
    // An index past the loaded table would be read later on every look at the grid.
    if (!feature_list || feature < 0 || feature >= size_limits.features || feature > 255) return;
    cave_feat[y][x] = static_cast<uint8_t>(feature);
    if (feature_list[feature].flags & TF_LOS) {
        cave_info[y][x] |= cave_flags.transparent;
    } else {
        cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.transparent);
    }
    // During generation this is skipped, so building a level neither remembers nor redraws each
    // grid laid.
    if (level_is_live) {
        remember_grid(y, x);
        redraw_grid(y, x);
    }
}

// Leaves the outputs untouched when the start grid is not in the interior, so callers need values
// there beforehand. The loop has no try limit and relies on the start grid being an acceptable
// pick.
void pick_nearby_visible_grid(int* out_y, int* out_x, int y, int x, int distance) {
    if (!grid_in_interior(y, x)) return;
    // A negative distance would never produce a candidate.
    if (distance < 0) distance = 0;
    for (;;) {
        const int ny = y + random_below(2 * distance + 1) - distance;
        const int nx = x + random_below(2 * distance + 1) - distance;
        if (!grid_in_level(ny, nx)) continue;
        // For distance 0 or 1 the square holds only the grid and its neighbours, so no distance
        // test is needed.
        if (distance > 1 && grid_distance(y, x, ny, nx) > distance) continue;
        if (!grids_have_los(y, x, ny, nx)) continue;
        *out_y = ny;
        *out_x = nx;
        return;
    }
}

void add_temp_grid(int y, int x, bool room_only) {
    if (!grid_in_level(y, x)) return;
    uint16_t& info = cave_info[y][x];
    if (info & cave_flags.temp_mark) return;
    if (room_only && !(info & cave_flags.room)) return;
    // A full list drops the grid before it is marked, so every mark made here has an entry by
    // which clear_temp_grids can find it.
    if (temp_grid_list.count >= TEMP_GRID_LIST_SIZE) return;
    info |= cave_flags.temp_mark;
    temp_grid_list.rows[temp_grid_list.count] = static_cast<uint8_t>(y);
    temp_grid_list.columns[temp_grid_list.count] = static_cast<uint8_t>(x);
    temp_grid_list.count++;
}

void clear_temp_grids() {
    const int count = temp_grid_list.count < TEMP_GRID_LIST_SIZE ? temp_grid_list.count : TEMP_GRID_LIST_SIZE;
    for (int i = 0; i < count; i++) {
        const int y = temp_grid_list.rows[i], x = temp_grid_list.columns[i];
        if (y < LEVEL_MAX_ROWS && x < LEVEL_MAX_COLUMNS) {
            cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.temp_mark);
        }
    }
    temp_grid_list.count = 0;
}

// Spreads outwards breadth first, with the list serving as both queue and result. Grids that are
// not transparent are added but not spread from, so the walls around an area are included. A
// max_distance of 0 means no limit; with 3, grids at distance 3 or more add no neighbours.
void spread_temp_grids(int y, int x, int max_distance, bool room_only) {
    static constexpr grid_offset spread_order[8] = {
        {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1},
    };
    // Entries already in the list are kept but not spread from. If the start grid is refused or
    // already marked, the loop does not run.
    const int first = temp_grid_list.count;
    add_temp_grid(y, x, room_only);
    for (int i = first; i < temp_grid_list.count; i++) {
        const int ty = temp_grid_list.rows[i], tx = temp_grid_list.columns[i];
        if (!(cave_info[ty][tx] & cave_flags.transparent)) continue;
        if (max_distance && grid_distance(y, x, ty, tx) >= max_distance) continue;
        for (const grid_offset& d : spread_order) add_temp_grid(ty + d.y, tx + d.x, room_only);
    }
}

void quick_sort_range(void* u, void* v, int p, int q) {
    while (p < q) {
        int a = p, b = q;
        for (;;) {
            // Both scans stay inside p..q: a hook that is false for equal
            // elements would otherwise walk past the range.
            while (b > p && !sort_compare_hook(u, v, b, p)) b--;
            while (a < q && !sort_compare_hook(u, v, p, a)) a++;
            if (a >= b) break;
            sort_swap_hook(u, v, a, b);
            a++;
            b--;
        }
        // Only a wrong hook leaves b at q; keep going with a smaller range.
        if (b >= q) b = q - 1;
        // Recurses into the left part and loops on the right, so only one side uses the stack.
        quick_sort_range(u, v, p, b);
        p = b + 1;
    }
}

// With n of 0 or 1 the range is empty or a single element, and nothing is compared.
void sort_with_hooks(void* u, void* v, int n) { quick_sort_range(u, v, 0, n - 1); }

// Row and column steps of the keypad directions 0..9.
static constexpr int8_t direction_dy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
static constexpr int8_t direction_dx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};

// Looks up the angle from the first grid to the second, or returns -1 if there is none. A keypad
// direction other than 5 overrides the grids: 6 reads the cell 10 columns right of the table's
// centre.
int32_t angle_between_grids(int32_t y1, int32_t x1, int32_t y2, int32_t x2, int32_t direction) {
    if (direction >= 1 && direction <= 9 && direction != 5) {
        return angle_table[10 * direction_dy[direction] + ANGLE_TABLE_RADIUS]
                          [10 * direction_dx[direction] + ANGLE_TABLE_RADIUS];
    }
    if (y2 == 0 || x2 == 0) return -1;
    // Taken in 64 bits so that the difference of any two 32-bit coordinates cannot overflow.
    int64_t dy = static_cast<int64_t>(y2) - y1;
    int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t m = std::max(std::llabs(dy), std::llabs(dx));
    if (m > ANGLE_TABLE_RADIUS) {
        // Shrink the longer side to the table's radius, keeping the direction.
        auto scale = [m](int64_t d) {
            // Adding m / 2 rounds to the nearest step. With m = 40 and d = 20 the result is half
            // the radius, rounded.
            int64_t s = (m / 2 + std::llabs(d) * ANGLE_TABLE_RADIUS) / m;
            return d < 0 ? -s : s;
        };
        dy = scale(dy);
        dx = scale(dx);
    }
    if (dy < -ANGLE_TABLE_RADIUS || dy > ANGLE_TABLE_RADIUS || dx < -ANGLE_TABLE_RADIUS ||
        dx > ANGLE_TABLE_RADIUS)
        return -1;
    return angle_table[dy + ANGLE_TABLE_RADIUS][dx + ANGLE_TABLE_RADIUS];
}

// Finds the grid within table range whose angle is closest to the one given, on a circle of 240
// steps. It returns false, with the outputs unset, only for an angle outside 0 to 239.
bool grid_near_angle(int32_t angle, int32_t y, int32_t x, int32_t* out_y, int32_t* out_x) {
    if (angle < 0 || angle > 239) return false;
    // The end values are exclusive, so the search leaves out the level's outermost rows and
    // columns.
    int32_t row_start = std::max(y - ANGLE_TABLE_RADIUS, 1);
    int32_t row_end = std::min(y + ANGLE_TABLE_RADIUS, static_cast<int32_t>(level_height) - 1);
    int32_t col_start = std::max(x - ANGLE_TABLE_RADIUS, 1);
    int32_t col_end = std::min(x + ANGLE_TABLE_RADIUS, static_cast<int32_t>(level_width) - 1);

    // Only the quarter that holds the angle; the row or column of (y, x) is shared.
    const bool upper = angle < 120;
    const bool right = angle < 60 || angle >= 180;
    if (upper)
        row_end = std::min(row_end, y + 1);
    else
        row_start = std::max(row_start, y);
    if (right)
        col_start = std::max(col_start, x);
    else
        col_end = std::min(col_end, x + 1);

    int32_t best_y = y;
    int32_t best_x = x;
    int32_t best_diff = 240;
    for (int32_t row = row_start; row < row_end && best_diff > 0; row++) {
        for (int32_t col = col_start; col < col_end; col++) {
            int32_t dy = row - y;
            int32_t dx = col - x;
            int32_t diff = std::abs(angle_table[dy + ANGLE_TABLE_RADIUS][dx + ANGLE_TABLE_RADIUS] - angle);
            if (diff < best_diff) {
                best_diff = diff;
                best_y = row;
                best_x = col;
                // Leaves only the inner loop; the best_diff test in the outer one then ends the
                // search.
                if (diff == 0) break;
            }
        }
    }
    // No grid of the range near enough (or no range at all): the grid itself.
    if (best_diff >= 60) {
        best_y = y;
        best_x = x;
    }
    *out_y = best_y;
    *out_x = best_x;
    return true;
}
