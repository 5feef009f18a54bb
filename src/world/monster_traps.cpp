#include "world/monster_traps.h"

#include <algorithm>

#include "core/messages.h"
#include "core/random.h"
#include "data/limits.h"
#include "game/chests.h"
#include "game/digging.h"
#include "magic/projection_hooks.h"
#include "objects/chest_traps.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "player/player_record.h"
#include "world/grids.h"
#include "world/level_storage.h"
#include "world/map_draw.h"
#include "world/trap_list.h"
#include "world/trap_trigger.h"
#include "world/traps.h"

namespace {

constexpr int SALVAGE_DROP = 7;  // quiet, on the landing grid, noticed

struct salvage_place {
    int y;
    int x;
    int level;
};

// A random object of the type (0 any) for the depth, quantity 1.
bool drop_created(const salvage_place& at, int type, int depth) {
    object_entry o{};
    const int16_t saved_depth = object_depth;
    const uint8_t saved_type = required_object_type;
    object_depth = static_cast<int16_t>(depth);
    required_object_type = static_cast<uint8_t>(type);
    const bool made = create_object_for_depth(&o, false, false, type != 0) != 0 && o.k_idx;
    object_depth = saved_depth;
    required_object_type = saved_type;
    if (!made) return false;
    o.quantity = 1;
    place_dropped_object(&o, 0, at.y, at.x, SALVAGE_DROP);
    return true;
}

// An object of a fixed kind; a missing kind gives nothing.
bool drop_fixed(const salvage_place& at, int type, int sub_type, int amount, int pval = -1) {
    const int kind = find_kind_quietly(type, sub_type);
    if (!kind) return false;
    object_entry o{};
    fill_object_from_kind(&o, kind);
    roll_object_magic(&o, at.level, 0, false, false);
    if (pval >= 0) o.pval1 = static_cast<int16_t>(pval);
    o.quantity = static_cast<uint8_t>(std::clamp(amount, 1, 99));
    place_dropped_object(&o, 0, at.y, at.x, SALVAGE_DROP);
    return true;
}

int between(int low, int high) { return low + random_below(high - low + 1); }

bool device(const salvage_place& at) {
    static constexpr uint8_t types[3] = {tval.staff, tval.wand, tval.rod};
    return drop_created(at, types[random_below(3)], at.level);
}

bool potions(const salvage_place& at, int pval) { return drop_fixed(at, tval.potion, 3, between(4, 6), pval); }

bool salvage_pit(const salvage_place& at) {
    if (at.level < 6) return false;
    if (random_below(2) == 0) {
        static constexpr uint8_t types[3] = {tval.sword, tval.polearm, tval.hafted};
        return drop_created(at, types[random_below(3)], at.level);
    }
    const int l = at.level;
    const int sub = l < 16 ? 6 : l <= 30 ? 8 : l <= 45 ? 7 : l <= 60 ? 9 : 10;
    return drop_fixed(at, tval.food, sub, between(4, 6));
}

bool salvage_summoning_rune(const salvage_place& at) {
    const int l = at.level;
    switch (random_below(5)) {
    case 0: return drop_fixed(at, tval.scroll, l < 30 ? 4 : l < 60 ? 5 : 6, 1);
    case 1:
        if (l > 14) return drop_fixed(at, tval.staff, 3, 1);
        break;
    case 2: return drop_fixed(at, tval.wand, 2, 1);
    case 3:
        if (l >= 20) return drop_fixed(at, tval.rod, 17, 1);
        break;
    default: break;
    }
    return potions(at, 14);
}

bool salvage_falling_rocks(const salvage_place& at) {
    const int l = at.level;
    switch (random_below(4)) {
    case 0:
        if (l > 34) return drop_fixed(at, tval.scroll, 41, l > 50 ? between(1, 2) : 1);
        break;
    case 1:
        if (l > 9) return drop_fixed(at, tval.staff, l >= 70 ? 29 : 28, 1);
        break;
    case 2: return drop_fixed(at, tval.junk, 3, 1);
    default: break;
    }
    return potions(at, 8);
}

bool salvage_portal(const salvage_place& at) {
    const int l = at.level;
    switch (random_below(4)) {
    case 0: return drop_fixed(at, tval.scroll, random_below(2) ? 9 : 8, between(2, 5));
    case 1:
        if (l > 34) return drop_fixed(at, tval.staff, 4, 1);
        break;
    case 2:
        if (l > 14) return drop_fixed(at, tval.rod, 16, 1);
        break;
    default: break;
    }
    return potions(at, 9);
}

bool salvage_murder_hole(const salvage_place& at) {
    static constexpr uint8_t types[3] = {tval.shot, tval.arrow, tval.bolt};
    const int type = types[random_below(3)];
    const int sub = at.level > 50 + random_below(41) ? 3 : 2;
    return drop_fixed(at, type, sub, between(10, 15));
}

}  // namespace

