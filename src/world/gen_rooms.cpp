/*
 * Builds single rooms for a dungeon level, from plain rectangles to monster pits and chamber
 * complexes. build_room_of_type is the dispatcher: it turns a type number into one builder call
 * and passes back false when no room was made. The builders defined here mostly share one path:
 * roll a size, ask find_room_space for a centre, mark the area as room, draw walls and then floor,
 * add features and contents, and finish with note_built_room. That last step appends to room_log,
 * the shared record of what was built. Themed builders also change the global monster theme, which
 * they must reset before returning.
 */
#include "world/gen_rooms.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "state/options.h"
#include "state/object_record.h"
#include "state/player_record.h"
#include "state/monster_list.h"
#include "objects/creation.h"
#include "world/gen_services.h"
#include "world/map_draw.h"
#include "world/gen_shapes.h"
#include "world/gen_support.h"
#include "world/gen_themes.h"
#include "world/gen_vaults.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/trap_list.h"

// Rows run from shallow to deep, and a builder picks a random position within one row, so a
// repeated code is more likely. In the first row '3' fills three of the first seven places, giving
// it 3 chances in 7 in a monster pit, which draws from those seven, and 3 in 13 in a room of
// chambers, which draws from all.
constexpr std::array<const char*, THEME_TABLE_ROWS> theme_rows = {
    "00333ky**1a2S", "033ooN1*Cfa2S", "03ooo&*%%SE2Z", "033oTTPphf%*Z", "03TT&PPpvd1S2", "00TPPNdphfvgZ",
    "03TPN&dpHE1*2", "00TPN&dphgE*Z", "0PN&&d*phvE*Z", "0NN&&D*ph*TBZ", "0NN&&D*phWG*Z", "0NN&&D*phv*DZ",
};
// Evaluated at compile time, so a row that is too short or too long stops the build instead of
// letting a random column read past the string's end.
constexpr bool theme_rows_complete() {
    for (const char* row : theme_rows)
        if (std::char_traits<char>::length(row) != THEME_TABLE_CODES) return false;
    return true;
}
static_assert(theme_rows_complete(), "every theme row holds 13 codes");
const std::array<const char*, THEME_TABLE_ROWS> monster_theme_table = theme_rows;

// Appended to by note_built_room; build_monster_pit also stores its sorted races here.
room_build_log room_log;

// Maps depth to a table row in bands of five levels, clamped at both ends. Depth 7 gives 9 / 5 - 1
// = 0, depth 8 gives 10 / 5 - 1 = 1, and depth 58 gives 60 / 5 - 1 = 11, the last row, which
// serves all deeper levels too.
int theme_table_row(int depth) { return std::clamp((depth + 2) / 5 - 1, 0, THEME_TABLE_ROWS - 1); }

// Once the log is full, further rooms are silently left out of it, though they still stand on the
// level. Coordinates are clamped to 0..255 because they are stored as bytes; type and variant are
// cast unclamped, so callers must keep them small.
void note_built_room(int type, int variant, int top, int left, int bottom, int right, int plan, int mirror) {
    if (room_log.count >= BUILT_ROOMS_MAX) return;
    auto clamp8 = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    room_log.rooms[room_log.count++] = {static_cast<uint8_t>(type), static_cast<uint8_t>(variant), clamp8(top),
                                        clamp8(left),
                                        clamp8(bottom),
                                        clamp8(right),
                                        static_cast<int16_t>(plan),
                                        static_cast<uint8_t>(mirror)};
}

namespace {

int depth_now() { return player->dungeon_level; }
// Compares a roll of 1..35 with the depth: level 1 is lit without fail, level 10 in 26 cases of
// 35, and from level 36 down no room is lit by this roll.
bool room_lit() { return random_below(35) + 1 >= depth_now(); }
// Guards the upright shapes: the builders swap height and width only when the map view has at
// least 33 rows.
bool tall_view() { return map_view_rows > 32; }
bool notes_on() { return (player->score_flags & score_flags.note_levels) != 0; }

// Interior with its walls marked, walled with outer wall and floored.
bool plain_rectangle(int top, int left, int bottom, int right, bool lit) {
    // Nothing has been drawn yet if the marking fails, so callers can simply return false. The
    // arguments bound the floor; the wall ring lies one grid outside them.
    if (!mark_room_rect(top - 1, left - 1, bottom + 1, right + 1, lit)) return false;
    draw_rect(top - 1, left - 1, bottom + 1, right + 1, feat.outer_wall);
    fill_rect(top, left, bottom, right, feat.floor);
    return true;
}

// Makes an irregular cave-like room, sometimes with a second, smaller burst of trees, water or
// rubble inside it. Sizes are multiples of 11, and two sizes are tried before giving up.
bool starburst_room() {
    int h = 0, w = 0, cy = 0, cx = 0;
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; attempt++) {
        // Only the first attempt may roll the largest shapes, up to 33 by 55. The second attempt
        // rolls among the other sizes.
        if (attempt == 0 && random_below(5) == 0) {
            h = random_below(2) ? 33 : 22;
            w = 33 + 11 * random_below(3);
        } else if (random_below(7) != 0) {
            h = random_below(3) == 0 ? 22 : 11;
            w = random_below(2) ? 33 : 22;
        } else {
            h = 22 + 11 * random_below(3);
            w = 11;
        }
        found = find_room_space(&cy, &cx, h, w);
    }
    if (!found) return false;
    const int top = cy - h / 2, left = cx - w / 2;
    if (!build_starburst(top, left, top + h - 1, left + w - 1, room_lit(), feat.floor, true)) return false;
    // Out of 50 rolls, 49 gives trees, 41 to 48 water and 39 or 40 rubble. The other 39 leave
    // inner at 0, which here means no inner patch.
    const int t = random_below(50);
    int inner = 0;
    if (t == 49) inner = feat.trees;
    else if (t >= 41) inner = feat.water;
    else if (t >= 39) inner = feat.rubble;
    if (inner) {
        // Each side is pulled in by less than a quarter of the room, so the patch keeps more than
        // half of each dimension. Sides are at least 11, so the quarter is at least 2 and the
        // random ranges are never empty.
        const int mr = random_below(w / 4), mb = random_below(h / 4), ml = random_below(w / 4), mt = random_below(h / 4);
        build_starburst(top + mt, left + ml, top + h - mb - 1, left + w - mr - 1, false, inner, false);
    }
    if (random_below(50) == 0) vault_traps(1 + random_below(6), cy, cx, h / 2, w / 2, TRAP_LOOSE_ROCK);
    vault_monsters('%', monster_level, 2, cy, cx, h, w);
    note_built_room(1, 1, top, left, top + h - 1, left + w - 1);
    return true;
}

