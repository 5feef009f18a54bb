/*
 * Works out what happens when the player or a monster sets off the traps of a grid. hit_trap walks
 * the trap list, filters the records by who entered, and passes each match to act_on_player, which
 * picks an effect by kind, or to monster_trap_acts_hook. Around each trap it seeds the quick
 * random mode from the grid, so choices made early in an effect repeat there, while roll and
 * trap_hits_player switch that mode off. Effects change the player directly or through the hook
 * pointers, and those that use up their trap remove it by slot.
 */
#include "world/trap_trigger.h"

#include <algorithm>
#include <cstdio>

#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "monsters/grid_swap.h"
#include "magic/launchers.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/placement.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "player/dodging.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/timed_states.h"
#include "world/gen_support.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/trap_list.h"
#include "state/traps.h"

// These pointers lead to effects kept in other modules. They start out null and callers test them
// first: an unset hook skips its effect, except that elemental damage falls back to damage_player
// and disease damage keeps its rolled value.
void (*trap_element_damage_player_hook)(int, int, const char*, const char*) = nullptr;
void (*trap_lower_stat_value_hook)(int, int, bool) = nullptr;
int (*trap_disease_player_hook)(int) = nullptr;
void (*trap_lose_memories_hook)() = nullptr;
void (*trap_drain_pack_charges_hook)(int) = nullptr;
void (*trap_pack_devices_discharge_hook)(int) = nullptr;
void (*trap_scramble_stats_hook)(int) = nullptr;
void (*trap_random_teleport_player_hook)(int) = nullptr;
void (*trap_wreck_area_hook)(int, int, int) = nullptr;
void (*trap_quake_area_hook)(int, int, int) = nullptr;
bool (*monster_trap_acts_hook)(int, int) = nullptr;

