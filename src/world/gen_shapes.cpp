/*
 * Carves irregular shapes into the level: starburst rooms, lakes and patches, mineral veins and
 * mazes. A starburst is a ring of arcs with a start angle and a radius; make_starburst_arcs draws
 * the ring, and build_starburst keeps a grid when its distance from the centre is within the
 * radius of the arc its angle falls in. dig_mineral_vein reuses that scan by switching the
 * streamer variables on around the call, while build_inner_starburst just chooses a centre and a
 * size for it. make_ragged_blast_outline returns the arcs without touching the map, and build_maze
 * works on its own lattice of cells.
 */
#include "world/gen_shapes.h"

#include <algorithm>
#include <cstdlib>

#include "core/numeric.h"
#include "core/random.h"
#include "state/terrain.h"
#include "world/gen_services.h"
#include "world/gen_support.h"
#include "world/grids.h"

// Read in a circle during a vein: 1 places the mineral, 0 leaves the granite as a gap.
const std::array<uint8_t, STREAMER_PATTERN_SIZE> streamer_pattern = {
    1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1,
    1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0,
};

namespace {

// Changes what build_starburst does with a grid, so it must be true only while dig_mineral_vein's
// call runs.
bool streamer_mode = false;
int streamer_position = 0;
int treasure_rate = 0;
// Vein grids left until the next treasure: at 3, two plain grids follow and the third holds
// treasure. A negative value never reaches 0.
int treasure_countdown = 0;

constexpr int MAX_ARCS = STARBURST_MAX_ARCS;

// Folds an angle into a weight from 0 to 60: 0 and 120 give 0, 60 and 180 give 60, 90 gives 30.
// The caller uses it to blend width (weight 0) with height (weight 60). Midpoints slightly over
// 240 wrap round to small weights.
int fold_angle(int m) {
    if (m <= 59) return m;
    if (m <= 119) return 120 - m;
    if (m <= 180) return m - 120;
    if (m <= 239) return 240 - m;
    return m - 240;
}

}  // namespace

// The arc list of a starburst of h x w: n arcs, each from its start angle
// (240ths of a turn) with its radius.
static void make_starburst_arcs(int h, int w, int n, bool circular, int max_jump, int* start, int* radius) {
    int s = 0;
    for (int i = 1; i <= n; i++) {
        // The end of arc i is held between i/n of 240 and i/n of 240 + n. Starts therefore rise
        // steadily, which the arc search relies on, and the last arc reaches at least 240, closing
        // the turn.
        int e = std::max(s + divide_random_round(240, n), 240 * i / n);
        e = std::min(e, (240 + n) * i / n);
        const int m = fold_angle((s + e) / 2);
        const int R = m * h + (60 - m) * w;
        int r;
        if (circular) {
            r = m == 60 ? 0 : R / 120 - 1;
        } else {
            // For a 22 by 22 shape R / 60 is 22, so low is 5 and the radius falls in 5 to 11, half
            // the side at most.
            const int low = (R / 60 - 1) / 4;
            r = low + random_below(R / 120 - low + 1);
            if (i > 1 && R / 60 > 0) {
                const int prev = radius[i - 2];
                // Neighbours may differ by max_jump at most: with a limit of 4, a draw of 11 after
                // 5 becomes 9. An equal draw moves by one, so the edge stays ragged.
                if (std::abs(r - prev) > max_jump) {
                    r = r < prev ? prev - max_jump : prev + max_jump;
                } else if (r == prev) {
                    r = random_below(2) ? prev - 1 : prev + 1;
                }
            }
        }
        start[i - 1] = s;
        radius[i - 1] = r;
        s = e;
    }
    // The last arc borders the first, a pair the loop never compares.
    if (!circular && std::abs(radius[n - 1] - radius[0]) > max_jump) {
        radius[n - 1] = radius[n - 1] < radius[0] ? radius[0] - max_jump : radius[0] + max_jump;
    }
}

