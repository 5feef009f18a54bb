/*
 * Lays terrain, flags, doors, stairs, loot and monsters onto a level under construction, sending
 * its terrain writes through one checked setter. The global dun_data carries state between steps:
 * reset_dun_data sizes its block grid from the level's dimensions, so it has to run after those
 * are set and before find_room_space claims blocks. place_random_stairs tries the recorded nooks
 * before random grids. The scatter and vault fillers draw grids at random until their count or a
 * limit on tries is reached, so they may place fewer than asked. The vault fillers that change a
 * global depth or monster theme reset it before they return.
 */
#include "world/gen_support.h"

#include <algorithm>
#include <cassert>

#include "ui/messages.h"
#include "core/random.h"
#include "state/terrain.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "state/monster_list.h"
#include "objects/creation.h"
#include "world/gen_services.h"
#include "world/map_draw.h"
#include "world/gen_themes.h"
#include "world/grids.h"
#include "world/trap_list.h"

dun_data_record dun_data;

constexpr int RANDOM_GRID_CAP = 10000;

// Rows are indexed by gen_loop_kind, so their order has to follow the enum. The cap here only
// describes a loop: place_random_stairs, for one, carries its own 3000, and the two must be
// changed together.
std::array<gen_loop_stat, GEN_LOOP_COUNT> gen_loop_stats = {{
    {"scatter", RANDOM_GRID_CAP, 0, true},
    {"stairs", 3000, 0, false},
    {"player", RANDOM_GRID_CAP, 0, true},
    {"tunnel_steps", 400, 0, false},
    {"town_stairs", RANDOM_GRID_CAP, 0, true},
    {"pillar_size", RANDOM_GRID_CAP, 0, true},
    {"maze", RANDOM_GRID_CAP, 0, true},
    {"restarts", 100, 0, true},
}};

void note_loop_count(gen_loop_kind kind, int count) {
    gen_loop_stats[kind].max = std::max(gen_loop_stats[kind].max, count);
}

void reset_loop_stats() {
    for (gen_loop_stat& s : gen_loop_stats) s.max = 0;
}

void reset_dun_data() {
    dun_data = dun_data_record{};
    // Division drops a partial block at the edge, and the cap keeps indexes inside block_map. A
    // level 70 high gives 70 / 11 = 6 block rows; one 198 wide gives 18, cut to 14 columns.
    dun_data.block_rows = static_cast<int16_t>(std::min<int>(level_height / BLOCK_SIZE, DUN_BLOCK_ROWS_MAX));
    dun_data.block_cols = static_cast<int16_t>(std::min<int>(level_width / BLOCK_SIZE, DUN_BLOCK_COLS_MAX));
}

void gen_set_feat(int y, int x, int feature) {
    if (!grid_in_level(y, x)) {
        // With NDEBUG defined the assert vanishes and the return alone refuses the write.
        assert(!"generation wrote outside the level");
        return;
    }
    set_grid_feature(y, x, feature);
}

bool gen_feat_has(int y, int x, uint32_t flags) {
    // A grid outside the level has no flags, which lets callers probe neighbours without a bounds
    // check of their own.
    if (!grid_in_level(y, x)) return false;
    return (feature_list[cave_feat[y][x]].flags & flags) == flags;
}

int neighbor_floor_feat(int y, int x) {
    // The random start with wrap-around visits all eight neighbours once without favouring a fixed
    // direction: a start of 6 gives 6, 7, 0, 1 and so on to 5. The plain floor is the answer when
    // no neighbour is floor.
    const int start = random_below(8);
    for (int i = 0; i < 8; i++) {
        const grid_offset d = direction_offsets_ddd[(start + i) % 8];
        const int ny = y + d.y, nx = x + d.x;
        if (gen_feat_has(ny, nx, TF_FLOOR)) return cave_feat[ny][nx];
    }
    return feat.floor;
}

// Looks at the first four direction offsets only, so the result is 0 to 4; a neighbour outside the
// level does not count as a wall.
int next_to_walls(int y, int x) {
    int n = 0;
    for (int i = 0; i < 4; i++) {
        const grid_offset d = direction_offsets_ddd[i];
        if (gen_feat_has(y + d.y, x + d.x, TF_WALL)) n++;
    }
    return n;
}

