/*
 * Builds rooms and vaults from text maps, and huge irregular rooms without one. For a map, a plan
 * that suits the depth is picked, space is found, and the unpacked cells are drawn, perhaps
 * mirrored, in passes: terrain and some traps first, then objects and digit-coded monsters, then
 * letter-coded monsters one symbol at a time. The passes share one mapping from cell to grid and
 * must keep doing so. The depth globals are changed only around a single placement, and the
 * monster theme is cleared at the end so it does not restrict later monsters.
 */
#include "world/gen_vaults.h"

#include <cstring>
#include <vector>

#include "ui/messages.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "state/vaults.h"
#include "state/object_record.h"
#include "state/player_record.h"
#include "world/gen_rooms.h"
#include "state/monster_list.h"
#include "objects/creation.h"
#include "world/gen_services.h"
#include "world/map_draw.h"
#include "world/gen_shapes.h"
#include "world/gen_support.h"
#include "world/gen_themes.h"
#include "world/generate.h"
#include "state/grids.h"
#include "world/trap_list.h"

// Stays -1 until a templated room or vault has been built; a failed attempt leaves the previous
// number. The mirror bits below are set earlier, as soon as the template is known to fit.
int16_t last_vault_plan = -1;
uint8_t last_vault_mirror = 0;

namespace {

// The cells of a run-length map, exactly height x width (spaces past the
// text's end).
std::vector<char> decode_map(const char* map, int height, int width) {
    const size_t cells = static_cast<size_t>(height) * static_cast<size_t>(width);
    std::vector<char> out;
    out.reserve(cells);
    // Unsigned bytes are needed for the test against 128, since plain char may be signed. A null
    // map reads as empty and gives all spaces.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(map ? map : "");
    while (*p && out.size() < cells) {
        // A byte of 128 or more is a count for the byte after it: 131 followed by # gives three #
        // cells. Runs are cut at the map's size, and a count with nothing after it ends the text.
        if (*p >= 128) {
            const int run = *p - 128;
            if (!p[1]) break;
            for (int i = 0; i < run && out.size() < cells; i++) out.push_back(static_cast<char>(p[1]));
            p += 2;
        } else {
            out.push_back(static_cast<char>(*p));
            p++;
        }
    }
    out.resize(cells, ' ');
    return out;
}

bool gate_level() { return player->descend_to_deepest != 0; }

// Sets object_depth for the one call and puts it back after. The depth is counted from the dungeon
// level and not from the current object_depth, so nested uses would not add up.
void with_object_depth(int extra, auto&& make) {
    const int16_t saved = object_depth;
    object_depth = static_cast<int16_t>(player->dungeon_level + extra);
    make();
    object_depth = saved;
}

// Does the same for monster_level, which is restored whether or not a monster was placed.
void monster_deeper(int y, int x, int extra) {
    const int16_t saved = monster_level;
    monster_level = static_cast<int16_t>(player->dungeon_level + extra);
    gen_spawn_random_monster_at(y, x, true, true);
    monster_level = saved;
}

void object_deeper(int y, int x, int extra, bool good, bool great) {
    with_object_depth(extra, [&] { gen_put_object(y, x, good, great); });
}

void typed_object(int y, int x, int tval, int extra, bool good) {
    with_object_depth(extra, [&] { gen_put_typed_object(y, x, tval, good, false); });
}

}  // namespace