// The corners are inclusive but only the grids strictly between them are carved, leaving a border
// for walls. False means nothing was changed; true means the scan ran, even if no grid qualified.
bool build_starburst(int y1, int x1, int y2, int x2, bool lit, int feature, bool special) {
    // A negative corner would reach outside the level.
    if (y1 < 0 || x1 < 0) return false;
    if (y1 >= level_height || y2 >= level_height || x1 >= level_width || x2 >= level_width) return false;
    if (y2 - y1 <= 1 || x2 - x1 <= 1) return false;

    const int h = y2 - y1 + 1;
    const int w = x2 - x1 + 1;
    const int cy = y1 + h / 2;
    const int cx = x1 + w / 2;
    const int max_jump = divide_random_round(h + w, 22) + 2;
    // angle_table covers offsets of -20 to 20, so large shapes are shrunk to fit. With a side of
    // 60 the scale is 16 and an offset of 30 becomes 18; a scale of 10 leaves offsets as they are.
    const int scale = (h > 40 || w > 40) ? std::max(h, w) / 4 + 1 : 10;

    int n;
    bool circular = false;
    if (special && h > 11 && w > 11 && random_below(15) == 0) {
        circular = true;
        n = 12;
    } else {
        const int a = h * w;
        // Larger areas get more arcs: 20 by 20 gives 5 + 5 plus 0 to 6, so 10 to 16 before the
        // clamp, whose upper end is the size of the arrays.
        if (a <= 14) n = 4;
        else if (a <= 29) n = 6;
        else n = std::clamp(random_below(7) + a / 80 + 5, 8, MAX_ARCS);
    }

    std::array<int, MAX_ARCS> start{};
    std::array<int, MAX_ARCS> radius{};
    make_starburst_arcs(h, w, n, circular, max_jump, start.data(), radius.data());

    const uint32_t fflags = feature_list[feature].flags;
    const bool lake = feature == feat.lava || feature == feat.water;
    bool confined = false;
    if (lake) {
        spread_temp_grids(cy, cx, std::max(h, w), false);
        // With more than four grids marked, the lake is held to marked grids; with fewer the marks
        // are ignored.
        confined = temp_grid_list.count > 4;
    }

    const bool circular_floor = circular && (fflags & TF_FLOOR);
    // Flags four 2 by 2 blocks diagonal to the centre. The scan below skips vault grids, so they
    // stay as pillars around a cross of floor.
    if (circular_floor && gen_feat_has(cy + 1, cx + 1, TF_WALL)) {
        const int rows[4] = {cy - 2, cy - 1, cy + 1, cy + 2};
        const int cols[4] = {cx - 2, cx - 1, cx + 1, cx + 2};
        for (int ry : rows)
            for (int rx : cols)
                if (grid_in_level(ry, rx)) cave_info[ry][rx] |= cave_flags.vault;
    }

    for (int y = y1 + 1; y < y2; y++) {
        for (int x = x1 + 1; x < x2; x++) {
            if (cave_info[y][x] & cave_flags.vault) continue;
            if (gen_grid_occupied(y, x)) continue;
            const int d = grid_distance(y, x, cy, cx);
            if (d >= scale * 21 / 10) continue;
            const int ay = (y - cy) * 10 / scale;
            const int ax = (x - cx) * 10 / scale;
            if (ay < -20 || ay > 20 || ax < -20 || ax > 20) continue;
            const int angle = angle_table[ay + 20][ax + 20];
            int arc = 0;
            // The last start not beyond the angle wins: with starts 0, 30 and 60, angle 45 belongs
            // to arc 1.
            for (int i = 0; i < n; i++)
                if (start[i] <= angle) arc = i;
            if (d > radius[arc]) continue;

            const uint32_t here = feature_list[cave_feat[y][x]].flags;
            if (streamer_mode) {
                // Skipped grids do not advance the pattern or the countdown, so both count
                // eligible granite alone.
                if (!(here & TF_GRANITE) || (here & TF_DOOR_ANY)) continue;
                streamer_position = (streamer_position + 1) % STREAMER_PATTERN_SIZE;
                if (!streamer_pattern[streamer_position]) continue;
                if (treasure_countdown > 0) treasure_countdown--;
                if (treasure_countdown != 0) {
                    gen_set_feat(y, x, feature);
                } else {
                    gen_set_feat(y, x, feature == feat.magma ? feat.magma_treasure : feat.quartz_treasure);
                    if (treasure_rate > 0) treasure_countdown = random_below(2 * treasure_rate) + 1;
                }
            } else if (!(fflags & TF_FLOOR) && (fflags & TF_PASSABLE)) {
                if (feature == feat.trees || feature == feat.rubble) {
                    // Thins the patch outwards: with radius 5 the chance is 6 in 10 at the centre
                    // and 1 in 10 at distance 5.
                    if ((here & TF_FLOOR) && random_below(radius[arc] + 5) + 1 >= d + 5) gen_set_feat(y, x, feature);
                } else if (lake) {
                    if ((here & TF_FLOOR) && (!confined || (cave_info[y][x] & cave_flags.temp_mark)))
                        gen_set_feat(y, x, feature);
                } else {
                    gen_set_feat(y, x, feature);
                }
                if (lit) cave_info[y][x] |= cave_flags.glowing;
            } else {
                gen_set_feat(y, x, feature);
                if (fflags & TF_FLOOR) cave_info[y][x] |= cave_flags.room;
                else cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.room);
                if (lit) cave_info[y][x] |= cave_flags.glowing;
                else cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.glowing);
            }
        }
    }

    // Doors come after the scan, which would otherwise carve floor over them.
    if (circular_floor && random_below(4) == 0) {
        place_random_door(cy + 1, cx);
        place_random_door(cy - 1, cx);
        place_random_door(cy, cx + 1);
        place_random_door(cy, cx - 1);
    }

    // Walls need a second pass: done during carving, granite still waiting to become floor would
    // already have been turned into outer wall.
    if (feature == feat.granite || (fflags & TF_FLOOR)) {
        for (int y = y1 + 1; y < y2; y++) {
            for (int x = x1 + 1; x < x2; x++) {
                if (!gen_feat_has(y, x, TF_FLOOR)) continue;
                for (int i = 0; i < 8; i++) {
                    const int ny = y + direction_offsets_ddd[i].y, nx = x + direction_offsets_ddd[i].x;
                    if (!grid_in_level(ny, nx)) continue;
                    cave_info[ny][nx] |= cave_flags.room;
                    if (lit) cave_info[ny][nx] |= cave_flags.glowing;
                    if (cave_feat[ny][nx] == feat.granite) gen_set_feat(ny, nx, feat.outer_wall);
                }
            }
        }
    }

    if (temp_grid_list.count) clear_temp_grids();
    return true;
}