// Lays a lattice of pillars, rows by cols at spacing a, in a rectangle sized to fit it. When keep
// is false the middle is floored over again afterwards, so only the wall stubs along the edge
// remain and the room has a notched outline.
bool pillared_room() {
    const bool keep = random_below(3) != 0;
    int a, b, c;
    if (random_below(4) != 0) {
        a = 2; b = 7; c = 3;
    } else {
        a = 3; b = 5; c = 2;
        if (!keep && random_below(4) == 0) {
            a = 4; b = 3; c = 1;
        }
    }
    // At least two rows and two columns, even for the widest spacing, where c is 1.
    const int cc = std::max(c, 2);
    int rows = cc, cols = cc, v = 2, o = 1, H = 0, W = 0;
    int draws = 0;
    bool tall = false;
    while (true) {
        draws++;
        const int r1 = random_below(b - cc + 1);
        tall = tall_view() && random_below(6) == 0;
        if (tall) {
            cols = cc + r1;
            rows = cc + random_below(b + r1 + 1);
        } else {
            rows = cc + r1;
            cols = cc + random_below(b + r1 + 1);
        }
        // v is the extra margin and o the offset of the first pillar from the outer wall. The
        // default 2 and 1 put the outermost pillars against the wall, 4 and 2 leave a free grid
        // between them, and 0 and 0 line the lattice up with the wall itself.
        if (keep && a > 1 && random_below(4) == 0) {
            v = 4; o = 2;
            if (a > 2 && rows > 3 && cols > 3 && random_below(3) == 0) {
                v = 0; o = 0;
            }
        } else {
            v = 2; o = 1;
        }
        // The size follows from the lattice. With a = 2, rows = 4, cols = 6 and v = 2, H is 2 * 3
        // + 2 + 1 = 9 and W is 2 * 5 + 2 + 1 = 13.
        H = a * (rows - 1) + v + 1;
        W = a * (cols - 1) + v + 1;
        if (H <= 33 && W <= 44) break;
        if (draws >= 10000) {
            // The smallest size always fits.
            rows = cols = cc;
            tall = false;
            v = 2; o = 1;
            H = a * (rows - 1) + v + 1;
            W = a * (cols - 1) + v + 1;
            break;
        }
    }
    note_loop_count(GEN_LOOP_PILLAR_SIZE, draws);

    int row_shift = 0, col_shift = 0;
    // Staggers alternate columns or rows by half the spacing, which needs an even spacing to be a
    // whole number. Shifting columns asks for an odd column count because of how p is counted in
    // the loop below.
    if (a % 2 == 0 && o == 1) {
        if (cols % 2 == 1 && random_below(4) == 0) row_shift = a / 2;
        else if (rows % 2 == 1 && random_below(3) == 0) col_shift = a / 2;
    }
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, H, W)) return false;
    const int top = cy - H / 2, left = cx - W / 2;
    const int bottom = top + H - 1, right = left + W - 1;
    if (!mark_room_rect(top, left, bottom, right, room_lit())) return false;
    draw_rect(top, left, bottom, right, feat.outer_wall);
    fill_rect(top + 1, left + 1, bottom - 1, right - 1, feat.floor);

    // p is a running parity counter that decides which pillars shift. With row_shift it advances
    // once per row and once per pillar, so an odd cols makes an even total per row and the same
    // columns shift in every row. With col_shift it advances once per row, so whole rows
    // alternate.
    int p = random_below(2);
    int pillars = 0;
    for (int y = top + o; y <= bottom; y += a) {
        if (row_shift || col_shift) p++;
        for (int x = left + o; x <= right; x += a) {
            int py = y, px = x;
            if (row_shift) {
                p++;
                if (p % 2 == 0) py = y + row_shift;
            } else if (col_shift && p % 2 == 0) {
                px = x + col_shift;
            }
            // Positions at least two grids inside the outer wall become true pillars and are
            // counted. Those nearer the edge become inner wall, so they read as part of the room's
            // outline.
            if (top + 1 < py && py < bottom - 1 && left + 1 < px && px < right - 1) {
                set_feat_guarded(py, px, feat.pillar);
                pillars++;
            } else {
                set_feat_guarded(py, px, feat.inner_wall);
            }
        }
    }
    if (keep) {
        // The fewer the pillars, the shallower this can happen: a room with 12 pillars needs level
        // 24 or deeper, and then still one chance in 80.
        if (depth_now() >= 2 * pillars && random_below(80) == 0) {
            for (int y = top + 2; y <= bottom - 2; y++)
                for (int x = left + 2; x <= right - 2; x++)
                    if (cave_feat[y][x] == feat.pillar) gen_set_feat(y, x, feat.golden_pillar);
        }
    } else if (top + 2 <= bottom - 2 && left + 2 <= right - 2) {
        // The ring just inside the outer wall is left alone, which is what preserves the stubs.
        fill_rect(top + 2, left + 2, bottom - 2, right - 2, feat.floor);
    }
    note_built_room(1, tall ? 4 : 2, top, left, bottom, right);
    return true;
}

}  // namespace