namespace {

// Fields of player_record::resist_flags.
constexpr int RESIST_POISON = 4;
constexpr int RESIST_BLINDNESS = 8;
constexpr int RESIST_CONFUSION = 9;
constexpr int RESIST_NEXUS = 12;

constexpr int PROJECTION_TIME = 44;
constexpr int DEPTH_LIMIT = 127;

// Rolls that must not repeat with the grid leave the quick mode.
void quick_off() { rng_quick_mode = 0; }

int depth() { return player->dungeon_level; }

// Damage rolls are random, never seeded by the grid.
int roll(int count, int sides) {
    // The mode stays off until hit_trap restores it, so later random calls in the same trap no
    // longer follow the grid's seed either.
    quick_off();
    // Small depths can give zero sides, as with a shot at strength 1, where 1 * 3 / 4 is 0; the
    // die then has one side.
    return roll_dice(count, std::max(sides, 1));
}

// True in a cases out of b: chance_in(2, 3) holds for 0 and 1 out of 0 to 2.
bool chance_in(int a, int b) { return random_below(b) < a; }

bool player_gone() { return player->dead || player->leave_level; }

void add_cuts(int damage) {
    if (player->dead) return;
    // change_cuts takes the new total, not an increment. With a counter of 5 and damage 12 the
    // result lies between 6 and 17.
    change_cuts(player->counter_cut + 1 + random_below(std::max(damage, 1)));
}

// Lasting and temporary resistance count alike here, whereas gas adds them up.
bool resists_poison() { return player->resist_flags[RESIST_POISON] || player->counter_res_pois; }

void loose_rock(int slot, int y, int x) {
    remove_trap(y, x, slot);
    object_entry o{};
    // The global depth is lent to the creation call and put back before anything is dropped.
    const int16_t saved = object_depth;
    object_depth = static_cast<int16_t>(depth());
    const bool made = create_object_for_depth(&o, false, false, false) != 0 && o.k_idx;
    object_depth = saved;
    if (made) {
        message_show("Hmm.  There was something under this rock.");
        place_dropped_object(&o, 0, y, x, drop_flags.prefer_landing);
    } else if (!player->counter_blind) {
        // A blind player is told of a find but not of an empty spot.
        message_show("There was nothing under this rock.");
    }
}

void trap_door() {
    if (player->falls_softly) {
        message_show("You float over a trap door.");
        // Declining leaves the player on the grid with the trap door still in place.
        if (!prompt_yes_no("Go down to the next level?")) return;
        message_show("You deliberately jump through the trap door.");
    } else {
        message_show("You fall through a trap door!");
        // A fatal fall stops here, so a dead player's depth is not changed.
        if (damage_player(roll(2, 8), nullptr, "falling through a trap door") && player->dead) return;
    }
    // A fall never leads below the deepest level.
    if (player->dungeon_level < DEPTH_LIMIT) player->dungeon_level++;
    // The level is left even at the depth limit, where the depth number stays as it was.
    player->leave_level = 1;
}

// A true result means the fall did no harm, and the caller must return before rolling damage.
bool soft_landing(const char* second) {
    if (!player->falls_softly) return false;
    message_show("You float gently to the floor of the pit.");
    message_show(second);
    return true;
}

void plain_pit() {
    message_show("You fall into a pit!");
    if (player->falls_softly) {
        message_show("You float gently to the bottom of the pit.");
        return;
    }
    damage_player(roll(2, 6), nullptr, "a pit trap");
}

void spiked_pit() {
    // One fall in three turns out to be a plain pit after all.
    if (!chance_in(2, 3)) {
        plain_pit();
        return;
    }
    message_show("You fall into a spiked pit!");
    if (soft_landing("You carefully avoid touching the spikes.")) return;
    // Sides grow with depth: at level 20 this is 3d8, from 20 / 4 + 3.
    const int d = roll(3, depth() / 4 + 3);
    damage_player(d, "You are impaled!", "a spiked pit");
    add_cuts(d);
}

void poisoned_pit() {
    message_show("You fall into a spiked pit!");
    if (soft_landing("You carefully avoid touching the spikes.")) return;
    if (chance_in(3, 4)) {
        int d = roll(4, depth() / 2 + 4);
        const bool resisted = resists_poison();
        if (!resisted) {
            // The increase comes before both uses of d: a roll of 20 becomes 30 damage and adds 1
            // to 30 to the poison counter.
            d = d * 3 / 2;
            change_poison(player->counter_poisoned + 1 + random_below(d));
        }
        damage_player(d, "You are impaled on venomous spikes!", "a poison spiked pit");
        add_cuts(d);
        if (resisted && !player->dead) message_show("The poison does not affect you!");
        return;
    }
    int d = roll(5, depth() / 2 + 5);
    // The hook receives the rolled damage and returns the amount to deal.
    if (trap_disease_player_hook) d = trap_disease_player_hook(d);
    damage_player(d, "You are impaled on disease-bearing spikes!", "a disease pit");
    add_cuts(d);
}

// Returns true when the pit was removed.
void pit(int slot, int y, int x) {
    // Power is 1 to the depth, plus 20 one time in twenty, otherwise plus 10 one time in five. At
    // level 50 it tops out at 70, so the pit of daggers, which needs more, begins at level 51.
    int power = 1 + random_below(depth());
    if (random_below(20) == 0) {
        power += 20;
    } else if (random_below(5) == 0) {
        power += 10;
    }
    // A pit can be set off while the player stands elsewhere; the fall then moves the player onto
    // its grid.
    if (player->pos_y != y || player->pos_x != x) {
        // The move must not set this grid's traps off a second time.
        const uint16_t mark = cave_info[y][x] & cave_flags.has_trap;
        cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.has_trap);
        swap_grid_occupants(player->pos_y, player->pos_x, y, x);
        // Only the bit that was lifted comes back, so a grid without the mark does not gain one.
        cave_info[y][x] |= mark;
    }
    // A power above 70 that fails this roll goes on to the last range below: spiked one time in
    // three, poisoned otherwise.
    if (power > 70 && chance_in(2, 3)) {
        message_show("You fall into a pit of daggers!");
        if (soft_landing("You carefully avoid setting off the daggers.")) return;
        int d = 0;
        if (chance_in(5, 6)) {
            d = roll(8, depth() / 2 + 8);
            damage_player(d, "Daggers pierce you everywhere!", "a pit of daggers");
        } else {
            // This roll ignores depth: 20d20 averages 210.
            d = roll(20, 20);
            damage_player(d, "A single coldly gleaming dagger pierces you deeply!", "a Blade of Morgul");
            // The lasting affliction and the undead are for survivors only.
            if (!player->dead) {
                player->black_breath_afflicted = 1;
                message_typed_sound(msg_type_212, 200, "You feel the Black Breath infecting your soul...");
                if (chance_in(1, 2)) {
                    message_show("Undead appear and call you to them!");
                    summon_monsters(player->pos_y, player->pos_x, false, depth(), summon_kind.undead,
                                    3 + random_below(3));
                }
            }
            // Only the single dagger uses up the pit; the other outcomes leave it in place.
            remove_trap(y, x, slot);
        }
        add_cuts(d);
        return;
    }
    if (power < 16) {
        plain_pit();
    } else if (power <= 40) {
        spiked_pit();
    } else if (chance_in(1, 3)) {
        spiked_pit();
    } else {
        poisoned_pit();
    }
}

