/*
 * Puts objects on the floor as piles, or breaks them with a message, and creates the gold,
 * boulders and food that level generation lays down. A drop first rolls for breakage, then looks
 * for a grid by score near the landing point, then by random tries, and is lost if both fail or
 * the pile refuses it. The level generation functions skip the search and use exactly the grid
 * they are given. Object creation depends on globals such as object_depth and
 * required_object_type, so a function here that changes one puts the old value back.
 */
#include "objects/floor_drops.h"

#include <algorithm>

#include "ui/messages.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/limits.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "objects/creation.h"
#include "objects/object_names.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/view.h"
#include "objects/object_record.h"

bool (*potion_smash_hook)(int who, int y, int x, const object_entry* potion) = nullptr;
int16_t potion_shatter_source = 0;
bool (*visible_trap_hook)(int y, int x) = nullptr;

namespace {

constexpr int COIN_KINDS_BY_DEPTH = 11;
constexpr int PILE_LIMIT = 23;

// Reads the feature without a bounds check, so callers test grid_in_interior or grid_in_level
// first.
bool grid_takes_objects(int y, int x) {
    return (feature_list[cave_feat[y][x]].flags & TF_OBJECT) != 0;
}

int pile_size(int y, int x) {
    int n = 0;
    for (const object_entry* p = grid_pile_top(y, x); p; p = pile_next(p)) n++;
    return n;
}

bool grid_seen(int y, int x) { return (cave_info[y][x] & cave_flags.seen) != 0; }
bool player_at(int y, int x) { return player->pos_y == y && player->pos_x == x; }

// An artifact that leaves the game can be found again.
void release_artifact(const object_entry* o) {
    // Artifact number 0 means no artifact, and the upper test keeps a number beyond the table from
    // writing outside artifact_list.
    if (o->artifact_idx && o->artifact_idx < size_limits.artifacts) artifact_list[o->artifact_idx].created = 0;
}

// Outside wizard mode the player is told only when the grid is in view. grid_in_level has to be
// tested first, because grid_seen indexes cave_info unchecked.
void lose_object(const object_entry* o, const char* name, bool plural, int y, int x) {
    if (player->wizard_mode) {
        message_printf("Breakage (grid %d:%d cannot hold an object (2)).", y, x);
    } else if (grid_in_level(y, x) && grid_seen(y, x)) {
        message_printf("The %s disappear%s.", name, plural ? "" : "s");
    }
    release_artifact(o);
}

// The scored choice among the 37 grids near the landing point; false when none qualifies.
bool choose_near_grid(const object_entry* o, int y, int x, int flags, int* out_y, int* out_x) {
    // Lower than any score below can be, so the first grid that qualifies is taken even with both
    // penalties. ties above 0 therefore means that a grid was found.
    int best = -1000000;
    int ties = 0;
    // Follows i outward: it steps up once i reaches the number of grids within the current radius,
    // and so serves as the distance in the score.
    int ring = 0;
    for (int i = 0; i < static_cast<int>(nearby_grid_offsets.size()); i++) {
        while (ring + 1 < static_cast<int>(grids_within_radius.size()) && i >= grids_within_radius[ring]) ring++;
        const int ny = y + nearby_grid_offsets[i].y;
        const int nx = x + nearby_grid_offsets[i].x;
        if (!grid_in_interior(ny, nx) || !grid_takes_objects(ny, nx) || !grids_have_los(y, x, ny, nx)) continue;
        // n is the number of objects the pile would hold and is checked against PILE_LIMIT. v
        // leaves out unnoticed objects on a grid in view and feeds only the score.
        int n = 0;
        int v = 0;
        bool partner = false;
        const bool unseen = !grid_seen(ny, nx);
        for (const object_entry* p = grid_pile_top(ny, nx); p; p = pile_next(p)) {
            n++;
            if (p->noticed || unseen) v++;
            if (!partner && objects_stackable(*p, *o)) partner = true;
        }
        // With nothing to stack with, the drop needs a place of its own. A pile of 23 then counts
        // as 24 and is skipped, but it is still accepted when something in it can absorb the drop.
        if (!partner) {
            n++;
            v++;
        }
        if (n > PILE_LIMIT) continue;
        int score;
        // 10000 outweighs the penalties below, so a landing grid with room wins even on a known
        // trap (9750).
        if ((flags & drop_flags.prefer_landing) && i == 0 && v < 20) {
            score = 10000;
        } else if (partner) {
            score = 995 - ring;
        } else {
            // An empty grid has v = 1 and scores 995 - ring, the same as a grid with a stacking
            // partner. Three noticed objects that do not stack give v = 4 and 980 - ring.
            score = 1000 - 5 * v - ring;
        }
        // These are penalties, not exclusions: such a grid is still used when no better one
        // qualifies.
        if (visible_trap_hook && visible_trap_hook(ny, nx)) score -= 250;
        if (!(feature_list[cave_feat[ny][nx]].flags & TF_FLOOR)) score -= 150;
        // Grids with equal scores share the choice evenly: the second replaces the first with
        // chance 1/2, the third takes over with chance 1/3, and so on.
        if (score > best) {
            best = score;
            ties = 1;
            *out_y = ny;
            *out_x = nx;
        } else if (score == best && random_below(++ties) == 0) {
            *out_y = ny;
            *out_x = nx;
        }
    }
    return ties > 0;
}

// Random grids, near ones first; false after the capped number of tries.
bool search_random_grid(int y, int x, int* out_y, int* out_x) {
    for (int m = 0; m < DROP_NEAR_TRIES + DROP_LEVEL_TRIES; m++) {
        int ny;
        int nx;
        if (m < DROP_NEAR_TRIES) {
            // The square widens by one grid every 20 tries: r is 1 for m = 0 to 19 and 20 at m =
            // 399. Unlike choose_near_grid, this search does not ask for line of sight.
            const int r = m / 20 + 1;
            ny = y - r + random_below(2 * r + 1);
            nx = x - r + random_below(2 * r + 1);
        } else {
            ny = random_below(level_height);
            nx = random_below(level_width);
        }
        if (!grid_in_interior(ny, nx) || !grid_takes_objects(ny, nx)) continue;
        if (pile_size(ny, nx) > PILE_LIMIT) continue;
        *out_y = ny;
        *out_x = nx;
        return true;
    }
    return false;
}

void break_object(const object_entry* o, const char* name, bool plural, int y, int x, bool quiet, int who) {
    const int t = o->tval;
    if (t == tval.potion) {
        if (!quiet) message_printf("The %s shatter%s!", name, plural ? "" : "s");
        // The potion's effect happens whether or not the player is told.
        if (potion_smash_hook) potion_smash_hook(who, y, x, o);
        return;
    }
    if (quiet) return;
    if (t == tval.bottle || t == tval.flask) {
        message_printf("The %s shatter%s.", name, plural ? "" : "s");
    } else if (t == tval.scroll || t == tval.chest || t == tval.parchment || tval_is_armour(t) || t == tval.food ||
               tval_is_book(t)) {
        message_printf("The %s %s ruined.", name, plural ? "are" : "is");
    } else {
        message_printf("The %s break%s.", name, plural ? "" : "s");
    }
}

bool grid_for_generation(int y, int x) { return grid_in_level(y, x) && grid_takes_objects(y, x); }

void pile_or_release(int y, int x, const object_entry* o) {
    if (!pile_object_at_grid(y, x, o)) release_artifact(o);
}

}  // namespace

