/*
 * Decides what happens when a monster meets one of the player's traps, what a disarmed trap
 * yields, and how magic disarms a grid. A monster first gets chances to avoid, disarm or smash the
 * trap; if those fail, the load goes off by its object type, with weapons and missiles settled in
 * one shared hit-and-damage routine and the rest handed to effect hooks. Salvage rolls an object
 * level from the depth, picks by trap kind and drops the result on the grid. The disarm command
 * and projections reach these routines through hooks, so the installer at the end must run first.
 */
#include "world/monster_traps.h"

#include <algorithm>
#include <cstring>

#include <cstdio>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/sound_delay.h"
#include "player/combat_rolls.h"
#include "state/play_state.h"
#include "monsters/cunning.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_names.h"
#include "monsters/turn_support.h"
#include "objects/object_names.h"
#include "state/char_tables.h"
#include "player/skills.h"
#include "core/random.h"
#include "state/limits.h"
#include "objects/chests.h"
#include "game/digging.h"
#include "magic/projection_hooks.h"
#include "objects/chest_traps.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/trap_list.h"
#include "world/trap_trigger.h"
#include "state/traps.h"
#include "monsters/monster_list.h"

bool (*trap_scroll_effect_hook)(int, int, const object_entry*) = nullptr;
void (*trap_potion_smash_hook)(int, int, const object_entry*) = nullptr;
void (*trap_mushroom_burst_hook)(int, int, const object_entry*) = nullptr;
void (*trap_device_effect_hook)(int, int, int, object_entry*) = nullptr;