void dart() {
    if (!trap_hits_player(depth() + 50)) {
        message_show("A small dart barely misses you.");
        return;
    }
    // The texts are indexed by stat number, so their order must match the order of the stats.
    static constexpr const char* texts[STAT_COUNT] = {
        "A small dart saps your strength!",           "A small dart attacks your mind!",
        "A small dart hits you!  You feel more naive!", "A small dart hits you; you suddenly feel clumsy!",
        "A small dart drains away your health!",      "A small dart twists your features!",
    };
    const int stat = random_below(STAT_COUNT);
    const bool sustained = player->sustain_flags[static_cast<size_t>(stat)] != 0;
    // A sustained stat changes the text and spares the stat, but the damage is dealt either way.
    damage_player(roll(1, 4), sustained ? "A small dart hits you." : texts[stat], "a dart trap");
    if (player->dead || sustained) return;
    int steps = 1;
    // More than one step needs a roll above 25, hence level 26 or deeper, and then happens one
    // time in four with 1 to 5 steps.
    if (1 + random_below(depth()) > 25 && random_below(4) == 0) steps = 1 + random_below(5);
    if (trap_lower_stat_value_hook) trap_lower_stat_value_hook(stat, steps, false);
}

int trap_strength() {
    // One trap in five gets a bonus: at level 30 it has strength 11 to 40, while the others have 1
    // to 30.
    if (chance_in(1, 5)) return random_below(depth()) + 11;
    return 1 + random_below(depth());
}

void discolored_spot() {
    const int strength = trap_strength();
    const int element = random_below(4);
    // Strength 40 is first reached at level 30, through the bonus in trap_strength; even then only
    // half the traps are strong.
    const bool strong = strength >= 40 && random_below(2) == 0;
    struct element_texts {
        const char* weak;
        const char* strong;
        const char* cause;
    };
    // The row number is also the element number handed to the hook, so rows cannot be reordered on
    // their own.
    static constexpr element_texts texts[4] = {
        {"You get zapped!", "You are struck by lightning!", "an electricity trap"},
        {"You are coated in frost!", "You are lost within a blizzard!", "a frost trap"},
        {"You are surrounded by flames!", "You are enveloped in a column of fire!", "a fire trap"},
        {"You are splashed with acid!", "A cauldron of acid is tipped over your head!", "an acid trap"},
    };
    const element_texts& t = texts[element];
    // The gap is wide: 6d30 averages 93, 4d8 averages 18.
    const int d = strong ? roll(6, 30) : roll(4, 8);
    const char* text = strong ? t.strong : t.weak;
    if (trap_element_damage_player_hook) {
        trap_element_damage_player_hook(element, d, text, t.cause);
    } else {
        damage_player(d, text, t.cause);
    }
}

// Nothing here calls roll, so both the kind of gas and its duration follow the grid's seed.
void gas() {
    switch (random_below(4)) {
    case 0:
        message_show("You are surrounded by a black gas!");
        if (!player->resist_flags[RESIST_BLINDNESS])
            change_blindness(player->counter_blind + 30 + random_below(16), "It gets into your eyes!");
        break;
    case 1:
        message_show("You are surrounded by a gas of scintillating colors!");
        if (!player->resist_flags[RESIST_CONFUSION]) change_confusion(player->counter_confused + 10 + random_below(21));
        break;
    case 2: {
        message_show("You are surrounded by a pungent green gas!");
        // With no resistance the poison counter rises by 10 to 30, with one kind by 5 to 10, and
        // with both not at all.
        const int guards = (player->resist_flags[RESIST_POISON] ? 1 : 0) + (player->counter_res_pois ? 1 : 0);
        if (guards == 0) change_poison(player->counter_poisoned + 10 + random_below(21));
        if (guards == 1) change_poison(player->counter_poisoned + 5 + random_below(6));
        break;
    }
    default:
        message_show("You are surrounded by a strange white mist!");
        if (!player->has_free_action) change_paralysis(player->counter_paralyzed + 5 + random_below(6));
        break;
    }
}