// Chooses among the type 1 shapes. The logged variant tells them apart: 0 plain, 1 starburst, 2
// pillared, 3 tall plain and 4 tall pillared. A special shape that finds no space returns false
// straight away; there is no fall back to the plain room.
bool build_simple_room() {
    const int r = random_below(30);
    const int depth = depth_now();
    if (r == 0) return pillared_room();
    if (depth >= 6 && depth <= 40 && random_below(25) == 0) return starburst_room();

    // The floor is 3 to 9 high and 3 to 23 wide, and a tall room swaps the two ranges. The space
    // request below adds 2 for the walls.
    int h = roll_dice(2, 4) + 1;
    int w = roll_dice(2, 11) + 1;
    bool tall = false;
    if (tall_view() && random_below(5) == 0) {
        tall = true;
        h = roll_dice(2, 11) + 1;
        w = roll_dice(2, 4) + 1;
    }
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, h + 2, w + 2)) return false;
    const int top = cy - h / 2, left = cx - w / 2;
    const int bottom = top + h - 1, right = left + w - 1;
    const bool lit = room_lit();
    if (!plain_rectangle(top, left, bottom, right, lit)) return false;

    if (random_below(50) == 0) {
        bool monsters = false;
        const int v = random_below(100);
        // Two rolls in three try for a pool; the rest turn the floor into a cave-in. If the pool
        // is not built, or its monsters are not rolled, trees still have an even chance.
        if (v > 32) {
            const bool pool = build_inner_starburst(top, left, bottom, right, feat.water);
            if (pool && depth >= 15 && depth <= 45 && random_below(4) == 0) {
                vault_monsters('6', monster_level, 2 + random_below(3), cy, cx, 3, 7);
                monsters = true;
            } else if (random_below(2)) {
                // A grove is lit even when the room was rolled dark; the walls are included in the
                // rectangle so that they glow too.
                if (!lit) or_rect_flags(top - 1, left - 1, bottom + 1, right + 1, cave_flags.glowing);
                build_starburst(top, left, bottom, right, false, feat.trees, false);
                if (random_below(6) == 0) {
                    vault_monsters('3', monster_level, 2 + random_below(3), cy, cx, 4, 11);
                    monsters = true;
                } else if (random_below(4) == 0) {
                    vault_monsters('0', monster_level, 2 + random_below(3), cy, cx, 4, 11);
                    monsters = true;
                }
            }
        } else {
            for (int y = top; y <= bottom; y++) {
                for (int x = left; x <= right; x++) {
                    // The shares per hundred are 5 granite, 10 quartz, 10 magma, 45 rubble and 30
                    // floor. Only the rubble grids can hide a loose rock trap.
                    const int q = random_below(100);
                    if (q <= 4) {
                        gen_set_feat(y, x, feat.granite);
                    } else if (q <= 14) {
                        gen_set_feat(y, x, feat.quartz);
                    } else if (q <= 24) {
                        gen_set_feat(y, x, feat.magma);
                    } else if (q >= 70) {
                        gen_set_feat(y, x, feat.floor);
                    } else {
                        gen_set_feat(y, x, feat.rubble);
                        if (random_below(40) == 0) set_random_trap(y, x, TRAP_LOOSE_ROCK, depth);
                    }
                }
            }
            if (depth >= 26 && depth <= 59 && random_below(3) == 0) {
                vault_monsters('X', monster_level, 2 + random_below(3), cy, cx, h, w);
                monsters = true;
            }
        }
        // Set only when themed monsters were put in, so plain, pool-only and tree-only rooms stay
        // unmarked.
        if (monsters) or_rect_flags(top, left, bottom, right, cave_flags.temp_mark);
    }
    if (random_below(80) == 0) vault_traps(1 + random_below(5), cy, cx, cy - top, cx - left, TRAP_LOOSE_ROCK);
    note_built_room(1, tall ? 3 : 0, top, left, bottom, right);
    return true;
}

// Joins two rectangles that share the point (cy, cx). Each extends at least one grid from it in
// all four directions, so they cannot fail to overlap.
bool build_room_overlap() {
    const int depth = depth_now();
    const int a_up = 1 + random_below(4), a_left = 1 + random_below(13);
    const int a_down = 1 + random_below(3), a_right = 1 + random_below(9);
    const int b_up = 1 + random_below(3), b_left = 1 + random_below(9);
    const int b_down = 1 + random_below(4), b_right = 1 + random_below(13);
    // The narrow block is enough while the reach stays at 7 to the left and 8 to the right: with
    // walls that is 8 and 9 grids, and a width of 22 offers about 11 and 10. Height needs no such
    // choice, since 4 up and 4 down plus walls make exactly 11.
    const int width = (a_left > 7 || a_right > 8 || b_left > 7 || b_right > 8) ? 33 : 22;
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, 11, width)) return false;
    const bool lit = room_lit();
    const int at = cy - a_up, al = cx - a_left, ab = cy + a_down, ar = cx + a_right;
    const int bt = cy - b_up, bl = cx - b_left, bb = cy + b_down, br = cx + b_right;
    if (!mark_room_rect(at - 1, al - 1, ab + 1, ar + 1, lit)) return false;
    if (!mark_room_rect(bt - 1, bl - 1, bb + 1, br + 1, lit)) return false;
    // Both wall rings are drawn before either floor, so the floors erase the wall sections that
    // cross the overlap. Finishing one rectangle at a time would leave the second ring cutting
    // through the first floor.
    draw_rect(at - 1, al - 1, ab + 1, ar + 1, feat.outer_wall);
    draw_rect(bt - 1, bl - 1, bb + 1, br + 1, feat.outer_wall);
    fill_rect(at, al, ab, ar, feat.floor);
    fill_rect(bt, bl, bb, br, feat.floor);

    const int top = std::min(at, bt), left = std::min(al, bl), bottom = std::max(ab, bb), right = std::max(ar, br);
    const int ch = random_below(100);
    // Ninety-two rooms in a hundred stay plain. The other eight get water down to level 11; deeper
    // they split into five with water, two with monsters only, and one with lava, whose monsters
    // come only if the lava was built.
    if (ch <= 91) {
    } else if (ch <= 96 || depth <= 11) {
        build_inner_starburst(top, left, bottom, right, feat.water);
    } else if (ch <= 98) {
        vault_monsters('7', monster_level, 2 + random_below(3), cy, cx, 5, width / 2);
        or_rect_flags(top, left, bottom, right, cave_flags.temp_mark);
    } else if (build_inner_starburst(top, left, bottom, right, feat.lava)) {
        vault_monsters(depth > 45 ? '&' : 'I', monster_level, 2 + random_below(3), cy, cx, 5, width / 2);
        or_rect_flags(top, left, bottom, right, cave_flags.temp_mark);
    }
    if (random_below(80) == 0) vault_traps(1 + random_below(5), cy, cx, 5, width / 2, TRAP_LOOSE_ROCK);
    note_built_room(2, 0, top, left, bottom, right);
    return true;
}