namespace {

// The bit is looked up by name at compile time, so it follows the flag table if the order there
// changes.
constexpr uint32_t EVASIVE = monster_flag(monster_behaviour_flag_names, "EVASIVE");
constexpr int16_t BURGLARY_SOURCE = 16;
constexpr int NAME_SIZE = 80;

bool melee_type(int t) { return tval_is_weapon(t); }

// The monster's name for messages: "Something" when not perceived.
void trap_monster_name(const dungeon_monster& m, char* out) {
    // The buffer must hold NAME_SIZE bytes, since both branches write up to that bound.
    if (m.visibility) {
        format_monster_name(out, NAME_SIZE, m, 0);
    } else {
        std::snprintf(out, NAME_SIZE, "%s", "Something");
    }
}

bool monster_on(int monster, int y, int x) {
    // The bounds test comes first because the grid array is indexed right after it. A monster
    // number of 0 or less never matches, even on an empty grid.
    return grid_in_level(y, x) && cave_monster_index[y][x] == monster && monster > 0;
}

// The load's objects, walked with a bound.
int load_next(int index) {
    // An index outside the object list ends the walk with 0, the same value that ends a pile.
    if (index <= 0 || index >= size_limits.objects) return 0;
    return object_list[index].next_in_pile;
}

// Takes one item off the load's object; frees it at 0.
void use_one(int slot, int index) {
    object_entry& o = object_list[index];
    // A stack of 5 becomes 4 and keeps its place in the pile; only the last item frees the record.
    if (o.quantity > 1) {
        o.quantity--;
        return;
    }
    // The link is read before the removal, after which the record can no longer be relied on.
    const int next = o.next_in_pile;
    remove_object_by_index(index);
    // A head the object code did not unlink is taken off here.
    if (trap_list[slot].held_object == index) trap_list[slot].held_object = static_cast<int16_t>(next);
}

void drop_one(const object_entry& o, int breakage, int y, int x) {
    // The links, holder and grid are cleared so that the dropped item does not still point into
    // the trap's pile.
    object_entry copy = o;
    copy.quantity = 1;
    copy.holder = 0;
    copy.next_in_pile = 0;
    copy.grid_y = 0;
    copy.grid_x = 0;
    place_dropped_object(&copy, breakage, y, x, 0);
}

bool still_there(int monster, int y, int x) { return monster_on(monster, y, x); }

// Fires or throws the load; stops once no monster stands on the grid.
void fire_load(int monster, int slot, int y, int x, int power, const char* name) {
    trap_record& t = trap_list[slot];
    const int first = t.held_object;
    if (first <= 0 || first >= size_limits.objects) return;
    object_entry& o = object_list[first];
    const bool in_view = (cave_info[y][x] & cave_flags.in_view) != 0;
    // Used only by the loads that go to hooks. Weapons, missiles and thrown objects get their
    // message from monster_triggers_player_trap, which must know first whether they hit.
    const auto announce = [&] {
        if (in_view) message_printf("%^s sets off your cunning trap!", name);
    };
    // A single unbalanced weapon strikes and stays in the trap, as nothing is dropped or used up
    // here. A stack of them, or a PERFECT_BALANCE weapon, goes on to the default case and is
    // thrown.
    if (melee_type(o.tval) && o.quantity == 1 && !(o.flags1 & object_flags1.PERFECT_BALANCE)) {
        monster_triggers_player_trap(1, y, x, &o, nullptr, power, name);
        return;
    }
    if (tval_is_launcher(o.tval)) {
        const int ammo = o.tval == tval.sling ? tval.shot : o.tval == tval.bow ? tval.arrow : tval.bolt;
        // The counter ends the walk even if the links ever form a loop.
        int guard = size_limits.objects;
        // The launcher heads the pile and its ammunition follows. One missile of each fitting
        // stack is fired, so a bow with stacks of 20 and 5 arrows is left with 19 and 4. The grid
        // is tested again before each shot because the last one may have killed the monster.
        for (int i = o.next_in_pile; i > 0 && guard-- > 0 && still_there(monster, y, x);) {
            // Read now, because use_one may free this entry below.
            const int next = load_next(i);
            if (object_list[i].tval == ammo) {
                // The shot borrows the launcher's flags so that they count in the damage. This is
                // done on a copy: the missile dropped afterwards comes from the list entry and
                // keeps its own flags.
                object_entry missile = object_list[i];
                missile.flags1 |= o.flags1;
                missile.flags2 |= o.flags2;
                missile.flags3 |= o.flags3;
                monster_triggers_player_trap(2, y, x, &missile, &o, power, name);
                drop_one(object_list[i], 0, y, x);
                use_one(slot, i);
            }
            i = next;
        }
        return;
    }
    switch (o.tval) {
    case 70:  // scroll
        announce();
        // The scroll is spent only when the effect reports success; an unset hook leaves it in
        // place.
        if (trap_scroll_effect_hook && trap_scroll_effect_hook(y, x, &o)) use_one(slot, first);
        return;
    case 75:  // potion
        announce();
        // A potion is used up whether or not a hook is set.
        if (trap_potion_smash_hook) trap_potion_smash_hook(y, x, &o);
        use_one(slot, first);
        return;
    case 80:  // food
        announce();
        // Food stays in the trap after it goes off, since nothing here takes one off the stack.
        if (trap_mushroom_burst_hook) trap_mushroom_burst_hook(y, x, &o);
        return;
    case 55:
    case 65:
    case 66:  // staff, wand, rod
        announce();
        if (trap_device_effect_hook) trap_device_effect_hook(power, y, x, &o);
        return;
    default: {
        // The copy holds the object's values for both the hit and the drop, whatever the hit does
        // to the list entry in between. One item lands on the grid, subject to its breakage
        // chance, and one leaves the trap.
        const object_entry thrown = o;
        monster_triggers_player_trap(3, y, x, &thrown, nullptr, power, name);
        drop_one(thrown, object_break_percent(thrown), y, x);
        use_one(slot, first);
        return;
    }
    }
}

constexpr int SALVAGE_DROP = 7;  // quiet, on the landing grid, noticed

// The landing grid and the rolled object level, which is already held within 1 to 127 and may
// differ from the dungeon depth.
struct salvage_place {
    int y;
    int x;
    int level;
};

// A random object of the type (0 any) for the depth, quantity 1.
bool drop_created(const salvage_place& at, int type, int depth) {
    object_entry o{};
    // Object creation reads its depth and wanted type from globals. Both are put back before the
    // failure test, so neither outcome can affect objects made later.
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
    // Set after the magic roll so that the roll cannot overwrite it; the default of -1 keeps
    // whatever was rolled.
    if (pval >= 0) o.pval1 = static_cast<int16_t>(pval);
    // The quantity is stored in 8 bits, so the amount is limited before the cast.
    o.quantity = static_cast<uint8_t>(std::clamp(amount, 1, 99));
    place_dropped_object(&o, 0, at.y, at.x, SALVAGE_DROP);
    return true;
}

// Both ends are included: between(4, 6) is 4 plus 0, 1 or 2. The high end must not be below the
// low one.
int between(int low, int high) { return low + random_below(high - low + 1); }

bool device(const salvage_place& at) {
    static constexpr uint8_t types[3] = {tval.staff, tval.wand, tval.rod};
    return drop_created(at, types[random_below(3)], at.level);
}

// The salvage potions share one sub-type and are told apart by pval1, so each caller passes its
// own value.
bool potions(const salvage_place& at, int pval) { return drop_fixed(at, tval.potion, 3, between(4, 6), pval); }

bool salvage_pit(const salvage_place& at) {
    // A pit on a level below 6 gives nothing at all. From there on it is an even choice between
    // one weapon and a handful of food.
    if (at.level < 6) return false;
    if (random_below(2) == 0) {
        static constexpr uint8_t types[3] = {tval.sword, tval.polearm, tval.hafted};
        return drop_created(at, types[random_below(3)], at.level);
    }
    const int l = at.level;
    // The sub-types do not rise in step with the level: level 20 gives 8, level 40 gives 7 and
    // level 50 gives 9.
    const int sub = l < 16 ? 6 : l <= 30 ? 8 : l <= 45 ? 7 : l <= 60 ? 9 : 10;
    return drop_fixed(at, tval.food, sub, between(4, 6));
}

bool salvage_summoning_rune(const salvage_place& at) {
    const int l = at.level;
    // A case whose level test fails breaks out to the potions. At level 10 three of the five draws
    // end there, from level 20 only one does. A kind that cannot be found returns false and does
    // not fall back to potions.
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
    // The same fallback applies: at level 5 only the junk draw avoids the potions, while above
    // level 34 three of the four draws give something else.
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
    // The sub-type is drawn once, so the whole stack of 2 to 5 scrolls is of one kind.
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
    // The threshold lies between 50 and 90. Up to level 50 the sub-type is always 2, from 91
    // always 3, and at level 70 it is 3 in 20 of 41 draws.
    const int sub = at.level > 50 + random_below(41) ? 3 : 2;
    return drop_fixed(at, type, sub, between(10, 15));
}

}  // namespace