// Draws a map centred on (cy, cx). The two mirror draws come before the fit test, so a refusal
// still uses them up, but it changes no grid. With height 10 and cy = 20 the rows are 15 to 24,
// with height 11 they are 15 to 25.
bool build_vault_template(int cy, int cx, int height, int width, const char* map, bool lit, bool is_vault,
                          int room_type) {
    const int depth = player->dungeon_level;
    const bool flip_rows = random_below(2) != 0;
    const bool flip_cols = random_below(2) != 0;
    const int top = cy - height / 2, left = cx - width / 2;
    const int bottom = top + height - 1, right = left + width - 1;
    // Two opposite corners suffice for the whole rectangle. Spaces count toward its size even
    // though they are never drawn.
    if (!grid_in_level(top, left) || !grid_in_level(bottom, right)) return false;
    last_vault_mirror = static_cast<uint8_t>((flip_rows ? VAULT_FLIP_ROWS : 0) | (flip_cols ? VAULT_FLIP_COLS : 0));

    uint16_t flags = cave_flags.room | cave_flags.temp_mark;
    if (is_vault) flags |= cave_flags.vault;
    if (lit) flags |= cave_flags.glowing;
    set_monster_theme(0, 0, nullptr, true);

    const std::vector<char> cells = decode_map(map, height, width);
    // Cell row 1 of a five-row map with top 10 lands on row 11, or on row 13 when flipped.
    auto grid_of = [&](int i, int j, int* y, int* x) {
        *y = flip_rows ? bottom - i : top + i;
        *x = flip_cols ? right - j : left + j;
    };

    for (int i = 0; i < height; i++) {
        for (int j = 0; j < width; j++) {
            const char c = cells[static_cast<size_t>(i * width + j)];
            if (c == ' ') continue;
            int y, x;
            grid_of(i, j, &y, &x);
            // Floor goes under each drawn cell first, so codes that name contents and not terrain
            // need no case in this pass.
            gen_set_feat(y, x, feat.floor);
            cave_info[y][x] |= flags;
            switch (c) {
                // The three wall codes differ for dig_tunnel_between_rooms: it can pierce an outer
                // wall, has to go round a permanent one, and refuses an inner one when looking for
                // a way past.
                case '#': gen_set_feat(y, x, feat.inner_wall); break;
                case '%': gen_set_feat(y, x, gate_level() ? feat.floor : feat.outer_wall); break;
                case 'X': gen_set_feat(y, x, feat.template_permanent_wall); break;
                case '*': gen_set_feat(y, x, random_below(2) ? feat.quartz_treasure : feat.magma_treasure); break;
                case '+': place_secret_door(y, x); break;
                case ':':
                    gen_set_feat(y, x, feat.rubble);
                    if (random_below(25) == 0) set_random_trap(y, x, TRAP_LOOSE_ROCK, depth);
                    break;
                case ';': gen_set_feat(y, x, feat.trees); break;
                case '@': gen_set_feat(y, x, feat.lava); break;
                case 'x': gen_set_feat(y, x, feat.water); break;
                case '<': gen_set_feat(y, x, feat.up_staircase); break;
                case '>':
                    // Otherwise the cell stays plain floor, so a map cannot count on having its
                    // way down.
                    if (quest_kind_at_depth(depth) != 1 && depth <= 126) gen_set_feat(y, x, feat.down_staircase);
                    break;
                case '^': set_random_trap(y, x, -1, depth); break;
                case '\'':
                    if (random_below(2)) gen_put_random_object(y, x);
                    else set_random_trap(y, x, -1, depth);
                    break;
                default: break;
            }
        }
    }

    // Contents wait until the terrain is complete, so nothing is placed next to cells that are
    // still to be drawn. Letters are only collected here, each once.
    std::vector<char> symbols;
    for (int i = 0; i < height; i++) {
        for (int j = 0; j < width; j++) {
            const char c = cells[static_cast<size_t>(i * width + j)];
            int y, x;
            grid_of(i, j, &y, &x);
            switch (c) {
                case '$': gen_put_gold(y, x); break;
                case '!': typed_object(y, x, tval.potion, 3, random_below(4) == 0); break;
                case '"': typed_object(y, x, tval.amulet, 3, random_below(4) == 0); break;
                case '=': typed_object(y, x, tval.ring, 3, random_below(4) == 0); break;
                case '?': typed_object(y, x, tval.scroll, 3, random_below(4) == 0); break;
                case '_': typed_object(y, x, tval.staff, 3, random_below(4) == 0); break;
                case '-': typed_object(y, x, random_below(2) ? tval.rod : tval.wand, 3, random_below(4) == 0); break;
                case ']': {
                    // Picks among consecutive object types starting at boots. The ninth can come
                    // up only when n is 9, so its chance is 1/3 of 1/9, or 1 in 27, against 13 in
                    // 108 for each of the others.
                    const int n = random_below(3) == 0 ? 9 : 8;
                    typed_object(y, x, tval.boots + random_below(n), 3, true);
                    break;
                }
                case '|': {
                    static constexpr uint8_t weapons[3] = {23, 22, 21};  // sword, polearm, hafted
                    typed_object(y, x, weapons[random_below(3)], 3, true);
                    break;
                }
                case ',': typed_object(y, x, tval.food, 3, false); break;
                case '~': typed_object(y, x, tval.chest, 5, false); break;
                case '1':
                    // Half of these cells get a monster, a quarter an object and a quarter a trap;
                    // one object in ten is asked for as good.
                    switch (random_below(4)) {
                        case 0:
                        case 1: gen_spawn_random_monster_at(y, x, true, true); break;
                        case 2: gen_put_object(y, x, random_below(10) == 0, false); break;
                        default: set_random_trap(y, x, -1, depth); break;
                    }
                    break;
                case '2': monster_deeper(y, x, 3); break;
                case '6': monster_deeper(y, x, 6); break;
                case '8': monster_deeper(y, x, 12); break;
                case '3': object_deeper(y, x, 3, false, false); break;
                case '5': object_deeper(y, x, 6, false, false); break;
                case '7': object_deeper(y, x, 15, false, false); break;
                case '4':
                    // Two separate draws, so the cell may get a monster, an object, both or
                    // neither, each with a chance of one in four.
                    if (random_below(2)) monster_deeper(y, x, 4);
                    if (random_below(2)) object_deeper(y, x, 4, false, false);
                    break;
                case '9':
                    monster_deeper(y, x, 10);
                    object_deeper(y, x, 5, true, false);
                    break;
                case '0':
                    monster_deeper(y, x, 15);
                    object_deeper(y, x, 10, true, true);
                    break;
                default:
                    // x and X are left out because the terrain pass has already used them for
                    // water and permanent wall.
                    if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '&') && c != 'x' && c != 'X') {
                        bool seen = false;
                        for (char s : symbols) seen = seen || s == c;
                        if (!seen && symbols.size() < 128) symbols.push_back(c);
                    }
                    break;
            }
        }
    }

    // Letter monsters are picked for a deeper level in vaults: at depth 30, 36 for type 9, 33 for
    // type 8 and 30 for other rooms.
    const int deeper = room_type == 9 ? 6 : room_type == 8 ? 3 : 0;
    for (char symbol : symbols) {
        // Setting the theme once per symbol and then scanning the whole map avoids switching the
        // race filter for each cell.
        set_symbol_theme(symbol);
        for (int i = 0; i < height; i++)
            for (int j = 0; j < width; j++) {
                if (cells[static_cast<size_t>(i * width + j)] != symbol) continue;
                int y, x;
                grid_of(i, j, &y, &x);
                gen_spawn_monster(y, x, gen_pick_monster_race(depth + deeper), false, false);
            }
    }
    // Without this the last symbol's filter would stay on for monsters placed later.
    set_monster_theme(0, 0, nullptr, false);
    return true;
}