void dig_mineral_vein(int feature, int rate) {
    const int m = std::min<int>(level_height, level_width);
    const int base = m / 6;
    // Both sides are drawn from the shorter level dimension, so the vein fits either way: for 66
    // by 198 they run from 11 to 33.
    const int extra = m / 2 - base + 1;
    const int height = base + random_below(extra);
    const int width = base + random_below(extra);
    const int top = random_below(level_height - height);
    const int left = random_below(level_width - width);
    streamer_position = random_below(STREAMER_PATTERN_SIZE);
    treasure_rate = rate;
    // A positive rate draws 1 to twice the rate, here and after each treasure. Rate 0 makes every
    // vein grid treasure, and a negative rate none.
    treasure_countdown = rate > 0 ? random_below(2 * rate) + 1 : rate;
    streamer_mode = true;
    build_starburst(top, left, top + height - 1, left + width - 1, false, feature, false);
    streamer_mode = false;
}

bool build_inner_starburst(int y1, int x1, int y2, int x2, int feature) {
    const int H = y2 - y1;
    const int W = x2 - x1;
    if (H <= 1 || W <= 1) return false;
    int y = 0, x = 0;
    // Looks up to 50 times for floor or water as the centre; if none turns up, the last grid tried
    // is used.
    for (int n = 0; n < 50; n++) {
        y = y1 + 1 + random_below(H - 1) + random_below(2);
        x = x1 + 1 + random_below(W - 1) + random_below(2);
        if (gen_feat_has(y, x, TF_FLOOR) || (grid_in_level(y, x) && cave_feat[y][x] == feat.water)) break;
    }
    int height, width;
    // Neither side may exceed twice the other: 30 high by 5 wide becomes 10 by 5. Around an
    // off-centre point the shape can pass the given rectangle, and build_starburst refuses it if
    // it leaves the level.
    if (2 * W < H) {
        height = 2 * W;
        width = W;
    } else {
        height = H;
        width = std::min(W, 2 * H);
    }
    return build_starburst(y - (height + 1) / 2, x - (width + 1) / 2, y + height / 2, x + width / 2, false, feature,
                           false);
}