int monster_trap_power() {
    const int s = skill_blend(SKILL_BURGLARY, 0, 100);
    // Up to 70 the power equals the skill, and each later threshold adds a steeper bonus. A skill
    // of 90 gives 90 + 10 + 5 = 105, and 100 gives 100 + 15 + 15 + 6 = 136, so users of the power
    // must expect values above 100.
    int power = s;
    if (s > 70) power += (s - 70) / 2;
    if (s > 85) power += s - 85;
    if (s > 94) power += s - 94;
    return power;
}

bool monster_meets_trap(int monster, int slot) {
    // Slot 0 is refused along with slots past the end; valid traps start at 1.
    if (!trap_list || slot < 1 || slot >= trap_list_size) return false;
    dungeon_monster* m = monster_at_slot(monster);
    if (!m || !monster_kind_list) return false;
    const int y = trap_list[slot].y, x = trap_list[slot].x;
    const monster_kind& r = monster_kind_list[m->race];
    // A trap on a lit or seen grid is easier to avoid, which raises the chances and lowers the
    // odds divisors below.
    const bool lit = (cave_info[y][x] & (cave_flags.glowing | cave_flags.seen)) != 0;
    const bool perceived = m->visibility != 0;
    char name[NAME_SIZE];
    // Taken while the monster is surely there, since the messages after the damage still need it.
    trap_monster_name(*m, name);
    const auto show = [&](const char* fmt) {
        if (perceived) message_printf(fmt, name);
    };
    // The caller seeds these draws with the grid: a race meets a given trap
    // the same way each time.
    const auto chance_in = [](int a, int b) { return random_below(b) < a; };
    const bool passes_walls = (r.behaviour_flags & turn_flags::PASS_WALL) != 0;
    // Wall passers shown as one of these three characters cannot float over. They go on to the
    // later checks, but are kept out of the smashing branch too.
    if (passes_walls && !std::strchr("gEX", r.default_char)) {
        if (lit ? chance_in(4, 5) : chance_in(2, 3)) {
            show("%^s floats over your trap.");
            return true;
        }
    }
    if (r.behaviour_flags & EVASIVE) {
        if (lit ? chance_in(3, 4) : chance_in(1, 2)) {
            show("%^s dodges your trap.");
            // Only a dodge the player perceived teaches the flag to the monster memory.
            if (perceived && monster_memory_list) monster_memory_list[m->race].known_behaviour_flags |= EVASIVE;
            return true;
        }
    }
    const int distance = grid_distance(y, x, player->pos_y, player->pos_x);
    // An alerted monster finds traps twice as often.
    const bool wary = (m->status & monster_status.wary) != 0;
    if ((r.behaviour_flags & turn_flags::SMART) && !m->confusion) {
        // The chance is 1 in n. On a lit grid a clear-headed monster has 1 in 8, or 1 in 4 when
        // wary; stunned in the dark it has 1 in 24. A confused smart monster takes the smashing
        // branch instead.
        int n = lit ? (m->stun ? 12 : 8) : (m->stun ? 24 : 16);
        if (wary) n /= 2;
        if (random_below(n) == 0) {
            if (perceived) {
                show("%^s finds your trap and disarms it.");
            } else if (distance <= 11) {
                message_show("You hear a click.");
            }
            // The trap's slot must not be used after this, as removal changes the list, so the
            // routine returns at once.
            remove_trap(y, x, slot);
            return true;
        }
    } else if (!passes_walls) {
        // Again 1 in n, with darkness adding half. A confused and stunned monster in the dark has
        // 38 * 3 / 2 = 57, or 28 when wary.
        int n = m->confusion ? (m->stun ? 38 : 32) : (m->stun ? 22 : 16);
        if (!lit) n = n * 3 / 2;
        if (wary) n /= 2;
        if (random_below(n) == 0) {
            if (perceived) {
                show("%^s finds your trap and smashes it.");
            } else if (distance <= 24) {
                message_show("You hear smashing noises.");
            }
            remove_trap(y, x, slot);
            return true;
        }
    }
    // An unloaded trap does nothing and reports false, but it could still be disarmed or smashed
    // above.
    if (trap_list[slot].held_object <= 0) return false;
    // Effects of the load are marked with the trap as their source. The old code is restored
    // afterwards so that later effects are not put down to the trap.
    const int16_t saved_source = effect_source_code;
    effect_source_code = BURGLARY_SOURCE;
    fire_load(monster, slot, y, x, monster_trap_power(), name);
    effect_source_code = saved_source;
    // Reached only when a load was sent off, not when the monster avoided or removed the trap.
    monsters_notice_cunning(y, x, true, true);
    return true;
}