// Crosses two arms three grids wide at a common centre. One arm reaches 3 or 4 grids out and the
// other 3 to 11; a tall room makes the vertical arm the long one.
bool build_room_cross() {
    const int depth = depth_now();
    int fy = 3 + random_below(2), fx = 3 + random_below(9);
    bool tall = false;
    if (tall_view() && random_below(5) == 0) {
        tall = true;
        fy = 3 + random_below(9);
        fx = 3 + random_below(2);
    }
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, 2 * fy + 1, 2 * fx + 1)) return false;
    const bool lit = room_lit();
    if (!mark_room_rect(cy - fy - 1, cx - 2, cy + fy + 1, cx + 2, lit)) return false;
    if (!mark_room_rect(cy - 2, cx - fx - 1, cy + 2, cx + fx + 1, lit)) return false;
    // As in the overlapping rooms, walls come first and floors second, so that the crossing is
    // left open.
    draw_rect(cy - fy - 1, cx - 2, cy + fy + 1, cx + 2, feat.outer_wall);
    draw_rect(cy - 2, cx - fx - 1, cy + 2, cx + fx + 1, feat.outer_wall);
    fill_rect(cy - fy, cx - 1, cy + fy, cx + 1, feat.floor);
    fill_rect(cy - 1, cx - fx, cy + 1, cx + fx, feat.floor);

    const int m = random_below(4);
    // Picks the centre: 0 leaves it open, 1 is a solid block, 2 a closed cell with loot, 3 one of
    // several smaller obstacles. The block fills the whole crossing, so inside the room the arms
    // then meet only by diagonal steps, such as (cy - 2, cx - 1) to (cy - 1, cx - 2).
    if (m == 1) {
        fill_rect(cy - 1, cx - 1, cy + 1, cx + 1, feat.inner_wall);
    } else if (m == 2) {
        draw_rect(cy - 1, cx - 1, cy + 1, cx + 1, feat.inner_wall);
        place_door_on_side(cy - 1, cx - 1, cy + 1, cx + 1, feat.secret_door);
        // The generation depths are globals, raised here so that the cell's object and monster are
        // picked two and four levels deeper. They must be put back afterwards, or the rest of the
        // level would be stocked at the raised depths.
        const int16_t od = object_depth, ml = monster_level;
        object_depth = static_cast<int16_t>(depth + 2);
        gen_put_random_object(cy, cx);
        monster_level = static_cast<int16_t>(depth + 4);
        gen_spawn_random_monster_at(cy, cx, true, true);
        object_depth = od;
        monster_level = ml;
        vault_traps(1 + random_below(3), cy, cx, 4, 4, -1);
    } else if (m == 3) {
        const int o = random_below(3);
        // Narrows each arm to a single grid where it meets the centre: of each three-grid mouth
        // the two outer grids become wall. In one case of three the four gaps left over get secret
        // doors, which closes off the centre.
        if (o == 0) {
            gen_set_feat(cy - 1, cx - 2, feat.inner_wall);
            gen_set_feat(cy + 1, cx - 2, feat.inner_wall);
            gen_set_feat(cy - 1, cx + 2, feat.inner_wall);
            gen_set_feat(cy + 1, cx + 2, feat.inner_wall);
            gen_set_feat(cy - 2, cx - 1, feat.inner_wall);
            gen_set_feat(cy - 2, cx + 1, feat.inner_wall);
            gen_set_feat(cy + 2, cx - 1, feat.inner_wall);
            gen_set_feat(cy + 2, cx + 1, feat.inner_wall);
            if (random_below(3) == 0) {
                place_secret_door(cy - 2, cx);
                place_secret_door(cy, cx - 2);
                place_secret_door(cy + 2, cx);
                place_secret_door(cy, cx + 2);
            }
        } else if (random_below(3) == 0) {
            draw_plus(cy - 1, cx - 1, cy + 1, cx + 1, feat.inner_wall);
        } else if (random_below(3) == 0) {
            gen_set_feat(cy, cx, feat.inner_wall);
        }
    }
    note_built_room(3, static_cast<uint8_t>(m + (tall ? 4 : 0)), cy - fy - 1, cx - fx - 1, cy + fy + 1, cx + fx + 1);
    return true;
}