namespace {

// Gives each plan of the type whose depth range includes this level the same chance. Both depth
// limits are inclusive, plans with no height or width are skipped, and -1 means that none fits or
// no list is loaded.
int pick_plan(int room_type) {
    if (!vault_list) return -1;
    const int depth = player->dungeon_level;
    std::vector<int> plans;
    for (int i = 0; i < size_limits.vaults; i++) {
        const vault_plan& v = vault_list[i];
        if (v.room_type != room_type || !v.height || !v.width) continue;
        if (v.min_depth <= depth && depth <= v.max_depth) plans.push_back(i);
    }
    if (plans.empty()) return -1;
    return plans[static_cast<size_t>(random_below(static_cast<int>(plans.size())))];
}

bool build_vault_of_type(int room_type) {
    const int plan = pick_plan(room_type);
    if (plan < 0) return false;
    const vault_plan& v = vault_list[plan];
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, v.height, v.width)) return false;
    const char* map = vault_texts + v.map;
    const int depth = player->dungeon_level;
    if (room_type == 7) {
        level_rating = static_cast<int16_t>(level_rating + v.rating);
        // The room is lit when a draw from 0 to 36 exceeds the depth: 26 chances in 37 at depth
        // 10, none from depth 36 down. Vaults below are never lit.
        if (!build_vault_template(cy, cx, v.height, v.width, map, depth < random_below(37), false, 7)) return false;
    } else {
        if (!build_vault_template(cy, cx, v.height, v.width, map, false, true, room_type)) return false;
        level_rating = static_cast<int16_t>(level_rating + v.rating);
        const char* name = vault_names ? vault_names + v.name : "";
        // With the note flag set the name is printed and no perception is tried. Otherwise a
        // greater vault that fails its 55 test still gets the 40 test, while a lesser vault gets
        // only the latter.
        if (player->score_flags & score_flags.note_levels) {
            message_printf(room_type == 8 ? "Lesser vault (%s)" : "Greater vault (%s)", name);
        } else if (room_type == 9 && gen_perception_chance(100, 55)) {
            gen_tally_sensed_things(4);
        } else if (gen_perception_chance(100, 40)) {
            gen_tally_sensed_things(3);
        }
    }
    last_vault_plan = static_cast<int16_t>(plan);
    // Repeats the corner arithmetic of build_vault_template and must stay in step with it, or the
    // noted rectangle would not match the drawn one.
    const int top = cy - v.height / 2, left = cx - v.width / 2;
    note_built_room(room_type, 0, top, left, top + v.height - 1, left + v.width - 1, plan, last_vault_mirror);
    return true;
}

}  // namespace