void monster_triggers_player_trap(int mode, int y, int x, const object_entry* object, const object_entry* launcher,
                                  int power, const char* monster_name) {
    if (!object || !grid_in_level(y, x)) return;
    // The target is whatever monster stands on the grid now; an empty grid ends the call.
    const int monster = cave_monster_index[y][x];
    dungeon_monster* m = monster > 0 ? monster_at_slot(monster) : nullptr;
    if (!m || !monster_kind_list) return;
    // An object that does not fit the mode does nothing, since the formulas below read fields by
    // mode, the launcher's among them.
    if (mode == 1 && !melee_type(object->tval)) return;
    if (mode == 2 && (!launcher || !tval_is_launcher(launcher->tval) || !tval_is_ammo(object->tval))) return;
    if (resolve_blow_resistance(object, m, attack_mode.trap)) return;
    // Each point of to_skill counts double. Power 80 with a +5 arrow gives 80 + 15 + 10 = 105, and
    // a +10 bow raises it to 125.
    int skill = power + 15 + 2 * object->to_skill;
    int deadliness = object->to_deadliness;
    if (mode == 2) {
        skill += 2 * launcher->to_skill;
        deadliness += launcher->to_deadliness;
    }
    int32_t scaled = 100;
    scale_by_bonus_percent(&scaled, deadliness);
    int percent = divide_random_round(scaled, 100) +
                  deadliness_percent_table[static_cast<size_t>(std::clamp(power / 2, 0, DEADLINESS_TABLE_SIZE - 1))];
    int attacks = 1;
    if (mode == 1) {
        // Heavier weapons strike less often. Power 90 and weight 120 give 1 + 60 / 20 = 4 blows.
        // The cap of 5 applies before the BLOWS bonus, which can go past it.
        attacks = std::min(1 + divide_random_round(2 * power / 3, object->weight / 12 + 10), 5) +
                  object_pval_for(*object, object_pval_flags.BLOWS);
    } else if (mode == 2) {
        percent *= object->dice_count + object_pval_for(*launcher, object_pval_flags.MIGHT);
        // Shots are counted in hundredths. Power 40 with no SHOTS bonus gives 60 + 100 = 160,
        // which rounds at random to 1 or 2.
        const int shots = 3 * power / 2 + 50 * object_pval_for(*launcher, object_pval_flags.SHOTS) +
                          (object->sval == 29 ? 300 : 100);
        attacks = divide_random_round(shots, 100);
        // A first result of 2 or more is drawn again, so 160 gives two shots only when both draws
        // round up.
        if (attacks >= 2) attacks = divide_random_round(shots, 100);
    } else if (object->flags1 & object_flags1.THROWING) {
        // Power 80 adds 760 here, and balance then multiplies the whole sum by one and a half.
        // Thrown objects without THROWING keep the base percent.
        percent += 9 * power + 40;
        if (object->flags1 & object_flags1.PERFECT_BALANCE) percent = percent * 3 / 2;
    }
    // The object's dice sides grow with the percent: 6 sides at 150 give (2 * 35 * 150 - 1000) /
    // 1000 = 9.5, rounded at random. A low percent can bring this under 1, so the roll below uses
    // at least one side.
    const int sides = divide_random_round(2 * (5 * object->dice_sides + 5) * percent - 1000, 1000);
    // Hits and damage are rolled afresh, never seeded by the grid.
    rng_quick_mode = 0;
    int32_t total = 0;
    // At least one attempt is made even if a negative BLOWS value brings the count to 0 or less.
    for (int i = 0; i < std::max(attacks, 1); i++) {
        if (!roll_to_hit(skill, monster_kind_list[m->race].armour, 2)) continue;
        int32_t d = roll_dice(object->dice_count, std::max(sides, 1));
        apply_slay_brand_bonus(&d, object, m, true);
        // Added after the slay and brand bonus, so it is not multiplied by it. Power 90 adds 8 to
        // each hit.
        if (mode != 1) d += power / 15 + 2;
        total += d;
    }
    const bool in_view = (cave_info[y][x] & cave_flags.in_view) != 0;
    bool afraid = false;
    if (in_view) {
        // Only a miss on every attempt counts as a dodge; out of view it passes in silence.
        if (total < 1) {
            message_printf("%^s dodges your trap.", monster_name);
            return;
        }
        message_printf("%^s sets off your cunning trap!", monster_name);
    }
    if (total < 1) return;
    if (damage_monster(monster, -1, total, &afraid, nullptr)) return;
    // The monster is fetched again because the damage may have changed its slot.
    m = monster_at_slot(monster);
    if (!m) return;
    if (m->visibility) {
        if (afraid) {
            play_sound(msg_flee);
            message_printf("%^s flees in terror!", monster_name);
        }
        return;
    }
    // A monster that is not perceived is only heard, and only within 10 grids.
    if (grid_distance(y, x, player->pos_y, player->pos_x) <= 10)
        message_show(in_view ? "You hear moaning." : "You hear anguished yells.");
}