bool mark_room_rect(int y1, int x1, int y2, int x2, bool lit) {
    // All four corners are tested before anything is written, so a refused room leaves no
    // half-marked area behind.
    if (!grid_in_level(y1, x1) || !grid_in_level(y2, x2) || !grid_in_level(y1, x2) || !grid_in_level(y2, x1))
        return false;
    // An inverted rectangle succeeds with nothing marked; x2 < x1 ends the same way because the
    // inner loop never runs.
    if (y2 < y1) return true;
    const uint16_t bits = lit ? (cave_flags.room | cave_flags.glowing) : cave_flags.room;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) cave_info[y][x] |= bits;
    return true;
}

void fill_rect(int y1, int x1, int y2, int x2, int feature) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) gen_set_feat(y, x, feature);
}

// Corners are written twice, which is harmless. If y2 < y1 the columns are skipped, but both rows
// are still drawn.
void draw_rect(int y1, int x1, int y2, int x2, int feature) {
    for (int y = y1; y <= y2; y++) {
        gen_set_feat(y, x1, feature);
        gen_set_feat(y, x2, feature);
    }
    for (int x = x1; x <= x2; x++) {
        gen_set_feat(y1, x, feature);
        gen_set_feat(y2, x, feature);
    }
}

void draw_plus(int y1, int x1, int y2, int x2, int feature) {
    // The midpoints round down, so columns 4 to 9 put the upright at 6.
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    for (int y = y1; y <= y2; y++) gen_set_feat(y, mx, feature);
    for (int x = x1; x <= x2; x++) gen_set_feat(my, x, feature);
}

// Skips grids outside the level one by one, so the rectangle may hang over the edge, where
// mark_room_rect would refuse it whole.
void or_rect_flags(int y1, int x1, int y2, int x2, uint16_t bits) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (grid_in_level(y, x)) cave_info[y][x] |= bits;
}

void place_door_on_side(int y1, int x1, int y2, int x2, int feature) {
    switch (random_below(4)) {
        case 0: gen_set_feat(y1, (x1 + x2) / 2, feature); break;
        case 1: gen_set_feat((y1 + y2) / 2, x1, feature); break;
        case 2: gen_set_feat(y2, (x1 + x2) / 2, feature); break;
        default: gen_set_feat((y1 + y2) / 2, x2, feature); break;
    }
}

void place_secret_door(int y, int x) { gen_set_feat(y, x, feat.secret_door); }
void place_closed_door(int y, int x) { gen_set_feat(y, x, feat.closed_door); }

// Of 400 rolls, 300 give a plain closed door, 98 a locked one and 2 a jammed one. The strength is
// added to the base feature, so the 7 locked and 8 jammed variants must have consecutive numbers.
// If divide_random_round yields 1, the offset is drawn from 0 to 2.
void place_locked_door(int y, int x) {
    const int depth = player->dungeon_level;
    const int r = random_below(400);
    if (r < 300) {
        gen_set_feat(y, x, feat.closed_door);
    } else if (r < 398) {
        gen_set_feat(y, x, feat.locked_door + random_below(std::min(divide_random_round(depth, 12) + 2, 7)));
    } else {
        gen_set_feat(y, x, feat.jammed_door + random_below(std::min(divide_random_round(depth, 12) + 2, 8)));
    }
}

// Gives 30% open, 10% broken and 20% secret doors. The other 40% go to place_locked_door, which
// turns three quarters of them into plain closed doors.
void place_random_door(int y, int x) {
    const int r = random_below(1000);
    if (r < 300) {
        gen_set_feat(y, x, feat.open_door);
    } else if (r < 400) {
        gen_set_feat(y, x, feat.broken_door);
    } else if (r < 600) {
        gen_set_feat(y, x, feat.secret_door);
    } else {
        place_locked_door(y, x);
    }
}

int choose_stair_kind() {
    const int depth = player->dungeon_level;
    // A shaft needs depth 5 or more, no quest one level up, and a won coin toss.
    if (depth > 4 && quest_kind_at_depth(depth - 1) == 0 && random_below(2) == 0) return feat.up_shaft;
    return feat.up_staircase;
}