// A rectangle that usually holds a second wall ring with something inside. Both sides are odd, so
// (cy, cx) is the exact middle and the mirrored features below come out symmetric.
bool build_room_inner() {
    const int depth = depth_now();
    int h = 9, w = 17 + 2 * random_below(7);
    if (random_below(5) == 0) h = 11 + 2 * random_below(4);
    bool tall = false;
    if (tall_view() && random_below(5) == 0) {
        tall = true;
        h = 17 + 2 * random_below(7);
        w = random_below(5) == 0 ? 11 + 2 * random_below(4) : 9;
    }
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, h + 2, w + 2)) return false;
    const int top = cy - h / 2, left = cx - w / 2, bottom = top + h - 1, right = left + w - 1;
    if (!plain_rectangle(top, left, bottom, right, room_lit())) return false;

    // The ring, present four times in five, leaves a corridor one grid wide around it. it, il, ib
    // and ir bound the usable inside either way; for a 9 by 17 floor with a ring it is 5 by 13, so
    // hy is 2 and hx is 6.
    const bool ring = random_below(5) != 0;
    int it = top, il = left, ib = bottom, ir = right;
    if (ring) {
        draw_rect(top + 1, left + 1, bottom - 1, right - 1, feat.inner_wall);
        it = top + 2; il = left + 2; ib = bottom - 2; ir = right - 2;
    }
    const int hy = (ib - it) / 2, hx = (ir - il) / 2;
    // Does nothing without a ring, so a kind may call it unconditionally. The maze and the
    // quartered room cut their own doors instead.
    auto ring_door = [&]() {
        if (ring) place_door_on_side(top + 1, left + 1, bottom - 1, right - 1, feat.secret_door);
    };
    const int kind = random_below(5);
    int variant = kind;
    if (kind == 0) {
        ring_door();
        draw_rect(cy - 1, cx - 1, cy + 1, cx + 1, feat.inner_wall);
        place_door_on_side(cy - 1, cx - 1, cy + 1, cx + 1, feat.secret_door);
        vault_monsters(0, monster_level + 2, 4, cy, cx, 2, 2);
        // Four times in five the cell holds an object picked two levels deeper. Otherwise it holds
        // a staircase, and only if the grid is still bare floor with no pile on it.
        if (random_below(5) != 0) {
            const int16_t od = object_depth;
            object_depth = static_cast<int16_t>(depth + 2);
            gen_put_random_object(cy, cx);
            object_depth = od;
        } else if (gen_feat_has(cy, cx, TF_FLOOR) && grid_pile_index[cy][cx] == 0) {
            const bool ironman = player->character_mode == CHARACTER_MODE_IRONMAN;
            // Down is the default. The way up is taken on a level whose quest kind is 1, below
            // level 126, or on a coin toss that ironman characters do not get; level 0 never gets
            // an up staircase here.
            const bool up = depth > 0 && (quest_kind_at_depth(depth) == 1 || depth > 126 || (!ironman && random_below(2)));
            gen_set_feat(cy, cx, up ? feat.up_staircase : feat.down_staircase);
        }
        vault_traps(1 + random_below(3), cy, cx, hy, hx, -1);
    } else if (kind == 1) {
        ring_door();
        fill_rect(cy - 1, cx - 1, cy + 1, cx + 1, feat.inner_wall);
        // Extra blocks on both sides need room: an inside 15 wide has hx = 7, so blocks ending 6
        // out leave one free column at each end. From 17 wide, with hx = 8, they may stand one
        // grid further out.
        if (ir - il + 1 > 14 && random_below(2)) {
            if (ir - il + 1 > 16 && random_below(2)) {
                fill_rect(cy - 1, cx - 7, cy + 1, cx - 5, feat.inner_wall);
                fill_rect(cy - 1, cx + 5, cy + 1, cx + 7, feat.inner_wall);
            } else {
                fill_rect(cy - 1, cx - 6, cy + 1, cx - 4, feat.inner_wall);
                fill_rect(cy - 1, cx + 4, cy + 1, cx + 6, feat.inner_wall);
            }
        } else {
            // The solid core splits this box into two chambers, each one row high and three grids
            // long, at cx - 4 to cx - 2 and cx + 2 to cx + 4. Each gets a secret door above or
            // below its middle grid, and perhaps an object next to the core.
            draw_rect(cy - 1, cx - 5, cy + 1, cx + 5, feat.inner_wall);
            place_secret_door(cy - 1 + 2 * random_below(2), cx - 3);
            place_secret_door(cy - 1 + 2 * random_below(2), cx + 3);
            vault_monsters(0, monster_level + 1, 2 + random_below(3), cy, cx, hy, hx);
            vault_traps(1 + random_below(4), cy, cx, hy, hx, -1);
            if (random_below(2)) gen_put_random_object(cy, cx - 2);
            if (random_below(2)) gen_put_random_object(cy, cx + 2);
        }
    } else if (kind == 2 || kind == 3) {
        if (random_below(2)) {
            variant = 2;
            ring_door();
            // Every second grid is wall, so the floor grids touch only at their corners and the
            // pattern is crossed diagonally.
            for (int y = it; y <= ib; y++)
                for (int x = il; x <= ir; x++)
                    if ((y + x) % 2) gen_set_feat(y, x, feat.inner_wall);
        } else {
            variant = 3;
            if (ring) {
                // The maze is built over the ring and uses it as its border, so the door has to be
                // cut afterwards; one placed earlier could be overwritten. It goes in the top or
                // left side, an even number of grids from the inner corner, and max keeps the
                // random range at 1 or more for small rooms.
                build_maze(top + 1, left + 1, bottom - 1, right - 1, feat.inner_wall, feat.floor);
                if (random_below(2)) {
                    gen_set_feat(top + 1, il + 2 * random_below(std::max(hx / 2 - 1, 1)), feat.secret_door);
                } else {
                    gen_set_feat(it + 2 * random_below(std::max(hy / 2 - 1, 1)), left + 1, feat.secret_door);
                }
            } else {
                // Without a ring the room's own outer wall is the maze border, so the maze has to
                // be drawn in outer wall throughout. The loop then turns the partitions inside
                // into inner wall and leaves the border as it was.
                build_maze(top - 1, left - 1, bottom + 1, right + 1, feat.outer_wall, feat.floor);
                for (int y = top; y <= bottom; y++)
                    for (int x = left; x <= right; x++)
                        if (cave_feat[y][x] == feat.outer_wall) gen_set_feat(y, x, feat.inner_wall);
            }
        }
        // The checkerboard and the maze both hold monsters, traps and objects.
        int theme = 0;
        // One room in three gets theme 'N', two in nine get '*', and the remaining four in nine
        // pass 0 for no theme.
        if (random_below(3) == 0) theme = 'N';
        else if (random_below(3) == 0) theme = '*';
        vault_monsters(theme, monster_level, 2 + random_below(3), cy, cx, hy, hx);
        or_rect_flags(it, il, ib, ir, cave_flags.temp_mark);
        vault_traps(2 + random_below(3), cy, cx, hy, hx, -1);
        vault_objects(depth, 3 + random_below(2), cy, cx, hy, hx);
    } else {
        draw_plus(it, il, ib, ir, feat.inner_wall);
        if (ring) {
            if (random_below(2)) {
                // Doors come in mirrored pairs on two opposite sides of the ring, one for each
                // quarter. The offset starts at 1 so that none ends up behind an arm of the plus.
                const int o = 1 + random_below(std::max(hy, 1));
                place_secret_door(cy + o, left + 1);
                place_secret_door(cy - o, left + 1);
                place_secret_door(cy + o, right - 1);
                place_secret_door(cy - o, right - 1);
            } else {
                const int o = 1 + random_below(std::max(hx, 1));
                place_secret_door(top + 1, cx - o);
                place_secret_door(top + 1, cx + o);
                place_secret_door(bottom - 1, cx - o);
                place_secret_door(bottom - 1, cx + o);
            }
            vault_objects(depth, 3 + random_below(2), cy, cx, 1, 1);
        } else {
            place_secret_door(cy, cx);
            vault_objects(depth, 3 + random_below(2), cy, cx, hy, hx);
        }
        vault_monsters(0, monster_level, 5 + random_below(4), cy, cx, hy, hx);
    }
    note_built_room(4, static_cast<uint8_t>(variant + (tall ? 8 : 0)), top - 1, left - 1, bottom + 1, right + 1);
    return true;
}

namespace {

// Scratch space for the sixteen races of an ordered pit, overwritten by each new one.
int16_t pit_races_sort[16];

// Order test for sort_with_hooks: true when r[a] may stand before r[b], that is, when its level is
// not higher. An entry of 0 is an empty pick and counts as level 0, so it sorts to the weak end
// without indexing the race table. The second array is ignored, which is why the caller may pass a
// null pointer.
bool pit_compare(void* u, void*, int a, int b) {
    const int16_t* r = static_cast<int16_t*>(u);
    const int la = r[a] > 0 ? monster_kind_list[r[a]].level : 0;
    const int lb = r[b] > 0 ? monster_kind_list[r[b]].level : 0;
    return la <= lb;
}
void pit_swap(void* u, void*, int a, int b) {
    int16_t* r = static_cast<int16_t*>(u);
    std::swap(r[a], r[b]);
}

void place_pit_monster(int y, int x, int race) { gen_spawn_monster(y, x, race, false, false); }

}  // namespace