bool salvage_disarmed_trap(int y, int x, int slot) {
    if (!trap_list || slot < 1 || slot >= trap_list_size || !grid_in_level(y, x)) return false;
    // The loose rock below uses this depth as it is. The other kinds use the level rolled around
    // it, with a spread of 5 at depth 30.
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
    // Two times in three the trap door gives nothing, and the scroll is then not even looked up.
    case TRAP_TRAP_DOOR: return random_below(3) == 0 && drop_fixed(at, tval.scroll, 10, between(2, 5));
    case TRAP_PIT: return salvage_pit(at);
    // This kind, the next one and TRAP_HEX share a pattern: half the time a device, otherwise
    // potions with one of four pval1 values, so each value has a chance of 1 in 8.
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
            // Loose rocks, glyphs and the player's own monster traps are left alone.
            if (t.kind == TRAP_LOOSE_ROCK || t.kind == TRAP_GLYPH || t.kind == TRAP_MONSTER_TRAP) continue;
            // Power is a percentage: 100 or more cannot fail, 0 or less cannot succeed. Each trap
            // on the grid gets its own roll.
            if (random_below(100) < power) {
                remove_trap(y, x, slot);
                redraw_grid(y, x);
                // Destroyed out of view, the trap is still gone: the magic worked.
                if (cave_info[y][x] & cave_flags.in_view) message_show("There is a bright flash of light.");
                noticed = true;
            } else {
                message_show("Your magic was too weak!");
                hit_trap(-1, y, x);
                noticed = true;
                // This ends the trap loop only; the objects on the grid are still checked for
                // chests.
                failed = true;
            }
        }
    }
    if (!object_list || !grid_pile_index) return noticed;
    int guard = size_limits.objects;
    for (int i = grid_pile_index[y][x]; i > 0 && i < size_limits.objects && guard-- > 0;) {
        object_entry& o = object_list[i];
        const int next = o.next_in_pile;
        // A positive pval1 marks a chest that can still go off. Success below negates it, 7
        // becoming -7, so the chest is passed over next time while the number is kept.
        if (o.tval == tval.chest && o.pval1 > 0 && chest_trap_kind(o, false) != 0) {
            if (random_below(100) >= power) {
                // After a chest goes off the pile may have changed and the saved link may be
                // stale, so the walk ends here. The chest is removed only if it is still the same
                // object in place.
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
    // The four load effect hooks at the top are not set here; they need their own set-up.
    monster_trap_acts_hook = monster_meets_trap;
    salvage_disarmed_trap_hook = salvage_disarmed_trap;
    projection_disarm_grid_hook = magic_disarm_grid;
}