bool build_template_room() { return build_vault_of_type(7); }
bool build_lesser_vault() { return build_vault_of_type(8); }
bool build_greater_vault() { return build_vault_of_type(9); }

bool build_huge_room() {
    const bool lit = random_below(3) != 0;
    // Gives heights of 33, 44 or 55 and widths of 44 to 77 in steps of 11, drawn before the search
    // for space, so a failed search still uses the draws.
    const int height = 33 + 11 * random_below(3);
    const int width = 44 + 11 * random_below(4);
    int cy = 0, cx = 0;
    if (!find_room_space(&cy, &cx, height, width)) return false;
    const int top = cy - height / 2, left = cx - width / 2;
    if (!build_starburst(top, left, top + height - 1, left + width - 1, lit, feat.floor, false)) return false;
    int patches = 0;
    if (random_below(3) != 0) {
        // Scales the patches with the area: 33 by 44 gives 1 or 2, and 55 by 77 gives 3 or 7. The
        // count noted at the end is of patches tried, since the result of each is not checked.
        patches = height * width * (1 + random_below(2)) / 1100;
        for (int i = 0; i < patches; i++) {
            const int ph = 8 + random_below(9);
            const int pw = 12 + random_below(13);
            // The largest offset is height - ph - 1, so the far edge ty + ph reaches at most the
            // room's last row; columns work the same way. The smallest room still exceeds the
            // largest patch, 16 by 24, which keeps both ranges positive.
            const int ty = top + random_below(height - ph);
            const int tx = left + random_below(width - pw);
            build_starburst(ty, tx, ty + ph, tx + pw, false, feat.rubble, false);
        }
    }
    note_built_room(10, static_cast<uint8_t>(patches), top, left, top + height - 1, left + width - 1);
    return true;
}