bool salvage_disarmed_trap(int y, int x, int slot) {
    if (!trap_list || slot < 1 || slot >= trap_list_size || !grid_in_level(y, x)) return false;
    const int depth = player->dungeon_level;
    // Levels past the deepest, or below the first, make no sense for objects.
    const int level = std::clamp<int>(random_normal(depth, depth / 6), 1, 127);
    const salvage_place at{y, x, level};
    switch (trap_list[slot].kind) {
    case TRAP_LOOSE_ROCK: {
        object_entry o{};
        const int16_t saved = object_depth;
        object_depth = static_cast<int16_t>(depth);
        const bool made = create_object_for_depth(&o, false, false, false) != 0 && o.k_idx;
        object_depth = saved;
        if (!made) return false;
        o.quantity = 1;
        message_show("Hmm.  There was something under this rock.");
        place_dropped_object(&o, 0, y, x, SALVAGE_DROP);
        return true;
    }
    case TRAP_TRAP_DOOR: return random_below(3) == 0 && drop_fixed(at, tval.scroll, 10, between(2, 5));
    case TRAP_PIT: return salvage_pit(at);
    case 9: {
        if (random_below(2) == 0) return device(at);
        static constexpr int pvals[4] = {0, 1, 2, 3};
        return potions(at, pvals[random_below(4)]);
    }
    case 10: {
        if (random_below(2) == 0) return device(at);
        static constexpr int pvals[4] = {5, 6, 7, 13};
        return potions(at, pvals[random_below(4)]);
    }
    case 11: return salvage_summoning_rune(at);
    case 12: return salvage_falling_rocks(at);
    case TRAP_HEX: {
        if (random_below(2) == 0) return device(at);
        static constexpr int pvals[4] = {10, 11, 12, 15};
        return potions(at, pvals[random_below(4)]);
    }
    case 14: return salvage_portal(at);
    case 15: return salvage_murder_hole(at);
    default: return false;
    }
}

bool magic_disarm_grid(int y, int x, int power) {
    if (!grid_in_level(y, x)) return false;
    bool noticed = false;
    if (trap_list) {
        bool failed = false;
        // Removals shrink the list; a failure sets the grid's traps off once.
        for (int slot = 1; slot < trap_list_size && !failed; slot++) {
            const trap_record& t = trap_list[slot];
            if (t.y != y || t.x != x || t.kind == 0) continue;
            if (t.kind == TRAP_LOOSE_ROCK || t.kind == TRAP_GLYPH || t.kind == TRAP_MONSTER_TRAP) continue;
            if (random_below(100) < power) {
                remove_trap(y, x, slot);
                redraw_grid(y, x);
                if (cave_info[y][x] & cave_flags.in_view) {
                    message_show("There is a bright flash of light.");
                    noticed = true;
                }
            } else {
                message_show("Your magic was too weak!");
                hit_trap(-1, y, x);
                noticed = true;
                failed = true;
            }
        }
    }
    if (!object_list || !grid_pile_index) return noticed;
    int guard = size_limits.objects;
    for (int i = grid_pile_index[y][x]; i > 0 && i < size_limits.objects && guard-- > 0;) {
        object_entry& o = object_list[i];
        const int next = o.next_in_pile;
        if (o.tval == tval.chest && o.pval1 > 0 && chest_trap_kind(o, false) != 0) {
            if (random_below(100) >= power) {
                if (trigger_chest_trap(y, x, i) && chest_still_there(i, o.k_idx, y, x)) remove_object_by_index(i);
                return true;
            }
            o.pval1 = static_cast<int16_t>(-o.pval1);
            message_show("Click!");
            noticed = true;
        }
        i = next;
    }
    return noticed;
}

void install_monster_trap_hooks() {
    salvage_disarmed_trap_hook = salvage_disarmed_trap;
    projection_disarm_grid_hook = magic_disarm_grid;
}
