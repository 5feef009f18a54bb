/*
 * Sets off a loaded staff, wand, rod or scroll against the monster standing on a grid. Both effect
 * routines first check that no other object effect is running and that a monster is there, then
 * raise the guard and switch on the item's sub-type. The switches report whether the effect was
 * noticed, and that result decides whether the player learns the kind. Devices pay with a charge
 * or recharge time after the effect, while a scroll is only read here and its outcome is told by
 * the sign of the result.
 */
#include "magic/objects_going_off.h"

#include <algorithm>
#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "magic/area_effects.h"
#include "magic/banishment.h"
#include "magic/dark_and_chaos.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/displacement.h"
#include "magic/feature_projections.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/projection.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "monsters/visibility.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "spells/use_commands.h"
#include "world/effects.h"
#include "state/grids.h"
#include "world/level_mapping.h"

namespace {

constexpr int NAME_SIZE = 160;
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
constexpr uint32_t RES_NEXUS = monster_flag(monster_kind_flag_names, "RES_NEXUS");
constexpr uint32_t RES_TPORT = monster_flag(monster_kind_flag_names, "RES_TPORT");
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");

// The engine's caster of a loaded object: the player for a throw or a trap.
int caster_of(int who) { return who < 0 ? -1 : who; }

bool grid_seen(int y, int x) { return (cave_info[y][x] & cave_flags.seen) != 0; }

// Keeps an object-borne effect from starting inside this one; every way out
// of the routine that raised it lowers it again.
struct effect_guard {
    effect_guard() {
        effect_reentry_ready = 0;
        object_effect_depth++;
    }
    ~effect_guard() {
        object_effect_depth--;
        // Sets the flag to 1 outright instead of restoring an old value, which works because both
        // users ask may_start first and so found it set.
        effect_reentry_ready = 1;
    }
    effect_guard(const effect_guard&) = delete;
    effect_guard& operator=(const effect_guard&) = delete;
};

// Must be asked before the guard goes up. While a guard is up this is false, so a loaded object
// set off by another one's effect does nothing.
bool may_start() { return effect_reentry_ready && object_effect_depth == 0; }

// The grid's monster (inside the border), or 0.
int monster_on(int y, int x) {
    // The border test comes before the array read. A zero or negative index, or an index whose
    // slot is empty, counts as no monster.
    if (!grid_in_interior(y, x)) return 0;
    const int m = cave_monster_index[y][x];
    return m > 0 && monster_at_slot(m) ? m : 0;
}

const monster_kind& race_of(int m) { return monster_kind_list[monster_at_slot(m)->race]; }

// The trap's grid and the loaded device's caster and power.
struct load_site {
    int caster, power, y, x, monster;
    bool strike(int radius, int damage, int kind) const {
        return strike_grid_area(caster, radius, y, x, damage, kind);
    }
    bool in_view(int damage, int kind, uint32_t race_filter = 0) const {
        if (race_filter) player->projection_race_filter = race_filter;
        return affect_visible_monsters(y, x, damage, kind);
    }
    // Detections are centred on the trap.
    void centre() const {
        detection_centre_y = y;
        detection_centre_x = x;
    }
    // Teleports the trap's monster away; false (unnoticed) when it resists.
    bool send_away(int distance, int nexus_distance) const {
        const uint32_t flags = race_of(monster).kind_flags;
        if (flags & RES_TPORT) return false;
        blink_monster_away(monster, (flags & RES_NEXUS) ? nexus_distance : distance, false);
        // The trap's own grid decides, not the one where the monster lands.
        return grid_seen(y, x);
    }
    bool probe() const {
        reveal_monster_race_flags(monster);
        return grid_seen(y, x);
    }
};

// Power sets the number of eight-sided dice, at a different rate for each element: power 60 gives
// 10, 6, 12 and 7 dice for elements 0 to 3. Callers subtract their first bolt sub-type to get the
// index, and 3 is handled by the default.
bool element_bolt(const load_site& s, int element) {
    const int p = s.power;
    switch (element) {
        case 0: return s.strike(0, roll_dice(p / 12 + 5, 8), 8);
        case 1: return s.strike(0, roll_dice(p / 20 + 3, 8), 9);
        case 2: return s.strike(0, roll_dice(p / 10 + 6, 8), 10);
        default: return s.strike(0, roll_dice(p / 16 + 4, 8), 11);
    }
}

// Runs the staff's sub-type and returns whether it counts as noticed, which later decides
// learning. Sub-types 9 and 29 return false although they do their work, so they don't teach the
// staff this way.
bool staff_effect(const load_site& s, int sval) {
    const int p = s.power;
    switch (sval) {
        case 0: return s.strike(3, 5, 23);
        case 1: return s.in_view(p / 4 + 5, 80);
        case 2: return s.in_view(0, 89);
        case 3: return summon_monsters(s.y, s.x, false, player->dungeon_level + 3, summon_kind.monster, 4) > 0;
        case 4: return s.send_away(100, 20);
        case 7: return scatter_beams(s.y, s.x, 21, 15 + random_below(11), p / 4 + 20);
        case 8: return s.strike(3, 0, 20);
        case 9: map_local_area(s.y, s.x, true); return false;
        case 10: {
            // The centre is set again before the second call, so that call doesn't depend on what
            // the first leaves in the shared detection centre.
            s.centre();
            bool n = sense_buried_treasure(true);
            s.centre();
            n |= sense_gold(true);
            return n;
        }
        case 11: s.centre(); return sense_objects(true);
        case 12: s.centre(); return sense_traps(true, false);
        case 13: {
            s.centre();
            bool n = sense_doors(true);
            s.centre();
            n |= sense_stairs(true);
            return n;
        }
        case 14: s.centre(); return sense_invisible(true, false);
        case 15: s.centre(); return sense_evil(true, false);
        case 16: return s.strike(0, p / 3 + 40, 88);
        case 18: return s.strike(0, 300, 88);
        case 19: return s.in_view(40, 93, EVIL);
        case 20: return s.in_view(p / 2 + 25, 82);
        case 21: return s.in_view(p / 2 + 25, 80);
        case 22: return s.strike(3, 0, 89);
        case 23: return s.probe();
        case 24: return s.in_view(p / 3 + 40, 66, EVIL);
        case 25: return s.in_view(p / 2 + 50, 66);
        case 26: return s.in_view(p / 2 + 75, 66, EVIL);
        case 28:
            message_printf("%s", "The dungeon shakes!");
            quake_area(s.y, s.x, 10);
            return true;
        case 29:
            message_printf("%s", "You hear a terrible explosion!");
            destroy_area(s.y, s.x, 15, false);
            return false;
        case 30: s.centre(); return sense_everything(false, false);
        case 31: return send_ball(s.caster, 4, s.y, s.x, s.y, s.x, p + 100, 45, projection_flags.jump_to_target, 100);
        case 32: return send_ball(s.caster, 4, s.y, s.x, s.y, s.x, p + 90, 42, projection_flags.jump_to_target, 100);
        default: return false;  // 5, 6, 17, 27 and unknown ones do nothing here
    }
}

// The sub-type has already been through trap_wand_sub_type, so 23 and 30 don't arrive here. An
// unknown value returns false, yet the caller still takes a charge.
bool wand_effect(const load_site& s, int sval) {
    const int p = s.power;
    static constexpr int sleep_slow_confuse_scare[4] = {82, 80, 81, 78};
    static constexpr int ball_bonus[4] = {60, 40, 70, 50};
    switch (sval) {
        case 0: return s.strike(0, p + 20, 88);
        case 1: return s.strike(0, 0, 89);
        case 2: return s.strike(0, 0, 86);
        case 3: return s.strike(0, 0, 93);
        case 4: disarm_in_direction(5); return true;
        case 5: return s.strike(2, 0, 101);
        case 6: return s.strike(2, 20, 100);
        case 7: return s.strike(0, roll_dice(6, 7), 20);
        // Four neighbouring sub-types share one damage formula and pick their kind by offset:
        // power 60 gives 2 * 60 / 3 + 25 = 65, and sub-type 9 takes entry 1, kind 80.
        case 8: case 9: case 10: case 11: return s.strike(0, 2 * p / 3 + 25, sleep_slow_confuse_scare[sval - 8]);
        case 12: return s.strike(0, 0, 87);
        case 13: return s.strike(2, 10, 12);
        case 14: return s.strike(0, roll_dice(2, 5), 45);
        case 15: case 16: case 17: case 18: return element_bolt(s, sval - 15);
        // Bonus and kind both follow the offset: at power 60, sub-type 21 does 18 + 70 = 88 of
        // kind 10.
        case 19: case 20: case 21: case 22: return s.strike(2, 3 * p / 10 + ball_bonus[sval - 19], 8 + sval - 19);
        case 24: return s.strike(0, 3 * p / 5 + 40, 56);
        case 25: return s.strike(0, p + 100, 56);
        case 26: return s.strike(3, p + 90, 10);
        case 27: return s.strike(3, p + 90, 11);
        case 28: return s.strike(3, p + 130, 8 + random_below(5));
        case 29: return s.strike(0, p + 80, 45);
        case 31: return s.strike(0, roll_dice(2, 4), 9);
        default: return false;
    }
}

bool rod_effect(const load_site& s, int sval) {
    const int p = s.power;
    static constexpr int ball_bonus[4] = {60, 40, 70, 50};
    switch (sval) {
        case 0: s.centre(); return sense_traps(false, false);
        case 1: {
            s.centre();
            bool n = sense_doors(false);
            s.centre();
            n |= sense_stairs(false);
            return n;
        }
        case 4: return s.strike(3, 0, 20);
        case 5: map_local_area(s.y, s.x, false); return false;
        case 7: return s.probe();
        // Goes out with caster 0 instead of the site's caster, and with a fixed damage that
        // ignores power.
        case 9: return strike_grid_area(0, 0, s.y, s.x, 1000, 88);
        case 11: return s.strike(0, 0, 89);
        case 13: return s.strike(0, 50, 93);
        case 14: disarm_in_direction(5); return true;
        case 15: return s.strike(0, roll_dice(6, 9), 20);
        case 16: return s.send_away(10, 4);
        case 17: teleport_to(s.y, s.x, 1, true, 2); return true;
        case 18: return s.strike(0, 2 * p / 3 + 50, 56);
        case 19: return s.strike(0, 0, 87);
        case 20: case 21: case 22: case 23: return element_bolt(s, sval - 20);
        // Radius 1 here against 2 for the matching wand balls, with slightly more from power: 60
        // gives 21 + 60 = 81 for sub-type 24.
        case 24: case 25: case 26: case 27: return s.strike(1, 7 * p / 20 + ball_bonus[sval - 24], 8 + sval - 24);
        case 28: return s.strike(0, roll_dice(p / 3 + 1, 8), 9);
        case 29: return s.strike(0, roll_dice(p / 3 + 4, 8), 11);
        case 30: return s.strike(0, roll_dice(p / 3 + 7, 8), 10);
        case 31: return s.strike(0, roll_dice(p / 3 + 10, 8), 8);
        default: return false;  // 2, 3, 6, 8, 10, 12 and unknown ones do nothing here
    }
}

// Learning from an effect the player's trap (or throw) set off.
void learn_from(const object_entry& o, const char* format, const char* word) {
    // The loaded object is const here, so the learning calls get a copy, and changes they make to
    // that record are dropped on return.
    object_entry copy = o;
    const object_kind* k = object_kind_of(copy);
    if (!k) return;
    if (k->memory & object_memory.aware) {
        maybe_learn_object(&copy);
        return;
    }
    set_kind_recognised(&copy);
    char name[NAME_SIZE];
    plain_kind_name(name, sizeof name, copy.k_idx);
    if (word)
        message_printf(format, word, name);
    else
        message_printf(format, name);
}

int kind_pval(const object_entry& o) {
    const object_kind* k = object_kind_of(o);
    return k ? k->pval : 0;
}

// The teleport-level scroll on the trap's monster.
bool teleport_level_monster(int m, int y, int x) {
    const monster_kind& r = race_of(m);
    // Out of 100: 40 for a plain monster, 80 with RES_NEXUS, and 30 more for a unique. A unique
    // with RES_NEXUS reaches 110 and so refuses outright, just as RES_TPORT does.
    int chance = (r.kind_flags & RES_TPORT) ? 100 : (r.kind_flags & RES_NEXUS) ? 80 : 40;
    if (r.gen_flags & UNIQUE) chance += 30;
    const bool seen = grid_seen(y, x);
    char name[NAME_SIZE];
    // The name is taken now because the messages below need it after remove_monster has ended the
    // record.
    format_monster_name(name, sizeof name, *monster_at_slot(m), monster_name_mode.hallucination);
    if (chance >= 100) {
        if (seen) message_printf("%^s refuses to budge!", name);
    } else if (1 + random_below(100) <= chance) {
        if (seen) message_printf("%^s resists the teleport-level spell!", name);
    } else {
        remove_monster(m);
        if (seen) message_printf("%^s vanishes!", name);
    }
    return seen;
}

// A lingering poison cloud on the grid; false when no slot is free.
bool poison_cloud(int y, int x, int power) {
    const int slot = effect_alloc_slot();
    if (slot < 0) return false;
    effect_record& e = effect_list[slot];
    e.kind = EFFECT_LINGERING_CLOUD;
    e.projection = 12;
    e.y = static_cast<uint8_t>(y);
    e.x = static_cast<uint8_t>(x);
    e.target_y = static_cast<int16_t>(y);
    e.target_x = static_cast<int16_t>(x);
    // More power shortens the interval: 0 gives 10, 60 gives 7 and 100 gives 5. The caller passes
    // its burglary blend, scaled from 0 to 100, so the interval stays positive.
    e.interval = static_cast<int8_t>(10 - power / 20);
    e.lifetime = static_cast<uint8_t>(7 + random_below(7));
    e.power = static_cast<int16_t>(12 + random_below(5));
    e.radius = 7;
    e.source = 16;
    return true;
}

// -1: the sub-type does nothing (the scroll is kept).
int scroll_effect(int who, int y, int x, int m, const object_entry& scroll) {
    // Scrolls get no power from the caller; the player's burglary skill, scaled from 0 to 100,
    // sets the strength of those that need one.
    const int p = skill_blend(SKILL_BURGLARY, 0, 100);
    const int c = caster_of(who);
    const int depth = player->dungeon_level;
    const auto strike = [&](int radius, int damage, int kind) { return strike_grid_area(c, radius, y, x, damage, kind); };
    switch (scroll.sval) {
        case 0: return strike(3, 5, 23);
        case 1:
            message_printf("%s", "There is a high pitched humming noise.");
            wake_and_anger_monsters(-1, false, nullptr);
            return 1;
        case 4: return summon_monsters(y, x, false, depth + 2, summon_kind.monster, 1 + random_below(3)) > 0;
        case 5: return summon_monsters(y, x, false, depth + 3, summon_kind.undead, 1 + random_below(3)) > 0;
        case 6: {
            // The strike's result is kept so that the summons takes place whether or not the
            // strike was noticed, and the blast is over before the demons arrive.
            const bool struck = strike(3, 5, 23);
            const object_kind* k = object_kind_of(scroll);
            const int level = std::max<int>(k ? k->level : 0, depth) + 3;
            return (summon_monsters(y, x, false, level, summon_kind.hi_demon, 6) > 0) || struck;
        }
        case 7: return project_around_at_type106(y, x);
        case 8:
        case 9: {
            const uint32_t flags = race_of(m).kind_flags;
            // Resistance returns 0, not -1: the scroll still went off, only unnoticed. RES_NEXUS
            // cuts the distance from 10 to 4 for sub-type 8 and from 100 to 20 for 9.
            if (flags & RES_TPORT) return 0;
            const int distance = scroll.sval == 8 ? ((flags & RES_NEXUS) ? 4 : 10) : ((flags & RES_NEXUS) ? 20 : 100);
            blink_monster_away(m, distance, false);
            return grid_seen(y, x);
        }
        case 10: return teleport_level_monster(m, y, x);
        case 24: return strike(3, 5, 20);
        case 25: map_local_area(y, x, false); return 1;
        case 36: return strike(0, 7 * p / 10 + 15, 81);
        case 38: return strike(0, p + 75, 54);
        case 41:
            message_printf("%s", "You hear a terrible explosion!");
            destroy_area(y, x, 15, false);
            return 1;
        case 42: return poison_cloud(y, x, p);
        case 43: send_volley(-1, 40, y, x, 75, 13, 5, 1, false); return 1;
        case 44: banish_symbol(race_of(m).default_char); return 1;
        case 45:
            message_printf("%s", "A long, shrill note sounds...");
            banish_nearby_monsters(y, x);
            return 1;
        case 46:
        case 47:
            create_great_objects_at(y, x, scroll.sval == 46 ? 1 : 3, true);
            return grid_seen(y, x);
        case 49: return madden_monsters_in_view(depth);
        case 50: empower_monsters(); return 1;
        case 51: return send_ragged_blast(c, 6 + random_below(4), y, x, y, x, 0, 111, 0);
        case 52: return send_ragged_blast(c, 5 + random_below(4), y, x, y, x, 0, 110, 0);
        case 53: return send_ragged_blast(c, 5 + random_below(3), y, x, y, x, 0, 112, 0);
        default: return -1;
    }
}

}  // namespace