// Builds a walled chamber packed with monsters of one theme. A nest, two cases in three, is 15
// wide, the other form 25. If no theme can be used the chamber still stands, only empty, and the
// call still succeeds. Both failure returns come before the theme is set, so none leaves it
// active.
bool build_monster_pit() {
    const int depth = depth_now();
    const int16_t old_rating = level_rating;
    const bool nest = random_below(3) != 0;
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, 11, nest ? 15 : 25)) return false;
    // Half the width of the inner chamber. For a nest the inner wall stands at cx - 5 and cx + 5,
    // leaving columns cx - 4 to cx + 4; the wide form leaves cx - 9 to cx + 9.
    const int half = nest ? 4 : 9;
    const int d = nest ? cx - 6 : cx - 11;
    const int e = nest ? d + 13 : d + 23;
    if (!mark_room_rect(cy - 5, d - 1, cy + 5, e, false)) return false;
    draw_rect(cy - 5, d - 1, cy + 5, e, feat.outer_wall);
    fill_rect(cy - 4, d, cy + 4, e - 1, feat.floor);
    draw_rect(cy - 3, d + 1, cy + 3, e - 2, feat.inner_wall);
    place_door_on_side(cy - 3, d + 1, cy + 3, e - 2, feat.secret_door);

    const char code = monster_theme_table[theme_table_row(depth)][random_below(7)];
    // Picks are made above the level's own depth by about a twelfth, rounded at random: level 30
    // gives 32 or 33, and the theme and ordered picks add 3 more.
    const int h = depth + divide_random_round(depth, 12);
    bool ordered = false;
    const char* name = set_monster_theme(code, h + 3, &ordered, false);
    std::string theme_name = name ? name : "";
    // Taken after the theme is set and before any monster is placed, so that the closing sum can
    // tell how much the inhabitants added.
    const int16_t start_rating = level_rating;
    bool empty = theme_name.empty() || theme_name == "misc";
    // A trial pick: a theme may exist and still have no race that fits this depth, in which case
    // the room is left empty.
    if (!empty && gen_pick_monster_race(h + 3) == 0) empty = true;
    if (!empty && ordered) {
        for (int16_t& r : pit_races_sort) r = static_cast<int16_t>(gen_pick_monster_race(h + 3));
        sort_compare_hook = pit_compare;
        sort_swap_hook = pit_swap;
        sort_with_hooks(pit_races_sort, nullptr, 16);
        for (int i = 0; i < 16; i++) room_log.pit_races[i] = pit_races_sort[i];
        room_log.pit_sorted = true;
        // Numbers the sorted picks from 1, weakest first, so a(16) is the strongest. The layout
        // uses low numbers at the edge and rising ones towards the centre.
        auto a = [](int n) { return pit_races_sort[n - 1]; };
        for (int y : {cy - 2, cy + 2}) {
            if (nest) {
                for (int x = cx - 4; x <= cx - 3; x++) place_pit_monster(y, x, a(3));
                for (int x = cx + 3; x <= cx + 4; x++) place_pit_monster(y, x, a(3));
                for (int x = cx - 2; x <= cx + 2; x++) place_pit_monster(y, x, a(4));
            } else {
                for (int x = cx - 9; x <= cx - 4; x++) place_pit_monster(y, x, a(3));
                for (int x = cx + 4; x <= cx + 9; x++) place_pit_monster(y, x, a(3));
                for (int x = cx - 3; x <= cx + 3; x++) place_pit_monster(y, x, a(4));
            }
        }
        for (int y = cy - 1; y <= cy + 1; y++) {
            if (nest) {
                const int cols[3][2] = {{4, 3}, {3, 7}, {2, 10}};
                // Pairs of distance from the centre and rank, mirrored left and right. Together
                // with the two outer rows above and the 3 by 3 core below, they cover each grid of
                // the inner chamber once.
                for (const auto& c : cols) {
                    place_pit_monster(y, cx - c[0], a(c[1]));
                    place_pit_monster(y, cx + c[0], a(c[1]));
                }
            } else {
                const int cols[8][2] = {{9, 3}, {8, 5}, {7, 6}, {6, 7}, {5, 8}, {4, 9}, {3, 10}, {2, 12}};
                for (const auto& c : cols) {
                    place_pit_monster(y, cx - c[0], a(c[1]));
                    place_pit_monster(y, cx + c[0], a(c[1]));
                }
            }
        }
        for (int y : {cy - 1, cy + 1})
            for (int x = cx - 1; x <= cx + 1; x++) place_pit_monster(y, x, a(13));
        place_pit_monster(cy, cx - 1, a(15));
        place_pit_monster(cy, cx + 1, a(15));
        place_pit_monster(cy, cx, a(16));
    } else if (!empty) {
        // Without an order, each grid draws its own race, at h instead of h + 3.
        for (int y = cy - 2; y <= cy + 2; y++)
            for (int x = cx - half; x <= cx + half; x++) place_pit_monster(y, x, gen_pick_monster_race(h));
    }
    set_monster_theme(0, 0, nullptr, false);
    if (notes_on()) {
        message_printf("Monster pit (%s)", theme_name.c_str());
    } else if (gen_perception_chance(100, 40)) {
        gen_tally_sensed_things(1);
    }
    // Only half of what the inhabitants added to the rating is kept, plus a flat bonus. With a
    // rating of 10 before and 30 after, a nest ends at 10 + 20 / 2 + 5 = 25.
    level_rating = static_cast<int16_t>(old_rating + (level_rating - start_rating) / 2 + (nest ? 5 : 10));
    note_built_room(5, nest ? 1 : 0, cy - 5, d - 1, cy + 5, e);
    return true;
}

