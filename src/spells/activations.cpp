/*
 * Carries out or describes the power of an activated object, with one switch row per activation
 * number serving both purposes. activation_effect builds an activation_context, passes it to the
 * half of the table that holds the number, then reads back what the row left there to set the
 * object's timeout. A row computes its amounts first, acts on the world only when c.use is set,
 * and returns a text built from the same amounts, so description and effect agree. The recharge
 * travels through the context: every and every_fixed store its bounds while they build the text,
 * and flags such as stopped, ready_again and keeps_timeout override them. The player record is
 * shared global state, so amounts that depend on a running counter have to be read before the row
 * changes that counter.
 */
#include "spells/activations.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "player/combat_rolls.h"
#include "magic/area_effects.h"
#include "magic/banishment.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/directional_spells.h"
#include "magic/displacement.h"
#include "magic/enchanting.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/named_activations.h"
#include "magic/player_effects.h"
#include "magic/projection_kinds.h"
#include "magic/recharging.h"
#include "objects/object_record.h"
#include "player/experience.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/activation_rows.h"
#include "world/level_mapping.h"
#include "world/targets.h"

namespace {

// The value of player_record.realm that makes the wave of goodness in row 79 hurt its user as
// well.
constexpr int REALM_NECROMANCER = 4;
// The flag mask is looked up by name, and being constexpr it is settled at compile time; row 6
// uses it to pick the monsters it banishes.
constexpr uint32_t EVIL_RACES = monster_flag(monster_kind_flag_names, "EVIL");

// The lightning balls of the star, in the order they go off.
constexpr std::array<int, 8> STAR_DIRECTIONS = {2, 8, 6, 4, 3, 1, 9, 7};

// The position is read afresh at each call, so a row gets the square the player stands on at that
// moment.
int py() { return player->pos_y; }
int px() { return player->pos_x; }

// The dice of the gauntlets' lances: doubled while their set is complete.
int lance_dice(const object_entry& o) {
    // An object without an artifact record yields null here and gets the plain 5 dice, as does an
    // artifact whose set_bonus_on is not raised.
    const artifact_record* a = object_artifact_of(o);
    return a && a->set_bonus_on ? 10 : 5;
}

// The shared body of the four gauntlet rows, which differ in message, projection kind and text.
// The damage is 5d20, or 10d20 with the set bonus, so about 52 or 105 on average. The format must
// hold four integer conversions in this order: dice, sides, then the recharge bounds 5 and 10 that
// every appends. The recharge is stored even if the aim is cancelled, which does no harm because
// activation_effect checks stopped first.
effect_description lance(activation_context& c, const char* message, int kind, const char* fmt) {
    const int dice = lance_dice(*c.object);
    if (c.use) {
        message_show(message);
        if (aim_activation(c)) player_arc(kind, c.direction, roll_dice(dice, 20), 4, 0);
    }
    return every(c, 5, 10, fmt, dice, 20);
}

// The caller builds the text with every or every_fixed as an argument, so the recharge is already
// in the context before the direction is asked for. A cancelled aim leaves those numbers in place,
// and the stopped flag keeps them from being applied.
effect_description aimed_ball(activation_context& c, const char* message, int kind, int damage, int radius,
                              effect_description text) {
    if (c.use) {
        message_show(message);
        if (aim_activation(c)) player_ball(kind, c.direction, damage, radius);
    }
    return text;
}

// The returned text is just the duration, such as "75-150" or "1-20 extra turns", which the row
// inserts into its full description through %s. It sets no recharge; the row has to do that with
// every or every_fixed.
effect_description haste_for(activation_context& c, const char* message, int low, int high, int extra) {
    // The bounds are fixed before change_haste alters the counter, so the roll and the text use
    // the same case. With 75, 150 and 20, a player who is not hasted gets 75-150 turns, while one
    // already hasted gains 1-20 more.
    const lengthening e = lengthen(player->counter_haste, low, high, extra);
    if (c.use) {
        message_show(message);
        change_haste(player->counter_haste + roll_range(e.low, e.high));
    }
    return describe_effect("%d-%d%s", e.low, e.high, e.words);
}

// The damage of the thrown weapon: its average dice, raised by the
// deadliness of the character and the weapon and by the Throwing skill.
int32_t thrown_weapon_damage(const object_entry& o) {
    // Multiplying before halving keeps the half points of the average: 3d4 gives 5 * 3 / 2 = 7,
    // where halving first would give 6. A lone 1d4 still rounds down to 2.
    int32_t d = (o.dice_sides + 1) * o.dice_count / 2;
    // Scales d in place, so the skill factor below applies to the damage already raised by both
    // deadliness bonuses.
    scale_by_bonus_percent(&d, player->deadliness_bonus + o.to_deadliness);
    // The product is formed before the division by 1000; dividing first would drop any part of d
    // below a thousand.
    return d * skill_blend(SKILL_THROWING, 20, 50) / 1000;
}

}  // namespace