static bool random_level_grid(int* y, int* x) {
    *y = random_below(level_height);
    *x = random_below(level_width);
    return true;
}

void place_random_stairs(int kind, int count, int walls) {
    const int depth = player->dungeon_level;
    for (int i = 0; i < count; i++) {
        // Each staircase gets 3000 tries; if all of them fail it is silently left out and the next
        // one starts over from the first nook.
        for (int j = 0; j < 3000; j++) {
            // The demand for walls loosens as tries run out. With walls at 3 and 10 nooks, tries 0
            // to 10 need 3 walls, 11 to 1000 need 2, 1001 to 2000 need 1, and later ones none.
            int need = walls;
            if (j > dun_data.nook_count) need = std::min(need, 2);
            if (j > 1000) need = std::min(need, 1);
            if (j > 2000) need = 0;
            int y = 0, x = 0;
            if (j < dun_data.nook_count) {
                y = dun_data.nooks[j].y;
                x = dun_data.nooks[j].x;
            } else {
                random_level_grid(&y, &x);
            }
            note_loop_count(GEN_LOOP_STAIRS, j + 1);
            if (!gen_feat_has(y, x, TF_FLOOR) || gen_grid_occupied(y, x)) continue;
            // A staircase never covers a trap.
            if (cave_info[y][x] & cave_flags.has_trap) continue;
            if (next_to_walls(y, x) < need) continue;

            int placed = kind;
            // Depth overrides the requested kind: only down from depth 0, only up on a quest level
            // or below 126. Elsewhere the first staircase is exactly what was asked for.
            if (depth == 0) {
                placed = feat.down_staircase;
            } else if (quest_kind_at_depth(depth) == 1 || depth > 126) {
                placed = choose_stair_kind();
            } else if (i > 0) {
                if (kind == feat.up_staircase) {
                    placed = choose_stair_kind();
                } else if (kind == feat.down_staircase && depth >= 5 && depth <= 125 &&
                           quest_kind_at_depth(depth + 1) == 0 && random_below(2) == 0) {
                    placed = feat.down_shaft;
                }
                // Carrying the choice forward means that once a shaft comes up, the remaining
                // staircases of this call are shafts too, since kind no longer equals a plain
                // staircase.
                kind = placed;
            }
            gen_set_feat(y, x, placed);
            break;
        }
    }
}

static bool scatter_grid_suits(int y, int x, int where, int what) {
    // Being in a corridor means no more than lacking the room flag; the terrain test below does
    // the rest.
    const bool in_room = (cave_info[y][x] & cave_flags.room) != 0;
    if (where == 1 && in_room) return false;
    if (where == 2 && !in_room) return false;
    if (what == 3) return trap_placement_allowed(y, x);
    return gen_feat_has(y, x, TF_OBJECT);
}

int scatter_level_things(int where, int what, int count) {
    const int depth = player->dungeon_level;
    int placed = 0;
    int draws = 0;
    // A level without a grid of the wanted kind leaves the rest out.
    while (placed < count && draws < RANDOM_GRID_CAP) {
        draws++;
        int y = 0, x = 0;
        random_level_grid(&y, &x);
        if (!scatter_grid_suits(y, x, where, what)) continue;
        switch (what) {
            case 1:
                gen_set_feat(y, x, feat.rubble);
                if (random_below(25) == 0) set_random_trap(y, x, TRAP_LOOSE_ROCK, depth);
                break;
            case 2: set_random_trap(y, x, TRAP_LOOSE_ROCK, depth); break;
            case 3: set_random_trap(y, x, -1, depth); break;
            case 4: gen_put_gold(y, x); break;
            case 5: gen_put_random_object(y, x); break;
            case 6: gen_put_boulder(y, x, depth); break;
            case 7: gen_put_mushroom(y, x); break;
            default: break;
        }
        // Counts suitable grids used, without asking whether the call above really put something
        // down.
        placed++;
    }
    note_loop_count(GEN_LOOP_SCATTER, draws);
    return placed;
}