int create_gold_for_depth(object_entry* o) {
    if (forced_coin_kind > 15) return create_coins_of_type(o);
    int k = 0;
    if (forced_coin_kind >= 1) {
        // A forced kind skips the cost and level tests that the choice by depth applies.
        k = find_kind_quietly(tval.gold, forced_coin_kind);
    } else {
        const int od = std::max<int>(object_depth, 0);
        // From half the depth to the full depth: 10 to 20 at depth 20. One time in 12 the value is
        // then boosted: 10 with a roll of 64 becomes 10 * 128 / 64 + 1 = 21.
        int v = od / 2 + random_below(od - od / 2 + 1);
        if (random_below(12) == 0) v = v * 128 / (random_below(128) + 1) + 1;
        // Keeps the last kind whose level v reaches. The break relies on levels rising with the
        // sub-type, while kinds that are absent or cost nothing are stepped over.
        for (int s = 1; s <= COIN_KINDS_BY_DEPTH; s++) {
            const int c = find_kind_quietly(tval.gold, s);
            if (!c || object_kind_list[c].cost == 0) continue;
            if (object_kind_list[c].level > v) break;
            k = c;
        }
    }
    if (!k) return 0;
    fill_object_from_kind(o, k);
    const int32_t cost = object_kind_list[k].cost;
    // Between half the cost and the full cost, so a cost of 90 gives 45 to 90. The clamp keeps the
    // amount within int16_t.
    o->pval1 = static_cast<int16_t>(std::clamp<int32_t>(cost / 2 + random_below(cost - cost / 2 + 1), 0, 32767));
    return 1;
}

