/*
 * Answers whether sight passes between two grids, and keeps the set of grids the player has in
 * view, sees and can fire along. The tables must be built before the first view: they list one
 * octant's grids column by column, each with the set of corner slopes crossing it, and the view
 * sweep replays them in eight mirrored directions around the player until walls have used up the
 * slopes. The results are bits in cave_info plus view_grid_list, which the next computation reads
 * back to clear the old bits and find what changed.
 */
#include "world/view.h"

#include <cstring>

#include "core/format.h"
#include "core/strings.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"

std::array<view_table_entry, VIEW_TABLE_ENTRIES> view_table;
std::array<int32_t, VIEW_SLOPE_COUNT> view_slopes;
int32_t view_grid_count = 0;

// Grids of the last view that were seen, while the next view is computed.
static int32_t seen_before_count = 0;

// ---------------------------------------------------------------------------
// Line of sight

// A grid outside the level blocks sight.
static inline bool sight_passes(int y, int x) {
    // The bounds test comes first because the right side indexes cave_info with these coordinates.
    return grid_in_level(y, x) && (cave_info[y][x] & cave_flags.transparent);
}

bool grids_have_los(int y1, int x1, int y2, int x2) {
    const int dy = y2 - y1, dx = x2 - x1;
    const int ay = dy < 0 ? -dy : dy, ax = dx < 0 ? -dx : dx;
    if (ax < 2 && ay < 2) return true;

    if (dx == 0) {
        const int sy = dy > 0 ? 1 : -1;
        for (int ty = y1 + sy; ty != y2; ty += sy) {
            if (!sight_passes(ty, x1)) return false;
        }
        return true;
    }
    if (dy == 0) {
        const int sx = dx > 0 ? 1 : -1;
        for (int tx = x1 + sx; tx != x2; tx += sx) {
            if (!sight_passes(y1, tx)) return false;
        }
        return true;
    }

    const int sy = dy < 0 ? -1 : 1, sx = dx < 0 ? -1 : 1;
    // A knight's move tests only the corner on the first grid's side.
    if (ax == 1 && ay == 2) {
        // With this corner open the answer is yes, even if the grid diagonal to the first one is
        // blocked, which the walk below would also test. With it blocked, the walk starts on this
        // same grid and returns false.
        if (sight_passes(y1 + sy, x1)) return true;
    } else if (ay == 1 && ax == 2) {
        if (sight_passes(y1, x1 + sx)) return true;
    }

    // Integers replace fractions: a whole grid counts as full units, half a grid as half, so the
    // slope ay/ax becomes m = 2*ay*ay units per column. qy is the line's offset from the middle of
    // row ty, taken at the near edge of column tx; half a column from the start that is ay*ay.
    const int half = ax * ay, full = half * 2;
    if (ax >= ay) {
        int qy = ay * ay;
        const int m = qy * 2;
        int tx = x1 + sx, ty;
        // True when ax == ay: the line leaves the first grid through its corner, so the walk
        // begins one row on, with the offset rebased to that row.
        if (qy == half) {
            ty = y1 + sy;
            qy -= full;
        } else {
            ty = y1;
        }
        // From (0,0) to (2,5): half 10, full 20, m 8, qy starts at 4. Testing (0,1) brings qy to
        // 12, over half, so (1,1) is tested too and qy drops to -8. Then (1,2), (1,3) and (1,4)
        // bring it to 0, 8 and 16; the last crosses a row again and tests (2,4).
        while (tx != x2) {
            if (!sight_passes(ty, tx)) return false;
            qy += m;
            if (qy < half) {
                tx += sx;
            } else if (qy > half) {
                ty += sy;
                if (!sight_passes(ty, tx)) return false;
                qy -= full;
                tx += sx;
            } else {
                // Through a corner: the grids beside it are not tested.
                ty += sy;
                qy -= full;
                tx += sx;
            }
        }
    } else {
        // The same walk with rows and columns exchanged, for lines steeper than the diagonal.
        int qx = ax * ax;
        const int m = qx * 2;
        int ty = y1 + sy, tx;
        if (qx == half) {
            tx = x1 + sx;
            qx -= full;
        } else {
            tx = x1;
        }
        while (ty != y2) {
            if (!sight_passes(ty, tx)) return false;
            qx += m;
            if (qx < half) {
                ty += sy;
            } else if (qx > half) {
                tx += sx;
                if (!sight_passes(ty, tx)) return false;
                qx -= full;
                ty += sy;
            } else {
                tx += sx;
                qx -= full;
                ty += sy;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// View tables

bool compare_slope_entries(void* u, void*, int a, int b) {
    const int32_t* slopes = static_cast<const int32_t*>(u);
    return slopes[a] <= slopes[b];
}

void swap_slope_entries(void* u, void*, int a, int b) {
    int32_t* slopes = static_cast<int32_t*>(u);
    const int32_t t = slopes[a];
    slopes[a] = slopes[b];
    slopes[b] = t;
}

// Slope i is bit i % 32 of word 3 - i / 32: slope 70 is bit 6 of word 1, and the last one, 125, is
// bit 29 of word 0, so a full set has 0x3FFFFFFF there.
static inline void set_slope_bit(std::array<uint32_t, 4>& bits, int i) { bits[3 - i / 32] |= 1u << (i % 32); }
static inline bool has_slope_bit(const std::array<uint32_t, 4>& bits, int i) {
    return (bits[3 - i / 32] >> (i % 32)) & 1u;
}

namespace {
struct view_scratch {
    int slope_count = 0;
    std::array<int32_t, VIEW_SLOPE_COUNT> slopes{};
    int32_t slope_min[view_radius + 1][view_radius + 1];
    int32_t slope_max[view_radius + 1][view_radius + 1];
};
}  // namespace

[[noreturn]] static void view_table_quit(const char* format, int a, int b) {
    char message[80];
    format_bounded(message, sizeof message, format, a, b);
    quit_with(message);
}

// Takes one corner slope of grid (y, x), cut to an integer in units of 1/view_slope_scale. Slopes
// from 1 to view_slope_scale enter the list once; the others are not listed but still widen the
// grid's range. Grid (0,1) offers -33333, -100000, 33333 and 100000: two are listed, and its range
// is -100000 to 100000.
static void offer_slope(view_scratch& s, int y, int x, int64_t numerator, int64_t denominator, int32_t left_out) {
    const int32_t m = static_cast<int32_t>(numerator / denominator);
    if (m > 0 && m <= view_slope_scale && m != left_out) {
        bool listed = false;
        for (int i = 0; i < s.slope_count; i++) {
            if (s.slopes[i] == m) listed = true;
        }
        if (!listed) {
            if (s.slope_count >= VIEW_SLOPE_COUNT) view_table_quit("Too many LOS slopes (%d)!", VIEW_SLOPE_COUNT, 0);
            s.slopes[s.slope_count++] = m;
        }
    }
    if (m < s.slope_min[y][x]) s.slope_min[y][x] = m;
    if (m > s.slope_max[y][x]) s.slope_max[y][x] = m;
}

void build_view_tables() { build_view_tables_without(0); }

void build_view_tables_without(int32_t left_out_slope) {
    view_scratch s;
    for (int y = 0; y <= view_radius; y++) {
        for (int x = 0; x <= view_radius; x++) {
            s.slope_min[y][x] = 999999999;
            s.slope_max[y][x] = 0;
        }
    }

    int grid_count = 0;
    for (int y = 0; y <= view_radius; y++) {
        for (int x = y; x <= view_radius; x++) {
            if (grid_distance(0, 0, y, x) > view_radius) continue;
            if (grid_count >= VIEW_TABLE_ENTRIES) {
                view_table_quit("Too many grids (%d >= %d)!", grid_count, VIEW_TABLE_ENTRIES);
            }
            grid_count++;
            const int64_t scale = view_slope_scale;
            // The four corners lie half a grid either way from the centre, counted in thousandths.
            // The divisors are never zero, not even at x = 0.
            offer_slope(s, y, x, scale * (1000 * y - 500), 1000 * x + 500, left_out_slope);
            offer_slope(s, y, x, scale * (1000 * y - 500), 1000 * x - 500, left_out_slope);
            offer_slope(s, y, x, scale * (1000 * y + 500), 1000 * x + 500, left_out_slope);
            offer_slope(s, y, x, scale * (1000 * y + 500), 1000 * x - 500, left_out_slope);
        }
    }
    if (grid_count < VIEW_TABLE_ENTRIES) {
        view_table_quit("Too few grids (%d < %d)!", grid_count, VIEW_TABLE_ENTRIES);
    }
    if (s.slope_count < VIEW_SLOPE_COUNT) {
        view_table_quit("Too few LOS slopes (%d < %d)!", s.slope_count, VIEW_SLOPE_COUNT);
    }

    // The sort works through these two shared hooks, so they must be set before the call. A
    // slope's index after sorting becomes its bit number in slope_bits.
    sort_compare_hook = compare_slope_entries;
    sort_swap_hook = swap_slope_entries;
    sort_with_hooks(s.slopes.data(), nullptr, s.slope_count);
    view_slopes = s.slopes;

    // Zeroed entries matter: entry 0 is thereby the origin (0,0) and keeps empty slope bits, which
    // lets it also mark steps beyond the radius.
    view_table.fill(view_table_entry{});
    // The entry each queued grid goes to is its place in the queue.
    int queued = 1;
    for (int n = 0; n < queued; n++) {
        view_table_entry& e = view_table[n];
        const int y = e.y, x = e.x;
        // An offset is row * 256 + column. Grid (1,2) gives 258, 513, 511, 254 and their
        // negatives; 511 is two rows down and one column left.
        e.grids[0] = static_cast<int16_t>(y * 256 + x);
        e.grids[1] = static_cast<int16_t>(x * 256 + y);
        e.grids[2] = static_cast<int16_t>(x * 256 - y);
        e.grids[3] = static_cast<int16_t>(y * 256 - x);
        e.grids[4] = static_cast<int16_t>(-y * 256 - x);
        e.grids[5] = static_cast<int16_t>(-x * 256 - y);
        e.grids[6] = static_cast<int16_t>(-x * 256 + y);
        e.grids[7] = static_cast<int16_t>(-y * 256 + x);

        if (n > 0) {
            // The slope through the centre; the origin is excluded because its x is 0. For (1,1)
            // it is 100000, a listed slope, so both fields get that index. For (1,2) it is 50000,
            // which no corner gives, so the neighbours on either side are kept. In row 0 it is 0:
            // below stays at its default 0 and above finds index 0, the lowest slope.
            const int32_t m = view_slope_scale * y / x;
            int exact = -1, below = 0, above = 63;
            int32_t below_value = 0, above_value = 0;
            bool have_below = false, have_above = false;
            for (int i = 0; i < VIEW_SLOPE_COUNT; i++) {
                const int32_t slope = s.slopes[i];
                // The bounds are strict: a slope that merely touches an outermost corner does not
                // cross the grid.
                if (slope <= s.slope_min[y][x] || slope >= s.slope_max[y][x]) continue;
                set_slope_bit(e.slope_bits, i);
                if (slope == m) {
                    exact = i;
                } else if (slope < m) {
                    if (!have_below || slope > below_value) {
                        below = i;
                        below_value = slope;
                        have_below = true;
                    }
                } else if (!have_above || slope < above_value) {
                    above = i;
                    above_value = slope;
                    have_above = true;
                }
            }
            if (exact >= 0) below = above = exact;
            e.centre_slope_low = static_cast<uint8_t>(below);
            e.centre_slope_high = static_cast<uint8_t>(above);
        }

        // Gives the entry for a grid, adding it at the end if it is new. Comparing with the last
        // entry is enough, because a column is expanded by growing row: the diagonal step from
        // (0,1) adds (1,2), and the step across from (1,1) asks for it next.
        auto queue_grid = [&](int qy, int qx) -> const view_table_entry* {
            if (grid_distance(0, 0, qy, qx) > view_radius) return &view_table[0];
            const view_table_entry& last = view_table[queued - 1];
            if (queued > 1 && last.y == qy && last.x == qx) return &last;
            if (queued >= VIEW_TABLE_ENTRIES) {
                view_table_quit("Too many grids (%d >= %d)!", queued, VIEW_TABLE_ENTRIES);
            }
            view_table[queued].y = static_cast<uint8_t>(qy);
            view_table[queued].x = static_cast<uint8_t>(qx);
            return &view_table[queued++];
        };
        e.next_across = queue_grid(y, x + 1);
        e.next_diagonal = queue_grid(y + 1, x + 1);
        // A grid on the diagonal leads on along the diagonal alone; the equal pointers make the
        // sweep queue one entry instead of two.
        if (y == x) e.next_across = e.next_diagonal;
        e.distance = static_cast<uint8_t>(grid_distance(0, 0, y, x));
        e.edge = static_cast<uint8_t>(y == 0 ? x : x == 0 ? y : y == x ? y : 0);
    }
    if (queued < VIEW_TABLE_ENTRIES) {
        view_table_quit("Too few grids (%d < %d)!", queued, VIEW_TABLE_ENTRIES);
    }

    std::array<uint32_t, 4> cover{};
    // Each sweep starts from entries 1 and 2 with all 126 slopes open, so a slope that neither of
    // them holds would be lost at the first step.
    for (int w = 0; w < 4; w++) cover[w] = view_table[1].slope_bits[w] | view_table[2].slope_bits[w];
    if (cover[0] != 0x3FFFFFFFu || cover[1] != 0xFFFFFFFFu || cover[2] != 0xFFFFFFFFu || cover[3] != 0xFFFFFFFFu) {
        quit_with("Incorrect bit masks!");
    }
}

// ---------------------------------------------------------------------------
// The view

static inline bool code_in_arrays(uint16_t g) {
    return grid_code_row(g) < LEVEL_MAX_ROWS && grid_code_column(g) < LEVEL_MAX_COLUMNS;
}

// Room for the sweep of one octant: an entry is queued at most once from
// each of two earlier entries, and entry 0 (beyond the radius) is queued
// again and again.
constexpr int VIEW_QUEUE_SIZE = 2 * VIEW_TABLE_ENTRIES + 2;

static inline bool slopes_meet(const std::array<uint32_t, 4>& a, const std::array<uint32_t, 4>& b) {
    return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

static inline void append_view_grid(uint16_t g) {
    if (view_grid_count < VIEW_GRID_LIST_SIZE) view_grid_list[view_grid_count++] = g;
}

// Moves c one step towards target (unchanged when equal).
static inline int step_towards(int c, int target) { return c < target ? c + 1 : c > target ? c - 1 : c; }

void recompute_view_and_light() {
    const uint16_t view_bits = cave_flags.seen | cave_flags.in_view | cave_flags.in_line_of_fire;
    const uint16_t lit_bits = CAVE_INFO_LIT;

    // 1. The old view becomes the seen-before list.
    seen_before_count = 0;
    const int old_count = view_grid_count < VIEW_GRID_LIST_SIZE ? view_grid_count : VIEW_GRID_LIST_SIZE;
    for (int i = 0; i < old_count; i++) {
        const uint16_t g = view_grid_list[i];
        if (!code_in_arrays(g)) continue;
        uint16_t& info = cave_info[grid_code_row(g)][grid_code_column(g)];
        // The mark keeps a grid from being listed twice, and step 6 uses it to tell newly seen
        // grids from those seen before.
        if ((info & cave_flags.seen) && !(info & cave_flags.view_mark) && seen_before_count < SEEN_BEFORE_LIST_SIZE) {
            info |= cave_flags.view_mark;
            seen_before_list[seen_before_count++] = g;
        }
        info &= static_cast<uint16_t>(~view_bits);
    }
    view_grid_count = 0;

    // 2. The light's reach.
    const int radius = player->light_radius >= 0 ? player->light_radius + 1 : player->light_radius;

    const int py = player->pos_y, px = player->pos_x;
    if (grid_in_level(py, px)) {
        // 3. The player's own grid comes first.
        uint16_t& here = cave_info[py][px];
        here |= cave_flags.in_view | cave_flags.in_line_of_fire;
        // Light radius 2 became 3, so distances 0 to 2 pass the "less than" test; 0 became 1,
        // which still lights this grid. A negative radius was left alone and lights nothing.
        if (radius > 0 || (here & lit_bits)) here |= cave_flags.seen;
        const uint16_t origin = grid_code(py, px);
        append_view_grid(origin);

        // 4. The eight octants.
        std::array<const view_table_entry*, VIEW_QUEUE_SIZE> queue;
        for (int octant = 0; octant < 8; octant++) {
            std::array<uint32_t, 4> remaining = {0x3FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
            int head = 0, tail = 0;
            queue[tail++] = &view_table[1];
            queue[tail++] = &view_table[2];
            const view_table_entry* last = &view_table[0];
            while (head < tail) {
                const view_table_entry* e = queue[head++];
                // Skips grids whose slopes are all blocked by walls handled earlier, and also
                // entry 0, whose bits are empty.
                if (!slopes_meet(e->slope_bits, remaining)) continue;
                const uint16_t g = grid_code_add(origin, e->grids[octant]);
                const int y = grid_code_row(g), x = grid_code_column(g);
                // Beyond the level's edge (a level without its outer wall): opaque, unmarked.
                if (!grid_in_level(y, x)) {
                    for (int w = 0; w < 4; w++) remaining[w] &= ~e->slope_bits[w];
                    continue;
                }
                uint16_t& info = cave_info[y][x];
                // Tested before a wall gives up its slopes further down, so the wall itself can be
                // in the line of fire while grids behind it on those slopes are not.
                if (has_slope_bit(remaining, e->centre_slope_low) ||
                    (e->centre_slope_high != e->centre_slope_low && has_slope_bit(remaining, e->centre_slope_high))) {
                    info |= cave_flags.in_line_of_fire;
                }
                const bool in_light = e->distance < radius;
                if (info & cave_flags.transparent) {
                    // last is the diagonal step of the previous open grid, which is often this
                    // grid's step across; the test avoids queueing it twice.
                    if (e->next_across != last && tail < VIEW_QUEUE_SIZE) queue[tail++] = e->next_across;
                    last = e->next_diagonal;
                    if (e->next_diagonal != e->next_across && tail < VIEW_QUEUE_SIZE) queue[tail++] = e->next_diagonal;
                    // Neighbouring octants share an axis or a diagonal, so a grid can come up
                    // twice but is listed once.
                    if (!(info & cave_flags.in_view)) {
                        info |= cave_flags.in_view;
                        if (in_light || (info & lit_bits)) info |= cave_flags.seen;
                        append_view_grid(g);
                    }
                } else {
                    for (int w = 0; w < 4; w++) remaining[w] &= ~e->slope_bits[w];
                    if (!(info & cave_flags.in_view)) {
                        info |= cave_flags.in_view;
                        bool seen = in_light;
                        if (!seen && (info & lit_bits)) {
                            // A lit wall shows when the grid in front of it is open and lit.
                            const int ny = step_towards(y, py), nx = step_towards(x, px);
                            const uint16_t need = cave_flags.transparent;
                            auto open_and_lit = [&](int ty, int tx) {
                                const uint16_t t = cave_info[ty][tx];
                                return (t & need) && (t & lit_bits);
                            };
                            // For a wall at (5,8) and the player at (5,5) the candidates are
                            // (5,7), (5,7) again and the wall itself, which fails the transparent
                            // test. A lit wall whose player side is dark therefore stays unseen.
                            seen = open_and_lit(ny, nx) || open_and_lit(y, nx) || open_and_lit(ny, x);
                        }
                        if (seen) info |= cave_flags.seen;
                        append_view_grid(g);
                    }
                }
            }
        }
    }

    // 5. Blindness.
    if (player->counter_blind) {
        // With seen cleared, step 6 finds nothing new and step 7 redraws what was seen before;
        // in_view and in_line_of_fire stay.
        for (int i = 0; i < view_grid_count; i++) {
            const uint16_t g = view_grid_list[i];
            cave_info[grid_code_row(g)][grid_code_column(g)] &= static_cast<uint16_t>(~cave_flags.seen);
        }
    }

    // 6. Grids that came into sight.
    for (int i = 0; i < view_grid_count; i++) {
        const uint16_t g = view_grid_list[i];
        const int y = grid_code_row(g), x = grid_code_column(g);
        const uint16_t info = cave_info[y][x];
        if ((info & cave_flags.seen) && !(info & cave_flags.view_mark)) {
            remember_grid(y, x);
            redraw_grid(y, x);
        }
    }

    // 7. Grids that left sight.
    for (int i = 0; i < seen_before_count; i++) {
        const uint16_t g = seen_before_list[i];
        const int y = grid_code_row(g), x = grid_code_column(g);
        uint16_t& info = cave_info[y][x];
        // A mark left standing would make step 1 of the next call pass over this grid.
        info &= static_cast<uint16_t>(~cave_flags.view_mark);
        if (!(info & cave_flags.seen) && grid_in_level(y, x)) redraw_grid(y, x);
    }
    seen_before_count = 0;
}

// With the list emptied, the next recomputation has no seen-before grids and so remembers and
// redraws each grid it sees as new.
void clear_view_marks() {
    const uint16_t view_bits = cave_flags.seen | cave_flags.in_view | cave_flags.in_line_of_fire;
    const int count = view_grid_count < VIEW_GRID_LIST_SIZE ? view_grid_count : VIEW_GRID_LIST_SIZE;
    for (int i = 0; i < count; i++) {
        const uint16_t g = view_grid_list[i];
        if (!code_in_arrays(g)) continue;
        const int y = grid_code_row(g), x = grid_code_column(g);
        cave_info[y][x] &= static_cast<uint16_t>(~view_bits);
        if (grid_in_level(y, x)) redraw_grid(y, x);
    }
    view_grid_count = 0;
}