// The setters take the new total, not an increment, hence the counter plus the amount. As one
// amount serves them all, resistances that were running for different lengths keep their
// differences, provided the setters impose no limit.
void raise_resistances(int amount, bool poison) {
    player_record& p = *player;
    change_acid_resistance(p.counter_res_acid + amount);
    change_electricity_resistance(p.counter_res_elec + amount);
    change_fire_resistance(p.counter_res_fire + amount);
    change_cold_resistance(p.counter_res_cold + amount);
    if (poison) change_poison_resistance(p.counter_res_pois + amount);
}

bool recharge_took(int power) {
    bool took = false;
    // Both answers are needed: the call must report success and must also have set took. The &&
    // guarantees that took is read after recharge_item has had its chance to write it, and the
    // false start value covers a call that leaves it alone.
    return recharge_item(power, false, &took) && took;
}

// Rows call this as the condition of their projection, so a false result skips the effect. In mode
// 2 it returns before any prompt and leaves stopped alone; a cancelled prompt raises stopped,
// which makes activation_effect return without touching the timeout.
bool aim_activation(activation_context& c) {
    if (!c.use) return false;
    if (!prompt_aim_direction(&c.direction)) {
        c.stopped = true;
        return false;
    }
    return true;
}

const char* activation_missile_word(const object_entry& o) {
    if (o.tval == tval.crossbow) return "bolt";
    if (o.tval == tval.bow) return "arrow";
    if (o.tval == tval.sling) return "shot";
    return "missile";
}

// Returns the text in mode 2 and an empty description after a use. Whether the object may be
// activated now is not tested here: the old timeout is neither read nor compared, so the caller
// has to check it.
effect_description activation_effect(int mode, object_entry* o) {
    // A null object or one without an activation leaves at once, so the rows can dereference
    // c.object freely.
    if (!o || o->activation == 0) return {};
    activation_context c;
    c.use = mode == EFFECT_MODE_USE;
    c.object = o;
    c.power = player->power;
    // The row runs in both modes, and it must run before the flags below are read, since it is
    // what sets them. Numbers 104 to 124 also go to the early half, where they have no row and
    // come back as not handled.
    const effect_description text = o->activation <= 124 ? early_activation(c) : late_activation(c);
    // Tested before anything else because an unhandled row has set no recharge. A description gets
    // the words as its text; a use shows them as a message and clears the timeout.
    if (!c.handled) {
        if (!c.use) return describe_effect("%s", "Undefined activation.");
        message_show("Undefined activation.");
        o->timeout = 0;
        return {};
    }
    if (!c.use) return text;
    // The old timeout stays as it was in these two cases. This comes before any write to o, which
    // matters for a thrown weapon: the throw may have used the object up.
    if (c.stopped || c.keeps_timeout) return {};
    // The bounds are inclusive: every(c, 225, 450, ...) stores low 225 and spread 225, so 225 +
    // random_below(226) gives 225 to 450. With every_fixed low and spread stay 0, random_below(1)
    // adds nothing and the fixed part remains. A row using every_turn ends with 0.
    int timeout = c.recharge_low + random_below(c.recharge_spread + 1) + c.recharge_fixed;
    // Zero counts as a recharge the row worked out; a negative value means none and leaves the sum
    // above standing.
    if (c.recharge_result >= 0) timeout = c.recharge_result;
    // Placed last so that a failed row wins over either kind of recharge. Unlike stopped, it
    // writes 0 to the timeout.
    if (c.ready_again) timeout = 0;
    // The timeout is stored in 16 bits, so the clamp to 0..32767 keeps a large recharge from
    // wrapping to a negative number in the cast.
    o->timeout = static_cast<int16_t>(std::clamp(timeout, 0, INT16_MAX));
    return {};
}

