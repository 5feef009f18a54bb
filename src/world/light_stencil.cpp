/*
 * Lights grids around a point using a table worked out in advance instead of tracing lines of
 * sight during play. For each offset within radius 5 the table holds the grids that must be
 * transparent for light to get there, found by running the sight walk once over open ground.
 * mark_grids_in_radius takes the leading part of the table that fits the radius, tests those grids
 * against the real level, and adds what is reached to the shared list of lit grids. The list grows
 * from one light to the next and is not emptied here.
 */
#include "world/light_stencil.h"

#include "state/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"

int player_lit_grid_count = 0;

namespace {

constexpr int cabs(int v) { return v < 0 ? -v : v; }
constexpr int csign(int v) { return v < 0 ? -1 : 1; }
// The longer side plus half the shorter, rounded down: (3, 2) is 4 away and (1, 1) is 1.
constexpr int cdistance(int dy, int dx) {
    const int ay = cabs(dy), ax = cabs(dx);
    return ay > ax ? ay + ax / 2 : ax + ay / 2;
}

// The grids the line-of-sight walk tests between (0, 0) and (dy, dx) when
// every grid is transparent: exactly the grids that must be transparent.
constexpr void add_los_conditions(light_offset_entry& e) {
    const int dy = e.dy, dx = e.dx;
    const int ay = cabs(dy), ax = cabs(dx);
    auto add = [&e](int y, int x) {
        e.conditions[e.condition_count][0] = static_cast<int8_t>(y);
        e.conditions[e.condition_count][1] = static_cast<int8_t>(x);
        e.condition_count++;
    };
    e.condition_count = 0;
    if (ay < 2 && ax < 2) return;
    if (dx == 0) {
        for (int y = csign(dy); y != dy; y += csign(dy)) add(y, 0);
        return;
    }
    if (dy == 0) {
        for (int x = csign(dx); x != dx; x += csign(dx)) add(0, x);
        return;
    }
    const int sy = csign(dy), sx = csign(dx);
    // A knight's move needs only the corner grid on the first grid's side;
    // the general walk tests that grid first.
    if (ax == 1 && ay == 2) {
        add(sy, 0);
        return;
    }
    if (ay == 1 && ax == 2) {
        add(0, sx);
        return;
    }
    // q tracks how far the line has drifted sideways, scaled to stay in whole numbers: full is one
    // grid and half is the edge between two. For (2, 3), half is 6 and q starts at 4, giving the
    // conditions (0, 1), (1, 1), (1, 2) and (2, 2).
    const int half = ax * ay, full = 2 * half;
    if (ax >= ay) {
        int q = ay * ay;
        const int m = 2 * q;
        int tx = sx, ty = 0;
        // Holds for exact diagonals, which begin on the corner: (2, 2) needs only (1, 1).
        if (q == half) {
            ty = sy;
            q -= full;
        }
        while (tx != dx) {
            add(ty, tx);
            q += m;
            if (q < half) {
                tx += sx;
            } else if (q > half) {
                // The line crosses into the next row within this column, so both grids must be
                // transparent.
                ty += sy;
                add(ty, tx);
                q -= full;
                tx += sx;
            } else {
                // The line passes exactly through a corner, so it steps diagonally without testing
                // a side grid.
                ty += sy;
                q -= full;
                tx += sx;
            }
        }
    } else {
        // The same walk with rows and columns exchanged, for lines steeper than a diagonal.
        int q = ax * ax;
        const int m = 2 * q;
        int ty = sy, tx = 0;
        if (q == half) {
            tx = sx;
            q -= full;
        }
        while (ty != dy) {
            add(ty, tx);
            q += m;
            if (q < half) {
                ty += sy;
            } else if (q > half) {
                tx += sx;
                add(ty, tx);
                q -= full;
                ty += sy;
            } else {
                tx += sx;
                q -= full;
                ty += sy;
            }
        }
    }
}

constexpr std::array<light_offset_entry, LIGHT_OFFSET_COUNT> build_light_offsets() {
    std::array<light_offset_entry, LIGHT_OFFSET_COUNT> t{};
    int n = 0;
    // Looping over the distance first sorts the table, so the grids of a smaller radius are a
    // prefix of it. Corners such as (5, 5), 7 away, match no distance and are left out.
    for (int d = 0; d <= LIGHT_MAX_RADIUS; d++) {
        for (int dy = -LIGHT_MAX_RADIUS; dy <= LIGHT_MAX_RADIUS; dy++) {
            for (int dx = -LIGHT_MAX_RADIUS; dx <= LIGHT_MAX_RADIUS; dx++) {
                if (cdistance(dy, dx) != d) continue;
                light_offset_entry& e = t[n++];
                e.dy = static_cast<int8_t>(dy);
                e.dx = static_cast<int8_t>(dx);
                add_los_conditions(e);
            }
        }
    }
    return t;
}

constexpr int count_within(int r) {
    int n = 0;
    for (int dy = -LIGHT_MAX_RADIUS; dy <= LIGHT_MAX_RADIUS; dy++)
        for (int dx = -LIGHT_MAX_RADIUS; dx <= LIGHT_MAX_RADIUS; dx++) n += cdistance(dy, dx) <= r;
    return n;
}
// The table is filled without a bounds check, so its size must equal the number of offsets within
// the largest radius.
static_assert(count_within(0) == 1 && count_within(1) == 9 && count_within(2) == 21 && count_within(3) == 37 &&
              count_within(4) == 61 && count_within(5) == LIGHT_OFFSET_COUNT);

}  // namespace

const std::array<light_offset_entry, LIGHT_OFFSET_COUNT> light_offsets = build_light_offsets();

// Gives the length of the table prefix to walk. Clamping keeps the index valid: a larger radius
// acts as 5 and a negative one lights nothing.
int light_offsets_within(int radius) {
    if (radius < 0) return 0;
    if (radius > LIGHT_MAX_RADIUS) radius = LIGHT_MAX_RADIUS;
    return grids_within_radius[radius];
}

void mark_grids_in_radius(int y, int x, int radius) {
    if (radius < 0 || !cave_info || !player_lit_grids) return;
    const int n = light_offsets_within(radius);
    for (int i = 0; i < n; i++) {
        const light_offset_entry& e = light_offsets[i];
        const int gy = y + e.dy, gx = x + e.dx;
        if (!grid_in_level(gy, gx)) continue;
        bool reached = true;
        for (int c = 0; c < e.condition_count && reached; c++) {
            const int cy = y + e.conditions[c][0], cx = x + e.conditions[c][1];
            // Conditions off the level do not block. For a light at (10, 10), the offset (2, 1)
            // depends on (11, 10).
            if (grid_in_level(cy, cx) && !(cave_info[cy][cx] & cave_flags.transparent)) reached = false;
        }
        if (!reached) continue;
        // A grid lit by an earlier light is listed once.
        if (cave_info[gy][gx] & cave_flags.torch_lit) continue;
        // Stops before setting the bit, so a grid is not marked here without being listed; code
        // that unlights through the list would otherwise miss it.
        if (player_lit_grid_count >= PLAYER_LIT_GRID_LIST_SIZE) return;
        cave_info[gy][gx] |= cave_flags.torch_lit;
        player_lit_grids[player_lit_grid_count++] = grid_code(gy, gx);
        redraw_grid(gy, gx);
    }
}