// A grid of the box around (y, x); false after 10 draws outside the level.
static bool draw_box_grid(int y, int x, int dy, int dx, int* gy, int* gx) {
    // Offsets are symmetric: dy = 2 draws 0 to 4 and subtracts 2, giving -2 to 2. Terrain is left
    // to the caller.
    for (int n = 0; n < 10; n++) {
        *gy = y + random_below(2 * dy + 1) - dy;
        *gx = x + random_below(2 * dx + 1) - dx;
        if (grid_in_level(*gy, *gx)) return true;
    }
    return false;
}

void vault_objects(int depth, int count, int y, int x, int dy, int dx) {
    // The placing calls take no depth, so it is handed over in the global object_depth; the early
    // exit is a break so that the restore at the end still runs.
    const int16_t saved = object_depth;
    object_depth = static_cast<int16_t>(depth);
    int placed = 0;
    int failures = 0;
    // Gives up after 50 misses in a row, or 49 once something was placed, because a success sets
    // failures to 1 and not 0.
    while (placed < count && failures <= 49) {
        int gy = 0, gx = 0;
        if (!draw_box_grid(y, x, dy, dx, &gy, &gx)) break;
        if (gen_feat_has(gy, gx, TF_OBJECT)) {
            if (random_below(3) != 0) {
                gen_put_random_object(gy, gx);
            } else {
                gen_put_gold(gy, gx);
            }
            placed++;
            failures = 1;
        } else {
            failures++;
        }
    }
    object_depth = saved;
}

void vault_traps(int count, int y, int x, int dy, int dx, int kind) {
    if (!grid_in_level(y, x) || count <= 0) return;
    const int depth = player->dungeon_level;
    int placed = 0;
    int failures = 0;
    while (placed < count && failures <= 99) {
        int gy = 0, gx = 0;
        if (!draw_box_grid(y, x, dy, dx, &gy, &gx)) break;
        if (set_random_trap(gy, gx, kind, depth)) {
            placed++;
            failures = 1;
        } else {
            failures++;
        }
    }
}

void vault_monsters(int theme, int depth, int count, int y, int x, int dy, int dx) {
    const int start_size = gen_monster_list_size();
    const int16_t saved_level = monster_level;
    // Installs a global race filter without uniques. The end of the function clears it instead of
    // restoring an earlier theme, so a caller with its own theme must set it again.
    set_monster_theme(theme, depth, nullptr, false);
    monster_level = static_cast<int16_t>(depth);
    int placed = 0;
    int failures = 0;
    while (placed < count && failures <= 49) {
        // One spawn can add several monsters, so growth of the list is limited as well: for a
        // count of 4, spawning stops once more than 8 were added. The test comes before a spawn,
        // so the last one may overshoot.
        if (gen_monster_list_size() - start_size > 2 * count) break;
        int gy = 0, gx = 0;
        if (!draw_box_grid(y, x, dy, dx, &gy, &gx)) break;
        if (gen_feat_has(gy, gx, TF_PASSABLE) && gen_spawn_random_monster_at(gy, gx, true, true)) {
            placed++;
            failures = 1;
        } else {
            failures++;
        }
    }
    set_monster_theme(0, 0, nullptr, false);
    monster_level = saved_level;
}

