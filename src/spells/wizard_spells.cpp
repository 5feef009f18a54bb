/*
 * Supplies the descriptions, menu figures, mana costs and effects of the wizard spells, each
 * picked by the spell's index. wizard_spell_case bundles the functions for these into one parts
 * table and hands it to answer_realm_spell with the requested mode. The aura, damage and duration
 * helpers are shared by info_text and cast, so those menu figures follow what the spell does;
 * other formulas are written out in both and must be changed together. A cast reads its strength
 * from the context and acts on the player record, the effect table or the projection calls. When
 * the player backs out of certain prompts, the cast marks the context cancelled.
 */
#include "spells/wizard_spells.h"

#include <algorithm>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "core/strings.h"
#include "magic/area_effects.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/directional_spells.h"
#include "magic/displacement.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/player_effects.h"
#include "magic/projection.h"
#include "magic/recharging.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/spell_conventions.h"
#include "world/effects.h"
#include "world/targets.h"

namespace {

// The position in this array is the spell index used by every switch below, so entries can't be
// reordered on their own. Adjacent string pieces join into one entry: a lost comma would merge two
// spells and shift all later texts by one. Surplus entries fail to compile, but missing ones leave
// null pointers at the end.
constexpr const char* descriptions[WIZARD_SPELL_COUNT] = {
    "Fires a bolt of mana.",
    "Detects nearby monsters that are not invisible.",
    "Random minor displacement.",
    "Permanently lights up a room or the area lit by your light source.",
    "Bars a door, with power dependant on character skill.  Repeated casts strengthen the door.",
    "Reduces cuts and heals you a little.",
    "Detects nearby doors and stairs.",
    "Fires a cloud of poison.",
    "Attempts to confuse one monster.",
    "Fires a line of weak light.  Affects light-hating creatures.",
    "Invokes strange magics, which might conjure up bolts, beams, or balls of esoteric forces, or affect "
    "your foes in ways pleasing and displeasing.  You can do great damage with this spell, especially if "
    "your Wizardry skill is high.",
    "Random major displacement.",
    "Whenever you are hit by a melee blow, you attempt to blink away (this does not always work, "
    "though).  This spell can be dangerous if activated near hostile terrain.",
    "Attempts to put a monster to sleep.",
    "Fires an arc of sound.",
    "Conjures up a great flash of fire around you.",
    "Attempts to disarm a trap adjacent to you.",
    "Attempts to slow a monster.",
    "Fires a bolt or beam of fire.",
    "Attempts to change a monster.",
    "Identifies an object.",
    "Improves your dodging ability temporarily.  Effects increase with Wizardry skill.  This spell is "
    "most effective when combined with reasonably good dodging.",
    "Turn rod, wand, or staff energy into mana.  The higher-level the item, and the more charges it has, "
    "the more magical energy it provides.  Rods have little usable energy, and staffs quite a bit.",
    "Temporary opposition to fire and frost with a Wizardry skill of less than 60, and all the four "
    "elements afterwards.  Effects are cumulative with equipment resists.",
    "Fires an arc of cold.",
    "Detects nearby enchanted objects.",
    "Temporarily hasten yourself.",
    "Fires a wall of fire that advances towards your target.  Most effective in open areas.",
    "Fires a burst of any of the four elements.",
    "Attempts to panic a monster.",
    "Makes you partially invisible.  This spell becomes more effective with skill, but high-level "
    "monsters are also more perceptive.",
    "Attempts to confuse all viewable monsters.",
    "Fires a ball of chaos.",
    "Fires a swirl of sorcerous missiles; light, darkness, and confusion.  This spell is much more "
    "effective, but also somewhat more costly, when cast out in the open.",
    "Creates a barrier of doors around you.",
    "Creates a staircase nearby.  Random choice between up or down, except on quest levels.",
    "Blinks you every turn until it wears off.  Will not teleport you into lava, etc.",
    "Attempts to teleport a monster away.",
    "Immediately takes you to the next level up or down.",
    "Semi-controlled teleportation.",
    "Recalls you to the town, or as deep in the dungeon as you have ever gone.",
    "Detects traps, doors, stairs, treasure, objects, and monsters nearby.",
    "Temporarily increases armor class by 50.",
    "Surrounds you with an aura of frost that freezes creatures that attack you, protects you from cold, "
    "and enhances wizard spells that include cold.  You cannot have both an aura of frost and an aura of "
    "fire active at the same time; in fact, you can cancel one by casting its opposite.",
    "Surrounds you with an aura of fire that burns creatures that attack you, protects you from fire, "
    "and enhances wizard spells that include fire.  You cannot have both an aura of frost and an aura of "
    "fire active at the same time; in fact, you can cancel one by casting its opposite.",
    "Attempts to blink every opponent in line of sight every turn until it wears off.",
    "Provides resistance to disenchantment and mana loss, gives you a better saving throw, and sustains "
    "your intelligence.  Also acts as a haste spell.",
    "Fires an arc of force.",
    "Smashes the dungeon around any target in line of fire.  Destroys almost all objects nearby, deletes "
    "ordinary monsters, and banishes uniques from the level.  Be warned:  Casting this spell incorrectly "
    "can cause serious side-effects!",
    "Fires an intense vortex of electric fire. \n(This spell is not affected by auras of fire or frost.)",
    "Fires a beam of gravity.",
    "Fire a large storm of mana.",
    "Fires a massive storm of wizard-magics.  This spell is much more effective, but also somewhat more "
    "costly, when cast out in the open.",
};

// Projection kinds by number.
constexpr int KIND_ACID = 8;
constexpr int KIND_ELECTRICITY = 9;
constexpr int KIND_FIRE = 10;
constexpr int KIND_FROST = 11;
constexpr int KIND_POISON = 12;
constexpr int KIND_PLASMA = 13;
constexpr int KIND_SOUND = 27;
constexpr int KIND_GRAVITY = 30;
constexpr int KIND_FORCE = 31;
constexpr int KIND_CHAOS = 42;
constexpr int KIND_MANA = 45;
// This kind and the next are used for the two dungeon-altering results of wonder.
constexpr int KIND_AFFECT_DOORS = 101;
constexpr int KIND_STONE_TO_MUD_QUIET = 109;

// Copied into the lifetime field of the effect record that wall_of_fire fills in.
constexpr int SPELL_WALL_OF_FIRE_LIFETIME = 20;

// An aura counts as active while its counter is nonzero. The counter is read at each call, so menu
// figures and damage change as soon as an aura starts or ends.
bool fire_aura() { return player->counter_fire_aura != 0; }
bool frost_aura() { return player->counter_frost_aura != 0; }

// Radius 2 up to power 44, 3 from 45 on.
int stinking_cloud_radius(int p) { return p > 44 ? 3 : 2; }
// The aura adds half again, multiplying before dividing so that less is lost to rounding. Power 55
// gives 21, or 63 / 2 = 31 with the fire aura.
int fireflash_damage(int p) { return fire_aura() ? (p / 5 + 10) * 3 / 2 : p / 5 + 10; }
// Only the die size depends on the aura; the number of dice comes from the power at the call.
int fire_bolt_sides() { return fire_aura() ? 12 : 8; }
// Power 60 gives 75, or 225 / 2 = 112 with the frost aura.
int cone_of_cold_damage(int p) { return frost_aura() ? 3 * (5 * p / 4) / 2 : 5 * p / 4; }
// The 10 is taken off before the aura's half is added: power 80 gives 90, or 135 with the fire
// aura.
int wall_of_fire_damage(int p) { return fire_aura() ? (5 * p / 4 - 10) * 3 / 2 : 5 * p / 4 - 10; }

// Each duration helper passes the running counter and two low-high ranges to timed_pair. The menu
// prints the resulting pair and the cast draws from it, so a range changed here changes both. At
// power 60 the ranges here are 15 to 45 and 1 to 20.
spell_duration evasion(int p) { return timed_pair(player->counter_evasion, p / 4, p / 4 + 30, 1, 20); }
spell_duration haste_self(int p) { return timed_pair(player->counter_haste, p / 4, p / 4 + 20, 1, 5); }
// At power 40 the first range is 40 to 80.
spell_duration cloaking(int p) { return timed_pair(player->counter_invisible, p / 2 + 20, 3 * p / 2 + 20, 5, 20); }
spell_duration dancing_feet() { return timed_pair(player->counter_blinking, 6, 12, 1, 4); }
spell_duration magic_shield(int p) { return timed_pair(player->counter_shield, p / 4, p / 2, 1, p / 4); }
spell_duration frost_aura_time(int p) { return timed_pair(player->counter_frost_aura, p / 2, p, 1, p / 2); }
spell_duration fire_aura_time(int p) { return timed_pair(player->counter_fire_aura, p / 2, p, 1, p / 2); }
spell_duration foes_a_phasing(int p) { return timed_pair(player->counter_foe_jitter, p / 10 + 3, p / 5 + 6, 3, 6); }
// The pair depends on the protection counter alone, though the spell also uses it for haste. At
// power 60 the ranges are 40 to 80 and 20 to 30.
spell_duration enhancement(int p) { return timed_pair(player->counter_protection, 2 * p / 3, 4 * p / 3, p / 3, p / 2); }

// Spells with no figure to show fall to the default and return an empty string, never null. The
// figures are for the current power and bonus, and where a helper is used, also for the current
// auras and counters.
const char* info_text(int index, const spell_cast_context& c) {
    const int p = c.power, r = c.realm_bonus;
    switch (index) {
    case 0: return format_static("dam %dd%d", 2, p / 8 + 5);
    case 2: return "range 10";
    case 3: return format_static("dam %dd%d", 2, p / 4);
    case 5: return format_static("heal %d%%", 5);
    case 7: return format_static("dam %d, rad = %d", p / 8 + 5, stinking_cloud_radius(p));
    case 9: return "dam 4d5";
    case 11: return "range 100";
    case 14: return format_static("dam %d, rad %d", p / 3 + 12, p / 33 + 3);
    case 15: return format_static("dam %d", fireflash_damage(p));
    case 18: return format_static("dam %dd%d", p / 6, fire_bolt_sides());
    case 21: return timed_info(evasion(p));
    // The full range before elemental_protection halves it for resistances already running.
    case 23: return format_static("dur %d-%d", r / 5 + 15, r / 5 + 30);
    case 24: return format_static("dam %d, rad %d", cone_of_cold_damage(p), p / 24 + 3);
    case 26: return timed_info(haste_self(p));
    case 27: return format_static("dam %d", wall_of_fire_damage(p));
    // Both ends can be rolled: at power 60 this shows 90-150, the span chromatic_burst draws from.
    case 28: return format_static("dam %d-%d", 3 * p / 2, 5 * p / 2);
    case 30: {
        const spell_duration t = cloaking(p);
        return format_static("dur %d-%d", t.lo, t.hi);
    }
    case 32: return format_static("dam %d", 2 * p - 40);
    // The radius r / 8 + 6 also appears in computed_cost and in the cast, and the three have to
    // stay equal.
    case 33: return format_static("dam %d/ea, rad %d", 4 * p / 3, r / 8 + 6);
    case 36: return timed_info(dancing_feet());
    case 39: return format_static("range %d, varies %d", r / 5 + 10, 8 - r / 5);
    case 42: return timed_info(magic_shield(p));
    case 43: return timed_info(frost_aura_time(p));
    case 44: return timed_info(fire_aura_time(p));
    case 45: return timed_info(foes_a_phasing(p));
    case 46: return timed_info(enhancement(p));
    case 47: return format_static("dam %d, rad %d", 3 * p / 2, p / 20 + 3);
    case 49: return format_static("dam %d", 3 * p - 45);
    case 50: return format_static("dam %d", 3 * p / 2);
    case 51: return format_static("dam %d", 3 * p - 60);
    // The fixed 16 is repeated in computed_cost and in the cast.
    case 52: return format_static("dam %d each hit, rad %d", 3 * p / 2, 16);
    default: return "";
    }
}

// The cost is left in the global spell_mana_cost rather than returned. Spells without a case of
// their own take the mana value stored for them in the player's realm record.
void computed_cost(int index, const spell_cast_context& c) {
    switch (index) {
    // Grows with the realm bonus: a bonus of 35 costs 35 / 7 + 4 = 9.
    case 10: spell_mana_cost = c.realm_bonus / 7 + 4; break;
    // The last argument is the volley's radius, so the space measured matches the space the
    // missiles will fill.
    case 33: open_space_power(15, 25, c.realm_bonus / 8 + 6); break;
    case 52: open_space_power(20, 35, 16); break;
    default: spell_mana_cost = player_realm_record->spells[index].mana; break;
    }
}

// Rolls one number r and walks up a ladder of results, from ones that help the monster to large
// explosions. Strength comes from the Wizardry blend w, not from the power in the context. The aim
// is asked for before the roll, so backing out reveals nothing about the result.
void wonder(spell_cast_context& c) {
    int dir = 0;
    if (!aim_spell(c, &dir)) return;
    const int w = skill_blend(SKILL_WIZARDRY, 0, 100);
    // Skill raises both ends of the roll. With w = 0, r runs from 0 to 20; with w = 60, from 4 to
    // 38; with w = 100, from 6 to 50. So from w = 60 cloning can't come up, and from w = 90
    // neither can healing or hasting.
    const int r = w / 15 + random_below(3 * w / 10 - w / 15 + 21);
    if (r <= 3) {
        clone_monster_bolt(dir);
    } else if (r == 4) {
        heal_monster_bolt(dir, 100);
    } else if (r == 5) {
        haste_monster_bolt(dir);
    } else if (r <= 7) {
        poly_monster_bolt(dir, 3 * w / 4 + 70);
    } else if (r <= 9) {
        confuse_monster_bolt(dir, 2 * w / 3 + 25);
    } else if (random_below(15) == 0) {
        // Reached one time in fifteen once r is above 9. Both blasts are given direction 0, so the
        // chosen aim plays no part here.
        message_show("The spell alters the dungeon around you!");
        if (random_below(2) == 0)
            player_ragged_blast(KIND_STONE_TO_MUD_QUIET, 0, w, 6);
        else
            player_ragged_blast(KIND_AFFECT_DOORS, 0, 20, 8);
    } else {
        // The two arrays run in parallel: entry e of one names the kind in entry e of the other,
        // and they must be kept in the same order.
        static constexpr const char* names[6] = {"confusion", "gravity", "nexus", "light", "darkness", "raw magic"};
        static constexpr int kinds[6] = {26, 30, 40, 21, 24, 45};
        const int e = random_below(6);
        // The square term makes skill count for more as it rises: w = 40 gives 60, w = 80 gives
        // 160, w = 100 gives 225.
        int damage = w + w * w / 80;
        // Without the sorcery oath a third is lost, so 225 becomes 150.
        if (!(player->oath & oath_flags.sorcery)) damage = 2 * damage / 3;
        if (r <= 19) {
            // The shape depends on r while the kind and damage are already settled: 10 to 19 is a
            // bolt, 20 to 23 a beam.
            message_printf("You cast a bolt of %s.", names[e]);
            player_bolt(kinds[e], dir, damage);
        } else if (r <= 23) {
            message_printf("You cast a beam of %s.", names[e]);
            player_beam(kinds[e], dir, damage);
        } else if (r <= 36 + random_below(14)) {
            // The upper limit is drawn anew from 36 to 49. An r of 24 to 36 is therefore sure to
            // be a ball, 37 to 49 can go either way, and 50 is sure to be an explosion.
            message_printf("You cast a ball of %s.", names[e]);
            player_ball(kinds[e], dir, damage, 2);
        } else {
            message_printf("You invoke an explosion of %s.", names[e]);
            player_ragged_blast(kinds[e], dir, damage, 5);
        }
    }
}

// Extends the temporary resistances by one shared duration, so those renewed together gain the
// same number of turns, apart from the extra an aura gives.
void elemental_protection(const spell_cast_context& c) {
    // A bonus of 50 gives 25 to 40 turns.
    int t = c.realm_bonus / 5 + 15 + random_below(16);
    // One running resistance out of the four is enough to halve the gain for all. The test has to
    // come before the changes below, since they raise the very counters it reads.
    if (player->counter_res_acid || player->counter_res_elec || player->counter_res_fire || player->counter_res_cold)
        t /= 2;
    // Below a blend of 60 the acid and electricity counters are left as they are.
    if (skill_blend(SKILL_WIZARDRY, 0, 100) > 59) {
        change_acid_resistance(player->counter_res_acid + t);
        change_electricity_resistance(player->counter_res_elec + t);
    }
    change_fire_resistance(player->counter_res_fire + t);
    change_cold_resistance(player->counter_res_cold + t);
    // An active aura adds the same time once more to its own element. The counter is read again
    // here, so this builds on the extension just made instead of replacing it.
    if (fire_aura()) change_fire_resistance(player->counter_res_fire + t);
    if (frost_aura()) change_cold_resistance(player->counter_res_cold + t);
}

// Places an advancing wall in the effect table. The cast itself does no damage; it only fills in
// the record that describes the wall.
void wall_of_fire(spell_cast_context& c) {
    int dir = 0;
    // The aim comes first: a cancel must leave the effect table alone.
    if (!aim_spell(c, &dir)) return;
    // A negative slot means there is no record to write, and it must not be used as an index.
    const int slot = effect_alloc_slot();
    if (slot < 0) return;
    const int p = c.power;
    int ty = 0, tx = 0;
    // Turns the aim into a grid, reckoned from the player's position. The record keeps that grid,
    // not the direction.
    aim_direction_target(dir, player->pos_y, player->pos_x, &ty, &tx);
    effect_record& e = effect_list[slot];
    e.kind = EFFECT_ADVANCING_WALL;
    e.projection = KIND_FIRE;
    // The wall starts on the player's own grid.
    e.y = static_cast<uint8_t>(player->pos_y);
    e.x = static_cast<uint8_t>(player->pos_x);
    e.target_y = static_cast<int16_t>(ty);
    e.target_x = static_cast<int16_t>(tx);
    e.source = SPELL_EFFECT_SOURCE;
    // Shrinks by one for each 15 points of power above 60: 5 at power 60, 4 at 75, 3 at 90.
    // Integer division rounds toward zero, so powers from 46 to 59 also give 5.
    e.interval = static_cast<int8_t>(5 - (p - 60) / 15);
    // Worked out once at casting, so a fire aura that starts or ends later doesn't alter the
    // stored power.
    e.power = static_cast<int16_t>(wall_of_fire_damage(p));
    e.lifetime = SPELL_WALL_OF_FIRE_LIFETIME;
    e.radius = static_cast<int16_t>(p < 75 ? 3 : 4);
    e.flags = effect_flags.strikes_player | effect_flags.player_is_caster | effect_flags.redraw_in_view;
}

// Asks for a direction, then an element, and fires an arc of it. Nothing is rolled or released
// until both are settled.
void chromatic_burst(spell_cast_context& c) {
    int dir = 0;
    if (!aim_spell(c, &dir)) return;
    // Zero stands for no element chosen yet, which works because none of the four kinds is zero.
    // An unknown key leaves it at zero and the question is asked again.
    int kind = 0;
    while (!kind) {
        char key = 0;
        if (!prompt_for_key("Invoke which element  (F=Fire, C=Frost, E=Lightning, A=Acid) ?", &key)) {
            // Leaving the element prompt cancels the whole spell, even though a direction was
            // already given.
            c.cancelled = true;
            return;
        }
        // The key is lowered first, so either case is accepted. The cast to an unsigned byte keeps
        // a char with its high bit set from arriving as a negative number.
        switch (char_to_lower(static_cast<uint8_t>(key))) {
        case 'f': kind = KIND_FIRE; break;
        case 'c': kind = KIND_FROST; break;
        case 'e': kind = KIND_ELECTRICITY; break;
        case 'a': kind = KIND_ACID; break;
        default: bell_with_message("Unknown element."); break;
        }
    }
    const int p = c.power;
    // The added 1 makes the top value reachable, since random_below stops short of its argument.
    // Power 60 gives 90 + 0 to 60.
    const int damage = 3 * p / 2 + random_below(5 * p / 2 - 3 * p / 2 + 1);
    // The arc's width varies from 50 to 70 degrees.
    const int degrees = 50 + random_below(21);
    player_arc(kind, dir, damage, 6, degrees);
}

// Carries out one spell. Aimed spells act only if aim_spell succeeds, and dice in its arguments
// are rolled only after that. Timed spells pass the running counter plus a fresh draw, because the
// change functions take the new total and not the increase; dropping the counter would cut short a
// longer effect.
void cast(int index, spell_cast_context& c) {
    const int p = c.power, r = c.realm_bonus;
    int dir = 0;
    switch (index) {
    case 0:
        if (aim_spell(c, &dir)) player_bolt(KIND_MANA, dir, roll_dice(2, p / 8 + 5));
        break;
    case 1: sense_monsters(false, true); break;
    case 2: random_teleport_player(10, true, false); break;
    // The radius is at least 2 even for a player carrying little or no light.
    case 3: light_area(roll_dice(2, p / 4), std::max<int>(player->light_radius, 2)); break;
    case 4:
        if (aim_spell(c, &dir)) project_dir_type107(dir);
        break;
    case 5:
        heal_player_percent(5, 10);
        // Stops at zero so that a small cut can't turn negative: at power 20 a cut of 8 would
        // otherwise become 8 - 10 = -2.
        change_cuts(std::max(0, player->counter_cut - p / 4 - 5));
        break;
    case 6:
        sense_doors(false);
        sense_stairs(false);
        break;
    case 7:
        if (aim_spell(c, &dir)) player_ball_sized(KIND_POISON, dir, p / 8 + 5, stinking_cloud_radius(p));
        break;
    case 8:
        if (aim_spell(c, &dir)) confuse_monster_bolt(dir, 2 * p / 3 + 30);
        break;
    case 9:
        if (aim_spell(c, &dir)) light_line(dir);
        break;
    case 10: wonder(c); break;
    case 11: random_teleport_player(100, true, false); break;
    // A bonus of 45 gives 6 to 9 charges. Unlike the timed spells, no running count is added in.
    case 12: change_blink_charges(r / 15 + 3 + random_below(4)); break;
    case 13:
        if (aim_spell(c, &dir)) sleep_monster_bolt(dir, 2 * p / 3 + 20);
        break;
    case 14:
        if (aim_spell(c, &dir)) player_arc(KIND_SOUND, dir, p / 3 + 12, p / 33 + 3, 60);
        break;
    // Centred on the player, so it needs no aim.
    case 15: player_ragged_blast(KIND_FIRE, 0, fireflash_damage(p), 7); break;
    case 16:
        if (aim_spell(c, &dir)) disarm_in_direction(dir);
        break;
    case 17:
        if (aim_spell(c, &dir)) slow_monster_bolt(dir, 2 * p / 3 + 20);
        break;
    case 18:
        if (aim_spell(c, &dir))
            player_bolt_or_beam(c.half_skill + 5, KIND_FIRE, dir, roll_dice(p / 6, fire_bolt_sides()));
        break;
    case 19:
        if (aim_spell(c, &dir)) poly_monster_bolt(dir, 3 * p / 4 + 30);
        break;
    case 20:
        // If no object was identified, the cast counts as cancelled.
        if (!identify_item()) c.cancelled = true;
        break;
    case 21: change_evasion_field(player->counter_evasion + draw_duration(evasion(p))); break;
    case 22: {
        // Starts as false so that the cast is cancelled unless the call reports that an item was
        // really drained.
        bool drained = false;
        drain_charges_to_mana(&drained);
        if (!drained) c.cancelled = true;
        break;
    }
    case 23: elemental_protection(c); break;
    case 24:
        if (aim_spell(c, &dir)) player_arc(KIND_FROST, dir, cone_of_cold_damage(p), p / 24 + 3, 45);
        break;
    case 25: sense_magic_objects(false); break;
    case 26: change_haste(player->counter_haste + draw_duration(haste_self(p))); break;
    case 27: wall_of_fire(c); break;
    case 28: chromatic_burst(c); break;
    case 29:
        if (aim_spell(c, &dir)) scare_monster_bolt(dir, 2 * p / 3 + 20);
        break;
    // The second argument is the strength of the invisibility, which grows with power separately
    // from its duration.
    case 30: change_invisibility(player->counter_invisible + draw_duration(cloaking(p)), p / 3 + 7); break;
    case 31: confuse_monsters_in_view(2 * p / 3 + 23); break;
    case 32:
        if (aim_spell(c, &dir)) player_ball(KIND_CHAOS, dir, 2 * p - 40, 2);
        break;
    case 33:
        // Sent out from the player's own grid without an aim. The radius must match the one given
        // to computed_cost.
        send_volley(-1, VOLLEY_KIND_CONFUSING, player->pos_y, player->pos_x, 4 * p / 3, r / 8 + 6, 12, VOLLEY_BOLTS,
                    true);
        break;
    case 34: project_around_type105(); break;
    case 35: create_stairs(); break;
    // Safe landings: the blinks never end in lava.
    case 36: change_random_blinking(player->counter_blinking + draw_duration(dancing_feet()), nullptr, 1); break;
    case 37:
        if (aim_spell(c, &dir)) teleport_monster_bolt(dir);
        break;
    case 38: shift_player_one_level(); break;
    case 39:
        // Leaving without a teleport cancels the spell. With more bonus the reach grows and the
        // scatter shrinks: a bonus of 20 gives range 14 and variation 4.
        if (!teleport_to_target(r / 5 + 10, 8 - r / 5, false)) c.cancelled = true;
        break;
    case 40: toggle_charged_air(); break;
    case 41: sense_everything(false, true); break;
    case 42:
        change_mystic_shield(player->counter_shield + draw_duration(magic_shield(p)),
                             "A magical shield forms around your body!");
        break;
    case 43: change_frost_aura(player->counter_frost_aura + draw_duration(frost_aura_time(p))); break;
    case 44: change_fire_aura(player->counter_fire_aura + draw_duration(fire_aura_time(p))); break;
    case 45: change_foe_jitter(player->counter_foe_jitter + draw_duration(foes_a_phasing(p))); break;
    case 46: {
        // The pair is fixed before either counter changes, so the haste draw uses the same range
        // as the protection draw.
        const spell_duration t = enhancement(p);
        change_protection(player->counter_protection + draw_duration(t));
        // A second draw from the pair, so haste and protection can run out at different times.
        change_haste(player->counter_haste + draw_duration(t));
        break;
    }
    case 47:
        if (aim_spell(c, &dir)) player_arc(KIND_FORCE, dir, 3 * p / 2, p / 20 + 3, 90);
        break;
    // Done even when the choice of target is cancelled.
    case 48: destroy_area_at_target(true); break;
    case 49:
        // Reads neither aura, in keeping with the spell's description.
        if (aim_spell(c, &dir)) player_ball_extra(KIND_PLASMA, dir, 3 * p - 45, 1, projection_flags.no_path_drawing, 0);
        break;
    case 50:
        if (aim_spell(c, &dir)) player_beam(KIND_GRAVITY, dir, 3 * p / 2);
        break;
    case 51:
        if (aim_spell(c, &dir)) player_ball_extra(KIND_MANA, dir, 3 * p - 60, 4, projection_flags.no_path_drawing, 15);
        break;
    case 52:
        // The 16 is the radius that the cost and the menu text also use.
        send_volley(-1, VOLLEY_KIND_ELEMENTS, player->pos_y, player->pos_x, 3 * p / 2, 16, 4, VOLLEY_ARCS, false);
        break;
    default: break;
    }
}

// The index isn't checked here; it has to lie between 0 and WIZARD_SPELL_COUNT - 1.
const char* describe(int index) { return descriptions[index]; }

// Only Call Destruction releases anything when it fails.
void secondary_cast(int index) {
    // The false marks the failed form, where the proper cast passes true.
    if (index == 48) destroy_area_at_target(false);
}

}  // namespace

// The entry point for this realm. The initialisers follow the field order of realm_spell_parts, so
// they can't be rearranged freely. A new spell needs the same index in descriptions and cast, plus
// a case in info_text if it has a figure to show and in computed_cost if its price varies.
const char* wizard_spell_case(int mode, int index, spell_cast_context& context) {
    static constexpr realm_spell_parts parts{WIZARD_SPELL_COUNT, cast, info_text, describe, computed_cost,
                                             secondary_cast};
    return answer_realm_spell(parts, mode, index, context);
}