void build_maze(int y1, int x1, int y2, int x2, int wall, int floor) {
    fill_rect(y1, x1, y2, x2, wall);
    // Cells sit at odd offsets with walls between them: corners 0 and 10 give five cells, at 1, 3,
    // 5, 7 and 9. An odd span leaves one extra line of wall at the far side.
    const int rows = (y2 - y1) / 2;
    const int cols = (x2 - x1) / 2;
    if (rows <= 0 || cols <= 0) return;
    auto cell_y = [&](int r) { return y1 + 2 * r + 1; };
    auto cell_x = [&](int c) { return x1 + 2 * c + 1; };
    auto is_wall = [&](int r, int c) { return cave_feat[cell_y(r)][cell_x(c)] == wall; };

    int left = rows * cols - 1;
    gen_set_feat(cell_y(random_below(rows)), cell_x(random_below(cols)), floor);
    // A maze whose walls equal its floors could never finish; the cap stops it.
    int rounds = 0;
    while (left > 0 && rounds < 10000) {
        rounds++;
        int r = random_below(rows);
        int c = random_below(cols);
        if (is_wall(r, c)) continue;
        // The target merely ends the walk; steps are random and do not head for it. A walk with no
        // closed neighbour stops early, and the next round starts from another open cell.
        const int tr = random_below(rows);
        const int tc = random_below(cols);
        while (!(r == tr && c == tc)) {
            static constexpr int dr[4] = {-1, 1, 0, 0};
            static constexpr int dc[4] = {0, 0, -1, 1};
            int choices[4];
            int k = 0;
            for (int i = 0; i < 4; i++) {
                const int nr = r + dr[i], nc = c + dc[i];
                if (nr < 0 || nr >= rows || nc < 0 || nc >= cols) continue;
                if (is_wall(nr, nc)) choices[k++] = i;
            }
            if (k == 0) break;
            const int i = choices[random_below(k)];
            // Opens the wall halfway to the neighbour, so it must precede the move of r and c. As
            // only closed cells are entered, no loop forms and two open cells are joined by
            // exactly one path.
            gen_set_feat(cell_y(r) + dr[i], cell_x(c) + dc[i], floor);
            r += dr[i];
            c += dc[i];
            gen_set_feat(cell_y(r), cell_x(c), floor);
            left--;
        }
    }
    note_loop_count(GEN_LOOP_MAZE, rounds);
}

void set_feat_guarded(int y, int x, int feature) {
    // Protects the level's outermost ring, and keeps the array read below in range.
    if (y < 1 || x < 1 || y >= level_height - 1 || x >= level_width - 1) return;
    if (cave_feat[y][x] == feat.outer_wall) return;
    gen_set_feat(y, x, feature);
}

// Both arrays must have room for MAX_ARCS entries; the return value tells how many were filled.
int make_ragged_blast_outline(int size, int* start, int* radius) {
    const int h = size, w = size;
    const int max_jump = divide_random_round(h + w, 22) + 2;
    const int a = h * w;
    int n;
    if (a <= 14) n = 4;
    else if (a <= 29) n = 6;
    else n = std::clamp(random_below(7) + a / 80 + 5, 8, MAX_ARCS);
    make_starburst_arcs(h, w, n, false, max_jump, start, radius);
    return n;
}