// To add a row, compute what the text and the effect share outside the use block, keep side
// effects inside it, and return through every, every_fixed or every_turn so that the recharge
// matches the text. These helpers append the recharge numbers last, so the format needs its final
// conversions for them. Prompts that can be cancelled must raise stopped, as aim_activation does
// by itself.
effect_description early_activation(activation_context& c) {
    player_record& p = *player;
    const bool use = c.use;
    const int w = c.power;
    switch (c.object->activation) {
        case 1: {
            // The sides grow with power in whole steps of four: power 40 gives 4d10 and power 43
            // still gives 4d10. The text shows the same dice.
            const int sides = w / 4;
            if (use) {
                message_show("The phial wells with clear light...");
                light_room(py(), px());
                player_ragged_blast(projection_kind.phial_light, 0, roll_dice(4, sides), 4);
                // The curing is limited to mild cases. A fear counter of 30 or less is cleared and
                // boldness granted, while 31 or more is left as it is with no boldness; blindness
                // is lifted at 15 or less.
                if (p.counter_afraid < 31) {
                    change_fear(0);
                    change_boldness(15);
                }
                if (p.counter_blind < 16) change_blindness(0, "The veil of darkness lifts.");
            }
            return every(c, 10, 20, "illumination, burst of light (%dd%d damage), and some curing every %d-%d turns", 4,
                         sides);
        }
        case 2:
            if (use) {
                message_show("The star shines brightly...");
                map_local_area(0, 0, false);
            }
            return every(c, 30, 60, "magic mapping every %d-%d turns");
        case 3:
            if (use) {
                message_show("The stone glows a deep green...");
                light_entire_level(false, true);
                sense_traps(true, true);
                sense_doors(true);
                sense_stairs(true);
            }
            return every(c, 120, 240, "clairvoyance every %d-%d turns");
        case 4:
            // The recharge comes from the activation itself through recharge_result, so this row
            // skips every and its text has to state the range in words. A negative result would
            // leave the object ready at once, as no other recharge is stored.
            if (use) c.recharge_result = seeing_stone_activation();
            return describe_effect("%s", "full clairvoyance - at grave risk - every 175-350 turns");
        case 6:
            if (use) {
                message_show("The amulet lets out a shrill wail...");
                // The message depends on the banishment having worked, but the protection below is
                // granted either way and added to what is still running.
                if (banish_flagged_in_view(EVIL_RACES, 60)) message_show("You thrust your evil enemies back!");
                change_evil_protection(p.counter_evil_protection + roll_range(50, 100));
            }
            return every(c, 225, 450, "banishment and protection from evil (duration %d-%d) every %d-%d turns", 50,
                         100);
        case 7: {
            // The floor of 20 applies up to power 10: power 5 would give 10 and is raised to 20,
            // while power 30 gives 60.
            const int damage = std::max(2 * w, 20);
            if (use) {
                message_show("An aura of good floods the area...");
                dispel_evil_in_view(damage);
            }
            return every(c, 200, 300, "dispel evil (damage %d) every %d-%d turns", damage);
        }
        case 10: {
            // haste_for has to finish before the text is assembled, because its duration string is
            // an argument of every below.
            const effect_description d = haste_for(c, "The ring glows brightly...", 75, 150, 20);
            return every(c, 150, 300, "haste self (duration %s) every %d-%d turns", d.text);
        }
        case 11:
            return aimed_ball(c, "The ring glows deep red...", projection_kind.fire, 225, 3,
                              every(c, 125, 150, "large fire ball (%d) every %d-%d turns", 225));
        case 12:
            return aimed_ball(c, "The ring glows bright white...", projection_kind.frost, 250, 3,
                              every(c, 125, 150, "large frost ball (%d) every %d-%d turns", 250));
        case 13:
            return aimed_ball(c, "The ring glows deep blue...", projection_kind.lightning, 275, 3,
                              every(c, 125, 150, "large electricity ball (%d) every %d-%d turns", 275));
        case 14:
            if (use) {
                message_show("The ring glows intensely black...");
                // The direction is asked for before the die is cast, even though one outcome has
                // no use for it. A player who cancels therefore learns nothing about the result
                // and the object gets no recharge.
                if (aim_activation(c)) {
                    const int r = random_below(10);
                    // Of the ten equally likely rolls, 0 dispels monsters in view for 500, 1 to 5
                    // throw the mana ball of 300, and 6 to 9 fire the bolt of 250: chances of 10,
                    // 50 and 40 percent.
                    if (r == 0) {
                        message_show("You are surrounded by a powerful aura!");
                        dispel_monsters_in_view(500);
                    } else if (r <= 5) {
                        player_ball(projection_kind.mana, c.direction, 300, 3);
                    } else {
                        player_bolt(projection_kind.mana, c.direction, 250);
                    }
                }
            }
            return every(c, 250, 500, "bizarre things every %d-%d turns");
        case 22:
            if (use) {
                message_show("You are surrounded by lightning!");
                // Eight separate balls of 120, one in each direction around the player, so no aim
                // is asked for. The 120 in the text is the damage of a single ball.
                for (const int direction : STAR_DIRECTIONS) player_ball(projection_kind.lightning, direction, 120, 3);
            }
            return every_fixed(c, 150, "star ball (%d) every %d turns", 120);
        case 23:
            if (use) {
                message_show("Your armor glows many colours...");
                // Heroism and blessing get their own rolls, while the five resistances share a
                // third one, so the durations usually differ within the stated 50-100.
                change_heroism(p.counter_hero + roll_range(50, 100));
                change_blessing(p.counter_blessed + roll_range(50, 100));
                raise_resistances(roll_range(50, 100), true);
            }
            return every_fixed(c, 400, "heroism, bless, and resistance (duration %d-%d turns) every %d turns", 50, 100);
        case 24:
            if (use) {
                message_show("Your armor glows a bright white...");
                heal_player(1000);
                change_cuts(0);
            }
            return every_fixed(c, 400, "heal (%d) every %d turns", 1000);
        case 25:
            if (use) {
                message_show("Your armor twists space around you...");
                random_teleport_player(10, true, false);
            }
            return every_fixed(c, 2, "phase door every %d turns");
        case 26:
            if (use) {
                message_show("Your armor glows deep blue...");
                // A false return counts as a cancelled choice: the 500 turns stored below are then
                // not applied.
                if (!banish_symbol(0)) c.stopped = true;
            }
            return every_fixed(c, 500, "genocide every %d turns");
        case 27:
        case 51:
            if (use) {
                // Two activation numbers share this row and differ in the message alone, so the
                // number is tested again here.
                message_show(c.object->activation == 27 ? "Your armor glows bright red..." : "Your gloves glow red...");
                project_around_type102();
            }
            return every_turn(c, "door destruction every turn");
        case 28:
            if (use) {
                message_show("The spirit of Himring surrounds you...");
                change_evil_protection(p.counter_evil_protection + roll_range(35, 55));
            }
            return every(c, 200, 400, "protection from evil (duration %d-%d) every %d-%d turns", 35, 55);
        case 32:
            if (use) {
                message_show("Your shield glows many colours...");
                raise_resistances(roll_range(20, 40), false);
            }
            return every_fixed(c, 160, "opposition to the elements (duration %d-%d) every %d turns", 20, 40);
        case 33:
            if (use) {
                change_poison(0);
                // Disease is eased rather than cured outright: a counter of 60 drops to 20, and
                // one of 20 to 0. Below 20 the sum turns negative, so change_disease is handed
                // values under zero.
                change_disease(p.counter_diseased / 2 - 10);
                change_confusion(0);
                change_hallucination(0);
                change_blindness(0, "");
                change_stun(0);
                change_cuts(0);
            }
            return every_fixed(c, 100, "curing every %d turns");
        case 34:
            if (use) {
                message_show("Your shield gleams with blinding light...");
                player_ball_extra(projection_kind.light, 0, 75, 6, 0, 20);
                confuse_monsters_in_view(80);
            }
            return every_fixed(c, 50, "blinding light (%d) every %d turns", 75);
        case 37:
            if (use) {
                message_show("An image forms in your mind...");
                sense_everything(true, true);
            }
            return every(c, 55, 110, "detection every %d-%d turns");
        case 38:
            if (use) {
                message_show("You feel a warm tingling inside...");
                heal_player(500);
                change_cuts(0);
            }
            return every_fixed(c, 500, "heal (%d) every %d turns", 500);
        case 41:
            if (use) {
                message_show("Your cloak glows many colours...");
                raise_resistances(roll_range(20, 40), true);
            }
            return every_fixed(c, 160, "resistance (duration %d-%d) every %d turns", 20, 40);
        case 42:
            if (use) {
                message_show("Your cloak glows deep blue...");
                sleep_adjacent_monsters(w + 50);
            }
            return every_fixed(c, 55, "put adjacent monsters to sleep every %d turns");
        case 43:
            if (use) {
                message_show("Your cloak glows bright yellow...");
                // A recharge that did not take, for whatever reason, costs nothing: ready_again
                // sets the timeout to 0 in place of the 70 turns.
                if (!recharge_took(170)) c.ready_again = true;
            }
            return every_fixed(c, 70, "recharge magical device every %d turns");
        case 44:
            if (use) {
                message_show("Your cloak twists space around you...");
                random_teleport_player(100, true, false);
            }
            return every_fixed(c, 45, "teleport (100) every %d turns");
        case 45:
            if (use) {
                message_show("Your cloak glows a deep red...");
                restore_drained_skills();
            }
            return every_fixed(c, 450, "restore skills every %d turns");
        case 52: {
            // The player's light strengthens the bolt in steps: 5 dice below radius 4, 8 dice at
            // exactly 4, and 10 dice above it.
            const int dice = p.light_radius == 4 ? 8 : p.light_radius > 4 ? 10 : 5;
            // Doubling before the division loses less to rounding: power 48 gives 96 / 5 = 19
            // sides, where 48 / 5 * 2 would give 18.
            const int sides = w * 2 / 5;
            if (use) {
                message_show("Your gloves glow extremely brightly...");
                if (aim_activation(c)) player_bolt(projection_kind.light, c.direction, roll_dice(dice, sides));
            }
            return every_fixed(c, 4, "bolt of light (%dd%d) every %d turns", dice, sides);
        }
        case 53:
            return lance(c, "Your gauntlets are covered in fire...", projection_kind.fire,
                         "lance of fire (damage %dd%d) every %d-%d turns");
        case 54:
            return lance(c, "Your gauntlets are covered in frost...", projection_kind.frost,
                         "lance of cold (damage %dd%d) every %d-%d turns");
        case 55:
            return lance(c, "Your gauntlets are covered in lightning...", projection_kind.lightning,
                         "spark of electricity (damage %dd%d) every %d-%d turns");
        case 56:
            return lance(c, "Your gauntlets are covered in acid...", projection_kind.acid,
                         "lance of acid (damage %dd%d) every %d-%d turns");
        case 57:
            if (use) {
                message_show("Your cesti gleam brightly ...");
                message_printf("and your %s brighter still!", hands_or_weapons());
                // The bit is added to the specials already waiting, so other readied blows or
                // shots are kept. The row itself strikes nothing; it only marks the player record,
                // as do the two launcher rows 99 and 100.
                p.melee_specials |= melee_specials.vorpal_blows;
            }
            return every(c, 100, 200, "vorpal blows every %d-%d turns");
        case 61: {
            const effect_description d = haste_for(c, "Your boots glow bright green...", 20, 40, 5);
            return every_fixed(c, 200, "haste self (duration %s) every %d turns", d.text);
        }
        case 62:
            if (use) {
                message_show("You feel energy flow through your feet...");
                change_boldness(roll_range(10, 15));
                change_poison(0);
            }
            return every_fixed(c, 5, "remove fear, cast boldness, and cure poison every %d turns");
        case 63:
            if (use) {
                message_show("You understand the structure of the dungeon around you.");
                map_local_area(0, 0, false);
            }
            return every(c, 35, 70, "dungeon mapping every %d-%d turns");
        case 69:
            if (use) {
                message_show("Your dagger pulses...");
                // The 30 turns are added to the running counter, while the second argument,
                // blended from the Stealth skill between 30 and 40, is not part of the text.
                change_invisibility(p.counter_invisible + 30, skill_blend(SKILL_STEALTH, 30, 40));
            }
            return every(c, 100, 150, "invisibility (duration %d) every %d-%d turns", 30);
        case 70:
            return aimed_ball(c, "Your dagger is covered in frost...", projection_kind.frost, 60, 2,
                              every(c, 5, 10, "ball of frost (damage %d) every %d-%d turns", 60));
        case 71:
            if (use) {
                message_show("Your sword flashes...");
                scare_demons_in_view(80);
            }
            return every_fixed(c, 20, "panic demons every %d turns");
        case 72:
            if (use) {
                message_show("Your sword glows an intense blue-white...");
                scatter_beams(py(), px(), projection_kind.light, 25, 50);
            }
            return every_fixed(c, 30, "explosion of light every %d turns");
        case 73: {
            // Taken before change_heroism, so the text built after the effect still describes the
            // case that was rolled: 30-50 turns from nothing, or 1-15 extra turns when heroism is
            // already running.
            const lengthening e = lengthen(p.counter_hero, 30, 50, 15);
            if (use) {
                message_show("Your sword glows brightly, and you feel yourself grow braver...");
                change_heroism(p.counter_hero + roll_range(e.low, e.high));
            }
            return every_fixed(c, 160, "heroism (duration %d-%d%s) every %d turns", e.low, e.high, e.words);
        }
        case 74:
            if (use) {
                message_show("Your sword flashes...");
                change_berserk(roll_range(90, 110));
            }
            return every_fixed(c, 250, "go berserk (duration %d-%d) every %d turns", 40, 60);
        case 75:
            if (use) {
                message_show("Your blade gleams...");
                dispel_animals_in_view(77);
            }
            return every_fixed(c, 17, "dispel animals (damage %d) every %d turns", 77);
        case 78:
            if (use) {
                message_show("The blade of your axe glows black...");
                if (aim_activation(c)) drain_life_bolt(c.direction, 120);
            }
            return every_fixed(c, 10, "drain life (damage %d) every %d turns", 120);
        case 79: {
            // The wave's damage, which its description states.
            constexpr int damage = 100;
            if (use) {
                message_show("A wave of goodness washes over you...");
                dispel_evil_in_view(damage);
                // The dispel has already gone off when the user's realm is checked, so a
                // necromancer gets its full effect and then takes 1 to 100 damage.
                if (p.realm == REALM_NECROMANCER)
                    damage_player(roll_range(1, 100), "Your black soul is hit!", "a self-inflicted dispel evil spell");
            }
            return every_fixed(c, 40, "dispel evil (damage %d) every %d turns", damage);
        }
        case 80:
            if (use) {
                message_show("Your spear pulsates...");
                // The damage is rolled after the aim succeeds, so a cancelled direction uses up no
                // random number.
                if (aim_activation(c)) project_dir_type100(c.direction, roll_range(50, 100));
            }
            return every_fixed(c, 5, "stone to mud (damage %d-%d) every %d turns", 50, 100);
        case 81:
            if (use) {
                message_show("Your axe lets out a long, shrill note...");
                banish_nearby_monsters(py(), px());
            }
            return every_fixed(c, 1000, "mass genocide every %d turns");
        case 82:
            if (use) {
                message_show("Your battle axe radiates deep purple...");
                heal_player(roll_dice(4, 4));
                // Cuts and stunning are halved and then lowered by 10, so a counter of 60 falls to
                // 20; poison drops by a flat 20 and disease by 4. Low counters give negative
                // totals here. With no recharge the row can be repeated to work off what remains.
                change_cuts(p.counter_cut / 2 - 10);
                change_stun(p.counter_stun / 2 - 10);
                change_poison(p.counter_poisoned - 20);
                change_disease(p.counter_diseased - 4);
            }
            return every_turn(c, "heal (%dd%d), cure wounds, stunning, poison, and disease every turn", 4, 4);
        case 83:
            if (use) {
                message_show("Your trident glows deep red...");
                if (aim_activation(c)) teleport_monster_bolt(c.direction);
            }
            return every_fixed(c, 15, "teleport away every %d turns");
        case 84:
            if (use) {
                message_show("Your scythe glows soft white...");
                toggle_charged_air();
            }
            return every_fixed(c, 200, "word of recall every %d turns");
        case 85:
            if (use) {
                message_show("Your spear is covered in darkness...");
                if (aim_activation(c)) player_arc(projection_kind.darkness, c.direction, 220, 7, 0);
            }
            return every_fixed(c, 50, "lance of darkness (damage %d) every %d turns", 220);
        case 86: {
            // Worked out from the object before the throw, so the text below does not need to read
            // an object that may be gone by then.
            const int32_t damage = thrown_weapon_damage(*c.object);
            if (use) {
                // The command uses the thrown item up; what lands is a copy.
                object_entry axe = *c.object;
                // The copy stands for the single item in flight, whatever the size of the stack it
                // was taken from.
                axe.quantity = 1;
                // The damage varies around the stated figure with a spread of a sixth of it: a
                // figure of 60 gives a spread of 10, which is why the text says "about". For
                // figures below 6 the spread is 0.
                throwing_axe_activation(random_normal(damage, damage / 6), &axe);
                // Makes activation_effect return before it writes a timeout through the original
                // pointer, which the throw may have made useless.
                c.keeps_timeout = true;
            }
            return describe_effect("slaughter the weak (damage about %ld) every turn", damage);
        }
        case 89:
            if (use) {
                message_show("Your flail glows in scintillating colours...");
                // The strength passed on is half the power plus 40, so power 50 gives 65.
                if (aim_activation(c)) confuse_monster_bolt(c.direction, w / 2 + 40);
            }
            return every_fixed(c, 15, "confuse monster every %d turns");
        case 90:
            return aimed_ball(c, "Your morning star rages in fire...", projection_kind.fire, 70, 3,
                              every_fixed(c, 50, "large fire ball (damage %d) every %d turns", 70));
        case 91: {
            const effect_description d = haste_for(c, "Your mace glows bright green...", 20, 40, 5);
            return every(c, 100, 200, "haste self (duration %s) every %d-%d turns", d.text);
        }
        case 92:
            if (use) {
                message_show("Your quarterstaff glows yellow...");
                // Choosing nothing to identify, or any other false return, ends the row without
                // spending the 10 turns.
                if (!identify_item()) c.stopped = true;
            }
            return every_fixed(c, 10, "identify every %d turns");
        case 93:
            if (use) {
                message_show("Your quarterstaff glows brightly...");
                probe_visible_monsters();
            }
            return every_fixed(c, 30, "probing every %d turns");
        case 94:
            if (use) {
                message_show("Your mace glows with the holy spirit...");
                if (aim_activation(c)) player_ball(projection_kind.holy_orb, c.direction, roll_dice(10, 19), 1);
            }
            return every_fixed(c, 40, "holy orb (damage %dd%d) every %d turns", 10, 19);
        case 95:
            if (use) {
                message_show("You strike your mace against the ground...");
                // The ground is destroyed first and the user pays 5d10, 5 to 50 points,
                // afterwards; there is no prompt, so a use cannot be cancelled once it gets here.
                destroy_area(py(), px(), 15, false);
                damage_player(roll_dice(5, 10), "It hurts!", "activating Skullcleaver");
            }
            return every_fixed(c, 150, "smash dungeon every %d turns");
        case 99:
            if (use) {
                message_show("The bolt you have ready to hand gleams with deadly power.");
                p.melee_specials |= melee_specials.deadly_shot;
            }
            return every(c, 30, 60, "a deadly shot every %d-%d turns");
        case 100:
            if (use) {
                message_show("Your longbow glitters faintly...");
                p.melee_specials |= melee_specials.dragon_shot;
            }
            return every(c, 200, 400, "a dragon-slaying shot every %d-%d turns");
        case 101:
            if (use) {
                message_show("Your sling glows with power...");
                // As with the other choices, a false return leaves the timeout alone, which
                // matters with a recharge as long as 1000 turns.
                if (!brand_missiles_prompt(tval.shot, 0)) c.stopped = true;
            }
            return every_fixed(c, 1000, "brand shots every %d turns");
        case 103:
            if (use) {
                message_show("Your pick twists in your hands.");
                if (aim_activation(c)) phase_through_wall(c.direction, true);
            }
            return every_fixed(c, 25, "travel instantly from one side of a wall to the other every %d turns");
        default:
            // Catches gaps in the numbering such as 5 as well as 104 to 124. The row shows nothing
            // itself; activation_effect reports the number as undefined in the way that suits the
            // mode.
            c.handled = false;
            return {};
    }
}