int create_coins_of_type(object_entry* o) {
    const int s = forced_coin_kind ? forced_coin_kind : 16 + random_below(4);
    const int k = find_kind_quietly(tval.gold, s);
    if (!k) return 0;
    fill_object_from_kind(o, k);
    const int32_t cost = object_kind_list[k].cost;
    int64_t amount = cost + depth_scaled_bonus(5 * cost, object_depth, 128);
    // Rounds down to a whole step: 1730 becomes 1500.
    amount -= amount % SPECIAL_COIN_STEP;
    // A kind cheaper than a step would otherwise be worth nothing.
    o->pval1 = static_cast<int16_t>(std::clamp<int64_t>(amount, SPECIAL_COIN_STEP, SPECIAL_COIN_MAX));
    return 1;
}

// The first matching test decides, so junk of sub-type 3 has to come before the general junk case.
// A higher base_armor lowers the chance where it is used: an arrow without an ego gets 30 - 15 =
// 15 at base_armor 10. The final clamp catches results that fall below 0.
int object_break_percent(const object_entry& o) {
    if (o.artifact_idx) return 0;
    uint32_t f1 = 0;
    uint32_t f2 = 0;
    uint32_t f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    const int b = o.base_armor;
    const int t = o.tval;
    int percent;
    if (t == tval.junk && o.sval == 3) {
        percent = 2;
    } else if (t == tval.junk || t == tval.skeleton || t == tval.parchment || t == tval.light || t == tval.scroll ||
               t == tval.food) {
        percent = 40;
    } else if (t == tval.spike || tval_is_weapon(t) || tval_is_launcher(t) || t == tval.staff || t == tval.wand) {
        if (f1 & object_flags1.PERFECT_BALANCE) {
            percent = 0;
        } else if (f1 & object_flags1.THROWING) {
            // Rolled anew at each call, so two calls for the same object can give 0 and 1.
            percent = random_below(2);
        } else {
            percent = 10 - b;
        }
    } else if (t == tval.component || t == tval.boots || t == tval.gloves || t == tval.cloak ||
               t == tval.soft_armor || t == tval.hard_armor || t == tval.dragon_armor || t == tval.ring ||
               t == tval.rod) {
        percent = 0;
    } else if (t == tval.bottle || t == tval.potion || t == tval.flask) {
        percent = 100;
    } else if (t == tval.shot || t == tval.bolt) {
        percent = o.ego_idx ? 15 - b : 20 - b;
    } else if (t == tval.arrow) {
        percent = o.ego_idx ? 20 - b : 30 - 3 * b / 2;
    } else {
        percent = 5 - b / 2;
    }
    return std::clamp(percent, 0, 100);
}