void summoning_rune(int slot, int y, int x) {
    const int d = depth();
    // Thieves need level 9 or deeper and a one in five roll; otherwise the smoke appears.
    if (d < 9 || random_below(5) != 0) {
        message_print_typed(msg_summon_monster, "You are enveloped in a cloud of smoke!");
        if (chance_in(7, 8)) {
            summon_monsters(y, x, false, d + 2, summon_kind.monster, 3 + random_below(3));
        } else {
            summon_monsters(y, x, false, d + 5, summon_kind.unique, 1);
        }
    } else {
        message_print_typed(msg_summon_monster, "You have aroused a den of thieves!");
        summon_monsters(y, x, false, d + 2, summon_kind.thief, 3 + random_below(3));
    }
    // The rune is spent whichever group was called.
    remove_trap(y, x, slot);
}

void falling_rocks(int slot, int y, int x) {
    const int strength = trap_strength();
    // The trap goes first, so the early returns below all leave the grid without it.
    remove_trap(y, x, slot);
    // Needs level 51 or deeper, where the bonus can reach 61. A survivor still runs through the
    // weaker tests below, so one trap can have two effects.
    if (strength > 60 && chance_in(1, 12)) {
        message_show("The dungeon is smashed by hammer blows!");
        wreck_level_areas(false);
        message_show("An ear-splitting howl shatters your mind!");
        change_confusion(player->counter_confused + 20 + random_below(11));
        change_blindness(player->counter_blind + 30 + random_below(16), "");
        change_stun(player->counter_stun + 50 + random_below(51));
        if (!player->counter_decorporeal) damage_player(roll(15, 15), nullptr, "a dungeon destruction trap");
        if (player_gone()) return;
    }
    // The tests run from strong to weak and a miss falls through: strength 50 may wreck the area,
    // else shake the dungeon, else drop a boulder.
    if (strength >= 36 && chance_in(1, 3)) {
        if (trap_wreck_area_hook) trap_wreck_area_hook(y, x, depth());
        return;
    }
    if (strength >= 21 && chance_in(1, 4)) {
        message_show("A tremor shakes the dungeon around you.");
        if (trap_quake_area_hook) trap_quake_area_hook(y, x, 10);
        return;
    }
    // A decorporeal player is not struck, and no boulder is left on the grid either.
    if (player->counter_decorporeal) return;
    if (strength < 6) {
        damage_player(roll(1, 8), "A bunch of pebbles rain down on you.", "falling pebbles");
        return;
    }
    damage_player(roll(2, depth()), "A boulder falls on your head.", "a falling boulder");
    change_stun(player->counter_stun + 10 + random_below(11));
    put_boulder_at(y, x, depth());
}

void hex(int slot, int y, int x) {
    // Out of 100 rolls, 25 discharge devices, 15 attack memory, 15 drain charges, 30 (55 to 84)
    // twist the player and 15 (85 to 99) bend time.
    const int r = random_below(100);
    const int d = depth();
    remove_trap(y, x, slot);
    if (r < 25) {
        if (trap_pack_devices_discharge_hook) trap_pack_devices_discharge_hook(d / 2 + 20);
    } else if (r < 40) {
        // At level 25 the roll is 0 to 49, so a save of 50 or more cannot fail.
        if (random_below(d + 25) < player->ability_save) {
            message_show("You hang on to your memories!");
        } else {
            message_show("Your memories fade away.");
            if (trap_lose_memories_hook) trap_lose_memories_hook();
        }
    } else if (r < 55) {
        if (trap_drain_pack_charges_hook) trap_drain_pack_charges_hook(d);
    } else if (r > 84) {
        message_show("Time twists around you!");
        send_ball(0, 1, y, x, y, x, d, PROJECTION_TIME, 0, 0);
    } else {
        message_show("You feel yourself being twisted by wild magic!");
        if (player->resist_flags[RESIST_NEXUS]) {
            message_show("You resist the effects!");
            return;
        }
        const int p = random_below(d + 25);
        if (p < player->ability_save) {
            message_show("You resist the effects!");
        } else if (trap_scramble_stats_hook) {
            // The failed roll itself is passed on, so the hook receives a value no lower than the
            // player's save.
            trap_scramble_stats_hook(p);
        }
    }
}