// Resolves the two random wand sub-types. 23 becomes one of 0 to 22. 30 becomes one of 0 to 29,
// with rolls from 23 up shifted by one to skip 23, and raises the power by half, so 60 becomes 90.
// Other values come back unchanged, with power untouched.
int trap_wand_sub_type(int sub_type, int* power) {
    if (sub_type == 23) return random_below(23);
    if (sub_type != 30) return sub_type;
    int s = random_below(29);
    if (s >= 23) s++;
    if (power) *power += *power / 2;
    return s;
}

// Fires the loaded device once at the monster on the grid and returns whether that was noticed. A
// false result doesn't tell a refusal from a use that went unnoticed; the charge count or timeout
// shows the difference.
bool trap_device_effect(int who, int power, int y, int x, object_entry* device) {
    if (!device || !may_start()) return false;
    const int monster = monster_on(y, x);
    if (!monster) return false;
    const effect_guard guard;
    load_site s{caster_of(who), power, y, x, monster};
    bool noticed = false;
    const char* word = nullptr;
    if (device->tval == tval.staff) {
        if (device->pval1 <= 0) return false;
        noticed = staff_effect(s, device->sval);
        // The charge goes even when nothing is noticed or the sub-type has no effect. It is taken
        // after the effect has run, so the object must still exist then.
        device->pval1--;
        word = "Staff";
    } else if (device->tval == tval.wand) {
        const int sval = trap_wand_sub_type(device->sval, &s.power);
        if (device->pval1 <= 0) return false;
        noticed = wand_effect(s, sval);
        device->pval1--;
        word = "Wand";
    } else if (device->tval == tval.rod) {
        const int recharge = kind_pval(*device);
        // pval1 covers the whole stack, so a rod fires while one share of recharge time is still
        // free. Three rods of 20 have pval1 60: at timeout 40 one fires and brings it to 60, where
        // the next try is refused.
        if (device->timeout > device->pval1 - recharge) return false;
        noticed = rod_effect(s, device->sval);
        device->timeout = static_cast<int16_t>(std::min<int>(device->timeout + recharge, INT16_MAX));
        word = "Rod";
    } else {
        return false;
    }
    // Only a who of -2 teaches here, while the scroll routine accepts any negative who.
    if (noticed && who == -2) learn_from(*device, "The trap appears to be using a %s of %s.", word);
    return noticed;
}

// Returns 0 when the scroll didn't go off, 1 when it did and was noticed, and -1 when it did
// unnoticed. The scroll is const, so using it up is left to the caller. The -1 from scroll_effect
// means something else, no effect at all, and is turned into 0.
int trap_scroll_effect(int who, int y, int x, const object_entry* scroll) {
    if (!scroll || !may_start() || scroll->tval != tval.scroll || scroll->quantity == 0) return 0;
    const int monster = monster_on(y, x);
    if (!monster) return 0;
    int result = 0;
    {
        // The inner block ends the guard before learning, which here runs with the guard already
        // lowered.
        const effect_guard guard;
        result = scroll_effect(who, y, x, monster, *scroll);
    }
    if (result < 0) return 0;
    if (who < 0 && result) learn_from(*scroll, "That was a Scroll of %s that just activated.", nullptr);
    return result ? 1 : -1;
}