// Spreads from a grid through connected magma and open doors, turning them into floor and broken
// doors. The change of feature doubles as the visited mark, so no grid is queued twice and the
// loop ends. The caller must turn the starting grid into floor itself, and coordinates must fit in
// a byte. An explicit stack avoids deep recursion on a large area.
void chamber_fill_recursive(int y, int x) {
    std::vector<gen_grid> stack;
    stack.push_back({static_cast<uint8_t>(y), static_cast<uint8_t>(x)});
    while (!stack.empty()) {
        const gen_grid g = stack.back();
        stack.pop_back();
        for (const grid_offset& d : direction_offsets_ddd) {
            const int ny = g.y + d.y, nx = g.x + d.x;
            if (!grid_in_level(ny, nx)) continue;
            if (cave_feat[ny][nx] == feat.magma) {
                gen_set_feat(ny, nx, feat.floor);
            } else if (cave_feat[ny][nx] == feat.open_door) {
                gen_set_feat(ny, nx, feat.broken_door);
            } else {
                continue;
            }
            stack.push_back({static_cast<uint8_t>(ny), static_cast<uint8_t>(nx)});
        }
    }
}

// Scatters overlapping boxes, then joins them into one connected warren. While it works, features
// serve as markers: magma is interior not yet reached, floor is reached, an open door is a
// possible doorway and a broken door one in use. The steps must keep their order, since each reads
// the markers left by the one before.
bool build_room_of_chambers(bool whole_level) {
    const int depth = depth_now();
    bool lit;
    int m, height, width;
    int cy = 0, cx = 0;
    if (whole_level) {
        lit = false;
        m = 0;
        height = level_height;
        width = level_width;
        // Claims every block of the level, as the complex fills it and no space search is made.
        for (int r = 0; r < dun_data.block_rows; r++)
            for (int c = 0; c < dun_data.block_cols; c++) dun_data.block_map[r][c] = 1;
        cy = height / 2;
        cx = width / 2;
    } else {
        // Lit without fail above level 25 and never from level 60 down. The taller size becomes
        // possible at level 41 and certain from level 141.
        lit = depth < 25 + random_below(36);
        if (depth > 40 + random_below(101)) {
            m = 4;
            height = 44;
        } else {
            m = 3;
            height = 33;
        }
        width = 11 * (m + random_below(3));
        if (!find_room_space(&cy, &cx, height, width)) return false;
    }
    const int top = cy - height / 2, left = cx - width / 2;
    const int bottom = cy + (height - 1) / 2, right = cx + (width - 1) / 2;
    if (!grid_in_level(top, left) || !grid_in_level(bottom, right)) return false;

    // The number of boxes grows with the area: for 33 by 33 it is 32 * 32 / 80 + 10 = 22. A box
    // too large for the area is skipped, so fewer may be drawn.
    const int n = ((bottom - top) * (right - left)) / 80 + 10;
    for (int i = 0; i < n; i++) {
        const int base = whole_level ? 7 + random_below(4) : 3 + random_below(4);
        const int w = base + random_below(10);
        const int extra = random_below(4);
        const int span_y = bottom - base - extra - top + 1;
        const int span_x = right - w - left + 1;
        if (span_y <= 0 || span_x <= 0) continue;
        const int t = top + random_below(span_y);
        const int l = left + random_below(span_x);
        const int b = t + base + extra, r = l + w;
        // Overwrites whatever earlier boxes left inside the new one, so that overlapping boxes
        // merge into irregular chambers.
        if (b - t >= 2 && r - l >= 2) fill_rect(t + 1, l + 1, b - 1, r - 1, feat.magma);
        for (int y = t; y <= b; y++)
            for (int x = l; x <= r; x++) {
                if (y != t && y != b && x != l && x != r) continue;
                // Only granite and magma are replaced, so doorways cut by earlier boxes survive
                // where the new outline crosses them.
                if (cave_feat[y][x] == feat.granite || cave_feat[y][x] == feat.magma) gen_set_feat(y, x, feat.inner_wall);
            }
        // Gives the box one doorway if a suitable wall grid turns up in 20 tries. Grids beside
        // another doorway, or with more than three inner walls around them, are passed over, which
        // keeps doors apart and out of crowded junctions.
        for (int tries = 0; tries < 20; tries++) {
            int y, x;
            if (random_below(2)) {
                y = random_below(2) ? t : b;
                x = l + random_below(r - l + 1);
            } else {
                x = random_below(2) ? l : r;
                y = t + random_below(b - t + 1);
            }
            if (!grid_in_interior(y, x) || cave_feat[y][x] != feat.inner_wall) continue;
            int count = 0;
            bool door_seen = false;
            for (const grid_offset& d : direction_offsets_ddd) {
                const int f = cave_feat[y + d.y][x + d.x];
                if (f == feat.open_door) {
                    door_seen = true;
                    break;
                }
                if (f == feat.inner_wall && ++count > 3) break;
            }
            if (door_seen || count > 3) continue;
            gen_set_feat(y, x, feat.open_door);
            break;
        }
    }

    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            if (!grid_in_interior(y, x)) continue;
            int walls = 0;
            for (int i = 0; i < 8; i++) {
                const int f = cave_feat[y + direction_offsets_ddd[i].y][x + direction_offsets_ddd[i].x];
                if (f == feat.granite || f == feat.inner_wall) walls++;
            }
            // Closes slivers and dead corners. Magma needs six blocked neighbours to be filled,
            // while other features need five. Changes are made in place, so a grid closed here
            // counts as wall for the ones after it.
            if (walls > 5 || (walls == 5 && cave_feat[y][x] != feat.magma)) gen_set_feat(y, x, feat.inner_wall);
        }
    }

    const int h4 = height / 4, w4 = width / 4;
    // Looks in the middle half of the area for the first chamber; all later links are made towards
    // the floor that spreads from here.
    for (int tries = 0; tries < 50; tries++) {
        const int y = top + height / 2 - h4 + random_below(2 * h4 + 1);
        const int x = left + width / 2 - w4 + random_below(2 * w4 + 1);
        if (!grid_in_level(y, x) || cave_feat[y][x] != feat.magma) continue;
        gen_set_feat(y, x, feat.floor);
        chamber_fill_recursive(y, x);
        break;
    }

    static constexpr int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    bool changed = true;
    // Each pass links unreached magma to floor on the far side of a wall one or two grids thick.
    // Because the far side must already be floor, whatever is joined connects to the first
    // chamber. Passes repeat since a chamber joined late can bring others within reach, and end at
    // the first one that changes nothing, or after 100.
    for (int pass = 0; pass < 100 && changed; pass++) {
        changed = false;
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) {
                if (!grid_in_level(y, x) || cave_feat[y][x] != feat.magma) continue;
                bool worked = false;
                for (const auto& d : dirs) {
                    const int y1 = y + d[0], x1 = x + d[1];
                    const int y2 = y1 + d[0], x2 = x1 + d[1];
                    const int y3 = y2 + d[0], x3 = x2 + d[1];
                    if (!grid_in_level(y2, x2)) continue;
                    // For example, with magma at (10, 10), wall at (10, 11) and floor at (10, 12),
                    // the wall becomes a broken door and the magma floor, after which the fill
                    // runs on through that chamber. A wall two grids thick is opened without a
                    // door.
                    if (cave_feat[y1][x1] == feat.inner_wall && cave_feat[y2][x2] == feat.floor) {
                        gen_set_feat(y1, x1, feat.broken_door);
                        worked = true;
                        break;
                    }
                    if (grid_in_level(y3, x3) && cave_feat[y1][x1] == feat.inner_wall &&
                        cave_feat[y2][x2] == feat.inner_wall && cave_feat[y3][x3] == feat.floor) {
                        gen_set_feat(y1, x1, feat.floor);
                        gen_set_feat(y2, x2, feat.floor);
                        worked = true;
                        break;
                    }
                }
                if (!worked) continue;
                gen_set_feat(y, x, feat.floor);
                chamber_fill_recursive(y, x);
                changed = true;
            }
        }
    }

    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) {
            if (!grid_in_level(y, x)) continue;
            // An open door still here was never reached by the fill, so it is walled up. Broken
            // doors are the ones in use and become real doors.
            if (cave_feat[y][x] == feat.open_door) gen_set_feat(y, x, feat.inner_wall);
            else if (cave_feat[y][x] == feat.broken_door) place_random_door(y, x);
        }

    // One grid wider than the area on each side, cut off at the level's edge, so that walls on the
    // rim and their neighbours are handled too.
    const int ot = std::max(top - 1, 0), ol = std::max(left - 1, 0);
    const int ob = std::min(bottom + 1, level_height - 1), orr = std::min(right + 1, level_width - 1);
    for (int y = ot; y <= ob; y++) {
        for (int x = ol; x <= orr; x++) {
            const int f = cave_feat[y][x];
            if (f == feat.inner_wall || f == feat.magma) {
                bool floor_near = false;
                for (const grid_offset& d : direction_offsets_ddd)
                    if (grid_in_level(y + d.y, x + d.x) && cave_feat[y + d.y][x + d.x] == feat.floor) floor_near = true;
                // Walls and magma that touch no floor go back to solid rock, which also removes
                // chambers that were never joined.
                if (!floor_near) gen_set_feat(y, x, feat.granite);
            } else if (f == feat.floor) {
                // Flags are spread from the floor to its neighbours, so doors and the walls facing
                // the chambers belong to the room and are lit with it.
                for (const grid_offset& d : direction_offsets_ddd)
                    if (grid_in_level(y + d.y, x + d.x))
                        cave_info[y + d.y][x + d.x] |= lit ? (cave_flags.room | cave_flags.glowing) : cave_flags.room;
            }
        }
    }
    // This has to be a separate pass: whether a wall faces rock is known only once the pass above
    // has turned all unused walls into granite.
    for (int y = ot; y <= ob; y++)
        for (int x = ol; x <= orr; x++) {
            if (!grid_in_interior(y, x) || cave_feat[y][x] != feat.inner_wall) continue;
            for (const grid_offset& d : direction_offsets_ddd)
                if (cave_feat[y + d.y][x + d.x] == feat.granite) {
                    gen_set_feat(y, x, feat.outer_wall);
                    break;
                }
        }

    note_built_room(6, whole_level ? 1 : 0, top, left, bottom, right);
    // The whole-level form ends here, with no theme and no inhabitants placed.
    if (whole_level) return true;

    const char code = monster_theme_table[theme_table_row(depth)][random_below(13)];
    const int b = std::min(divide_random_round(depth, 15), 5);
    bool ordered = false;
    const char* name = set_monster_theme(code, depth + b, &ordered, true);
    const std::string theme_name = name ? name : "";
    if (!theme_name.empty() && theme_name != "misc") {
        or_rect_flags(top, left, bottom, right, cave_flags.temp_mark);
        // At level 30 this is 2 * 30 / 3 + 5 = 25. Below level 44 it no longer follows depth: 25
        // to 35 for the smaller size and 30 to 40 for the taller one.
        int count = depth <= 44 ? 2 * depth / 3 + 5 : 5 * m + 10 + random_below(11);
        if (std::strchr("abciBF", code)) count += 10;
        // The cap of 300 tries ends the loop when free floor is scarce, so the count is an upper
        // limit. A try on a free grid uses up one of the count whatever the spawn call does.
        for (int tries = 0; tries < 300 && count > 0; tries++) {
            const int y = top + random_below(bottom - top + 1);
            const int x = left + random_below(right - left + 1);
            if (!gen_feat_has(y, x, TF_FLOOR) || gen_grid_occupied(y, x)) continue;
            gen_spawn_monster(y, x, gen_pick_monster_race(depth + b), random_below(3) != 0, false);
            count--;
        }
    }
    // Lifts the theme so that later picks on the level are not restricted by it; it is called for
    // an unusable theme as well.
    set_monster_theme(0, 0, nullptr, false);
    if (notes_on()) {
        message_printf("Room of chambers (%s)", theme_name.c_str());
    } else if (gen_perception_chance(100, 40)) {
        gen_tally_sensed_things(2);
    }
    return true;
}

// Builds one room of the given type and returns false if it was refused, found no space or has an
// unknown number, so callers must expect failure as a normal result.
bool build_room_of_type(int type) {
    // The heavily stocked types are refused once either list is more than three quarters full,
    // which leaves slots for the rest of the level. With a limit of 600, a list of 450 still
    // passes and 451 does not.
    if (type >= 5 && type <= 10) {
        if (object_list_size > size_limits.objects * 3 / 4) return false;
        if (gen_monster_list_size() > size_limits.monsters * 3 / 4) return false;
    }
    switch (type) {
        case 1: return build_simple_room();
        case 2: return build_room_overlap();
        case 3: return build_room_cross();
        case 4: return build_room_inner();
        case 5: return build_monster_pit();
        case 6: return build_room_of_chambers(false);
        case 7: return build_template_room();
        case 8: return build_lesser_vault();
        case 9: return build_greater_vault();
        case 10: return build_huge_room();
        default: return false;
    }
}
