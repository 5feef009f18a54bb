/*
 * Carries out or describes the use of staffs, wands and rods, with one numbered row per sub-type.
 * device_object_effect fills a device_context, settles the direction when it is given or must be
 * asked early, and hands over to staff_row, wand_row or rod_row. A row works out its figures, acts
 * only when the context says the device is in use, and reports back through the context's
 * cancelled and identified marks; what it returns is only the descriptive text. In use that text
 * is dropped and the marks become the caller's two flags. device_row_acts answers separately, from
 * the number ranges and the inert lists, whether a row has an effect.
 */
#include "spells/device_effects.h"

#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/sound_delay.h"
#include "state/monster_data.h"
#include "magic/area_effects.h"
#include "magic/carried_harm.h"
#include "magic/dark_and_chaos.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/directional_spells.h"
#include "magic/displacement.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/player_effects.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "player/experience.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/level_mapping.h"
#include "world/targets.h"

namespace {

constexpr int NAME_SIZE = 160;
// The highest sub-type of each device. device_row_acts tests against all three; of the row
// functions only rod_row tests its own limit, while staff_row and wand_row let a higher number
// fall to their default case, which does nothing.
constexpr int LAST_STAFF = 32;
constexpr int LAST_WAND = 31;
constexpr int LAST_ROD = 31;
// This number is also the exclusive upper bound of the draw that turns the wand into another one,
// so moving it changes which rows can be drawn.
constexpr int WAND_OF_WONDER = 23;
constexpr int TARGET_DIRECTION = 5;
constexpr uint32_t EVIL_RACES = monster_flag(monster_kind_flag_names, "EVIL");
// Positions in the player's resist_flags. Either one is enough to keep staff 0 from blinding the
// player.
constexpr size_t RESIST_DARK = 7;
constexpr size_t RESIST_BLINDNESS = 8;

// Projection kinds.
constexpr int KIND_ACID = 8;
constexpr int KIND_LIGHTNING = 9;
constexpr int KIND_FIRE = 10;
constexpr int KIND_FROST = 11;
constexpr int KIND_POISON = 12;
constexpr int KIND_LIGHT = 21;
constexpr int KIND_MANA = 45;

// Staffs without a row of their own in staff_row. Using one still plays the sound, adds the log
// line and counts as used, because nothing marks it cancelled.
constexpr bool inert_staff(int s) { return s == 17 || s == 27; }
constexpr bool inert_rod(int s) { return s == 6 || s == 12; }
// Must name exactly the rows of rod_figures that call aim(). rod_row plays the zap sound for the
// others and aim() plays it for these, so a mismatch would sound twice or not at all.
constexpr bool rod_aims(int s) { return s >= 13 && s != 16; }

// What a row reads and reports back.
struct device_context {
    // When false, a row must still return its text but leave the game alone, so effect calls in
    // the rows stand behind this flag or behind aim().
    bool use = false;
    bool preset = false;
    object_entry* object = nullptr;
    const object_kind* kind = nullptr;
    // Read from the kind's memory before the effect runs, so it stays true for the whole of that
    // first use.
    bool first = false;        // the kind's first use
    bool aware = false;
    int power = 0;             // Magical Device blended to 0..100
    int direction = 0;
    // Set once a direction is known from any source; aim() then skips its prompt, which keeps the
    // player from being asked twice.
    bool have_direction = false;
    bool cancelled = false;    // a direction or choice refused: not used
    // Gathered by the rows and copied out even when the use was cancelled.
    bool identified = false;
};

// Figures tied to Magical Device skill come through here, so a row's text and its effect rest on
// the same skill and bounds.
int device_skill(int low, int high) { return skill_blend(SKILL_MAGICAL_DEVICE, low, high); }

int py() { return player->pos_y; }
int px() { return player->pos_x; }

// Only ever sets the mark, so a row may call it several times and one noticed effect among them is
// enough.
void identify_if(device_context& c, bool seen) {
    if (seen) c.identified = true;
}

// An aimed row in mode 1: the direction (unless already known), then the
// device's sound. False when the row is not to act (mode 2 or cancelled).
bool aim(device_context& c) {
    // This test comes first so that merely describing a device never opens a prompt.
    if (!c.use) return false;
    if (!c.have_direction) {
        if (!prompt_aim_direction(&c.direction)) {
            c.cancelled = true;
            return false;
        }
        c.have_direction = true;
    }
    // Played only after the direction is settled, so a refused prompt stays silent. Staff rows
    // never call aim(), which leaves wands and rods as the two choices here.
    play_sound(c.object->tval == tval.wand ? msg_aim_wand : msg_zap_rod);
    return true;
}

void first_use_message(const device_context& c, const char* text) {
    if (c.first) message_show(text);
}

effect_description duration(int low, int high, bool longer) {
    return describe_effect("(duration: %d-%d%s)", low, high, longer ? " longer" : "");
}

// Haste for the staff and rod of speed.
effect_description haste_row(device_context& c) {
    // Haste that is already running is only stretched a little: with the counter at 12, a roll of
    // 1 to 10 gives 13 to 22, while an unhasted player gets 20 to 45. The text shows the same
    // bounds as the roll.
    const bool longer = player->counter_haste != 0;
    const int low = longer ? 1 : 20, high = longer ? 10 : 45;
    if (c.use) identify_if(c, change_haste(player->counter_haste + roll_range(low, high)));
    return duration(low, high, longer);
}

// Acts and describes in one pass. The change_ calls take the new value of a counter, not the
// difference, which is why the rows add to or subtract from the present counter, or pass 0 to
// clear it.
effect_description staff_row(device_context& c) {
    player_record& p = *player;
    const bool use = c.use;
    switch (c.object->sval) {
        case 0:
            if (use) {
                // Resisting darkness or blindness stops only the blindness; the area is darkened
                // in either case.
                if (!p.resist_flags[RESIST_DARK] && !p.resist_flags[RESIST_BLINDNESS])
                    identify_if(c, change_blindness(p.counter_blind + roll_range(6, 12), "A veil of darkness surrounds you."));
                identify_if(c, darken_area(10, 3));
            }
            return {};
        case 1:
            if (use) identify_if(c, change_slowness(p.counter_slow + roll_range(15, 45)));
            return {};
        case 2:
            if (use) identify_if(c, haste_monsters_in_view());
            return {};
        case 3:
            if (use) {
                play_sound(msg_summon_monster);
                // The creature level asked for is three above the dungeon level. The staff is
                // recognised only if at least one monster really appeared.
                identify_if(c, summon_monsters(py(), px(), false, p.dungeon_level + 3, summon_kind.monster,
                                               roll_range(1, 4)) > 0);
            }
            return {};
        case 4:
            if (use) {
                c.identified = true;
                random_teleport_player(100, true, false);
            }
            return describe_effect("%s", "(range: 100)");
        case 5:
            if (use) {
                c.identified = true;
                // A device going off by itself cannot ask for an item, so the test of preset comes
                // first and keeps identify_item from being called. Either way out counts as
                // cancelled, yet the staff still becomes known.
                if (c.preset || !identify_item()) c.cancelled = true;
            }
            return {};
        case 6:
            // The order matters: testing use first keeps a mere description from lifting curses.
            if (use && lift_light_curses() != 0) {
                if (c.first && !p.counter_blind) message_show("The staff glows blue for a moment...");
                message_show("A curse is broken!");
                c.identified = true;
            }
            return {};
        case 7: {
            const int damage = device_skill(25, 50);
            const int base = device_skill(10, 20);
            // Between base and 30 beams: a base of 10 draws 0 to 20 more, a base of 20 draws 0 to
            // 10 more. Skill thus raises the lower end and leaves the top where it is.
            const int beams = base + random_below(31 - base);
            if (use) {
                if (!p.counter_blind) {
                    c.identified = true;
                    if (c.first) message_show("The staff glitters with unearthly light.");
                }
                scatter_beams(py(), px(), KIND_LIGHT, beams, damage);
            }
            return describe_effect("(damage: %d * %d)", damage, beams);
        }
        case 8:
            // The light is cast before blindness is looked at, so a blind player still lights the
            // area but does not learn the staff from it.
            if (use && light_area(roll_dice(2, 8), 2) && !p.counter_blind) c.identified = true;
            return {};
        case 9:
            if (use) {
                c.identified = true;
                map_local_area(0, 0, true);
                first_use_message(c, "You see a map of your surroundings.");
            }
            return {};
        case 10:
            if (use) {
                bool any = sense_buried_treasure(true);
                // The |= operator always evaluates its right side, so gold is sensed even when
                // buried treasure was already found. Writing || here would skip the second search;
                // the other rows that gather into any depend on this too.
                any |= sense_gold(true);
                identify_if(c, any);
            }
            return {};
        case 11:
            if (use) identify_if(c, sense_objects(true));
            return {};
        case 12:
            if (use) identify_if(c, sense_traps(true, c.aware));
            return {};
        case 13:
            if (use) {
                bool any = sense_doors(true);
                any |= sense_stairs(true);
                identify_if(c, any);
            }
            return {};
        case 14:
            if (use) identify_if(c, sense_invisible(true, c.aware));
            return {};
        case 15:
            if (use) identify_if(c, sense_evil(true, c.aware));
            return {};
        case 16:
        case 18: {
            // Staffs 16 and 18 share a row and differ only in strength: 20 percent healing and 25
            // off the cuts, against 40 percent and 150.
            const bool greater = c.object->sval == 18;
            if (use) {
                bool any = heal_player_percent(greater ? 40 : 20, greater ? 160 : 40);
                any |= change_cuts(p.counter_cut - (greater ? 150 : 25));
                identify_if(c, any);
            }
            return describe_effect("(heal about %d%%, reduce cuts)", greater ? 40 : 20);
        }
        case 19:
            // The banishing runs only in use, and both message and recognition need it to report
            // success, so a staff used with no result stays unknown.
            if (use && banish_flagged_in_view(EVIL_RACES, 50)) {
                first_use_message(c, "A mighty force drives away evil!");
                c.identified = true;
            }
            return {};
        case 20:
            if (use) identify_if(c, sleep_monsters_in_view(device_skill(25, 95)));
            return {};
        case 21:
            if (use) identify_if(c, slow_monsters_in_view(device_skill(25, 95)));
            return {};
        case 22:
            return haste_row(c);
        case 23:
            if (use) identify_if(c, probe_visible_monsters());
            return {};
        case 24:
            if (use) identify_if(c, dispel_evil_in_view(60));
            return describe_effect("%s", "(damage: 60)");
        case 25:
            if (use) identify_if(c, dispel_monsters_in_view(100));
            return describe_effect("%s", "(damage: 100)");
        case 26:
            if (use) {
                first_use_message(c, "An aura of holiness surrounds you!");
                // Each part runs whatever the ones before it achieved, and any one of them that
                // reports a change makes the staff known. The text mentions only the damage.
                bool any = dispel_evil_in_view(100);
                any |= change_evil_protection(p.counter_evil_protection + skill_blend(SKILL_HOLY_ALLIANCE, 0, 100) +
                                              roll_range(1, 25));
                any |= change_boldness(roll_range(15, 30));
                any |= heal_player(50);
                any |= change_stun(0);
                any |= change_cuts(0);
                identify_if(c, any);
            }
            return describe_effect("%s", "(damage: 100)");
        case 28:
            if (use) {
                c.identified = true;
                first_use_message(c, "The earth shakes!");
                quake_area(py(), px(), 10);
            }
            return {};
        case 29:
            if (use) {
                c.identified = true;
                first_use_message(c, "KABOOM!");
                destroy_area(py(), px(), 15, false);
            }
            return {};
        case 30:
            if (use) {
                c.identified = true;
                sense_everything(false, c.aware);
            }
            return {};
        case 31:
            if (use) {
                c.identified = true;
                staff_backfire(false, c.power);
            }
            return describe_effect("(damage: %d-%d)", device_skill(0, 200), device_skill(0, 200) + 100);
        case 32: {
            // The hounds strike for a to 2a. With 40 from skill and a chaos_cast_level of 5, a is
            // 40 + 8 * 5 = 80 and the damage runs from 80 to 160, the same range the text gives.
            const int a = device_skill(0, 80) + 8 * p.chaos_cast_level;
            if (use) {
                c.identified = true;
                first_use_message(c, "You unleash the powers of chaos!");
                hounds_of_chaos(a + random_below(a + 1));
            }
            return describe_effect("(damage: %d-%d)", a, 2 * a);
        }
        default:
            return {};
    }
}

// Wand 30's wild blast of a random element and shape.
void wild_blast(device_context& c, int q) {
    // A row covers the picks from the previous row's below up to, but not including, its own. The
    // rows must therefore stay in rising order.
    struct element {
        int below;
        const char* word;
        int kind;
    };
    static constexpr element elements[] = {
        {10, "fire", KIND_FIRE},   {20, "cold", KIND_FROST},     {30, "acid", KIND_ACID},
        {40, "lightning", KIND_LIGHTNING}, {45, "poison", KIND_POISON}, {50, "light", KIND_LIGHT},
        {55, "darkness", 24},      {60, "nexus", 40},            {65, "confusion", 26},
        {70, "sound", 27},         {75, "shards", 28},           {80, "chaos", 42},
    };
    // Gives 2q to 4q, so a q of 100 means 200 to 400.
    const int damage = 2 * q + random_below(2 * q + 1);
    // The bound equals the last row's below, so every pick finds a row. The first four elements
    // have 10 chances in 80 each and the other eight have 5: a pick of 44 is poison, 45 is already
    // light.
    const int pick = random_below(80);
    const element* e = &elements[0];
    for (const element& candidate : elements) {
        if (pick < candidate.below) {
            e = &candidate;
            break;
        }
    }
    c.identified = true;
    // Two of the five draws give a bolt, so bolts come 40 percent of the time and beam, ball and
    // arc 20 percent each.
    switch (random_below(5)) {
        case 0:
        case 1:
            message_printf("The wand fires a %s bolt.", e->word);
            player_bolt(e->kind, c.direction, damage);
            break;
        case 2:
            message_printf("The wand fires a beam of %s.", e->word);
            player_beam(e->kind, c.direction, damage);
            break;
        case 3:
            message_printf("The wand fires a ball of %s.", e->word);
            // The radius grows with the damage: 200 gives 3 and 400 gives 5.
            player_ball(e->kind, c.direction, damage, damage / 100 + 1);
            break;
        default: {
            message_printf("The wand breathes %s.", e->word);
            const int width = 40 + random_below(41);
            // The arc's reach also follows the damage, 300 giving 300 / 30 + 3 = 13, while its
            // width is drawn from 40 to 80 on its own.
            player_arc(e->kind, c.direction, damage, damage / 30 + 3, width);
            break;
        }
    }
}

// Wand 30: a random bolt, or the wild blast.
void wild_magic(device_context& c) {
    const int q = device_skill(50, 100);
    // Skill raises q and with it the share of wild blasts, since the lesser effects always take up
    // the first 20 results: 30 chances in 50 at q = 50, 80 in 100 at q = 100. The harmful results,
    // 1 to 6, grow rarer in the same way.
    const int r = 1 + random_below(q);
    if (!aim(c)) return;
    const int d = c.direction;
    const int level = player->dungeon_level;
    if (r == 1) {
        for (int fired = 0; fired < 1 + random_below(4); fired++) identify_if(c, clone_monster_bolt(d));
    } else if (r <= 3) {
        identify_if(c, heal_monster_bolt(d, roll_dice(level, 10)));
    } else if (r <= 6) {
        identify_if(c, haste_monster_bolt(d));
    } else if (r == 7) {
        identify_if(c, poly_monster_bolt(d, device_skill(50, 120)));
    } else if (r <= 10) {
        identify_if(c, sleep_monster_bolt(d, device_skill(30, 100)));
    } else if (r <= 14) {
        identify_if(c, slow_monster_bolt(d, device_skill(30, 100)));
    } else if (r <= 17) {
        identify_if(c, confuse_monster_bolt(d, device_skill(30, 100)));
    } else if (r <= 20) {
        identify_if(c, scare_monster_bolt(d, device_skill(30, 100)));
    } else {
        wild_blast(c, q);
    }
}

// The elemental bolts or beams of wands 15..18: kind and the dice count's bounds.
struct lance {
    int kind, low, high;
};

// The sub-type comes as an argument, not from the object, because a Wand of Wonder in use plays
// the row of another wand while the object keeps its own number.
effect_description wand_row(device_context& c, int sval) {
    const int level = player->dungeon_level;
    switch (sval) {
        case 0:
            if (aim(c)) identify_if(c, heal_monster_bolt(c.direction, roll_dice(level, 5)));
            return {};
        case 1:
            if (aim(c)) identify_if(c, haste_monster_bolt(c.direction));
            return {};
        case 2:
            if (aim(c)) identify_if(c, clone_monster_bolt(c.direction));
            return {};
        case 3:
            if (aim(c)) identify_if(c, teleport_monster_bolt(c.direction));
            return {};
        case 4:
            if (aim(c)) identify_if(c, disarm_in_direction(c.direction));
            // The text goes through %s because it holds a bare percent sign, which would be read
            // as a conversion if it were the format itself.
            return describe_effect("%s", "(chance: 95%)");
        case 5:
            if (aim(c)) identify_if(c, project_dir_type101(c.direction));
            return {};
        case 6: {
            const int a = device_skill(10, 110);
            // The draw adds 0 to 20, which matches the range in the text: a = 60 deals 60 to 80.
            if (aim(c)) identify_if(c, project_dir_type100(c.direction, a + random_below(21)));
            return describe_effect("(damage %d-%d)", a, a + 20);
        }
        case 7:
            if (aim(c)) {
                c.identified = true;
                message_show("A line of golden light appears.");
                light_line(c.direction);
            }
            return describe_effect("%s", "(damage: 4d5)");
        case 8:
            if (aim(c)) identify_if(c, sleep_monster_bolt(c.direction, device_skill(25, 80)));
            return {};
        case 9:
            if (aim(c)) identify_if(c, slow_monster_bolt(c.direction, device_skill(25, 80)));
            return {};
        case 10:
            if (aim(c)) identify_if(c, confuse_monster_bolt(c.direction, device_skill(25, 80)));
            return {};
        case 11:
            if (aim(c)) identify_if(c, scare_monster_bolt(c.direction, device_skill(30, 80)));
            return {};
        case 12:
            if (aim(c)) identify_if(c, poly_monster_bolt(c.direction, device_skill(35, 100)));
            return {};
        case 13:
            if (aim(c)) {
                c.identified = true;
                player_ball(KIND_POISON, c.direction, 12, 2);
            }
            return describe_effect("(damage: %d)", 12);
        case 14:
            if (aim(c)) {
                c.identified = true;
                player_bolt_or_beam(10, KIND_MANA, c.direction, roll_dice(2, 6));
            }
            return describe_effect("(damage: %dd%d)", 2, 6);
        case 15:
        case 16:
        case 17:
        case 18: {
            // In sub-type order from 15. The bounds count eight-sided dice, so the acid wand goes
            // from 5d8 to 10d8 as skill rises.
            static constexpr lance lances[] = {
                {KIND_ACID, 5, 10}, {KIND_LIGHTNING, 2, 7}, {KIND_FIRE, 6, 12}, {KIND_FROST, 4, 8}};
            const lance& l = lances[sval - 15];
            const int n = device_skill(l.low, l.high);
            if (aim(c)) {
                c.identified = true;
                // The first argument rises with skill here, from 0 to 50, while wand 14 and rods
                // 20 to 23 pass a fixed 10.
                player_bolt_or_beam(c.power / 2, l.kind, c.direction, roll_dice(n, 8));
            }
            return describe_effect("(damage: %dd%d)", n, 8);
        }
        case 19:
        case 20:
        case 21:
        case 22: {
            // The same struct as above, but low and high are now the damage itself and not a
            // number of dice.
            static constexpr lance balls[] = {
                {KIND_ACID, 50, 140}, {KIND_LIGHTNING, 30, 120}, {KIND_FIRE, 60, 150}, {KIND_FROST, 40, 130}};
            const lance& b = balls[sval - 19];
            const int damage = device_skill(b.low, b.high);
            if (aim(c)) {
                c.identified = true;
                player_ball(b.kind, c.direction, damage, 3);
            }
            return describe_effect("(damage: %d)", damage);
        }
        case 23:
            // Reached only for the description: in use the number has already been replaced by one
            // from 0 to 22.
            return describe_effect("%s", "(various effects)");
        case 24: {
            const int damage = device_skill(40, 150);
            if (aim(c)) identify_if(c, drain_life_bolt(c.direction, damage));
            return describe_effect("(damage: %d)", damage);
        }
        case 25: {
            const int damage = device_skill(120, 220);
            if (aim(c)) {
                first_use_message(c, "A black orb shoots out from your wand!");
                identify_if(c, drain_life_bolt(c.direction, damage));
            }
            return describe_effect("(damage: %d)", damage);
        }
        case 26:
        case 27: {
            const bool fire = sval == 26;
            const int damage = device_skill(70, 220);
            if (aim(c)) {
                c.identified = true;
                first_use_message(c, fire ? "Dragonfire!" : "Dragonfrost!");
                // Fire and frost share damage and reach; fire spreads over a width of 70 and frost
                // stays in a narrow 20.
                player_arc(fire ? KIND_FIRE : KIND_FROST, c.direction, damage, 7, fire ? 70 : 20);
            }
            return describe_effect("(damage: %d)", damage);
        }
        case 28: {
            const int a = device_skill(80, 240);
            if (c.use) {
                // The element sets what is added to a: nothing for lightning, 10 for frost, 20 for
                // acid and poison, 30 for fire. With a = 80 the breath deals 80 to 110, as the
                // text says. Poison reaches 7 and not 9, but is wider.
                const int r = random_below(5);
                if (aim(c)) {
                    c.identified = true;
                    first_use_message(c, "Dragon's breath!");
                    switch (r) {
                        case 0: player_arc(KIND_ACID, c.direction, a + 20, 9, 70); break;
                        case 1: player_arc(KIND_LIGHTNING, c.direction, a, 9, 70); break;
                        case 2: player_arc(KIND_FROST, c.direction, a + 10, 9, 70); break;
                        case 3: player_arc(KIND_FIRE, c.direction, a + 30, 9, 70); break;
                        default: player_arc(KIND_POISON, c.direction, a + 20, 7, 100); break;
                    }
                }
            }
            return describe_effect("(damage: %d-%d)", a, a + 30);
        }
        case 29: {
            uint8_t n = 0, s = 0;
            // Turns the wanted average into a number of dice and sides. It is done before aiming
            // because the description needs the two figures as well as the roll.
            dice_for_average(device_skill(80, 180), &n, &s, false);
            if (aim(c)) {
                c.identified = true;
                first_use_message(c, "Pure mana streams out from your wand!");
                player_beam(KIND_MANA, c.direction, roll_dice(n, s));
            }
            return describe_effect("(damage: %dd%d)", static_cast<int>(n), static_cast<int>(s));
        }
        case 30:
            if (c.use) wild_magic(c);
            return describe_effect("%s", "(damage and effects variable)");
        case 31: {
            const int sides = device_skill(6, 24);
            if (aim(c)) {
                c.identified = true;
                player_arc(KIND_LIGHTNING, c.direction, roll_dice(1, sides), 3, 0);
            }
            return describe_effect("(damage: %dd%d)", 1, sides);
        }
        default:
            return {};
    }
}

// A rod's description: the figures of its row, then the recharge time.
effect_description rod_text(const char* every, const effect_description& figures) {
    // Many rods have no figures of their own, and their text is then the recharge time alone.
    // Otherwise the two are joined, as in "(damage: 95) every 30 turns" for a pval of 30.
    if (!figures.text[0]) return describe_effect("%s", every);
    return describe_effect("%s %s", figures.text, every);
}

// Rod 17: a monster pulled beside the player.
void fetch_monster(device_context& c) {
    // The bolt reports the slot of the monster it moved through this field. Clearing it beforehand
    // keeps an older slot from being taken for this shot's result, and it is cleared again at the
    // end.
    player->monster_fetched = 0;
    teleport_monster_to_player_bolt(c.direction);
    const dungeon_monster* m = monster_at_slot(player->monster_fetched);
    // A blind player gets no message and does not learn the rod, though the monster may well have
    // been moved.
    if (m && !player->counter_blind) {
        char name[NAME_SIZE];
        format_monster_name(name, sizeof name, *m, 0x44);
        message_printf("You have summoned %s.", name);
        c.identified = true;
    }
    player->monster_fetched = 0;
}

// Works like staff_row: in use it carries out the effect, and in both modes it returns the figures
// without the recharge time, which rod_row adds.
effect_description rod_figures(device_context& c) {
    player_record& p = *player;
    const bool use = c.use;
    const int sval = c.object->sval;
    switch (sval) {
        case 0:
            if (use) identify_if(c, sense_traps(false, c.aware));
            return {};
        case 1:
            if (use) {
                bool any = sense_doors(false);
                any |= sense_stairs(false);
                identify_if(c, any);
            }
            return {};
        case 2:
            if (use) {
                c.identified = true;
                if (c.preset || !identify_item()) c.cancelled = true;
            }
            return {};
        case 3:
            if (use) {
                c.identified = true;
                toggle_charged_air();
            }
            return {};
        case 4:
            if (use) identify_if(c, light_area(roll_dice(2, 8), 2));
            return {};
        case 5:
            if (use) {
                c.identified = true;
                map_local_area(0, 0, false);
            }
            return {};
        case 7:
            if (use) identify_if(c, probe_visible_monsters());
            return {};
        case 8:
            if (use) {
                // Blindness, poison and confusion are cured outright, the rest only eased. A
                // disease counter of 30 becomes 30 / 2 - 5 = 10, while stun and cuts each lose 10.
                // Every cure is tried, and one success makes the rod known.
                bool any = change_blindness(0, "");
                any |= change_poison(0);
                any |= change_disease(p.counter_diseased / 2 - 5);
                any |= change_confusion(0);
                any |= change_hallucination(p.counter_hallucinating - 20);
                any |= change_stun(p.counter_stun - 10);
                any |= change_cuts(p.counter_cut - 10);
                identify_if(c, any);
            }
            return {};
        case 9:
            if (use) {
                bool any = heal_player_percent(50, 250);
                any |= change_stun(0);
                any |= change_cuts(0);
                identify_if(c, any);
            }
            return describe_effect("(heal about %d%%, cure cuts and stunning)", 50);
        case 10:
            if (use) {
                bool any = restore_drained_skills();
                any |= restore_all_stats();
                identify_if(c, any);
            }
            return {};
        case 11:
            return haste_row(c);
        case 13:
            if (aim(c)) identify_if(c, teleport_monster_bolt(c.direction));
            return {};
        case 14:
            if (aim(c)) identify_if(c, disarm_in_direction(c.direction));
            return describe_effect("%s", "(chance: 95%)");
        case 15:
            if (aim(c)) {
                c.identified = true;
                message_show("A line of golden light appears.");
                light_line(c.direction);
            }
            return describe_effect("%s", "(damage: 4d5)");
        case 16:
            // The one rod above 12 that needs no direction, hence its exception in rod_aims.
            if (use) {
                c.identified = true;
                random_teleport_player(10, true, false);
            }
            return {};
        case 17:
            if (aim(c)) fetch_monster(c);
            return {};
        case 18: {
            const int damage = device_skill(60, 130);
            if (aim(c)) identify_if(c, drain_life_bolt(c.direction, damage));
            return describe_effect("(damage: %d)", damage);
        }
        case 19:
            if (aim(c)) identify_if(c, poly_monster_bolt(c.direction, device_skill(35, 100)));
            return {};
        case 20:
        case 21:
        case 22:
        case 23: {
            static constexpr lance lances[] = {
                {KIND_ACID, 6, 11}, {KIND_LIGHTNING, 4, 7}, {KIND_FIRE, 7, 13}, {KIND_FROST, 5, 9}};
            const lance& l = lances[sval - 20];
            const int n = device_skill(l.low, l.high);
            if (aim(c)) {
                c.identified = true;
                player_bolt_or_beam(10, l.kind, c.direction, roll_dice(n, 8));
            }
            return describe_effect("(damage: %dd%d)", n, 8);
        }
        case 24:
        case 25:
        case 26:
        case 27: {
            // Damage bounds again, not dice. These balls have radius 1, where those of wands 19 to
            // 22 have 3.
            static constexpr lance balls[] = {
                {KIND_ACID, 50, 150}, {KIND_LIGHTNING, 30, 130}, {KIND_FIRE, 60, 160}, {KIND_FROST, 40, 140}};
            const lance& b = balls[sval - 24];
            const int damage = device_skill(b.low, b.high);
            if (aim(c)) {
                c.identified = true;
                player_ball(b.kind, c.direction, damage, 1);
            }
            return describe_effect("(damage: %d)", damage);
        }
        case 28:
        case 29:
        case 30:
        case 31: {
            struct bolt {
                int kind, low, high;
                const char* first;
            };
            // The order is lightning, frost, fire, acid, unlike the tables above, so the tables
            // cannot share an index. The bounds count eight-sided dice: 54 dice of lightning deal
            // 54 to 432.
            static constexpr bolt bolts[] = {
                {KIND_LIGHTNING, 6, 54, "A great spark shoots out from your rod!"},
                {KIND_FROST, 14, 56, "A massive bolt of frost shoots out from your rod!"},
                {KIND_FIRE, 22, 58, "A blazing bolt shoots out from your rod!"},
                {KIND_ACID, 30, 60, "Black, deadly acid shoots out from your rod!"},
            };
            const bolt& b = bolts[sval - 28];
            const int n = device_skill(b.low, b.high);
            if (aim(c)) {
                c.identified = true;
                first_use_message(c, b.first);
                player_bolt(b.kind, c.direction, roll_dice(n, 8));
            }
            return describe_effect("(damage: %dd%d)", n, 8);
        }
        default:
            return {};
    }
}

effect_description rod_row(device_context& c) {
    const int sval = c.object->sval;
    // Keeps numbers outside the table from playing a sound or getting a recharge text.
    if (sval < 0 || sval > LAST_ROD) return {};
    if (c.use && !rod_aims(sval)) play_sound(msg_zap_rod);
    // In use this call is where the rod acts. It has to come before the text is put together, and
    // the text made from it is then thrown away by device_object_effect.
    const effect_description figures = rod_figures(c);
    // An inert rod shows no recharge time, so its description stays empty.
    if (inert_rod(sval)) return {};
    char every[32];
    format_bounded(every, sizeof every, "every %d turns", static_cast<int>(c.kind->pval));
    return rod_text(every, figures);
}

void log_use(const char* format, object_entry* o) {
    char name[NAME_SIZE];
    name_quantity_override = -1;
    format_object_name(name, sizeof name, o, 1, 0);
    // The longest of the three formats adds 9 characters to the name, so the 16 spare bytes also
    // hold the closing zero.
    char line[NAME_SIZE + 16];
    format_bounded(line, sizeof line, format, name);
    message_add_quiet(line);
}

}  // namespace

