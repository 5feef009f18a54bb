/*
 * Gives the priest spells their description, their short info text and their effect, all keyed by
 * one spell index. priest_spell_case bundles describe, info_text and cast into a table and leaves
 * it to answer_realm_spell to pick among them by mode. The strength of a spell comes from the
 * power, margin and realm bonus in the context, while running effects are read from and written to
 * the player record. Durations are built by small helpers that both the info text and the cast
 * call. Other ranges are written out twice, once in info_text and once in cast, and have to be
 * kept equal by hand.
 */
#include "spells/priest_spells.h"

#include <algorithm>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "magic/area_effects.h"
#include "magic/carried_harm.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/directional_spells.h"
#include "magic/displacement.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/object_senses.h"
#include "magic/player_effects.h"
#include "monsters/monster_list.h"
#include "monsters/visibility.h"
#include "objects/self_knowledge.h"
#include "player/experience.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/spell_conventions.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/targets.h"
#include "world/trap_list.h"

namespace {

// The position in this array is the spell index, so the order must match the case numbers in
// info_text and cast. A null entry makes describe fall back to the glyph text, which is why index
// 28 alone is null.
constexpr const char* descriptions[PRIEST_SPELL_COUNT] = {
    "Detects all nearby evil monsters, even invisible ones.",
    "Reduces cuts and heals you a little.",
    "Short-duration bonus to fighting ability and armor class.",
    "Removes fear, provides short-tern protection from fear.",
    "Permanently lights up a room or the area lit by your light source.",
    "Fires a bolt of holy force that does extra damage to evil creatures.",
    "Detects all nearby doors and stairs.",
    "Attempts to panic a monster.",
    "Purges all poison from your system.  Reduces disease a little.",
    "Random minor teleportation.",
    "Temporary see invisible.",
    "Fires a line of weak light.  Affects light-hating creatures.",
    "Instantly tells if objects are blessed or cursed and reveals artifacts.  As your piety grows, you can "
    "also learn to distinguish objects with special (even hidden) qualities from more ordinary blessed and "
    "cursed items, and identify rings and amulets.",
    "Fully feeds you.",
    "Fires an orb of holy force that does extra damage to evil creatures, and does full damage to "
    "everything caught in the blast.",
    "Maps the local area, reveals doors and stairs.",
    "Removes standard curses.",
    "Temporary opposition to fire and frost.  Cumulative with equipment resistances.",
    "Attempts to make all evil monsters in line of sight turn and run.  Most effective against undead and "
    "demons.",
    "Reduces cuts and heals you a fair amount.",
    "Long-duration bonus to fighting ability and armor class.",
    "Temporary protection from lesser evil creatures.",
    "Dispels an undead or demonic adversary.  Also attempts to panic any evil one.",
    "Dispels all evil monsters in line of sight.",
    "Fires a strong bolt of light with limited range.",
    "Recover from stuns, wounds, poison, disease, and fear.  Usually needs to be repeated several times; "
    "assign this prayer to a macro.",
    "Medium range random teleportation.",
    "A large amount of healing, eliminates cuts and stunning.",
    nullptr,  // Glyph of Warding: formatted with the glyph limit
    "Strong dispel evil, healing, and remove poisoning, fear, stunning, and cuts.",
    "Destroys all doors next to you.",
    "Attempts to disarm a trap adjacent to you.",
    "Reveals mimics in line of sight, detects all nearby monsters, grants temporary see invisible.",
    "Detects all nearby traps.",
    "Magically lights every non-vault room on the current level.",
    "Permanently lights up the entire dungeon level, except for vaults, and detects everything nearby.",
    "Casts a short beam of holy force.",
    "Concentrates light into a bolt.  The more light available nearby, the stronger the bolt will be.",
    "Teleports away evil, undead, and demonic monsters in line of sight.",
    "Attempts to drive all monsters in line of sight insane.",
    "Creates a great starburst of light around you.",
    "Temporary resistance to light and darkness, and opposition to electricity.  Electricity opposition is "
    "cumulative with equipment resists.",
    "Standard identification of an object.",
    "Gives you detailed information about yourself.",
    "Removes both normal and heavy curses.",
    "Temporarily grants all the benefits of Blessing, also increases light radius and provides hold life.",
    "Restores all stats.",
    "Restores experience level.",
    "Temporarily increases armor class by 50.",
    "An extremely strong healing spell.  Also removes cuts and stuns.",
    "Destroys almost all objects nearby, deletes ordinary monsters, and banishes uniques from the level.",
    "Dispels an evil creature, then attempts to stun, slow, and confuse it.  It is possible (although not "
    "easy) to hinder even the most powerful of foes.",
    "Strikes at the soul of a living monster.",
    "Large ball of light centered on you, healing, and a powerful panic monsters spell.",
};

// The %d is filled by describe with GLYPH_LIMIT, so the text follows the limit when that constant
// changes.
constexpr const char* GLYPH_DESCRIPTION =
    "Places a glyph on the floor that monsters cannot pass over or be summoned on until broken.  You may set "
    "a maximum of %d glyphs on a level.  Glyphs can be desanctified by disarming.";

// Projection kinds by number.
constexpr int KIND_LIGHT = 21;
// Shared by the holy bolt (5), the orb (14) and the short beam (36); changing it alters all three.
constexpr int KIND_HOLY_ORB = 54;

// Race kind flags of Banishment: demons, undead and evil.
constexpr uint32_t BANISHED_RACES = 112;
constexpr int DESTRUCTION_RADIUS = 15;
// Size in bytes of the phrase buffer in concentrate_light, terminating zero included, so at most
// 31 characters fit.
constexpr int LIGHT_BOLT_TEXT = 32;

// The present counter goes in with the numbers, so build the duration before the counter is
// changed. cast does so by drawing inside the argument of the change call. prayer() works on the
// same counter, so the two blessings add to one another.
spell_duration bless() { return timed_pair(player->counter_blessed, 12, 24, 1, 12); }
spell_duration boldness() { return timed_pair(player->counter_bold, 12, 24, 1, 12); }
spell_duration sense_invisible() { return timed_pair(player->counter_eye_sensitive, 24, 48, 1, 12); }
spell_duration prayer() { return timed_pair(player->counter_blessed, 60, 90, 1, 45); }
// With p = 50 the numbers handed over are 45, 65, 1 and 25. The division drops the remainder, so p
// = 51 gives the same.
spell_duration evil_protection(int p) {
    return timed_pair(player->counter_evil_protection, p / 2 + 20, p / 2 + 40, 1, p / 2);
}
// Uses the same counter as sense_invisible(), so casting either spell lengthens one shared effect.
spell_duration eyes_undeceivable() { return timed_pair(player->counter_eye_sensitive, 32, 48, 1, 16); }
spell_duration resist_ethereal() { return timed_pair(player->counter_res_ethereal, 36, 48, 1, 12); }
spell_duration holy_aura() { return timed_pair(player->counter_holy_aura, 45, 60, 1, 30); }
// With p = 100 the numbers are 25, 50, 1 and 25.
spell_duration sacred_shield(int p) { return timed_pair(player->counter_shield, p / 4, p / 2, 1, p / 4); }

// Decides both the "(full)" note in the info text and the argument given to learn_about_object, so
// the note agrees with what the cast does.
bool full_scan() { return skill_blend(SKILL_HOLY_ALLIANCE, 0, 100) > 44; }
int orb_radius(int p) { return p < 50 ? 1 : 2; }
// The info estimate and the real drain both take their radius from here, so they cover the same
// reach. A margin of 26 gives 7, and one of 12 still gives 5.
int concentrate_light_radius(const spell_cast_context& c) { return c.margin / 13 + 5; }
// Carries the verb as well as the noun; the callers add "broken". They call it only with n above
// zero, since zero would read as several.
const char* curses_broken(int n) { return n == 1 ? "a curse is" : "several curses are"; }

// The figures repeat the formulas in cast, so a change to one switch needs the same change in the
// other. Spells without a figure worth showing fall to the default and give an empty string.
const char* info_text(int index, const spell_cast_context& c) {
    const int p = c.power, m = c.margin, r = c.realm_bonus;
    switch (index) {
    case 1: return format_static("heal %d%%", 5);
    case 2: return timed_info(bless());
    case 3: return timed_info(boldness());
    case 4: return format_static("dam %dd%d", 2, p / 4);
    case 5: return format_static("dam %dd%d", 2, p / 10 + 7);
    case 10: return timed_info(sense_invisible());
    case 11: return "dam 4d5";
    case 12: return full_scan() ? "(full)" : "";
    // Matches the cast, which adds a draw of 0 to 10 to p / 2 - 2. With p = 60 that is 28 to 38,
    // at radius 2.
    case 14: return format_static("dam %d-%d, rad %d", p / 2 - 2, p / 2 + 8, orb_radius(p));
    // This is the range while neither resistance is running; resist_heat_and_cold halves the draw
    // otherwise.
    case 17: return format_static("dur %d-%d", p / 5 + 10, p / 5 + 25);
    case 19: return format_static("heal %d%%", 20);
    case 20: return timed_info(prayer());
    case 21: return timed_info(evil_protection(p));
    case 22: return format_static("dam %d-%d", 3 * m / 2, 3 * p / 2);
    case 23: return format_static("dam %d-%d", m, p);
    case 24: return format_static("dam %dd%d, rng %d", p / 4, 8, r / 20 + 4);
    case 26: return format_static("dist %d", p);
    case 27: return format_static("heal %d%%", 40);
    case 28: return format_static("glyphs: %d out of %d", glyph_count, GLYPH_LIMIT);
    // Both ends follow from the draw in cast: with m = 10 and p = 60 it is 45 plus 0 to 75, hence
    // 45 to 120.
    case 29: return format_static("dam %d-%d, heal 500", 2 * m + 25, 2 * p);
    case 32: return timed_info(eyes_undeceivable());
    case 36: return format_static("dam %d, rad %d", 5 * p / 4, p / 25 + 2);
    case 37: {
        // Multiplied before dividing, so that little is lost to rounding: 80 units of light give
        // 100, and 7 give 8 rather than 7.
        const int estimate = 5 * light_around_player(concentrate_light_radius(c)) / 4;
        return format_static("dam ~%d", shown_estimate(estimate));
    }
    case 39: return format_static("power %d", 4 * p / 5 + 10);
    case 40: return format_static("dam %d, rad ~%d", 2 * p - 20, m / 7 + 4);
    case 41: return timed_info(resist_ethereal());
    case 45: return timed_info(holy_aura());
    case 48: return timed_info(sacred_shield(p));
    case 49: return "heal 1000";
    case 51: return format_static("dam %d-%d", 3 * p / 2, 2 * p);
    case 52: return format_static("dam %d-%d", 3 * p / 2, 5 * p / 2);
    case 53: return format_static("dam %d, heal 500", 2 * p);
    default: return "";
    }
}

// The disguised monsters standing in view are seen for what they are.
void unmask_mimics_in_view() {
    // Slot 0 is passed over, and a slot may hold no monster, hence the null test before the status
    // is read.
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (!m || !(m->status & monster_status.disguised)) continue;
        if (!(cave_info[m->y][m->x] & cave_flags.in_view)) continue;
        // The complement is an int, so it is narrowed back to the width of the status field. The
        // bit is cleared before the refresh so that visibility is worked out for an undisguised
        // monster.
        m->status &= static_cast<uint16_t>(~monster_status.disguised);
        refresh_monster_visibility(i, false);
        message_show("You see a mimic!");
    }
}