void place_dropped_object(const object_entry* o, int chance, int y, int x, int flags) {
    char name[160];
    format_object_name(name, sizeof name, o, 0, 0);
    const bool plural = o->quantity != 1;
    // Taken and cleared before any return, so a drop that does not break leaves no source behind
    // for the next one, and a drop made from within the hook starts from 0.
    const int who = potion_shatter_source;
    potion_shatter_source = 0;

    if (!o->artifact_idx && chance > 0 && random_below(100) < chance) {
        break_object(o, name, plural, y, x, (flags & drop_flags.quiet) != 0, who);
        return;
    }

    int ty = y;
    int tx = x;
    if (!choose_near_grid(o, y, x, flags, &ty, &tx) && !search_random_grid(y, x, &ty, &tx)) {
        lose_object(o, name, plural, y, x);
        return;
    }

    // The caller's record is const, so noticed is set on a copy, and the copy is what goes to the
    // pile.
    object_entry copy;
    copy_object_entry(&copy, o);
    if ((flags & drop_flags.player_dropped) || player_at(ty, tx)) copy.noticed = 1;
    if (!pile_object_at_grid(ty, tx, &copy)) {
        lose_object(o, name, plural, ty, tx);
        return;
    }
    if (grid_seen(ty, tx)) play_sound(msg_drop);
    player->pending_window |= pending_window.nearby_objects;
    if (player_at(ty, tx) && !(flags & drop_flags.player_dropped)) {
        message_show("You feel something roll beneath your feet.");
    }
}

void create_great_objects_at(int y, int x, int count, bool great) {
    // The saved depth must be restored after the loop, or later creation would go on using the
    // deepest level. A failed creation is not repeated, so fewer than count objects may land.
    const int16_t saved_depth = object_depth;
    object_depth = player->deepest_level;
    for (int i = 0; i < count; i++) {
        object_entry made;
        clear_object_entry(&made);
        if (create_object_for_depth(&made, true, great, false)) place_dropped_object(&made, 0, y, x, 0);
    }
    object_depth = saved_depth;
}

void put_random_object_at(int y, int x, bool good, bool great, bool typed) {
    if (!grid_for_generation(y, x)) return;
    object_entry made;
    clear_object_entry(&made);
    if (create_object_for_depth(&made, good, great, typed)) pile_or_release(y, x, &made);
}

void put_gold_at(int y, int x) {
    if (!grid_for_generation(y, x)) return;
    object_entry made;
    clear_object_entry(&made);
    if (create_gold_for_depth(&made)) pile_or_release(y, x, &made);
}

void put_boulder_at(int y, int x, int depth) {
    if (!grid_for_generation(y, x)) return;
    const int k = find_kind_quietly(tval.junk, 3);
    if (!k) return;
    object_entry made;
    fill_object_from_kind(&made, k);
    roll_object_magic(&made, depth, 0, false, false);
    pile_or_release(y, x, &made);
}

bool put_mushroom_at(int y, int x) {
    if (!grid_for_generation(y, x)) return false;
    // Restored below on both outcomes of the loop, which is why success leaves by break and not by
    // return.
    const uint8_t saved_type = required_object_type;
    required_object_type = tval.food;
    bool placed = false;
    for (int i = 0; i < MUSHROOM_TRIES; i++) {
        object_entry made;
        clear_object_entry(&made);
        if (!create_object_for_depth(&made, false, false, true)) continue;
        if (made.sval < 29) continue;
        // Only the first food that passes the sub-type test is offered to the grid. If the pile
        // refuses it, the result is false without further tries.
        placed = pile_object_at_grid(y, x, &made) != 0;
        break;
    }
    required_object_type = saved_type;
    return placed;
}