void portal() {
    const int r = 1 + random_below(depth());
    // Down to level 9 the roll cannot exceed 9, so the plain teleport is certain. Nexus resistance
    // has the same result at any depth.
    if (r <= 9 || random_below(3) != 0 || player->resist_flags[RESIST_NEXUS]) {
        message_show("You teleport across the dungeon.");
        if (trap_random_teleport_player_hook) trap_random_teleport_player_hook(150);
        return;
    }
    // Blinking takes rolls of 10 to 39 and two thirds of those from 40 up. The remainder leaves
    // the level with the depth unchanged.
    if (r < 40 || chance_in(2, 3)) {
        change_random_blinking(player->counter_blinking + 10 + random_below(11),
                               "You start to blink around uncontrollably!", player->blinking_power);
        return;
    }
    message_show("You are teleported to an entirely different dungeon!");
    player->leave_level = 1;
}

void murder_hole(int slot, int y, int x) {
    const int d = depth();
    // The strength lies between half the depth, rounded down, and the full depth: level 41 gives
    // 20 to 41.
    const int u = d / 2 + random_below(d - d / 2 + 1);
    struct missile_row {
        int below;
        const char* name;
        uint8_t type;
        uint8_t sub_type;
        int sides_num;  // dice sides = u * sides_num / sides_den
        int sides_den;
    };
    static constexpr missile_row rows[] = {
        {15, "shot", 16, 2, 3, 4},         {30, "arrow", 17, 2, 1, 1},       {45, "bolt", 18, 2, 5, 4},
        {60, "seeker shot", 16, 3, 3, 2},  {75, "seeker arrow", 17, 3, 7, 4}, {1 << 30, "seeker bolt", 18, 3, 2, 1},
    };
    // The first row whose bound lies above u is taken, so u = 30 passes the arrow and gives a
    // bolt. The huge last bound ends the search, and rows must stay in rising order.
    const missile_row* row = &rows[0];
    while (u >= row->below) row++;
    // For a bolt at u = 40 this is 3d50, from 40 * 5 / 4.
    int damage = roll(3, u * row->sides_num / row->sides_den);
    if (trap_hits_player(d + 75)) {
        message_printf("A %s hits you from above.", row->name);
        // The second roll happens only when the first fails, so doubled, gouging and plain hits
        // are one in three each.
        if (chance_in(1, 3)) {
            message_show("It was well-aimed!");
            damage *= 2;
        } else if (chance_in(1, 2)) {
            message_show("It gouges you!");
            damage = damage * 3 / 2;
            // Cuts are based on the damage before armour reduces it.
            add_cuts(damage);
        }
        // Armour below zero gives no extra damage (and never divides by zero).
        const int armour = std::max(0, player->armour_base + player->armour_bonus);
        // Armour of 110 halves the blow: 100 becomes 100 * 110 / 220 + 1 = 51. The added 1 keeps a
        // hit from doing nothing.
        damage = damage * 110 / (armour + 110) + 1;
        char cause[64];
        std::snprintf(cause, sizeof cause, "a %s trap", row->name);
        damage_player(damage, nullptr, cause);
    } else {
        message_printf("A %s whizzes by your head.", row->name);
    }
    // The missile lands on the grid after a hit or a miss; a kind of 0 means there is nothing to
    // drop.
    const int kind = find_kind_quietly(row->type, row->sub_type);
    if (kind) {
        object_entry o{};
        fill_object_from_kind(&o, kind);
        set_object_identified(&o);
        set_kind_recognised(&o);
        place_dropped_object(&o, 0, y, x, 0);
    }
    remove_trap(y, x, slot);
}

void act_on_player(int slot, int y, int x) {
    switch (trap_list[slot].kind) {
    case TRAP_LOOSE_ROCK: loose_rock(slot, y, x); break;
    case TRAP_GLYPH: break;
    case TRAP_MONSTER_TRAP: message_show("You inspect your cunning trap."); break;
    case TRAP_TRAP_DOOR: trap_door(); break;
    case TRAP_PIT: pit(slot, y, x); break;
    case 8: dart(); break;
    case 9: discolored_spot(); break;
    case 10: gas(); break;
    case 11: summoning_rune(slot, y, x); break;
    case 12: falling_rocks(slot, y, x); break;
    case TRAP_HEX: hex(slot, y, x); break;
    case 14: portal(); break;
    case 15: murder_hole(slot, y, x); break;
    // Kinds without a case of their own that still pass hit_trap's filter end up here.
    default: damage_player(roll(3, 4), "A dagger is thrown at you from the shadows!", "a dagger trap"); break;
    }
}