// Sets the glowing flag on room grids throughout the level, leaving out vault grids and grids
// outside rooms, such as corridors.
void light_chambers() {
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            uint16_t& info = cave_info[y][x];
            if ((info & cave_flags.room) && !(info & cave_flags.vault)) info |= cave_flags.glowing;
        }
    }
    // The loop writes the grid flags directly, so the view, the monsters and both maps must be
    // marked for refreshing here or they would go on showing the old lighting.
    player->pending_update |= pending_update.view | pending_update.monsters;
    player->pending_redraw |= pending_redraw.map;
    player->pending_window |= pending_window.overhead_map;
}

// Drains the light first and asks for a direction afterwards. By then the light is spent, so
// refusing to aim does not cancel the spell but sends the bolt off at random.
void concentrate_light(spell_cast_context& c) {
    char phrase[LIGHT_BOLT_TEXT] = "";
    const int damage = drain_area_light(1, player->pos_y, player->pos_x, concentrate_light_radius(c), phrase,
                                        sizeof phrase, true);
    // With no light drained there is nothing to release, so the spell ends before the prompt. It
    // is not marked as cancelled.
    if (damage == 0) {
        message_show("Your light bolt fizzles out.");
        return;
    }
    message_show("You concentrate light...");
    int dir = 0;
    // Without a direction the light goes anywhere but at the caster's own grid.
    if (!prompt_aim_direction(&dir)) {
        // Draws 1 to 8 and moves 5 to 8 up by one, giving 1 to 4 and 6 to 9 with equal chance. A
        // draw of 5 becomes 6, so direction 5 cannot come out.
        dir = 1 + random_below(8);
        if (dir >= 5) dir++;
    }
    message_printf("And release it %s", phrase);
    player_bolt(KIND_LIGHT, dir, damage);
}