bool device_row_acts(int type, int sub_type) {
    // One test covers all three types. Within its range each wand counts as acting, while staffs
    // and rods also leave out their inert numbers. Other object types give false.
    if (sub_type < 0) return false;
    if (type == tval.staff) return sub_type <= LAST_STAFF && !inert_staff(sub_type);
    if (type == tval.wand) return sub_type <= LAST_WAND;
    if (type == tval.rod) return sub_type <= LAST_ROD && !inert_rod(sub_type);
    return false;
}

// In use the returned text is empty and the result lies in the two flags. They are only ever set
// to true, so the caller must clear them first; either pointer may be null.
effect_description device_object_effect(int mode, object_entry* o, bool* identified, bool* used, bool preset) {
    const object_kind* k = o ? object_kind_of(*o) : nullptr;
    // A null object leaves k null, and the test of k comes first, so the object's type is never
    // read through a null pointer.
    if (!k || (o->tval != tval.staff && o->tval != tval.wand && o->tval != tval.rod)) return {};
    device_context c;
    c.use = mode == EFFECT_MODE_USE;
    c.preset = preset;
    c.object = o;
    c.kind = k;
    c.aware = (k->memory & object_memory.aware) != 0;
    // Taken here, before any row runs, so the messages for a first use depend on what was known
    // beforehand.
    c.first = !(k->memory & object_memory.used);
    c.power = device_skill(0, 100);
    if (preset) {
        // Aimed effects go to the target the caller chose.
        c.direction = TARGET_DIRECTION;
        c.have_direction = true;
    }
    // An unknown wand or rod asks for a direction whether or not it aims, so the prompt does not
    // give away its nature. Refusing returns at once, before any log line, sound or effect, and
    // with both flags untouched.
    if (c.use && !preset && o->tval != tval.staff && !c.aware) {
        if (!prompt_aim_direction(&c.direction)) return {};
        c.have_direction = true;
    }

    effect_description d;
    if (o->tval == tval.staff) {
        if (c.use) {
            play_sound(msg_use_staff);
            log_use("You use %s.", o);
        }
        d = staff_row(c);
    } else if (o->tval == tval.wand) {
        int sval = o->sval;
        if (c.use) {
            log_use("You aim %s.", o);
            if (sval == WAND_OF_WONDER) {
                if (c.first) {
                    message_show("Wand of Wonder, do your thing, whatever it is that you might bring!");
                    c.identified = true;
                }
                // Gives 0 to 22, so the wand becomes one of the lower-numbered wands, never itself
                // and never one of 24 to 31. Only the local number changes.
                sval = random_below(WAND_OF_WONDER);
            }
        }
        d = wand_row(c, sval);
    } else {
        if (c.use) log_use("You zap %s.", o);
        d = rod_row(c);
    }
    if (!c.use) return d;
    // Independent of the cancelled test below: a player who backs out of choosing an item for
    // staff 5 has still learned what the staff does, though it does not count as used.
    if (c.identified && identified) *identified = true;
    if (!c.cancelled && used) *used = true;
    return {};
}
