/*
 * Carries out one monster spell. cast_catalogue_spell picks a family by the spell's number; that
 * family's function chooses the text, works out damage or duration from spower or the race's
 * level, and passes the effect to the projection, summoning or player-state calls. Missiles, balls
 * and beams are switches, while breaths, bolts and most summons are table rows found by a search
 * that reports whether it matched. The cast record travels by reference, so a spell that brings
 * its caster into view can set seen for the caller.
 */
#include "monsters/spell_catalogue.h"

#include <algorithm>
#include <string_view>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/monster_data.h"
#include "state/play_state.h"
#include "magic/area_effects.h"
#include "magic/displacement.h"
#include "magic/monsters_in_view.h"
#include "magic/player_effects.h"
#include "magic/projection.h"
#include "monsters/learned_defences.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_spells.h"
#include "monsters/placement.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "state/grids.h"

namespace {

// Yields a constant expression, as the case labels and the static tables below require.
#define SPELL(n) monster_spell_number(n)
#define G_FLAG(n) monster_flag(monster_gen_flag_names, n)
#define B_FLAG(n) monster_flag(monster_behaviour_flag_names, n)
#define K_FLAG(n) monster_flag(monster_kind_flag_names, n)

constexpr uint32_t SMART = B_FLAG("SMART"), POWERFUL = B_FLAG("POWERFUL"), MORGUL = B_FLAG("MORGUL_MAGIC"),
                   UDUN = B_FLAG("UDUN_MAGIC"), UNIQUE = G_FLAG("UNIQUE"), MALE = G_FLAG("MALE"),
                   FEMALE = G_FLAG("FEMALE"), ANIMAL = K_FLAG("ANIMAL");

// Shared texts for a blind player; they take the caster's name and nothing else, so they can stand
// in for any seen text.
const char* const MUMBLES = "%^s mumbles.";
const char* const MURMURS = "%^s murmurs deeply.";
const char* const CHANTS = "%^s chants powerfully.";

// The player resists when random_below(t) falls below the saving throw.
bool saves(int t) { return random_below(t) < player->ability_save; }

// The blind or the seen text; every text takes the name, then the extras.
template <typename... A>
void say(const monster_spell_cast& c, const char* blind, const char* seen, const A&... extra) {
    // Both texts receive the same arguments in the same order. A text may use fewer of them, as
    // MUMBLES does, but the ones it uses must come first.
    message_printf(c.blind ? blind : seen, c.name, extra...);
}

// Looser than the visibility == 2 tests further down: any non-zero visibility counts.
bool perceived(const monster_spell_cast& c) { return c.m && c.m->visibility != 0; }

// The caster's record while its slot still holds it.
dungeon_monster* caster(const monster_spell_cast& c) {
    // Used after a caster has been moved, when c.m may no longer be what the slot holds; comparing
    // the pointers tells the two apart, and a null result means the caster must not be read.
    dungeon_monster* m = monster_at_slot(c.index);
    return m == c.m ? m : nullptr;
}

void redraw_health_of(const monster_spell_cast& c) {
    // The bar follows one monster, so other casters cause no redraw.
    if (player->health_bar_monster == c.index) player->pending_redraw |= pending_redraw.health;
}

// Missiles.
void missile(const monster_spell_cast& c, int sound, const char* blind, const char* seen, int kind, int mean,
             int divisor) {
    play_sound(sound);
    say(c, blind, seen);
    // Sent after the sound and the text, so the player reads about the shot before its result.
    monster_cast_bolt(c.index, kind, spell_damage_spread(mean, divisor));
}

// Launches one physical missile. The power bounds change the words and not the projection, and for
// shots, arrows and bolts they agree with the recall: a shot of power 4 is a pebble, 5 to 14 a
// leaden pellet and 15 a seeker shot.
void cast_missile(const monster_spell_cast& c) {
    const int sp = c.spower;
    switch (c.spell) {
    // The mean damage is four times the power here, so power 20 passes a mean of 80.
    case SPELL("BOULDER"):
        missile(c, msg_boulder, "You hear something grunt with exertion.", "%^s hurls a boulder at you.", 1, 4 * sp, 4);
        break;
    case SPELL("SHOT"):
        missile(c, msg_shot, "You hear something whirl towards you.",
                sp <= 4    ? "%^s slings a pebble at you."
                : sp <= 14 ? "%^s slings a leaden pellet at you."
                           : "%^s slings a seeker shot at you.",
                2, 4 * sp, 4);
        break;
    // A blind player still learns the strength, since the twang changes at the same bounds, 7 and
    // 14, as the seen text.
    case SPELL("ARROW"):
        missile(c, msg_arrow,
                sp <= 7 ? "You hear a soft twang." : sp <= 14 ? "You hear a twang." : "You hear a loud thwang.",
                sp <= 7 ? "%^s fires a small arrow." : sp <= 14 ? "%^s fires an arrow." : "%^s fires a seeker arrow.",
                3, 4 * sp, 4);
        break;
    // Shares projection kind 3 with arrows; sound and wording tell them apart.
    case SPELL("BOLT"):
        missile(c, msg_bolt,
                sp <= 7 ? "You hear a soft twung." : sp <= 14 ? "You hear a twung." : "You hear a loud thwung.",
                sp <= 7    ? "%^s fires a little bolt."
                : sp <= 14 ? "%^s fires a crossbow bolt."
                           : "%^s fires a seeker bolt.",
                3, 4 * sp, 4);
        break;
    case SPELL("MISSL"):
        missile(c, msg_missl, "You hear something coming at you.", "%^s fires a missile.", 4, 3 * sp, 4);
        break;
    // The Morgul flag changes the description alone; kind, mean and divisor are the same either
    // way.
    case SPELL("PMISSL"):
        missile(c, msg_pmissl, "You hear a soft 'fftt' sound.",
                (c.race->behaviour_flags & MORGUL) ? "%^s hurls a black dart at you!"
                                                   : "%^s whips a poisoned dart at you.",
                5, 3 * sp, 6);
        break;
    default: break;
    }
}

void cast_shriek(const monster_spell_cast& c) {
    // SMART picks the sound and the words; the waking below happens in both cases.
    if (c.race->behaviour_flags & SMART) {
        play_sound(msg_yell_for_help);
        message_printf("%^s shouts for help.", c.name);
    } else {
        play_sound(msg_mon_shriek);
        message_printf("%^s makes a high pitched shriek.", c.name);
    }
    wake_and_anger_monsters(c.index, false, nullptr);
}

// A melee attack at range, so its strength comes from the race's blow dice and not from spower.
void cast_lash(const monster_spell_cast& c) {
    const auto& blows = c.race->blows;
    int damage = roll_dice(blows[0].dice, blows[0].sides);
    // The first blow counts in full and the later ones half each, rounded down one by one: rolls
    // of 9, 5 and 4 give 9 + 2 + 2 = 13.
    for (size_t i = 1; i < blows.size(); i++) damage += roll_dice(blows[i].dice, blows[i].sides) / 2;
    // A race without blow dice does nothing here, and no message is shown.
    if (damage <= 0) return;
    // Maps an inclusive range of blow effects to a projection kind and the word for the text.
    struct lash_row {
        uint8_t first, last;
        int kind;
        const char* word;
        int element;  // resistance slot that doubles the damage, -1 none
    };
    // Ranges such as UN_BONUS to UN_POWER depend on the numeric order of the blow effects. Rows
    // are tried from the top and the first match is used.
    static constexpr lash_row rows[] = {
        {blow_effect("UN_BONUS"), blow_effect("UN_POWER"), 43, " unmagic", -1},
        {blow_effect("EAT_LITE"), blow_effect("EAT_LITE"), 24, " blackness", -1},
        {blow_effect("BLIND"), blow_effect("BLIND"), 24, " blackness", -1},
        {blow_effect("POISON"), blow_effect("POISON"), 12, " venom", 4},
        {blow_effect("ACID"), blow_effect("ACID"), 8, " acid", 0},
        {blow_effect("ELEC"), blow_effect("ELEC"), 9, " lightning", 1},
        {blow_effect("FIRE"), blow_effect("FIRE"), 10, " fire", 2},
        {blow_effect("COLD"), blow_effect("COLD"), 11, " frost", 3},
        {blow_effect("CONFUSE"), blow_effect("CONFUSE"), 26, " confusion", -1},
        {blow_effect("PARALYZE"), blow_effect("PARALYZE"), 26, " confusion", -1},
        {blow_effect("HALLU"), blow_effect("HALLU"), 42, " insanity", -1},
        {blow_effect("LOSE_STR"), blow_effect("LOSE_ALL"), 44, " ruination", -1},
        {blow_effect("EXP_10"), blow_effect("EXP_80"), 41, " withering", -1},
    };
    // Used with the two empty strings when the first blow has no row, giving a plain "lashes at
    // you with a whip."
    int kind = 6;
    const char* of = "";
    const char* word = "";
    for (const lash_row& row : rows) {
        // Only the first blow decides the element, even though the others added to the damage.
        if (blows[0].effect < row.first || blows[0].effect > row.last) continue;
        kind = row.kind;
        of = " of";
        word = row.word;
        if (row.element >= 0) {
            // Ordered acid, electricity, fire, cold, poison, to match the element numbers in the
            // rows.
            const int16_t timers[5] = {player->counter_res_acid, player->counter_res_elec, player->counter_res_fire,
                                       player->counter_res_cold, player->counter_res_pois};
            // The lasting and the temporary resistance double the damage separately, so a player
            // with both goes from 13 through 26 to 52 before the beam is fired.
            if (player->resist_flags[static_cast<size_t>(row.element)]) damage *= 2;
            if (timers[row.element]) damage *= 2;
        }
        break;
    }
    // Kind 8 is the acid row's, so an acid lash is spat even by a race that is no animal.
    if ((c.race->kind_flags & ANIMAL) || kind == 8) {
        play_sound(msg_spit);
        // The word brings its own leading space, giving "spits venom at you"; the whip text below
        // also needs " of" in front of it.
        say(c, "You hear a soft sound.", "%^s spits%s at you.", word);
    } else {
        play_sound(msg_whip);
        say(c, "You hear a crack.", "%^s lashes at you with a whip%s%s.", of, word);
    }
    // One beam for all the cases, with the element settled by kind.
    monster_fire_beam(c.index, kind, damage, 3);
}

// Breaths.
struct breath_row {
    int spell;
    int sound;
    const char* message;
    int kind;
    int numerator, denominator, cap;
    int width, powerful_width;
};
// Texts ending in %c take the mark from breath_mark; those ending in a full stop leave it unused.
constexpr breath_row breath_rows[] = {
    {SPELL("BRTH_ACID"), msg_breathe_acid, "%^s breathes acid%c", 8, 1, 2, 1600, 25, 50},
    {SPELL("BRTH_ELEC"), msg_breathe_elec, "%^s breathes lightning%c", 9, 1, 2, 1600, 25, 50},
    {SPELL("BRTH_FIRE"), msg_breathe_fire, "%^s breathes fire%c", 10, 1, 2, 1600, 25, 50},
    {SPELL("BRTH_COLD"), msg_breathe_frost, "%^s breathes frost%c", 11, 1, 2, 1600, 25, 50},
    {SPELL("BRTH_POIS"), msg_breathe_gas, "%^s breathes gas%c", 12, 1, 3, 1200, 25, 50},
    {SPELL("BRTH_PLAS"), msg_breathe_plasma, "%^s breathes plasma%c", 13, 1, 2, 1600, 25, 50},
    {SPELL("BRTH_LITE"), msg_breathe_light, "%^s breathes light%c", 21, 3, 10, 400, 25, 50},
    {SPELL("BRTH_DARK"), msg_breathe_dark, "%^s breathes darkness%c", 24, 3, 10, 500, 25, 50},
    {SPELL("BRTH_CONFU"), msg_breathe_confusion, "%^s breathes confusion%c", 26, 3, 10, 400, 25, 50},
    {SPELL("BRTH_SOUND"), msg_breathe_sound, "%^s breathes sound%c", 27, 1, 4, 250, 40, 70},
    {SPELL("BRTH_SHARD"), msg_breathe_shards, "%^s breathes shards%c", 28, 3, 10, 400, 25, 50},
    {SPELL("BRTH_INER"), msg_breathe_inertia, "%^s breathes inertia.", 29, 1, 4, 200, 25, 50},
    {SPELL("BRTH_GRAV"), msg_breathe_gravity, "%^s breathes gravity.", 30, 1, 4, 250, 25, 50},
    {SPELL("BRTH_WIND"), msg_br_wind, "%^s breathes winds.", 33, 1, 4, 250, 25, 50},
    {SPELL("BRTH_FORCE"), msg_breathe_force, "%^s breathes force.", 31, 1, 4, 250, 30, 60},
    {SPELL("BRTH_NEXUS"), msg_breathe_nexus, "%^s breathes nexus%c", 40, 1, 4, 300, 25, 50},
    {SPELL("BRTH_NETHR"), msg_breathe_nether, "%^s breathes nether%c", 41, 3, 10, 500, 25, 50},
    {SPELL("BRTH_CHAOS"), msg_breathe_chaos, "%^s breathes chaos%c", 42, 3, 10, 500, 25, 50},
    {SPELL("BRTH_DISEN"), msg_breathe_disenchant, "%^s breathes disenchantment%c", 43, 3, 10, 350, 25, 50},
    {SPELL("BRTH_TIME"), msg_breathe_time, "%^s breathes time.", 44, 1, 4, 200, 25, 50},
    {SPELL("BRTH_MANA"), msg_br_mana, "%^s breathes raw mana.", 45, 3, 10, 300, 25, 50},
};
// Guards against a row lost or doubled in an edit. A missing breath would otherwise fall through
// to the later families and do nothing.
static_assert(sizeof breath_rows / sizeof breath_rows[0] == 21);

// Returns false for a spell that is no breath, which lets the dispatcher try the next family.
bool cast_breath(const monster_spell_cast& c) {
    for (const breath_row& row : breath_rows) {
        if (row.spell != c.spell) continue;
        int kind = row.kind;
        const char* message = row.message;
        // Night has its own kind and text but keeps the fraction, cap, widths and sound of
        // darkness.
        if (row.spell == SPELL("BRTH_DARK") && (c.race->behaviour_flags & MORGUL)) {
            kind = 25;
            message = "%^s breathes Night%c";
        }
        // Hit points below 0 would turn into negative damage.
        const int hp = std::max<int>(c.m->hit_points, 0);
        // Multiplied before dividing, as 3 / 10 alone would be 0. An acid breath at 2000 hit
        // points does 1000, while at 4000 it would reach 2000 and stops at 1600. A wounded monster
        // therefore breathes more weakly.
        const int damage = std::min(hp * row.numerator / row.denominator, row.cap);
        const int width = (c.race->behaviour_flags & POWERFUL) ? row.powerful_width : row.width;
        play_sound(row.sound);
        // A blind player hears the same text whatever the element, so the kind of breath is not
        // given away.
        say(c, "%^s breathes.", message, breath_mark(*c.m, kind));
        monster_breathe(c.index, kind, true, damage, 0, width);
        return true;
    }
    return false;
}

// Balls.
void ball(const monster_spell_cast& c, int kind, int mean, int divisor, int radius, const char* blind,
          const char* seen) {
    // The mark is passed even to texts without %c, so one helper serves the marked and the plain
    // ones.
    say(c, blind, seen, spell_mark(*c.m, kind));
    monster_launch_ball(c.index, kind, spell_damage_spread(mean, divisor), radius, true);
}

// The light-draining try of BALL_LITE and BALL_DARK; true when it was cast instead.
bool drained_light_bolt(const monster_spell_cast& c, int kind, const char* message) {
    // Half of the casts skip the attempt and go straight to the ball.
    if (random_below(2) != 0) return false;
    char phrase[32];
    const int damage = drain_area_light_for_spell(c.m, phrase, sizeof phrase, c.index, c.spower);
    // No damage means the drain gave nothing; this returns before any text, so the ordinary ball
    // follows as if no attempt had been made.
    if (damage == 0) return false;
    // The phrase was filled in by the drain call above and is read just for this text.
    message_printf(message, c.name, phrase);
    monster_cast_bolt(c.index, kind, damage);
    return true;
}

// Picks text and radius by bands of power, while the mean damage grows smoothly with it. The bands
// are inclusive, so sp <= 19 and sp <= 69 part at 20 and 70.
void cast_ball(const monster_spell_cast& c) {
    const int sp = c.spower;
    const bool udun = (c.race->behaviour_flags & UDUN) != 0;
    const bool morgul = (c.race->behaviour_flags & MORGUL) != 0;
    switch (c.spell) {
    // Radius 1 up to power 19, 2 up to 69, 3 up to 119 and 4 beyond that; the mean passed is 5 *
    // sp throughout.
    case SPELL("BALL_ACID"):
        if (sp <= 19) ball(c, 8, 5 * sp, 6, 1, MUMBLES, "%^s casts an acid ball%c");
        else if (sp <= 69) ball(c, 8, 5 * sp, 6, 2, MURMURS, "%^s casts an acid ball%c");
        else ball(c, 8, 5 * sp, 6, sp > 119 ? 4 : 3, CHANTS, "%^s invokes a storm of acid%c");
        break;
    case SPELL("BALL_ELEC"):
        if (sp <= 19) ball(c, 9, 5 * sp, 6, 1, MUMBLES, "%^s casts a ball of electricity%c");
        else if (sp <= 69) ball(c, 9, 5 * sp, 6, 2, MURMURS, "%^s casts a ball of electricity%c");
        else {
            // Printed in addition to the line that follows, which a blind player also gets.
            if (c.blind) message_printf(CHANTS, c.name);
            // A third of the storms become a single stroke. At power 80 the stroke passes a mean
            // of 600 with radius 0, and the storm 300 with radius 3; over many casts this comes to
            // the 400 that 5 * sp would give.
            if (random_below(3) == 0) {
                message_printf("%^s calls a massive stroke of lightning down upon you!", c.name);
                monster_launch_ball(c.index, 9, spell_damage_spread(5 * (3 * sp / 2), 6), 0, true);
            } else {
                message_printf("%^s invokes a storm of electricity%c", c.name, spell_mark(*c.m, 9));
                monster_launch_ball(c.index, 9, spell_damage_spread(5 * (3 * sp / 4), 6), sp > 119 ? 4 : 3, true);
            }
        }
        break;
    case SPELL("BALL_FIRE"): {
        // Udun casters use another projection kind, and the mark is asked for that kind so that
        // the two agree.
        const int kind = udun ? 14 : 10;
        const char* hell = udun ? "hell" : "";
        const char mark = spell_mark(*c.m, kind);
        const int damage = spell_damage_spread(5 * sp, 6);
        int radius;
        if (sp <= 14) {
            radius = 1;
            // The %s receives "hell" or nothing, giving "hellfire" or "fire" from one text.
            say(c, MUMBLES, "%^s casts a burst of %sfire%c", hell, mark);
        } else if (sp <= 69) {
            radius = 2;
            say(c, "%^s murmurs.", "%^s casts a ball of %sfire%c", hell, mark);
        } else if (sp <= 109) {
            // Powers 70 to 109; the whole name of the spell changes here, so hell is not passed.
            radius = 3;
            say(c, CHANTS, udun ? "%^s invokes a storm of Udun-fire%c" : "%^s invokes a firestorm%c", mark);
        } else {
            radius = 4;
            // The Udun text has no %c and leaves the mark unused.
            say(c, "%^s intones in rising wrath.",
                udun ? "%^s calls upon the fires of Udun!" : "%^s conjures up a maelstrom of fire%c", mark);
        }
        monster_launch_ball(c.index, kind, damage, radius, true);
        break;
    }
    // The small burst ends at power 14 here, not at 19 as for acid and electricity.
    case SPELL("BALL_COLD"):
        if (sp <= 14) ball(c, 11, 5 * sp, 6, 1, MUMBLES, "%^s casts a burst of cold%c");
        else if (sp <= 69) ball(c, 11, 5 * sp, 6, 2, "%^s murmurs.", "%^s casts a frost ball%c");
        else ball(c, 11, 5 * sp, 6, sp > 119 ? 4 : 3, CHANTS, "%^s invokes a storm of frost%c");
        break;
    // A lower mean than the other elements, 2 * sp, but one step wider in each band: 2, 3, 4 and
    // then 5 above power 119.
    case SPELL("BALL_POIS"):
        if (sp <= 14) ball(c, 12, 2 * sp, 6, 2, MUMBLES, "%^s casts a stinking cloud%c");
        else if (sp <= 69) ball(c, 12, 2 * sp, 6, 3, MURMURS, "%^s casts a venomous cloud%c");
        else ball(c, 12, 2 * sp, 6, sp > 119 ? 5 : 4, CHANTS, "%^s invokes a storm of poison%c");
        break;
    case SPELL("BALL_LITE"):
        // A successful drain replaces the ball completely.
        if (drained_light_bolt(c, 21, "%^s concentrates light... and releases it %s")) break;
        if (sp <= 14) ball(c, 21, 3 * sp, 6, 2, MUMBLES, "%^s casts a burst of light%c");
        else if (sp <= 69) ball(c, 21, 3 * sp, 6, 3, MURMURS, "%^s casts a ball of light%c");
        else ball(c, 21, 3 * sp, 6, 4, MURMURS, "%^s invokes a starburst%c");
        break;
    case SPELL("BALL_DARK"): {
        // Morgul casters are tested first and skip the draining attempt, so their darkness is
        // always a ball of Night.
        if (!morgul && drained_light_bolt(c, 24, "%^s conjures up darkness... and releases it %s")) break;
        const int kind = morgul ? 25 : 24;
        const char* small = morgul ? "%^s casts a ball of Night%c" : "%^s casts a ball of darkness%c";
        // Bounds are 19, 69 and 109, for radii 1, 2, 3 and 4.
        if (sp <= 19) ball(c, kind, 3 * sp, 6, 1, MUMBLES, small);
        else if (sp <= 69) ball(c, kind, 3 * sp, 6, 2, MURMURS, small);
        else
            ball(c, kind, 3 * sp, 6, sp > 109 ? 4 : 3, CHANTS,
                 morgul ? "%^s invokes a storm of Night%c" : "%^s invokes a darkness storm%c");
        break;
    }
    case SPELL("BALL_CONFU"):
        if (sp <= 19) ball(c, 26, 3 * sp, 6, 1, MUMBLES, "%^s casts a ball of confusion%c");
        else if (sp <= 69) ball(c, 26, 3 * sp, 6, 2, MURMURS, "%^s casts a ball of confusion%c");
        else ball(c, 26, 3 * sp, 6, 3, CHANTS, "%^s invokes a storm of confusion%c");
        break;
    // Sound shares the bounds 14 and 69 with cold, but its mean is 2 * sp and its radius stops at
    // 3.
    case SPELL("BALL_SOUND"):
        if (sp <= 14) ball(c, 27, 2 * sp, 6, 1, MUMBLES, "%^s calls up a blast of sound%c");
        else if (sp <= 69) ball(c, 27, 2 * sp, 6, 2, MURMURS, "%^s invokes a thunderclap%c");
        else ball(c, 27, 2 * sp, 6, 3, CHANTS, "%^s unleashes a cacophony of sound%c");
        break;
    // The middle band runs on to power 89, so the storm of knives needs at least 90.
    case SPELL("BALL_SHARD"):
        if (sp <= 14) ball(c, 28, 3 * sp, 6, 1, MUMBLES, "%^s calls up a blast of shards%c");
        else if (sp <= 89) ball(c, 28, 3 * sp, 6, 2, MURMURS, "%^s calls up a whirlwind of shards%c");
        else ball(c, 28, 3 * sp, 6, 3, CHANTS, "%^s invokes a storm of knives%c");
        break;
    // The mean is 5 * sp / 2, multiplied first so that odd powers lose at most the final half:
    // power 25 gives 62.
    case SPELL("BALL_WIND"):
        if (sp <= 24) ball(c, 33, 5 * sp / 2, 4, 3, MUMBLES, "%^s calls up a blast of wind.");
        else if (sp <= 59) ball(c, 33, 5 * sp / 2, 4, 4, "%^s calls out.", "%^s calls forth a whirlwind.");
        else {
            // A cyclone prints two lines, the gesture and then what it does to the player, and the
            // second is the same for the blind. Calling ball() would leave no room for it between
            // text and launch.
            say(c, "%^s calls out powerfully.", "%^s gestures wildly.");
            message_printf("You are enveloped in a cyclone!");
            monster_launch_ball(c.index, 33, spell_damage_spread(5 * sp / 2, 4), 5, true);
        }
        break;
    case SPELL("BALL_STORM"): {
        // Jumps from 3 to 5 at power 70, where the chant and the tempest text also begin.
        const int radius = sp <= 29 ? 2 : sp <= 69 ? 3 : 5;
        say(c, sp <= 69 ? MUMBLES : CHANTS, "%^s gestures fluidly.");
        // Shown to blind players too, because it tells what surrounds them and not what they see.
        message_printf(sp <= 29   ? "You are surrounded by a little storm."
                       : sp <= 69 ? "You are engulfed in a whirlpool."
                                  : "You are lost in a raging tempest!");
        monster_launch_ball(c.index, 34, spell_damage_spread(4 * sp, 4), radius, true);
        break;
    }
    case SPELL("BALL_NETHR"):
        if (sp <= 19) ball(c, 41, 3 * sp, 6, 1, "%^s whispers nastily.", "%^s casts an orb of nether%c");
        else if (sp <= 69) ball(c, 41, 3 * sp, 6, 2, "%^s murmurs a deadly word.", "%^s casts a nether ball%c");
        else ball(c, 41, 3 * sp, 6, 3, "%^s intones with deadly menace.", "%^s calls up a storm of nether magics%c");
        break;
    // Divisor 4 here, against 6 for the nether ball of equal mean.
    case SPELL("BALL_CHAOS"):
        if (sp <= 19) ball(c, 42, 3 * sp, 4, 1, MUMBLES, "%^s casts a sphere of chaos%c");
        else if (sp <= 69) ball(c, 42, 3 * sp, 4, 2, MURMURS, "%^s casts a chaos ball%c");
        else ball(c, 42, 3 * sp, 4, 3, CHANTS, "%^s invokes a storm of chaos%c");
        break;
    // Mana uses divisor 8 and texts without a mark.
    case SPELL("BALL_MANA"):
        if (sp <= 19) ball(c, 45, 2 * sp, 8, 1, MUMBLES, "%^s casts a mana burst.");
        else if (sp <= 89) ball(c, 45, 2 * sp, 8, 2, MURMURS, "%^s casts a mana ball.");
        else ball(c, 45, 2 * sp, 8, 3, CHANTS, "%^s invokes a storm of mana.");
        break;
    default: break;
    }
}

// Bolts: up to four tiers of (bound, blind, seen); the last bound is 255.
struct bolt_tier {
    int bound;
    const char* blind;
    const char* seen;
};
// The mean is mean_times * spower / mean_over, which allows fractions: poison uses 12 / 5, so
// power 50 gives 120, and nether 5 / 2, giving 125.
struct bolt_row {
    int spell, kind, mean_times, mean_over, divisor;
    bolt_tier tiers[4];
};
// Rows with fewer than four tiers leave the rest zeroed, so the last tier in use must have the
// bound 255 to stop the search before them.
const bolt_row bolt_rows[] = {
    {SPELL("BOLT_ACID"), 8, 4, 1, 6, {{49, MUMBLES, "%^s casts an acid bolt."}, {255, MURMURS, "%^s casts a bolt of acid."}}},
    {SPELL("BOLT_ELEC"), 9, 4, 1, 6,
     {{9, MUMBLES, "%^s casts a spark of electricity."},
      {49, MUMBLES, "%^s casts a bolt of electricity."},
      {255, MURMURS, "%^s casts a bolt of lightning."}}},
    {SPELL("BOLT_FIRE"), 10, 4, 1, 6,
     {{9, MUMBLES, "%^s casts a spark of flame."},
      {49, MUMBLES, "%^s casts a fire bolt."},
      {255, MURMURS, "%^s casts a fiery sphere."}}},
    {SPELL("BOLT_COLD"), 11, 4, 1, 6, {{49, MUMBLES, "%^s casts a frost bolt."}, {255, MURMURS, "%^s casts a bolt of frost."}}},
    {SPELL("BOLT_POIS"), 12, 12, 5, 6,
     {{49, MUMBLES, "%^s casts a poison bolt."}, {255, MURMURS, "%^s casts a bolt of venom."}}},
    {SPELL("BOLT_PLAS"), 13, 5, 1, 6,
     {{49, MUMBLES, "%^s casts a plasma bolt."}, {255, MURMURS, "%^s casts a bolt of plasma."}}},
    {SPELL("BOLT_ICE"), 15, 5, 1, 6, {{49, MUMBLES, "%^s casts an ice bolt."}, {255, MURMURS, "%^s casts a bolt of ice."}}},
    {SPELL("BOLT_WATER"), 32, 2, 1, 6,
     {{49, MUMBLES, "%^s casts a water bolt."}, {255, MURMURS, "%^s casts a bolt of water."}}},
    {SPELL("BOLT_NETHR"), 41, 5, 2, 6,
     {{79, "%^s whispers nastily.", "%^s casts a nether bolt."},
      {255, "%^s murmurs a deadly word.", "%^s hurls a black orb."}}},
    {SPELL("BOLT_MANA"), 45, 2, 1, 8,
     {{6, MUMBLES, "%^s casts a magic missile."},
      {39, "%^s mumbles loudly.", "%^s casts a bolt of magic."},
      {79, MURMURS, "%^s casts a mana bolt."},
      {255, "%^s incants loudly.", "%^s conjures up pure magic."}}},
};

bool cast_bolt_spell(const monster_spell_cast& c) {
    for (const bolt_row& row : bolt_rows) {
        if (row.spell != c.spell) continue;
        // Walks up to the first tier whose bound is not below the power. A mana bolt of power 6 is
        // a magic missile, and one of 7 a bolt of magic. The walk relies on a power of at most
        // 255.
        const bolt_tier* tier = &row.tiers[0];
        while (c.spower > tier->bound) tier++;
        say(c, tier->blind, tier->seen);
        // Only the text depends on the tier; damage rises evenly with power across the bounds.
        monster_cast_bolt(c.index, row.kind, spell_damage_spread(row.mean_times * c.spower / row.mean_over, row.divisor));
        return true;
    }
    // Tells the dispatcher to go on to the beams and later families.
    return false;
}

// Beams pass through monster_fire_beam. The arcs use monster_breathe or a ball of radius 0,
// depending on the spell, the caster and the distance.
void cast_beam_or_arc(const monster_spell_cast& c) {
    const int sp = c.spower;
    switch (c.spell) {
    case SPELL("BEAM_ELEC"):
        say(c, "You feel a crackling in the air.", "%^s shoots lightning%c", spell_mark(*c.m, 9));
        monster_fire_beam(c.index, 9, spell_damage_spread(5 * sp, 6), 6);
        break;
    // Blind and seen texts switch together at power 25, while damage and the last beam argument
    // stay as they are.
    case SPELL("BEAM_ICE"):
        say(c, sp <= 24 ? MUMBLES : MURMURS, sp <= 24 ? "%^s casts a line of ice%c" : "%^s casts an icy lance%c",
            spell_mark(*c.m, 15));
        monster_fire_beam(c.index, 15, spell_damage_spread(5 * sp, 6), 12);
        break;
    // Three wordings with bounds 29 and 89, all leading to the same beam.
    case SPELL("BEAM_NETHR"):
        if (sp <= 29) say(c, "%^s whispers nastily.", "%^s casts a beam of nether%c", spell_mark(*c.m, 41));
        else if (sp <= 89) say(c, "%^s murmurs a deadly word.", "%^s hurls a nether lance%c", spell_mark(*c.m, 41));
        else say(c, "%^s intones with deadly menace.", "%^s unleashes a ray of Death%c", spell_mark(*c.m, 41));
        monster_fire_beam(c.index, 41, spell_damage_spread(3 * sp, 6), 10);
        break;
    case SPELL("ARC_HFIRE"):
        if (c.race->behaviour_flags & UDUN) {
            // The blast needs a power of at least 51 and a caster within 5 grids. At power 60 it
            // passes a mean of 420 against 300 for the enveloping fire, which is what a more
            // distant caster falls back on.
            if (sp > 50 && grid_distance(c.m->y, c.m->x, player->pos_y, player->pos_x) <= 5) {
                say(c, "%^s speaks a word of peril.", "%^s invokes a hellfire blast!");
                monster_breathe(c.index, 14, false, spell_damage_spread(7 * sp, 6), 6, 60);
            } else {
                say(c, "%^s murmurs darkly.", "%^s gestures, and you are enveloped in hellfire.");
                monster_launch_ball(c.index, 14, spell_damage_spread(5 * sp, 6), 0, true);
            }
        } else {
            // Without Udun magic the distance plays no part, and ordinary fire of kind 10 strikes
            // the player's grid.
            say(c, "%^s mutters.", "%^s gestures, and you are enveloped in fire.");
            monster_launch_ball(c.index, 10, spell_damage_spread(5 * sp, 6), 0, true);
        }
        break;
    case SPELL("ARC_FORCE"):
        say(c, "%^s mutters.", "%^s calls up a wall of force.");
        // Uses the breath routine, but with damage worked out from spower and not from the
        // caster's hit points.
        monster_breathe(c.index, 31, false, spell_damage_spread(3 * sp, 10), 8, 60);
        break;
    default: break;
    }
}

void cast_haste(monster_spell_cast& c) {
    dungeon_monster* m = c.m;
    char tail[SPELL_NAME_SIZE];
    // Tested before the counter is set below, as the text must tell a fresh haste from one already
    // running.
    if (m->haste) {
        format_bounded(tail, sizeof tail, ".");
    } else {
        const char* pronoun = "it";
        // He or she needs a visibility of exactly 2; any lesser sight leaves "it".
        if (m->visibility == 2 && (c.race->gen_flags & FEMALE)) pronoun = "she";
        else if (m->visibility == 2 && (c.race->gen_flags & MALE)) pronoun = "he";
        format_bounded(tail, sizeof tail, "; %s starts to move faster.", pronoun);
    }
    // The tail closes the sentence in either case, so the format itself has no full stop. The
    // blind text does not show it.
    say(c, MUMBLES, "%^s concentrates on %s body%s", c.possessive, tail);
    // Lasts 15 to 30, and a second cast does not extend it.
    if (!m->haste) m->haste = static_cast<uint8_t>(15 + random_below(16));
}

void cast_heal(monster_spell_cast& c) {
    dungeon_monster* m = c.m;
    // Taken once, so that all the messages below agree with each other.
    const bool shown = perceived(c);
    if (shown) say(c, MUMBLES, "%^s concentrates on %s wounds.", c.possessive);
    // The least of three limits: what is missing, what the power can heal and what the mana can
    // pay for. With 300 missing, power 40 and 8 mana these are 300, 200 and 160, so 160 is gained.
    int gain = std::min({std::max(m->max_hit_points - m->hit_points, 0), 5 * c.spower, 20 * m->mana});
    if (m->status & monster_status.black_breath) {
        // Halved before the cost is worked out, so the hindered healing is also cheaper.
        gain /= 2;
        if (shown) message_printf("%^s is hindered by the Black Breath!", c.name);
    }
    const int hp = m->hit_points + gain;
    // A higher level heals more for each point. At level 30 the divisor is 17, so 160 hit points
    // cost 10, cut here to the 8 available. The added 1 charges something even for a tiny gain,
    // and the limit keeps the unsigned mana from wrapping.
    const int cost = std::min(gain / (2 * c.race->level / 5 + 5) + 1, static_cast<int>(m->mana));
    m->mana = static_cast<uint8_t>(m->mana - cost);
    // Reaching the maximum changes the text as well as the value.
    if (hp >= m->max_hit_points) {
        m->hit_points = m->max_hit_points;
        if (shown) say(c, "%^s sounds very healthy!", "%^s looks very healthy!");
    } else {
        m->hit_points = static_cast<int16_t>(hp);
        if (shown) say(c, "%^s sounds healthier.", "%^s looks healthier.");
    }
    if (shown) redraw_health_of(c);
    // Courage returns even when no hit points were gained.
    if (m->fear) {
        set_monster_fear(m, 0, false);
        if (shown) message_printf("%^s recovers %s courage.", c.name, c.possessive);
    }
    m->mode = 0;
}

// Removes stun, fear and slowness outright, while the Black Breath needs a roll. A message appears
// only for an ailment that was really there.
void cast_cure(monster_spell_cast& c) {
    dungeon_monster* m = c.m;
    const bool shown = perceived(c);
    if (shown) message_printf("%^s concentrates on %s ailments.", c.name, c.possessive);
    if (m->stun) {
        m->stun = 0;
        if (shown) message_printf("%^s is no longer stunned.", c.name);
    }
    if (m->fear) {
        set_monster_fear(m, 0, false);
        if (shown) message_printf("%^s recovers %s courage.", c.name, c.possessive);
    }
    if (m->slow) {
        m->slow = 0;
        if (shown) message_printf("%^s is no longer slowed.", c.name);
    }
    // At rlev 40 the chance is 60 in 120, and from rlev 100 it is certain.
    if ((m->status & monster_status.black_breath) && random_below(120) < c.rlev + 20) {
        // Clears this bit alone, because the same word holds other states such as disguised.
        m->status = static_cast<uint16_t>(m->status & ~monster_status.black_breath);
        if (shown) message_printf("The hold of the Black Breath on %s is broken.", c.name);
    }
    redraw_health_of(c);
}

void cast_blink(monster_spell_cast& c) {
    // Kept from before the jump: the old sight decides whether the player saw it leave, the new
    // one whether it came into view.
    const bool was_seen = c.seen;
    blink_monster_away(c.index, 10, false);
    // Looked up afresh after the move; a null result skips the arrival text.
    dungeon_monster* m = caster(c);
    if (was_seen) {
        message_printf("%^s blinks away.", c.name);
    } else if (m && m->visibility) {
        char name[SPELL_NAME_SIZE];
        // Formatted again, since c.name was made before the monster came into view.
        format_monster_name(name, sizeof name, *m, monster_name_mode.indefinite_article | monster_name_mode.hallucination);
        message_printf("%^s blinks into view.", name);
        // Reports back through the reference that the player has now seen the caster.
        c.seen = true;
    }
}

// Moves the caster next to the player, then chooses the text from four cases: seen or not before,
// and perceived or not after.
void cast_tele_self_to(monster_spell_cast& c) {
    const bool was_seen = c.seen;
    // Measured before the move, for the comparison below.
    const int before = grid_distance(c.m->y, c.m->x, player->pos_y, player->pos_x);
    move_monster_beside(c.m->y, c.m->x, player->pos_y, player->pos_x);
    dungeon_monster* m = caster(c);
    const bool now_perceived = m && m->visibility;
    if (was_seen) {
        if (now_perceived) {
            const int after = grid_distance(m->y, m->x, player->pos_y, player->pos_x);
            // It has to come at least 2 grids closer to count as moving toward the player: from 10
            // to 8 does, from 10 to 9 is just a blink.
            message_printf(after < before - 1 ? "%^s blinks toward you." : "%^s blinks.", c.name);
        } else {
            message_printf("%^s blinks away.", c.name);
        }
    } else if (now_perceived) {
        char name[SPELL_NAME_SIZE];
        // A full, undisguised sight names the monster openly; a lesser one uses the wording for an
        // unseen monster.
        if (m->visibility == 2 && !(m->status & monster_status.disguised)) {
            format_monster_name(name, sizeof name, *m, monster_name_mode.indefinite_article);
            message_printf("%^s suddenly appears.", name);
        } else {
            format_monster_name(name, sizeof name, *m, monster_name_mode.indefinite_unseen);
            message_printf("%^s blinks into view.", name);
        }
    }
    // Set for a caster that was seen all along as well, where it changes nothing.
    if (now_perceived) c.seen = true;
}

void cast_drain_mana(monster_spell_cast& c) {
    // With no mana to take, the spell passes without any message.
    if (player->mana_now <= 0) return;
    // At least 1, because it divides the drain below.
    const int s = std::max<int>(skill_blend(SKILL_WIZARDRY, 2, 5), 1);
    const int h = c.spower / 2;
    // The power varies by up to half either way before the skill divides it. Power 40 gives 20 to
    // 60, and with s = 10 a drain of 4 to 8.
    int drain = (c.spower + random_below(2 * h + 1) - h) / s + 2;
    // Protection stops two tries out of three; the third goes through at full strength.
    if (player->counter_protection && random_below(3) != 0) drain = 0;
    // Limited to what the player has, since the caster gains from this number.
    const int drained = std::clamp(drain, 0, static_cast<int>(player->mana_now));
    if (drained == 0) {
        message_printf("%^s tries to draw psychic energy from you, but fails!", c.name);
        return;
    }
    if (drained >= player->mana_now) {
        player->mana_now = 0;
        // The fraction goes too, so no part of a point is left behind.
        player->mana_fraction = 0;
    } else {
        player->mana_now = static_cast<int16_t>(player->mana_now - drained);
    }
    message_printf("%^s draws psychic energy from you!", c.name);
    player->pending_redraw |= pending_redraw.mana;
    dungeon_monster* m = c.m;
    // Fills the caster up to its race's mana and no further. The lower limit of 0 covers a caster
    // that already holds more than that.
    const int refill = std::clamp(static_cast<int>(c.race->mana) - m->mana, 0, drained);
    m->mana = static_cast<uint8_t>(m->mana + refill);
    const int left = drained - refill;
    // What the mana did not take heals, 12 points even when nothing is left.
    if (m->hit_points < m->max_hit_points) {
        // With 10 drained and 7 taken as mana, 3 are left and heal 12 * 4 = 48, stopping at the
        // maximum.
        m->hit_points = static_cast<int16_t>(std::min(m->hit_points + 12 * (left + 1), static_cast<int>(m->max_hit_points)));
        redraw_health_of(c);
        if (c.seen) message_printf("%^s looks healthier.", c.name);
    }
}

void cast_wound(monster_spell_cast& c) {
    const int sp = c.spower, level = c.race->level;
    // cut_range is exclusive: the first tier adds 8 + 0..8, so 8 to 16, and the last 500 to 1500.
    struct tier {
        int bound;
        const char* blind;
        const char* seen;
        int cut_base, cut_range;
    };
    // Five tiers with inclusive bounds; the final 255 ends the search below, which has no test of
    // its own for the end of the array.
    static constexpr tier tiers[5] = {
        {6, "%^s mumbles.", "%^s points at you and mumbles angrily.", 8, 9},
        {14, "%^s mumbles deeply.", "%^s points at you and intones horribly.", 20, 21},
        {29, "%^s murmurs loudly.", "%^s points at you, incanting terribly.", 50, 51},
        {54, "%^s cries out wrathfully.", "%^s points at you, chanting runes of peril!", 150, 351},
        {255, "%^s screams the word \"DIE\"!", "%^s points at you, screaming the word \"DIE\"!", 500, 1001},
    };
    const tier* t = &tiers[0];
    while (sp > t->bound) t++;
    say(c, t->blind, t->seen);
    // Added before the saving throw, so the noise is made even when the curse is resisted.
    pending_noise += 50 * sp;
    // A success avoids both the damage and the cuts. At level 40 the throw is made against 120,
    // harder than the 80 that many other spells use at that level.
    if (saves(level / 2 + 100)) {
        message_printf("You resist the effects%c", sp <= 29 ? '.' : '!');
        return;
    }
    // The cut is added to those already bleeding, and is skipped when damage_player returns true.
    if (!damage_player(spell_damage_spread(5 * sp / 2, 6), nullptr, c.seen_name))
        change_cuts(player->counter_cut + t->cut_base + random_below(t->cut_range));
}

void cast_helldark(monster_spell_cast& c) {
    const int sp = c.spower, level = c.race->level;
    if (c.blind) message_printf(MUMBLES, c.name);
    else message_printf(sp <= 24 ? "%^s calls upon the forces of darkness." : "%^s summons forth dark forces from Hell!", c.name);
    // The light goes first, whatever the player resists afterwards.
    darken_area(10, 3);
    const bool resists_dark = player->resist_flags[7] || player->counter_res_ethereal;
    // Not spread at random like most damage here. Resistance and a saving throw each halve it, so
    // power 40 gives 200, 100 with one of them and 50 with both.
    int damage = 5 * sp;
    if (resists_dark) damage /= 2;
    if (saves(level / 2 + 60)) {
        damage /= 2;
        message_printf(sp <= 24 ? "You resist!" : "You resist the terrors of Hell!");
    } else {
        if (sp <= 24) message_printf(resists_dark ? "The darkness rages about you!" : "The darkness envelops you!");
        else message_printf("You succumb to the visions of Hell!");
        // Fear needs the first throw to have failed, no resistance in slot 5 and a second failed
        // throw. It adds to the fear already there: at level 40, between 81 and 110.
        if (!player->resist_flags[5] && !saves(level / 2 + 60))
            change_fear(player->counter_afraid + random_below(30) + 2 * level + 1);
    }
    pending_noise += 50 * sp;
    // Launched in every case, with the damage already halved where it applies.
    monster_launch_ball(c.index, 7, damage, 0, true);
    monster_learn_defense(c.index, defence_kind.hell_dark);
}

// Takes a share of the player's food instead of a fixed amount, so repeated casts bite less and
// less.
void cast_hunger(monster_spell_cast& c) {
    say(c, "You are commanded to feel hungry.", "%^s gestures at you, and commands that you feel hungry.");
    if (saves(c.race->level / 2 + 60)) {
        if (!c.blind) message_printf("%^s gestures at you, but nothing seems to happen.", c.name);
        return;
    }
    // Slow digestion halves the loss: from 8000 down to 7000 instead of 6000.
    const int k = player->digests_slowly ? 8 : 4;
    change_food(static_cast<int>(player->nourishment - player->nourishment / k));
    // Nourishment is read again after change_food, so this message depends on the level that is
    // left.
    if (!c.blind && k == 8 && player->nourishment > player->food_levels[2]) message_printf("You resist the effects!");
}

void cast_scare(monster_spell_cast& c) {
    const int level = c.race->level;
    // Read before any change, as it decides both the messages and how far the fear grows.
    const bool afraid = player->counter_afraid != 0;
    play_sound(msg_mon_cast_fear);
    // Races shown as 'y' have a scream of their own, which returns before the ordinary illusion.
    if (c.race->default_char == 'y') {
        message_printf("%^s screams \"YEEK! YEEK! YEEK!\".", c.name);
        // Without this resistance the throw is made against 100 - 3 * power, so a power of 10
        // lowers it to 70 and makes recovery easier. Failing it brings 4 to 6 of fear, or just 1
        // more for a player already afraid.
        if (player->resist_flags[5]) {
            message_printf("You ignore the noise.");
        } else if (saves(100 - 3 * player->power)) {
            if (!afraid) message_printf("You feel unnerved for a moment, but recover quickly.");
        } else {
            change_fear(afraid ? player->counter_afraid + 1 : 4 + random_below(3));
        }
        // The scream costs nothing and is heard far away, whatever it did.
        c.m->mana = static_cast<uint8_t>(
            std::min(c.m->mana + monster_spell_mana_cost[static_cast<size_t>(c.spell - MONSTER_SPELL_FIRST)],
                     static_cast<int>(c.race->mana)));
        // Counted whether the player was frightened or not.
        pending_noise += 10000;
        return;
    }
    say(c, "%^s mumbles, and you hear scary noises.", "%^s casts a terrifying illusion.");
    if (player->resist_flags[5]) {
        message_printf("You refuse to be frightened.");
    } else if (saves(level / 2 + 60)) {
        if (!afraid) message_printf("You shake off the fear!");
    } else {
        // A frightened player gets a small addition and a calm one the full length. At level 40
        // these are 3 more, or 7 to 10.
        change_fear(afraid ? player->counter_afraid + divide_random_round(level, 20) + 1
                           : random_below(4) + divide_random_round(level, 10) + 3);
    }
}

// Handles the spells that are not plain attacks: helping the caster, moving someone and harming
// the player's state. Many of the harmful ones check an immunity first, then the saving throw, and
// apply the effect last, so an immune player makes no roll.
void cast_other(monster_spell_cast& c) {
    const int sp = c.spower, level = c.race->level;
    switch (c.spell) {
    case SPELL("HASTE"): cast_haste(c); break;
    case SPELL("ADD_MANA"):
        if (perceived(c)) say(c, MUMBLES, "%^s gathers %s power.", c.possessive);
        // Power 40 restores 9, stopping at the race's full mana, which also keeps the sum inside
        // the narrow field.
        c.m->mana = static_cast<uint8_t>(std::min(c.m->mana + sp / 10 + 5, static_cast<int>(c.race->mana)));
        break;
    case SPELL("HEAL"): cast_heal(c); break;
    case SPELL("CURE"): cast_cure(c); break;
    case SPELL("BLINK"): cast_blink(c); break;
    case SPELL("TPORT"):
        // Announced before the jump, while c still describes what the player perceives.
        if (perceived(c)) message_printf("%^s teleports away.", c.name);
        blink_monster_away(c.index, 45, false);
        break;
    case SPELL("TELE_SELF_TO"): cast_tele_self_to(c); break;
    case SPELL("TELE_TO"):
        // It is the player who moves here, to the caster's position; the caster then counts as
        // seen.
        teleport_to(c.m->y, c.m->x, 0, true, 1);
        c.seen = true;
        break;
    case SPELL("TELE_AWAY"):
        message_printf("%^s teleports you away.", c.name);
        random_teleport_player(100, true, false);
        break;
    case SPELL("TELE_LEVEL"):
        say(c, "%^s mumbles strangely.", "%^s gestures at your feet.");
        // Slot 12 protects outright; everyone else throws against half the level plus 60.
        if (player->resist_flags[12]) message_printf("You are unaffected!");
        else if (saves(level / 2 + 60)) message_printf("You resist the effects!");
        else shift_player_one_level();
        break;
    case SPELL("DARKNESS"):
        say(c, MUMBLES, "%^s gestures in shadow.");
        darken_area(0, 3);
        break;
    case SPELL("TRAPS"):
        play_sound(msg_mon_create_trap);
        say(c, "%^s mumbles, and then cackles evilly.", "%^s casts a spell and cackles evilly.");
        project_around_at_type106(player->pos_y, player->pos_x);
        break;
    case SPELL("FORGET"):
        // Named in full for a blind player as well, as this text has no blind version.
        message_printf("%^s tries to blank your mind.", c.name);
        if (saves(level / 2 + 60)) message_printf("You resist the effects!");
        else lose_memories("Your memories fade away.");
        break;
    case SPELL("DRAIN_MANA"): cast_drain_mana(c); break;
    case SPELL("CURSE"):
        // The seen flag changes the words only; the curse falls in either case once the throw
        // fails.
        if (saves(level / 2 + 60)) {
            if (c.seen) message_printf("%^s attempts to curse you; you resist.", c.name);
        } else {
            if (c.seen) message_printf("%^s curses you.", c.name);
            else message_printf("You hear curses being directed at you.");
            evil_curse(sp);
        }
        break;
    case SPELL("MIND_BLAST"): {
        if (c.seen) message_printf("%^s gazes deep into your eyes.", c.name);
        else message_printf("You feel something focusing on your mind.");
        const projection_flag_bits& p = projection_flags;
        // Source and target are both the player's own grid, so the blast starts where it strikes.
        // Its size is sp + 2, with no saving throw made here.
        cast_projection(c.index, 0, player->pos_y, player->pos_x, player->pos_y, player->pos_x, sp + 2, 68,
                        p.hidden | p.affect_monsters | p.affect_player, 0, 0);
        break;
    }
    case SPELL("WOUND"): cast_wound(c); break;
    case SPELL("HELLDARK"): cast_helldark(c); break;
    case SPELL("HOLY_SMITE"):
        if (sp <= 49) say(c, "%^s chants.", "%^s calls down a holy lance.");
        else say(c, CHANTS, "%^s calls down a holy lance to smite you!");
        monster_launch_ball(c.index, 54, spell_damage_spread(4 * sp, 16), 0, true);
        // Learnt on every cast, right after the projection has run.
        monster_learn_defense(c.index, 52);
        break;
    case SPELL("HUNGER"): cast_hunger(c); break;
    case SPELL("SCARE"): cast_scare(c); break;
    case SPELL("BLIND"):
        // A player who is already blind just hears mumbling, and the blindness is not lengthened.
        if (c.blind) {
            message_printf(MUMBLES, c.name);
            break;
        }
        message_printf("%^s casts a spell, burning your eyes!", c.name);
        // At level 40 a failed throw blinds for 13 to 18: 8 from the level, 5 fixed and 0 to 5 at
        // random.
        if (player->resist_flags[8]) message_printf("You are unaffected!");
        else if (saves(level / 2 + 60)) message_printf("You blink, and your vision clears.");
        else change_blindness(divide_random_round(level, 5) + random_below(6) + 5, "You go blind!");
        break;
    case SPELL("CONF"):
        say(c, "%^s mumbles, and you hear puzzling noises.", "%^s creates a mesmerising illusion.");
        // A confused player gets level / 20 + 1 more, a clear-headed one level / 8 plus 4 to 8. At
        // level 40 that is 3 against 9 to 13.
        if (player->resist_flags[9]) message_printf("You are unaffected!");
        else if (saves(level / 2 + 55)) message_printf("You disbelieve the feeble spell.");
        else if (player->counter_confused)
            change_confusion(player->counter_confused + divide_random_round(level, 20) + 1);
        else change_confusion(divide_random_round(level, 8) + random_below(5) + 4);
        break;
    case SPELL("SLOW"):
        message_printf("%^s drains power from your muscles!", c.name);
        // Free action is tested before the throw, and an existing slowness grows by a small step
        // instead of starting over: at level 40 by 3, against 9 to 14 for a fresh one.
        if (player->has_free_action) message_printf("You are unaffected!");
        else if (saves(level / 2 + 65)) message_printf("You resist the effects!");
        else if (player->counter_slow) change_slowness(player->counter_slow + divide_random_round(level, 20) + 1);
        else change_slowness(divide_random_round(level, 10) + random_below(6) + 5);
        break;
    case SPELL("HOLD"): {
        say(c, MUMBLES, "%^s stares deep into your eyes!");
        const bool held = player->counter_paralyzed != 0;
        // A player already held is left alone, so repeated casts cannot extend the paralysis; a
        // fresh one lasts 4 to 8.
        if (held) break;
        if (player->has_free_action) message_printf("You are unaffected!");
        else if (saves(level / 2 + 60)) message_printf("You stare back unafraid!");
        else change_paralysis(4 + random_below(5));
        break;
    }
    default: break;
    }
}

// Summons.
struct summon_row {
    int spell;
    const char* seen;
    int type;
    int kind;
    int count;
    const char* heard;
    int heard_type;
};
// Searched by spell number, so the order of rows has no effect. Kin, S_BERTBILLTOM, S_ORC and
// S_UNIQUE are missing because cast_summon handles them by name.
const summon_row summon_rows[] = {
    {SPELL("S_MONSTER"), "%^s magically summons help!", msg_summon_monster, summon_kind.monster, 1,
     "You hear something appear nearby.", msg_summon_monster},
    {SPELL("S_MONSTERS"), "%^s magically summons monsters!", msg_summon_monster, summon_kind.monster, 4,
     "You hear many things appear nearby.", msg_summon_monster},
    {SPELL("S_BEETLE"), "%^s magically summons a giant beetle.", msg_summon_monster, summon_kind.beetle, 1,
     "You hear chittering and skittering.", msg_summon_monster},
    {SPELL("S_ANT"), "%^s magically summons ants.", msg_summon_monster, summon_kind.ant, 3,
     "You hear chittering and skittering.", msg_summon_monster},
    {SPELL("S_SPIDER"), "%^s magically summons spiders.", msg_summon_spider, summon_kind.spider, 3,
     "You hear many things appear nearby.", msg_summon_spider},
    {SPELL("S_HOUND"), "%^s magically summons hounds.", msg_summon_hound, summon_kind.hound, 2, "You hear snarling.",
     msg_summon_hound},
    {SPELL("S_ANIMAL"), "%^s magically summons natural creatures.", msg_summon_animal, summon_kind.animal, 4,
     "You hear many things appear nearby.", msg_summon_animal},
    {SPELL("S_THIEF"), "%^s whistles up a den of thieves!", msg_summon_monster, summon_kind.thief, 4,
     "You hear footsteps and the whetting of knives.", msg_summon_monster},
    {SPELL("S_ANGEL"), "%^s magically summons an angel!", msg_summon_angel, summon_kind.angel, 1,
     "You hear a heavenly choir sing.", msg_summon_angel},
    {SPELL("S_DRAGON"), "%^s magically summons a dragon!", msg_summon_dragon, summon_kind.dragon, 1,
     "You feel something breathing on you...", msg_summon_dragon},
    {SPELL("S_HI_DRAGON"), "%^s magically summons ancient dragons!", msg_summon_gr_dragon, summon_kind.hi_dragon, 4,
     "You feel the breath of great wyrms.", msg_summon_gr_dragon},
    {SPELL("S_DEMON"), "%^s magically summons a hellish adversary!", msg_summon_demon, summon_kind.demon, 1,
     "You smell fire and brimstone.", msg_summon_demon},
    {SPELL("S_HI_DEMON"), "%^s magically summons greater demons!", msg_summon_gr_demon, summon_kind.hi_demon, 6,
     "You hear many evil things appear nearby.", msg_summon_monster},
    {SPELL("S_UNDEAD"), "%^s magically summons an undead adversary!", msg_summon_undead, summon_kind.undead, 1,
     "You hear something creepy appear nearby.", msg_summon_undead},
    {SPELL("S_HI_UNDEAD"), "%^s magically summons greater undead!", msg_summon_gr_undead, summon_kind.hi_undead, 4,
     "You hear many creepy things appear nearby.", msg_summon_gr_undead},
    {SPELL("S_WRAITH"), "%^s magically summons mighty undead opponents!", msg_summon_ringwraith, summon_kind.wraith, 6,
     "You hear many creepy things appear nearby.", msg_summon_ringwraith},
};

// Every summons goes through here, so a negative level is raised to 0 in one place. The result is
// 0 when nothing came.
int summon(const monster_spell_cast& c, int level, int kind, int count) {
    return summon_monsters(c.summon_y, c.summon_x, false, std::max(level, 0), kind, count);
}

// Seeing players are usually told before the monsters arrive, and blind ones after, and then only
// if something did arrive.
bool cast_summon(monster_spell_cast& c) {
    const uint16_t delay = 250;
    switch (c.spell) {
    case SPELL("S_KIN"): {
        // Must be set before the summons, as the kin kind takes its symbol from this global and
        // not from an argument.
        summon_kin_char = c.race->default_char;
        if (c.blind) message_printf(MUMBLES, c.name);
        else
            message_format_typed(msg_summon_monster, delay, "%^s magically summons %s %s.", c.name, c.possessive,
                                 (c.race->gen_flags & UNIQUE) ? "minions" : "kin");
        // Four are asked for from rlev 41 upwards, three below.
        const int n = summon(c, c.summon_level, summon_kind.kin, c.rlev >= 41 ? 4 : 3);
        if (c.blind && n > 0) message_format_typed(msg_summon_monster, delay, "You hear many things appear nearby.");
        return true;
    }
    case SPELL("S_BERTBILLTOM"): {
        // Tried before any text, five levels deeper than usual. When nobody comes there is no
        // message and no noise.
        const int n = summon(c, c.summon_level + 5, summon_kind.bert_bill_tom, 2);
        if (n > 0) {
            if (c.blind) message_format_typed(msg_summon_monster, delay, "Heavy footsteps approach!");
            else message_format_typed(msg_summon_monster, delay, "%^s calls up his friends!", c.name);
            pending_noise += 2000;
        }
        return true;
    }
    case SPELL("S_ORC"):
        if (c.blind) message_printf("%^s howls.", c.name);
        else message_format_typed(msg_summon_monster, delay, "%^s howls for help.", c.name);
        // The result is dropped on purpose of the howl: text and noise are the same whether or not
        // anything answers.
        summon(c, c.summon_level, summon_kind.orc, 1);
        pending_noise += 2500;
        return true;
    case SPELL("S_UNIQUE"): {
        if (c.blind) message_printf(MUMBLES, c.name);
        const int n = summon(c, c.summon_level, summon_kind.unique, 4);
        // A seeing player learns the outcome first and then reads one of two texts, with the
        // puzzled look kept for a caster in full, undisguised view. A blind one has already heard
        // the mumbling.
        if (n > 0) {
            if (c.blind) message_format_typed(msg_summon_unique, delay, "You've got a bad feeling about this...");
            else message_format_typed(msg_summon_unique, delay, "%^s magically summons legendary opponents!", c.name);
        } else if (c.m->visibility == 2 && !(c.m->status & monster_status.disguised)) {
            message_printf("%^s gestures imperiously ... and looks puzzled for a moment.", c.name);
        }
        return true;
    }
    default: break;
    }
    for (const summon_row& row : summon_rows) {
        if (row.spell != c.spell) continue;
        // Thieves are whistled for, so a blind player hears that instead of mumbling.
        if (c.blind) message_printf(row.spell == SPELL("S_THIEF") ? "%^s whistles." : MUMBLES, c.name);
        else message_format_typed(row.type, delay, row.seen, c.name);
        int n = summon(c, c.summon_level, row.kind, row.count);
        // When no wraith can be placed, four greater undead are tried in their stead. The texts
        // stay those of the wraith row.
        if (n == 0 && row.spell == SPELL("S_WRAITH")) n = summon(c, c.summon_level, summon_kind.hi_undead, 4);
        // The text is passed as an argument to "%s", so it is not itself read as a format.
        if (c.blind && n > 0) message_format_typed(row.heard_type, delay, "%s", row.heard);
        return true;
    }
    return false;
}

}  // namespace

// Tries the families in turn, and the first that fits ends the chain. The range tests rely on the
// numbering of the spells, with a family's members lying between its first and last name. Breaths
// and bolts are looked up in their tables instead, and their empty branches mean the spell has
// already been cast by the condition. Whatever is left goes to cast_summon, which does nothing
// with a number it does not know.
void cast_catalogue_spell(monster_spell_cast& c) {
    // The functions below use the monster and its race without testing them again.
    if (!c.m || !c.race) return;
    const int s = c.spell;
    if (s == SPELL("SHRIEK")) cast_shriek(c);
    else if (s == SPELL("LASH")) cast_lash(c);
    else if (s >= SPELL("BOULDER") && s <= SPELL("PMISSL")) cast_missile(c);
    else if (cast_breath(c)) {
    } else if (s >= SPELL("BALL_ACID") && s <= SPELL("BALL_MANA")) cast_ball(c);
    else if (cast_bolt_spell(c)) {
    } else if (s >= SPELL("BEAM_ELEC") && s <= SPELL("ARC_FORCE")) cast_beam_or_arc(c);
    else if (s >= SPELL("HASTE") && s <= SPELL("HOLD")) cast_other(c);
    else cast_summon(c);
}