// One draw serves both resistances. With p = 50 it is 20 to 35 turns, or 10 to 17 once halved, and
// it is added to whatever each counter still holds.
void resist_heat_and_cold(int p) {
    int t = p / 5 + 10 + random_below(16);
    // Either counter running halves the gain for both. The test must precede the two changes,
    // because the first of them would raise the fire counter and so trigger the halving on a fresh
    // casting.
    if (player->counter_res_fire || player->counter_res_cold) t /= 2;
    change_fire_resistance(player->counter_res_fire + t);
    change_cold_resistance(player->counter_res_cold + t);
}

// The change_ calls take the new value of a counter, not the difference, which is why the present
// counter appears in their arguments. Spells with a target act only if aim_spell succeeds, and
// their dice are rolled after that. Spells 12 and 42 set cancelled themselves when no object was
// dealt with.
void cast(int index, spell_cast_context& c) {
    const int p = c.power, m = c.margin, r = c.realm_bonus;
    const int py = player->pos_y, px = player->pos_x;
    int dir = 0;
    switch (index) {
    case 0: sense_evil(false, true); break;
    case 1:
        heal_player_percent(5, 10);
        // A cut below 10 makes this negative, so change_cuts has to accept values under zero.
        change_cuts(player->counter_cut - 10);
        break;
    case 2: change_blessing(player->counter_blessed + draw_duration(bless())); break;
    case 3: change_boldness(player->counter_bold + draw_duration(boldness())); break;
    // The radius follows the player's own light but is never less than 2, so the spell still
    // reaches out when no light is carried.
    case 4: light_area(roll_dice(2, p / 4), std::max<int>(player->light_radius, 2)); break;
    case 5:
        if (aim_spell(c, &dir)) player_bolt(KIND_HOLY_ORB, dir, roll_dice(2, p / 10 + 7));
        break;
    case 6:
        sense_doors(false);
        sense_stairs(false);
        break;
    case 7:
        if (aim_spell(c, &dir)) scare_monster_bolt(dir, 2 * p / 3 + 30);
        break;
    case 8:
        change_poison(0);
        change_disease(player->counter_diseased - (p / 10 + 2));
        break;
    case 9: random_teleport_player(10, true, false); break;
    case 10: change_eye_sensitivity(player->counter_eye_sensitive + draw_duration(sense_invisible())); break;
    case 11:
        if (aim_spell(c, &dir)) light_line(dir);
        break;
    case 12:
        if (!learn_about_object(full_scan())) c.cancelled = true;
        break;
    // The value does not depend on how hungry the player is; it lies 50 below the first food
    // level.
    case 13: change_food(player->food_levels[0] - 50); break;
    case 14:
        if (aim_spell(c, &dir)) player_ball_sized(KIND_HOLY_ORB, dir, p / 2 - 2 + random_below(11), orb_radius(p));
        break;
    case 15: map_local_area(0, 0, false); break;
    case 16: {
        const int n = lift_light_curses();
        // The count picks the wording, and with nothing lifted the spell stays silent yet still
        // counts as cast.
        if (n > 0) message_printf("You glow for a moment; %s broken.", curses_broken(n));
        break;
    }
    case 17: resist_heat_and_cold(p); break;
    case 18: turn_evil_in_view(p / 2 + 20); break;
    case 19:
        heal_player_percent(20, 40);
        // Halves the cut and then takes off 50: a cut of 200 becomes 50, and one of 100 or less
        // comes to zero or below.
        change_cuts(player->counter_cut / 2 - 50);
        break;
    case 20: change_blessing(player->counter_blessed + draw_duration(prayer())); break;
    case 21:
        change_evil_protection(player->counter_evil_protection + draw_duration(evil_protection(p)));
        break;
    case 22:
        if (aim_spell(c, &dir)) holy_word_bolt(dir, draw_between(3 * m / 2, 3 * p / 2));
        break;
    case 23: dispel_evil_in_view(draw_between(m, p)); break;
    case 24:
        if (aim_spell(c, &dir)) player_bolt_or_beam_by_flag(KIND_LIGHT, dir, roll_dice(p / 4, 8), r / 20 + 4, 0);
        break;
    case 25:
        // Small fixed steps, so a bad state takes several castings: a stun of 20 needs five.
        change_stun(player->counter_stun - 4);
        change_cuts(player->counter_cut - 6);
        change_poison(player->counter_poisoned - 6);
        change_disease(player->counter_diseased - 2);
        change_fear(player->counter_afraid - 8);
        break;
    case 26: random_teleport_player(p, true, false); break;
    case 27:
        heal_player_percent(40, 120);
        change_stun(0);
        change_cuts(0);
        break;
    case 28: place_glyph(py, px); break;
    case 29:
        // The bound of the draw is chosen so that the highest result is exactly 2 * p, the upper
        // figure of the info text.
        dispel_evil_in_view(2 * m + 25 + random_below(2 * p - 2 * m - 24));
        heal_player(500);
        change_fear(0);
        change_poison(0);
        // Disease is eased, not cured like the states around it: 60 drops to 20, and 20 or less
        // comes to zero or below.
        change_disease(player->counter_diseased / 2 - 10);
        change_stun(0);
        change_cuts(0);
        break;
    case 30: project_around_type102(); break;
    case 31:
        if (aim_spell(c, &dir)) disarm_in_direction(dir);
        break;
    case 32:
        change_eye_sensitivity(player->counter_eye_sensitive + draw_duration(eyes_undeceivable()));
        unmask_mimics_in_view();
        sense_all_monsters(false, true);
        break;
    case 33: sense_traps(false, true); break;
    case 34: light_chambers(); break;
    case 35:
        light_entire_level(false, true);
        sense_everything(false, true);
        break;
    case 36:
        if (aim_spell(c, &dir)) player_arc(KIND_HOLY_ORB, dir, 5 * p / 4, p / 25 + 2, 0);
        break;
    case 37: concentrate_light(c); break;
    case 38: banish_flagged_in_view(BANISHED_RACES, p); break;
    case 39: madden_monsters_in_view(4 * p / 5 + 10); break;
    // Direction 0 is passed without a prompt, as the blast is centred on the player; spell 53 does
    // the same.
    case 40: player_ragged_blast(KIND_LIGHT, 0, 2 * p - 20, m / 7 + 4); break;
    case 41:
        change_ethereal_resistance(player->counter_res_ethereal + draw_duration(resist_ethereal()));
        break;
    case 42:
        if (!identify_item()) c.cancelled = true;
        break;
    case 43: show_character_attributes(1); break;
    case 44: {
        const int n = lift_all_curses();
        if (n > 0) message_printf("You glow brilliantly; %s broken!", curses_broken(n));
        break;
    }
    case 45: change_holy_aura(player->counter_holy_aura + draw_duration(holy_aura())); break;
    case 46: restore_all_stats(); break;
    case 47: restore_drained_skills(); break;
    case 48:
        change_mystic_shield(player->counter_shield + draw_duration(sacred_shield(p)),
                             "A divine shield surrounds you!");
        break;
    case 49:
        heal_player(1000);
        change_stun(0);
        change_cuts(0);
        break;
    case 50: destroy_area(py, px, DESTRUCTION_RADIUS, false); break;
    case 51:
        if (aim_spell(c, &dir)) smite_evil_bolt(dir, draw_between(3 * p / 2, 2 * p));
        break;
    case 52:
        // The draw runs from 0 to p, so the damage ends at 5 * p / 2: with p = 60 it is 90 to 150.
        if (aim_spell(c, &dir)) drain_life_bolt(dir, 3 * p / 2 + random_below(p + 1));
        break;
    case 53:
        message_typed_sound(msg_type_211, 0, "Gilthoniel A Elbereth!");
        // The damage is fixed, not rolled: with p = 70 it is 140 at radius 7.
        player_ball_extra(KIND_LIGHT, 0, 2 * p, p / 14 + 2, 0, 20);
        scare_monsters_in_view(p);
        heal_player(500);
        break;
    default: break;
    }
}

const char* describe(int index) {
    // Any null entry gets the glyph text, so a spell added without a description would show that
    // instead of an empty line.
    return descriptions[index] ? descriptions[index] : format_static(GLYPH_DESCRIPTION, GLYPH_LIMIT);
}

}  // namespace

// The order of the fields in parts matters, since they are filled by position; the last two are
// left null. The table is static, so it outlives the call.
const char* priest_spell_case(int mode, int index, spell_cast_context& context) {
    static constexpr realm_spell_parts parts{PRIEST_SPELL_COUNT, cast, info_text, describe, nullptr, nullptr};
    return answer_realm_spell(parts, mode, index, context);
}