void wreck_level_areas(bool announce) {
    if (announce && (player->score_flags & score_flags.note_levels)) message_show("Destroyed Level");
    // Wrecks 2 to 6 areas when announced, otherwise 5 to 10.
    const int areas = announce ? 2 + random_below(5) : 5 + random_below(6);
    for (int n = 0; n < areas; n++) {
        // Keeps centres at least 5 grids from the edge; the level must be more than 10 grids in
        // each direction for the range to be positive.
        const int cx = 5 + random_below(level_width - 10);
        const int cy = 5 + random_below(level_height - 10);
        for (int y = cy - 15; y <= cy + 15; y++) {
            for (int x = cx - 15; x <= cx + 15; x++) {
                if (!grid_in_interior(y, x)) continue;
                if (grid_distance(y, x, cy, cx) > 15) continue;
                if (cave_monster_index[y][x] != 0) continue;
                if (y == player->pos_y && x == player->pos_x) continue;
                if (!grid_is_clearable(y, x)) continue;
                // The pile goes first, while the grid is still open, because the new terrain may
                // be solid rock.
                clear_grid_pile(y, x);
                // Out of 200: 10% granite, 20% quartz, 10% magma, 25% rubble and 35% floor copied
                // from a neighbour.
                const int r = random_below(200);
                int f;
                if (r < 20) {
                    f = feat.granite;
                } else if (r < 60) {
                    f = feat.quartz;
                } else if (r < 80) {
                    f = feat.magma;
                } else if (r < 130) {
                    f = feat.rubble;
                } else {
                    f = neighbor_floor_feat(y, x);
                }
                gen_set_feat(y, x, f);
                // A trap buried in rock would be unreachable.
                if ((cave_info[y][x] & cave_flags.has_trap) && !gen_feat_has(y, x, TF_TRAP)) remove_trap(y, x, -1);
                // Without the room flag these grids count as corridors for scatter_level_things.
                cave_info[y][x] &= static_cast<uint16_t>(~(cave_flags.glowing | cave_flags.vault | cave_flags.room));
            }
        }
    }
}

bool find_room_space(int* cy, int* cx, int height, int width) {
    // Sizes round up to whole blocks: a height of 11 takes one row, 12 takes two.
    const int rows = (height - 1) / BLOCK_SIZE + 1;
    const int cols = (width - 1) / BLOCK_SIZE + 1;
    const int block_rows = dun_data.block_rows;
    const int block_cols = dun_data.block_cols;
    for (int attempt = 0; attempt < 25; attempt++) {
        int by = block_rows - rows > 0 ? random_below(block_rows - rows) : 0;
        int bx = block_cols - cols > 0 ? random_below(block_cols - cols) : 0;
        bool skip_wide = false;
        // Blocks are grouped in threes across the level. A two-block room starting at column 5
        // would straddle two groups, so it moves to 4 or 6; widths divisible by three snap to a
        // group's start, 4 to 3 and 5 to 6.
        if (cols == 2 && bx % 3 == 2) {
            bx += random_below(2) ? 1 : -1;
            skip_wide = true;
        } else if (cols % 3 == 0) {
            if (bx % 3 == 1) bx--;
            else if (bx % 3 == 2) bx++;
        }
        if (!skip_wide && cols > 3) {
            // Wide rooms are pushed outwards, away from the middle. Among 14 columns, a 5-wide
            // room at 8 moves to 9, while one at 2 moves to 0.
            if (bx + cols / 2 > block_cols / 2) {
                if (bx % 3 == 1) bx++;
                else if (bx % 3 == 2 && cols % 3 == 2) bx++;
            } else {
                if (bx % 3 == 1) bx--;
                else if (bx % 3 == 2 && cols % 3 == 2) bx -= 2;
            }
        }
        // A shift to the right adds at most 1 to a start of at most block_cols - cols - 1, so this
        // rejects only rooms larger than the block grid, on every attempt.
        if (by < 0 || by + rows > block_rows || bx < 0 || bx + cols > block_cols) continue;
        bool free = true;
        for (int r = by; r < by + rows && free; r++)
            for (int c = bx; c < bx + cols; c++)
                if (dun_data.block_map[r][c]) {
                    free = false;
                    break;
                }
        if (!free) continue;

        *cy = ((by + by + rows) * BLOCK_SIZE) / 2;
        *cx = ((bx + bx + cols) * BLOCK_SIZE) / 2;
        // With the list full the room is still granted, only without a centre of its own. The
        // largest centre stays below 14 * 11 = 154, so a byte holds it.
        if (dun_data.centre_count < DUN_CENTRES_MAX) {
            dun_data.centres[dun_data.centre_count] = {static_cast<uint8_t>(*cy), static_cast<uint8_t>(*cx)};
            dun_data.centre_count++;
        }
        // Stored after the increment, the value is the centre's index plus one, which leaves 0 to
        // mean a free block.
        for (int r = by; r < by + rows; r++)
            for (int c = bx; c < bx + cols; c++) dun_data.block_map[r][c] = dun_data.centre_count;
        return true;
    }
    return false;
}
