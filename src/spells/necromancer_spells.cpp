/*
 * Supplies the text, info line, mana cost and effect of the spells of one magic realm, all looked
 * up by spell index. necromancer_spell_case bundles four functions into a parts table and passes
 * it to answer_realm_spell along with the mode, the index and the cast context. The index ties
 * everything together: the position in descriptions and the case labels in info_text,
 * computed_cost and cast must all mean the same spell. Figures are derived from the power, margin,
 * realm bonus and half skill in the context, and several come from small helpers so that the
 * printed number and the effect cannot drift apart. Lasting effects live in the player record's
 * counters, in effect_list and in the inventory flags.
 */
#include "spells/necromancer_spells.h"

#include <algorithm>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "magic/area_effects.h"
#include "magic/banishment.h"
#include "magic/carried_harm.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/directional_spells.h"
#include "magic/displacement.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/object_senses.h"
#include "magic/player_effects.h"
#include "magic/projection.h"
#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "state/object_record.h"
#include "player/experience.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/spell_conventions.h"
#include "world/effects.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/targets.h"

namespace {

// The position of a string is its spell index, so an entry may not be moved on its own. Longer
// texts are split into adjacent literals that the compiler joins; a comma left out between two
// entries would join them too, shift the later ones down by one and leave a null pointer at the
// end.
constexpr const char* descriptions[NECROMANCER_SPELL_COUNT] = {
    "Fires a mana bolt.",
    "Detects all nearby evil monsters, even invisible ones.",
    "Increases the range at which you can see warm-blooded creatures by 5.",
    "Removes ordinary curses.",
    "Short-duration bonus to fighting ability and armor class.",
    "Curses a monster; can slow, daze, confuse, or panic it, or strip away various temporary bonuses (like "
    "haste spells).",
    "Attempts to panic a monster.",
    "Turns you into a fast-fluttering bat.",
    "Fires a bolt or beam of darkness.",
    "Surrounds you with a cloud of poison.  Grows more powerful with repeated castings.",
    "Removes all poison from your system.",
    "Calls dark spirits to attack a nearby monster or, if no monster is in sight, aid you in various ways.  "
    "Be warned!  The spirits are powerful but capricious; only one skilled in Blood Dominion can rely very "
    "much on them.",
    "Dispels all evil creatures in line of sight.",
    "Temporary see invisible.",
    "Random minor displacement.",
    "Detects all nearby traps.",
    "Detects all nearby doors and stairs.",
    "Fires a short-range bolt of death magic.  Becomes a beam with a high Blood Dominion skill.",
    "Temporary telepathy.",
    "Attempts to panic all monsters in line of sight.",
    "Attempts to slow all monsters in line of sight.",
    "Fires a spear of ice.",
    "Fires a heavy mana bolt.",
    "Random large-range displacement.",
    "Drains away light, and turns it into sustenance.  The more light surrounds you, the more nutrition you "
    "will gain.",
    "Casts a ball of darkness.",
    "Taps into curses on equipped items to devastate nearby foes.  Each equipped cursed item (quiver doesn't "
    "count) boosts the spell's strength.  Light curses are one-use and broken, but heavy curses are a "
    "permanent source of power.",
    "Dispels all undead and demons, powerfully panics all evil monsters in line of sight.",
    "Creates a cloud that attacks all living creatures near you every game turn.  If you move more than one "
    "grid at a time, you weaken the cloud, and it may even dissipate.",
    "Permanently lights up a room or the area lit by your light source.",
    "Learns most attributes of all monsters in sight.",
    "Maps the immediate area, reveals doors and stairs.",
    "Identifies an object.",
    "Temporarily increases armor class by 50.",
    "Enables you to go through walls.",
    "Fires a large orb of necromantic fire.",
    "Sucks life away from a warm-blooded, living monster to heal and feed you.",
    "Dispels all animals in line of sight.",
    "Dispels all undead in line of sight.",
    "Destroys almost all objects nearby, deletes ordinary monsters, and banishes uniques from the level.",
    "Strikes at the soul of a living monster.",
    "Mentally force your body to heal wounds and recover HPs.",
    "Temporary protection from lesser evil creatures.",
    "A raging Necromancer is terribly fast, feels no wounds, and heals unnaturally quickly.  However, no mana "
    "is recovered during the rage, and it fades away into great weakness and lassitude.",
    "Removes both normal and heavy curses.",
    "Attempts to smash the minds of all creatures in line of sight.  This spell is extremely risky, but also "
    "very powerful.  A high saving throw helps.",
    "Trade hitpoints for mana.  Becomes more reliable with increases in Blood Dominion.",
    "Increases your saving throw, makes the Overmind spell more powerful.",
    "Attempts to teleport a monster away.",
    "Temporarily makes it much harder to summon monsters.",
    "Grants you many of the powers of liches, invisible undead who move with speed.",
    "Deletes all monsters nearby, except uniques and special quest monsters.",
    "Casts a powerful storm of darkness.",
    "Invokes a storm of mana beams centered on you.  This spell is much more effective, but also somewhat "
    "more costly, when cast out in the open.",
};

// Projection kinds by number.
constexpr int KIND_FROST = 11;
constexpr int KIND_POISON = 12;
constexpr int KIND_HELLFIRE = 14;
constexpr int KIND_ICE = 15;
constexpr int KIND_DARKNESS = 24;
constexpr int KIND_MORGUL_DARKNESS = 25;
constexpr int KIND_NETHER = 41;
constexpr int KIND_MANA = 45;
constexpr int KIND_DEATH = 56;
constexpr int KIND_VAMPIRIC_DRAIN = 57;
constexpr int KIND_DEATH_CLOUD = 58;
constexpr int KIND_CURSE = 64;
constexpr int KIND_PSIONIC_FORCE = 68;
constexpr int KIND_HEAL = 88;
constexpr int KIND_DESTROY_DOORS = 102;
constexpr int KIND_DISARM_UNLOCK = 103;

constexpr int RESIST_POISON = 4;
constexpr int RESIST_FEAR = 5;
constexpr int RESIST_CONFUSION = 9;
// The loops in thaumacurse include both ends, so slots 24 to 35 make twelve worn places.
constexpr int FIRST_WORN_SLOT = 24;
constexpr int LAST_WORN_SLOT = 35;
constexpr int DESTRUCTION_RADIUS = 15;
constexpr int FUMES_MOST_TURNS = 9;
constexpr int LICH_INVISIBILITY = 30;
constexpr int RITUAL_MOST_MANA = 75;
// This is an exclusive limit: the search in spirits_nearest_monster wants a distance below it, so
// 20 grids is the farthest a monster can be chosen.
constexpr int SPIRITS_REACH = 21;

// These helpers hold a spell's duration figures once, for both info_text and cast. The counter
// passed in is the same one to which cast adds the drawn turns, so both callers must ask before
// that counter is changed.
spell_duration sense_blood() { return timed_pair(player->counter_infravision, 50, 75, 1, 50); }
spell_duration black_blessing() { return timed_pair(player->counter_blessed, 12, 24, 0, 12); }
spell_duration eyes_of_the_night() { return timed_pair(player->counter_eye_sensitive, 16, 32, 1, 12); }
spell_duration shadow_shield(int p) { return timed_pair(player->counter_shield, p / 4, p / 2, 1, p / 4); }
spell_duration wraithform(int p) { return timed_pair(player->counter_decorporeal, p / 2, p, 1, p / 4); }
spell_duration ward_against_evil() { return timed_pair(player->counter_evil_protection, 30, 40, 1, 20); }
spell_duration mental_barrier() { return timed_pair(player->counter_mind_strength, 20, 40, 1, 20); }

// The poison cloud's level as the fumes read it; a damaged record counts as none.
int fumes_level() { return std::max<int>(player->poison_cloud_level, 0); }
// Damage climbs by 5 a level up to level 5 and is flat from level 6 on. With p at 50, level 0
// gives 13, level 5 gives 38, and level 6 or more gives 43.
int fumes_damage(int level, int p) { return level <= 5 ? 5 * level + 8 + p / 10 : 38 + p / 10; }
// Shared by the food estimate and the real drain, so both look at the same area; a margin of 40
// gives radius 7.
int feed_radius(const spell_cast_context& c) { return c.margin / 20 + 5; }
int32_t mind_over_body_heal() { return percent_of_max_hp(20, 50); }
// A running mental barrier raises the power by half, rounded down: 61 becomes 91.
int overmind_power(int p) { return player->counter_mind_strength ? p * 3 / 2 : p; }

// Many cases repeat arithmetic that cast does again on its own, so a changed formula has to be
// changed in both places. Spells with nothing to show fall to the default and return an empty
// string, not null.
const char* info_text(int index, const spell_cast_context& c) {
    const int p = c.power, m = c.margin;
    switch (index) {
    case 0: return format_static("dam %dd%d", 2, p / 7 + 5);
    case 2: return timed_info(sense_blood());
    case 4: return timed_info(black_blessing());
    case 8: return format_static("dam %dd%d", p / 15 + 2, 8);
    // The level is read as it stands before the cast, which is also what noxious_fumes uses for
    // its blast. At level 3 with p at 60 this prints damage 29 and radius 3.
    case 9: {
        const int level = fumes_level();
        return format_static("dam %d, rad %d", fumes_damage(level, p), level / 2 + 2);
    }
    case 11: return "rng ~5";
    case 12: return format_static("dam %d-%d", 3 * m / 4, 3 * p / 4);
    case 13: return timed_info(eyes_of_the_night());
    case 14: return "range 10";
    case 17: return format_static("dam %dd%d, rng 5", p / 5 + 2, 8);
    // The bounds match the cast, which adds p / 5 + 10 and a draw of 0 to 10; p at 50 gives 20 to
    // 30.
    case 18: return format_static("dur %d-%d", p / 5 + 10, p / 5 + 20);
    case 21: return format_static("dam %d", p - 10);
    case 22: return format_static("dam %dd%d", p / 4, 8);
    // Each unit of light is worth 50 food, the same rate feed_off_light pays out.
    case 24: return format_static("food ~%d", shown_estimate(50 * light_around_player(feed_radius(c))));
    case 25: return format_static("dam %d", (5 * p - 75) / 3);
    case 27: return format_static("dam %d-%d", 2 * m, 2 * p);
    // The duration is printed in game turns, while mists_of_death stores a lifetime ten times as
    // large: p at 60 prints 9 and stores 90.
    case 28: return format_static("dam d%d/game turn, dur %d", p / 10 + 2, 3 * p / 20);
    case 33: return timed_info(shadow_shield(p));
    case 34: return timed_info(wraithform(p));
    case 35: return format_static("dam %d", 4 * p / 3);
    case 36: return format_static("dam %d, heal/feed", 2 * p / 3);
    case 37: return format_static("dam %d-%d", 2 * m, 2 * p);
    case 38: return format_static("dam %d-%d", 5 * m / 2, 5 * p / 2);
    case 40: return format_static("dam %d", 3 * p - 30);
    // The base amount e is spread from half to one and a half times itself, as in mind_over_body;
    // e at 50 prints 25-50 plus 25, that is 25-75.
    case 41: {
        const int32_t e = mind_over_body_heal();
        return format_static("heal %d-%d", e / 2, 3 * e / 2);
    }
    case 42: return timed_info(ward_against_evil());
    // The recast adds 31..45 whatever the text says.
    case 43:
        return player->counter_necro_rage ? format_static("dur %d-%d %s", 1, 15, "longer")
                                          : format_static("dur %d-%d %s", 30, 50, "");
    case 45: return format_static("power %d", overmind_power(p));
    case 47: return timed_info(mental_barrier());
    case 49: return format_static("dur %d", p / 4);
    case 50: return format_static("dur %d-%d", p / 2, p);
    case 52: return format_static("dam %d", 3 * p - 30);
    case 53: return format_static("dam %d each hit, rad %d", 3 * p / 2, 20);
    default: return "";
    }
}

// The result goes into the global spell_mana_cost instead of being returned. Two spells do not use
// the table's mana value: index 25 grows with the margin (40 gives 3 + 11 = 14), and index 53
// leaves the matter to open_space_power.
void computed_cost(int index, const spell_cast_context& c) {
    switch (index) {
    case 25: spell_mana_cost = c.margin / 13 + 11; break;
    case 53: open_space_power(18, 30, 20); break;
    default: spell_mana_cost = player_realm_record->spells[index].mana; break;
    }
}

bool resists(int resist) { return player->resist_flags[static_cast<size_t>(resist)] != 0; }

// Fires the poison ball at the present level, then raises the level for the next cast and extends
// the cloud by two turns, up to FUMES_MOST_TURNS. The turn count is clamped before use, so a bad
// stored value cannot push the sum out of range.
void noxious_fumes(int p) {
    const int level = fumes_level();
    const int turns = std::clamp<int>(player->poison_cloud_turns, 0, FUMES_MOST_TURNS);
    // The source diameter is a byte: past 255 it would wrap to a small one.
    const int diameter = std::min(5 * (level / 2) + 20, 255);
    // The blast must come before the level is raised, or it would be one level stronger than the
    // info line promised. At level 3 the radius is 3 and the source diameter 25.
    player_ball_extra(KIND_POISON, 0, fumes_damage(level, p), level / 2 + 2, 0, diameter);
    set_poison_cloud_level(level + 1, std::min(turns + 2, FUMES_MOST_TURNS));
    // The caster breathes his own fumes.
    const int raised = player->poison_cloud_level;
    // Lasting and temporary resistance count separately. With neither, a raised level of 9 adds 1
    // to 18 turns of poison; with one, it adds 1 to 3; with both, the caster's poison is left
    // alone.
    const int guards = (resists(RESIST_POISON) ? 1 : 0) + (player->counter_res_pois ? 1 : 0);
    if (guards == 0)
        change_poison(player->counter_poisoned + random_below(2 * raised) + 1);
    else if (guards == 1)
        change_poison(player->counter_poisoned + random_below(raised / 3) + 1);
}

// Aiming comes first, so backing out costs no hit points. The life price is paid before the bolt,
// and a true result from damage_player ends the spell there.
void death_claw(spell_cast_context& c) {
    int dir = 0;
    if (!aim_spell(c, &dir)) return;
    if (damage_player(roll_dice(2, 3), "Your life is drained.", "the dark arts")) return;
    // The roll runs from 1 to 100 against 11 * half_skill - 200. A half skill of 18 gives -2 and
    // can't beam, 19 gives 9 percent, 27 gives 97 percent, and 28 or more always beams.
    const bool beam = random_below(100) + 1 <= 11 * c.half_skill - 200;
    player_bolt_or_beam_by_flag(KIND_DEATH, dir, roll_dice(c.power / 5 + 2, 8), 5, beam ? projection_flags.beam : 0);
}

// Drains the light around the player and turns the returned amount into food. The message only
// reflects the size of the haul: an amount of 10 still feeds for 500 while reporting little or no
// light.
void feed_off_light(const spell_cast_context& c) {
    const int n = drain_area_light(1, player->pos_y, player->pos_x, feed_radius(c), nullptr, 0, true);
    message_show(n <= 10 ? "There was little or no light to feed on." : "You suck in light to feed yourself.");
    change_food(player->nourishment + 50 * n);
}

// Works in two passes over the worn slots: the first counts curses and sets the strength of the
// blast, the second wears the light curses down. They must stay apart, since a curse broken during
// the count could change what the blast is worth.
void thaumacurse(int p) {
    const uint32_t light = object_flags3.LIGHT_CURSE, heavy = object_flags3.HEAVY_CURSE;
    const uint32_t perma = object_flags3.PERMA_CURSE;
    int c = 0;
    for (int slot = FIRST_WORN_SLOT; slot <= LAST_WORN_SLOT; slot++) {
        const object_entry& o = inventory[static_cast<size_t>(slot)];
        if (!o.k_idx) continue;
        // An item scores one point for a light or heavy curse, not one for each, and another for a
        // permanent curse, so a single item can give two.
        if (o.flags3 & (light | heavy)) c++;
        if (o.flags3 & perma) c++;
    }
    if (c == 0) {
        message_show("Your magic fails to find a focus ... and dissipates harmlessly.");
        return;
    }
    // Scaling c by 100 inside the root keeps one decimal digit of it, which the division by 100
    // then takes out together with the factor of 6. With p at 80 and c at 4 this is (80 + 80) * 6
    // * 20 / 100 = 192, and the radius is 5.
    const int damage = divide_random_round((p + p * p / 80) * 6 * integer_sqrt(100 * c), 100);
    player_ragged_blast(KIND_NETHER, 0, damage, c / 2 + 3);
    // Light curses are spent by the spell now and then; every one is felt.
    for (int slot = FIRST_WORN_SLOT; slot <= LAST_WORN_SLOT; slot++) {
        object_entry& o = inventory[static_cast<size_t>(slot)];
        // Only items whose sole curse is a light one go on from here. An item with a heavy or
        // permanent curse as well keeps it and stays a source for later casts.
        if (!o.k_idx || !(o.flags3 & light) || (o.flags3 & (heavy | perma))) continue;
        // The curse breaks one time in three. The lines after this run either way, so the item is
        // marked as sensed and the bonuses and equipment display are queued for refresh even when
        // the curse holds.
        if (random_below(3) == 0) uncurse_object(&o);
        o.knowledge |= object_knowledge.sensed;
        player->pending_update |= pending_update.bonuses;
        player->pending_window |= pending_window.equipment;
    }
}

// Reuses a running cloud of death if effect_list has one, so recasting renews it instead of
// stacking a second. If there is none and no slot can be had, the spell ends without a message.
void mists_of_death(int p) {
    int slot = -1;
    for (int i = 0; i < size_limits.effects && slot < 0; i++)
        if (effect_list[i].kind == EFFECT_CLOUD_OF_DEATH) slot = i;
    const bool renewed = slot >= 0;
    if (renewed) {
        message_show("You renew the cloud of death surrounding you.");
    } else {
        slot = effect_alloc_slot();
        if (slot < 0) return;
        message_show("You cast a cloud of death.");
    }
    effect_record& e = effect_list[slot];
    e.kind = EFFECT_CLOUD_OF_DEATH;
    e.projection = KIND_DEATH_CLOUD;
    e.y = static_cast<uint8_t>(player->pos_y);
    e.x = static_cast<uint8_t>(player->pos_x);
    e.source = SPELL_EFFECT_SOURCE;
    e.interval = 0;
    // With p at 60 the power is 8, the radius 3 and the lifetime 90. A renewed cloud takes these
    // from the present cast, so it may become weaker as well as stronger.
    e.power = static_cast<int16_t>(p / 10 + 2);
    e.radius = static_cast<int16_t>((p / 10 + 2) / 3 + 1);
    e.flags |= effect_flags.player_is_caster;
    e.lifetime = static_cast<uint8_t>(3 * p / 2);
    // Renewing also takes p / 2 + 20 off the age, stopping at zero. With p at 60, an age of 70
    // drops to 20 and an age of 30 drops to 0.
    if (renewed) e.age = static_cast<uint8_t>(std::max(0, e.age - (p / 2 + 20)));
}

// The healing amount is drawn evenly from e / 2 to 3 * e / 2, both included, the range info_text
// prints. The cut counter is lowered by 1 to 50. Only the message depends on being hurt; both
// changes are requested regardless.
void mind_over_body() {
    const int32_t e = mind_over_body_heal();
    if (player->hp_now < player->hp_max || player->counter_cut) message_show("You force your body to heal.");
    heal_player(e / 2 + random_below(3 * e / 2 - e / 2 + 1));
    change_cuts(player->counter_cut - 1 - random_below(50));
}

// Trades hit points for mana. The price g is the missing mana, at most 75, and the gain lies
// between the smaller of r and g and the full g. With 80 mana missing and r at 30, the caster pays
// 75 and gains 30 to 75; once r reaches g the trade is even.
void ritual_of_blood(int r) {
    // At full mana there is nothing to gain, so nothing is paid. This also keeps g at 1 or more
    // below.
    if (player->mana_now >= player->mana_max) return;
    const int g = std::min(player->mana_max - player->mana_now, RITUAL_MOST_MANA);
    const int least = std::min(r, g);
    const int gain = least + random_below(g - least + 1);
    // Payment comes before the reward: if damage_player returns true, no mana is restored.
    if (damage_player(g, "Your lifeforce becomes magical power.", "the dark arts")) return;
    restore_mana(gain, nullptr);
}

void lich_powers(int p) {
    // One draw serves all five states, so they are given the same duration. It is passed as it is,
    // not added to the running counters as most timed spells here do.
    const int t = draw_between(p / 2, p);
    change_invisibility(t, LICH_INVISIBILITY);
    change_cold_resistance(t);
    change_poison_resistance(t);
    change_eye_sensitivity(t);
    change_haste(t);
}

// Invoke Spirits.

struct spirit_element {
    int top;  // the row holds draws up to this
    int kind;
    const char* name;
};
// Rows must stay in rising order of top, because the lookup takes the first row that holds the
// draw. The last top is far above any reachable draw, which is what stops the unguarded search
// loop.
constexpr spirit_element spirit_elements[] = {
    {11, KIND_DARKNESS, "darkness"}, {23, KIND_FROST, "numbing cold"},   {35, KIND_CURSE, "foul curses"},
    {47, KIND_POISON, "venom"},      {59, KIND_DEATH, "death"},          {79, KIND_NETHER, "necromantic magics"},
    {1 << 20, KIND_MANA, "raw mana"},
};

struct spirit_strike {
    int top;
    int kind;
    const char* name;
};
// Same layout and ordering rule as spirit_elements, but searched with a value based on dungeon
// depth, so the worse kinds turn up deeper down.
constexpr spirit_strike spirit_strikes[] = {
    {39, KIND_DARKNESS, "darkness"}, {79, KIND_POISON, "poison"}, {99, KIND_NETHER, "nether"},
    {1 << 20, KIND_MORGUL_DARKNESS, "Morgul-darkness"},
};

void spirits_chuckle() { message_show("Sepulchral voices chuckle. 'Soon you will join us, mortal.'"); }

// What the spirits do when they are in a foul mood (s at most 10).
void spirits_turn_on_caster(int s) {
    const int py = player->pos_y, px = player->pos_x;
    // This roll is independent of s, so the darkness can come on top of whichever outcome follows.
    if (random_below(3) == 0) darken_area(0, 0);
    const int depth = player->dungeon_level;
    if (s == 0) {
        message_show("Oh no! Mouldering forms rise from the earth around you!");
        // The summoning level follows the deepest level reached, not the present one, with a floor
        // of 5. The last argument is drawn from 1 to 4.
        summon_monsters(py, px, true, std::max<int>(player->deepest_level, 5), summon_kind.undead, 1 + random_below(4));
        spirits_chuckle();
    } else if (s == 1) {
        if (player->life_held) {
            message_show("Claws tear at your lifeforce, but you resist!");
        } else {
            message_show("Claws tear at your lifeforce!");
            drain_skills(character_power() / 100, false);
        }
        spirits_chuckle();
    } else if (s <= 6 && player->hp_now > 2 * depth + 10) {
        // Reached for s from 2 to 6 and only with more than 2 * depth + 10 hit points; a weaker
        // caster falls through to the fear or confusion branches instead. The draw v spreads k
        // either side of depth + 5: depth 35 gives k = 10 and v from 30 to 50, so darkness up to
        // 39 and poison above.
        const int k = (depth + 5) / 4;
        const int v = depth + 5 + random_below(2 * k + 1) - k;
        const spirit_strike* row = &spirit_strikes[0];
        while (v > row->top) row++;
        message_printf("The spirits cast %s at you!", row->name);
        strike_grid_area(-1, 1, py, px, 2 * player->power, row->kind);
    } else if (s == 10) {
        project_around_at_type106(py, px);
        if (random_below(3) != 0) message_show("You hear cackling.");
    } else if (random_below(2) == 0) {
        // Fear grows by 15 to 30 turns, and the other half of the coin toss adds 3 to 6 turns of
        // confusion. The matching lasting resistance blocks either one completely.
        message_show("An unnamable evil brushes against your mind...");
        if (resists(RESIST_FEAR))
            message_show("But you resist!");
        else
            change_fear(player->counter_afraid + random_below(16) + 15);
    } else {
        message_show("Your head is invaded by a horde of gibbering spectral voices...");
        if (resists(RESIST_CONFUSION))
            message_show("But you ignore them!");
        else
            change_confusion(player->counter_confused + random_below(4) + 3);
    }
}

// The spirits strike the monster they chose (the player's target now).
void spirits_strike_target(int s, int r) {
    // The shape of the attack and its element are drawn separately. A form below 25 is a bolt,
    // below 50 a narrow arc, below 75 a wide arc, and the rest a ball; the two messages split at
    // 50 to match.
    const int form = random_below(100);
    // A higher s opens the later rows: s at 11 draws at most 30 and stops at foul curses, while
    // raw mana starts at a draw of 80 and needs s of 61 or more.
    const int e = random_below(s + 20);
    const spirit_element* row = &spirit_elements[0];
    while (e > row->top) row++;
    // With r at 60 this is 90 + 15 plus 0 to 60, so 105 to 165.
    const int damage = 3 * r / 2 + 15 + random_below(r + 1);
    const char mark = s < 60 ? '.' : '!';
    if (form < 50)
        message_printf("The spirits hurl %s%c", row->name, mark);
    else
        message_printf("The spirits call down %s%c", row->name, mark);
    if (form < 25)
        player_bolt(row->kind, 5, damage);
    else if (form < 50)
        player_arc(row->kind, 5, damage, r / 30 + 1, 0);
    else if (form < 75)
        player_arc(row->kind, 5, damage, r / 15 + 3, 45);
    else
        player_ball(row->kind, 5, damage, r / 30 + 1);
}

// What the spirits do for a caster with no monster for them.
void spirits_aid_caster(int s) {
    // Since invoke_spirits sends 10 and below elsewhere, s starts at 11 here. Doors go up to 14,
    // traps to 29, undead to 44, general detection to 59, and the strongest help starts at 60.
    const int py = player->pos_y, px = player->pos_x;
    if (s <= 14) {
        message_show("The spirits are looking for doors to destroy...");
        // The blast carries no damage; the projection kind does the work within radius 6.
        player_ragged_blast(KIND_DESTROY_DOORS, 0, 0, 6);
    } else if (s <= 29) {
        message_show("The spirits are looking for traps to destroy...");
        player_ragged_blast(KIND_DISARM_UNLOCK, 0, 0, 6);
    } else if (s <= 44) {
        sense_undead(false, true);
    } else if (s >= 60) {
        if (random_below(2) == 0) {
            message_show("The spirits call down annihilation...");
            // A cancelled choice of symbol still counts: the spirits came.
            banish_symbol(0);
        } else {
            message_show("The spirits feel benevolent.");
            // The healing is a projection onto the caster's own grid, with a strength of 150 to
            // 300.
            strike_grid_area(-1, 0, py, px, 150 + random_below(151), KIND_HEAL);
        }
    } else {
        sense_everything(false, true);
    }
}

// Draws the spirits' mood s, which decides between harming the caster, striking a monster and
// general aid. With r at 50 it runs from 5 to 65. The lower end is r / 10, so from r = 110 on the
// foul moods of 10 or less can't come up.
void invoke_spirits(int r) {
    const int s = r / 10 + random_below(r / 2 - r / 10 + 41);
    // The old target has to be noted before choose_monster_target replaces it. The position is
    // kept too, because the monster may be gone by the end.
    const bool had_monster_target = target_is_valid() && player->target_monster > 0;
    const int target_y = player->target_y, target_x = player->target_x;
    message_show("You call on the power of the dead...");
    if (s <= 10) {
        spirits_turn_on_caster(s);
    } else {
        if (s > 59) message_show("You feel a surge of eldritch force!");
        const int chosen = spirits_nearest_monster();
        if (chosen > 0) {
            // The attacks in spirits_strike_target fire in direction 5, at the current target, so
            // the target must be set first.
            choose_monster_target(chosen);
            spirits_strike_target(s, r);
        } else {
            spirits_aid_caster(s);
        }
    }
    // If the caster had a monster targeted and no target is left afterwards, the grid where it
    // stood is targeted instead. A target that still holds is left as it is, including one the
    // spirits chose.
    if (had_monster_target && player->target_kind == 0) choose_grid_target(target_y, target_x);
}

// Carries out one spell. Aimed cases act only when aim_spell returns true. The change_ calls for
// timed states take the new total, not an increment, which is why most cases pass the running
// counter plus a draw.
void cast(int index, spell_cast_context& c) {
    const int p = c.power, m = c.margin, r = c.realm_bonus, h = c.half_skill;
    const int py = player->pos_y, px = player->pos_x;
    int dir = 0;
    switch (index) {
    case 0:
        if (aim_spell(c, &dir)) player_bolt(KIND_MANA, dir, roll_dice(2, p / 7 + 5));
        break;
    case 1: sense_evil(false, true); break;
    case 2: change_infravision(player->counter_infravision + draw_duration(sense_blood())); break;
    case 3:
        if (lift_light_curses() > 0) message_show("You feel mighty hands aiding you.");
        break;
    case 4:
        change_blessing(player->counter_blessed + draw_duration(black_blessing()), "You feel yourself grow stronger!");
        break;
    case 5:
        if (aim_spell(c, &dir)) curse_monster_bolt(dir, 3 * p / 4 + 35);
        break;
    case 6:
        if (aim_spell(c, &dir)) scare_monster_bolt(dir, 2 * p / 3 + 30);
        break;
    // Only the wanted shape is recorded in the context; the transformation is left to the caller.
    case 7: c.shape = SHAPE_BAT; break;
    case 8:
        if (aim_spell(c, &dir)) player_bolt_or_beam(h - 15, KIND_DARKNESS, dir, roll_dice(p / 15 + 2, 8));
        break;
    case 9: noxious_fumes(p); break;
    // Passing zero as the new total clears the poison whatever its length.
    case 10: change_poison(0); break;
    case 11: invoke_spirits(r); break;
    case 12: dispel_evil_in_view(draw_between(3 * m / 4, 3 * p / 4)); break;
    case 13: change_eye_sensitivity(player->counter_eye_sensitive + draw_duration(eyes_of_the_night())); break;
    case 14: random_teleport_player(10, true, false); break;
    case 15: sense_traps(false, true); break;
    case 16:
        sense_doors(false);
        sense_stairs(false);
        break;
    case 17: death_claw(c); break;
    case 18: change_telepathy(player->counter_telepathy + p / 5 + 10 + random_below(11)); break;
    case 19: scare_monsters_in_view(2 * p / 3 + 30); break;
    case 20: slow_monsters_in_view(2 * p / 3 + 15); break;
    case 21:
        if (aim_spell(c, &dir)) player_arc(KIND_ICE, dir, p - 10, 0, 0);
        break;
    case 22:
        if (aim_spell(c, &dir)) player_bolt(KIND_MANA, dir, roll_dice(p / 4, 8));
        break;
    case 23:
        // The 2 to 12 damage comes first, and a true result from damage_player skips the teleport.
        // The destruction spell at index 39 follows the same order with 6 to 30 damage.
        if (damage_player(roll_dice(2, 6), "Ouch!", "shadow dislocation")) break;
        random_teleport_player(100, true, false);
        break;
    case 24: feed_off_light(c); break;
    case 25:
        if (aim_spell(c, &dir)) player_ball(KIND_DARKNESS, dir, (5 * p - 75) / 3, 1);
        break;
    case 26: thaumacurse(p); break;
    case 27: holy_word_in_view(draw_between(2 * m, 2 * p)); break;
    case 28: mists_of_death(p); break;
    // A caster with a small light or none still lights at least radius 2.
    case 29: light_area(0, std::max<int>(player->light_radius, 2)); break;
    case 30: probe_visible_monsters(); break;
    case 31:
        map_local_area(0, 0, false);
        sense_doors(false);
        sense_stairs(false);
        break;
    case 32:
        // A false result from identify_item is reported to the caller as a cancelled cast.
        if (!identify_item()) c.cancelled = true;
        break;
    case 33:
        change_mystic_shield(player->counter_shield + draw_duration(shadow_shield(p)),
                             "A dark shield forms around your body!");
        break;
    case 34: change_decorporeal(player->counter_decorporeal + draw_duration(wraithform(p))); break;
    case 35:
        if (aim_spell(c, &dir)) player_ball_sized(KIND_HELLFIRE, dir, 4 * p / 3, 2);
        break;
    case 36:
        if (aim_spell(c, &dir)) player_bolt(KIND_VAMPIRIC_DRAIN, dir, 2 * p / 3);
        break;
    case 37: dispel_animals_in_view(draw_between(2 * m, 2 * p)); break;
    case 38: dispel_undead_in_view(draw_between(5 * m / 2, 5 * p / 2)); break;
    case 39:
        if (damage_player(roll_dice(6, 5), "You are hit!", "incautious casting of the dark arts")) break;
        destroy_area(py, px, DESTRUCTION_RADIUS, false);
        break;
    case 40:
        if (aim_spell(c, &dir)) drain_life_bolt(dir, 3 * p - 30);
        break;
    case 41: mind_over_body(); break;
    case 42:
        change_evil_protection(player->counter_evil_protection + draw_duration(ward_against_evil()));
        break;
    case 43:
        change_necro_rage(player->counter_necro_rage +
                          (player->counter_necro_rage ? 30 + draw_between(1, 15) : draw_between(30, 50)));
        break;
    case 44: lift_all_curses(); break;
    case 45:
        message_show("Mind-warping forces emanate from your brain!");
        affect_visible_monsters(py, px, overmind_power(p), KIND_PSIONIC_FORCE);
        break;
    case 46: ritual_of_blood(r); break;
    case 47: change_mind_strength(player->counter_mind_strength + draw_duration(mental_barrier())); break;
    case 48:
        if (aim_spell(c, &dir)) teleport_monster_bolt(dir);
        break;
    case 49: change_anti_summoning(player->counter_anti_summon + p / 4); break;
    case 50: lich_powers(p); break;
    case 51: banish_nearby_monsters(py, px); break;
    case 52:
        if (aim_spell(c, &dir))
            player_ball_extra(KIND_DARKNESS, dir, 3 * p - 30, 4, projection_flags.no_path_drawing, 15);
        break;
    // The damage of 3 * p / 2 and the 20 are the figures info_text prints, so they need changing
    // together.
    case 53: send_volley(-1, KIND_MANA, py, px, 3 * p / 2, 20, 5, VOLLEY_BEAMS, false); break;
    default: break;
    }
}

// Does no range check, so the index must lie between 0 and NECROMANCER_SPELL_COUNT - 1.
const char* describe(int index) { return descriptions[index]; }

}  // namespace

// Returns the list slot of the nearest monster in the line of fire, or 0 if none qualifies; the
// scan starts at slot 1, so 0 can't be a real choice. Ties go to the lower slot: distances 8, 5
// and 5 in slots 3, 7 and 9 give 7. Being seen by the player is not tested.
int spirits_nearest_monster() {
    int best = 0, best_distance = SPIRITS_REACH;
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster* m = monster_at_slot(i);
        // Skips empty slots and monsters with negative hit points; exactly zero still counts as
        // alive. The distance test tightens as closer ones are found.
        if (!m || m->hit_points < 0 || m->distance >= best_distance) continue;
        if (!(cave_info[m->y][m->x] & cave_flags.in_line_of_fire)) continue;
        best = i;
        best_distance = m->distance;
    }
    return best;
}

// The parts are filled in by position, so their order must match realm_spell_parts. They are the
// same for each call and hold no state; whatever changes between calls travels in the context.
const char* necromancer_spell_case(int mode, int index, spell_cast_context& context) {
    static constexpr realm_spell_parts parts{NECROMANCER_SPELL_COUNT, cast, info_text, describe, computed_cost,
                                             nullptr};
    return answer_realm_spell(parts, mode, index, context);
}