bool kind_qualifies(int kind, uint16_t flag) {
    // The range tests come first, so a bad kind never indexes the table.
    return kind > 0 && kind < TRAP_KIND_COUNT && (trap_kind[static_cast<size_t>(kind)].flags & flag);
}

}  // namespace

bool trap_hits_player(int power) {
    quick_off();
    int chance = 5;
    // The chance is the share of power left after dodging, in percent: power 70 against a dodge
    // value of 35 gives 50. Clamping leaves at least 5 percent for either outcome, and a power of
    // zero or less keeps the 5 without dividing.
    if (power > 0) chance = std::clamp(divide_random_round((power - dodge_skill_value(100)) * 100, power), 5, 95);
    return random_below(100) < chance;
}

// A negative who is the player, a positive one a monster. The result tells whether a trap acted;
// the player's own monster trap does not count when the player enters.
bool hit_trap(int who, int y, int x) {
    if (!trap_list || !grid_in_level(y, x) || who == 0) return false;
    const bool for_player = who < 0;
    if (for_player) {
        // Counted before the loop, which makes the traps visible as they act.
        const int hidden = count_traps_at(y, x, -1);
        if (hidden == 1) message_show("You stumble upon a trap!");
        if (hidden > 1) message_show("You stumble upon some traps!");
    }
    const uint16_t flag = for_player ? trap_kind_flags.real : trap_kind_flags.monster_hits;
    bool acted = false;
    const auto on_grid = [&] { return player->pos_y == y && player->pos_x == x; };
    // Once the player has stood here, leaving the grid (or the level, or
    // dying) ends what its other traps do.
    bool placed = for_player && on_grid();
    // trap_list_size is read afresh: removals shrink it.
    for (int slot = 1; slot < trap_list_size; slot++) {
        const trap_record& t = trap_list[slot];
        if (t.y != y || t.x != x || !kind_qualifies(t.kind, flag)) continue;
        if (for_player && (player_gone() || (placed && !on_grid()))) break;
        // The kind is copied because the effect may remove the record or let another take its
        // slot.
        const int kind = t.kind;
        // Mode and state are saved for each trap, so a caller's own seeding survives and the traps
        // of one grid all start from the same seed.
        const uint8_t saved_mode = rng_quick_mode;
        const uint32_t saved_state = rng_quick_state;
        rng_quick_mode = 1;
        // Grid y 10, x 20 gives the seed 2580, the same on each visit.
        rng_quick_state = static_cast<uint32_t>(y * 256 + x);
        if (for_player) {
            interrupt_player(1);
            act_on_player(slot, y, x);
            if (kind != TRAP_MONSTER_TRAP) acted = true;
        } else if (kind == TRAP_MONSTER_TRAP && monster_trap_acts_hook) {
            acted |= monster_trap_acts_hook(who, slot);
        }
        rng_quick_mode = saved_mode;
        rng_quick_state = saved_state;
        // An effect can bring the player onto the grid, as a pit does; from then on, leaving it
        // stops the loop.
        if (for_player && on_grid()) placed = true;
        // The slot is checked again because the effect may have removed the trap; only a record of
        // the same kind on this grid is revealed.
        if (for_player && slot < trap_list_size && trap_list[slot].kind == kind && trap_list[slot].y == y &&
            trap_list[slot].x == x) {
            trap_list[slot].flags |= TRAP_VISIBLE;
            cave_info[y][x] |= cave_flags.remembered;
            redraw_grid(y, x);
        }
    }
    // Called for its side effect after the removals: a grid whose records are gone loses its trap
    // mark.
    cave_trap_check(y, x, 0);
    return acted;
}

void install_trap_trigger_hooks() {
    // The wrapper drops hit_trap's result, so users of the hook cannot learn whether a trap acted.
    hit_trap_hook = [](int occupant, int y, int x) { hit_trap(occupant, y, x); };
}
