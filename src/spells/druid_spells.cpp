/*
 * Holds the druid's techniques as a set of functions keyed by one spell index: the effect, the
 * short figures, the description, the mana cost and what a failed cast lets loose.
 * druid_spell_case bundles them and leaves it to answer_realm_spell to pick the one a mode calls
 * for. Within cast, shapes, weather songs and storms are driven by tables and the rest by a
 * switch. Effect and figures are worked out separately from the same cast context, so a changed
 * formula has to be changed in both cast and info_text. Results for the caller, such as a new
 * shape, a changed cost or a cancelled choice, go back through the context.
 */
#include "spells/druid_spells.h"

#include <algorithm>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "magic/area_effects.h"
#include "magic/detection.h"
#include "magic/directional_spells.h"
#include "magic/displacement.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/player_effects.h"
#include "magic/projection.h"
#include "magic/weather.h"
#include "objects/creation.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/pack.h"
#include "player/forecast.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/spell_conventions.h"
#include "world/effects.h"
#include "world/level_mapping.h"
#include "world/targets.h"

namespace {

// Indexed by spell number, so the order must match the cases in cast. Neighbouring string literals
// without a comma join into one entry; a comma lost between two entries would shift all later ones
// and leave a null pointer at the end.
constexpr const char* descriptions[DRUID_SPELL_COUNT] = {
    "Short-range beam of lightning.  Not affected by weather.",
    "Detects all nearby living monsters, even invisible ones.  Demons and the undead are non-living.",
    "Reduces cuts and heals you a little.",
    "Permanently lights up a room or the area lit by your light source.",
    "Fully feeds you.",
    "Minor random displacement.",
    "Reduce poison and disease.",
    "Fires a bolt or beam of frost.  Affected by weather.",
    "Fires a line of weak light.  Affects light-hating creatures.",
    "Melts stone.",
    "Attempts to put a monster to sleep.",
    "Purges all poison from your system and temporarily renders you resistant to it.  Resistance is in "
    "addition to equipment resists.",
    "Detects nearby traps, doors, and stairs.",
    "Kills all weak monsters in line of sight; spell has no effect on stronger creatures.",
    "Creates a fire that dances about, burning everything it touches.  The hotter the weather is, the "
    "fiercer the blaze.  The stronger the wind, the faster it moves.  In open places, it actively seeks out "
    "monsters.",
    "Randomly change weather, then report it.  Accuracy of weather report improves with Nature Lore skill, "
    "but is usually less then that of your special talent.",
    "Turns you into a goat.  Goats can eat almost anything.",
    "Maps the local area, reveals doors and stairs.",
    "Fires a bolt of poison.  Affected by weather.",
    "Temporary opposition to the four elements, cumulative with equipment resists.",
    "Fires an arc of acid.  Affected by weather.",
    "Hurts a monster, then attempts to slow and confuse it.",
    "Casts a ball of frost.  Affected by weather.",
    "Casts a ball of fire.  Affected by weather.",
    "Turns you into a bear, tough and strong.",
    "Recovers from wounds, poison, disease, and physical damage far more rapidly than normal resting.  This "
    "is a good spell to assign to a macro.",
    "When cast in a direction, fires a bolt of electricity (for double damage).  When cast at yourself, "
    "calls up a storm of lightning centered on you.  Storms are much more effective, but also somewhat more "
    "costly, when cast out in the open.  Affected by weather.",
    "Detects all nearby monsters, traps, doors, stairs, gold seams, and objects.",
    "Standard identification of an object.",
    "Casts a very large sound ball centered on you.",
    "Turns you into a silent mouse.",
    "Turns you into a hound, always aware of its surroundings.",
    "Turns you into a speedy cheetah.",
    "Turns you into a dauntless lion, master of unarmed combat.",
    "Turns you into a mighty dragon, whose breath is death.",
    "Temporarily fixes current weather patterns in place (not cumulative).",
    "Increases temperature.",
    "Decreases temperature.",
    "Decreases humidity.",
    "Increases humidity.",
    "Increases windiness.",
    "Decreases windiness.",
    "Casts a large explosion of cold.  Affected by weather.",
    "Casts a large explosion of fire.  Affected by weather.",
    "Casts a large explosion of poison.  Affected by weather.",
    "Casts a large whirlwind.  Affected by weather.",
    "Casts a large explosion of acid.  Affected by weather.",
    "Casts a large explosion of lightning.  Affected by weather.",
    "Temporarily increases armor class by 50.",
    "Temporarily hastens you.",
    "Healing, plus removal of all cuts, poison, and disease.",
    "Creates Athelas.",
    "Turns you into a wise and powerful Ent.  Use potions or spells to protect yourself from fire!",
    "Dispels evil monsters, heals you, blesses you, and removes fear, poisoning, stunning, and cuts.",
};

// Projection kinds by number.
constexpr int KIND_ACID = 8;
constexpr int KIND_LIGHTNING = 9;
constexpr int KIND_FIRE = 10;
constexpr int KIND_FROST = 11;
constexpr int KIND_POISON = 12;
constexpr int KIND_SOUND = 27;
constexpr int KIND_WIND = 33;
constexpr int KIND_MANA = 45;

constexpr int WEATHER_WIND = 1;
constexpr int CHAIN_LIGHTNING_BOLT_COST = 15;
constexpr int ATHELAS_TYPE = 80;
constexpr int ATHELAS_SUB_TYPE = 37;
constexpr int ATHELAS_PRICE_PERCENT = 20;

// The first index of the six weather songs and of the six storms.
constexpr int FIRST_SONG = 36;
// The songs take 36 to 41 and the storms 42 to 47. Each index minus its first gives the row in
// songs or storms, so both groups must stay unbroken and six long.
constexpr int FIRST_STORM = 42;
constexpr int HOLD_WEATHER = 35;

// The shapes of the shape techniques, by index.
struct shape_row {
    // The spell index, not a position in the table. The shapes are scattered among the other
    // spells, so cast searches for a match.
    int index;
    int shape;
};
constexpr shape_row shape_techniques[] = {
    {16, SHAPE_GOAT}, {24, SHAPE_BEAR},    {30, SHAPE_MOUSE},  {31, SHAPE_HOUND},
    {32, SHAPE_CHEETAH}, {33, SHAPE_LION}, {34, SHAPE_DRAGON}, {52, SHAPE_ENT},
};

// The weather songs: the change and what is said when the weather moved.
struct song_row {
    int humidity;
    int wind;
    int temperature;
    const char* text;
};
constexpr song_row songs[6] = {
    {0, 0, 1, "The air grows warmer."},  {0, 0, -1, "You feel the air grow cooler."},
    {-1, 0, 0, "The air seems drier."},  {1, 0, 0, "The air seems damper."},
    {0, 1, 0, "You feel the wind pick up."}, {0, -1, 0, "You feel the wind die down."},
};

// The storms: kind and what is said when the weather leaves nothing of them.
struct storm_row {
    int kind;
    const char* fizzle;
};
constexpr storm_row storms[6] = {
    {KIND_FROST, "The heat cancels your attack!"},   {KIND_FIRE, "The flames are extinguished!"},
    {KIND_POISON, "The wind wafts the plague away!"}, {KIND_WIND, "The winds die away almost instantly!"},
    {KIND_ACID, "It is bone-dry; acid needs water!"}, {KIND_LIGHTNING, "The lightning arcs away!"},
};
// The spell index of the wind storm, the fourth row of storms (42 + 3). It must move along with
// that row, since storm_low gives it a formula of its own.
constexpr int CYCLONE = 45;

// These three spans serve both the cast, through draw_duration, and the info text, so the range
// shown and the time drawn cannot drift apart.
spell_duration purge_poison(int p) { return timed_pair(player->counter_res_pois, p / 4, p / 2, 1, p / 4); }
spell_duration song_of_protection() { return timed_pair(player->counter_shield, 15, 30, 1, 15); }
spell_duration essence_of_speed() { return timed_pair(player->counter_haste, 15, 30, 1, 5); }

int frost_bolt_sides(int r) { return r < 5 ? 6 : 8; }
// The least damage; the storm adds 0 to 80 to it. At power 100 the wind storm starts from (500 -
// 100) / 2 - 80 = 120 and the other five from 160, giving 120 to 200 and 160 to 240.
int storm_low(int index, int p) { return index == CYCLONE ? (5 * p - 100) / 2 - 80 : 3 * p - 140; }

// The accuracy of Change Weather's forecast: deeper levels blur it.
int forecast_accuracy() {
    const int depth = std::min<int>(player->dungeon_level, 100);
    // A blend of 100 at level 30 gives 70 percent. A blend of 180 at level 20 would give 160 and
    // is cut to 100.
    return std::min(100, skill_blend(SKILL_NATURE_LORE, 20, 180) - depth);
}

// The damage the weather leaves; 0 says the spell's fizzle text.
int weathered(int kind, int damage, const char* fizzle) {
    // Takes the damage after the dice are rolled. Callers must test the result and send nothing on
    // 0, as the player has by then been told that the spell came to nothing.
    const int d = weather_adjust_damage(kind, damage);
    if (d == 0) message_show(fizzle);
    return d;
}

// The figures leave out the weather, which cast applies later, so the real damage may differ.
// Spells without figures, among them the shapes and the weather songs, give an empty string.
const char* info_text(int index, const spell_cast_context& c) {
    const int p = c.power, m = c.margin, r = c.realm_bonus;
    if (index >= FIRST_STORM && index < FIRST_STORM + 6) {
        const int low = storm_low(index, p);
        return format_static("dam %d-%d", low, low + 80);
    }
    switch (index) {
    case 0: return format_static("dam %dd%d, rad %d", p / 16 + 2, 6, (p + 10) / 15 + 2);
    case 2: return format_static("heal %d%%", 5);
    case 3: return format_static("dam %dd%d", 2, p / 4);
    case 7: return format_static("dam %dd%d", p / 10 + 2, frost_bolt_sides(r));
    case 8: return "dam 4d5";
    case 9: return format_static("dam %d-%d", p / 5 + 10, 2 * (p / 5 + 10));
    case 11: {
        const spell_duration t = purge_poison(p);
        return format_static("dur %d-%d%s", t.lo, t.hi, t.longer ? " longer" : "");
    }
    case 13: return format_static("dam %d", p / 4 + 5);
    case 14: return format_static("dam %d", p / 2);
    case 15: return format_static("accuracy %d%%", forecast_accuracy());
    case 18: return format_static("dam %dd%d", p / 8 + 5, 8);
    case 19: return format_static("dur %d-%d", r / 4 + 15, r / 4 + 30);
    case 20: return format_static("dam %d, rad %d", p - 5, m / 20 + 5);
    case 22:
    case 23: return format_static("dam %d-%d", p - 15, 2 * p - 30);
    case 25: return format_static("heal 2d%d, pois/cut", p / 10);
    case 26: return format_static("dam %d, rad %d", 2 * p / 3, 8);
    case 29: return format_static("dam %d-%d", 5 * p / 4, 5 * p / 2);
    case 35: return format_static("dur %d-%d", 60, 90);
    case 48: return timed_info(song_of_protection());
    case 49: return timed_info(essence_of_speed());
    case 50: return format_static("heal %d~%d", 3 * p, 4 * p);
    case 53: return "dam 150, heal 500";
    default: return "";
    }
}

void computed_cost(int index, const spell_cast_context& c) {
    // Sets the global spell_mana_cost. The two balls grow dearer with the margin, fire a little
    // sooner than frost: a margin of 28 makes them cost 13 and 12. Most other spells take the
    // fixed cost from the realm's record.
    switch (index) {
    case 22: spell_mana_cost = c.margin / 10 + 10; break;
    case 23: spell_mana_cost = (c.margin + 2) / 10 + 10; break;
    // The cost of the lightning storm depends on the space around the player. chain_lightning
    // overrides it in the context when only a bolt is fired.
    case 26: open_space_power(15, 25, 8); break;
    default: spell_mana_cost = player_realm_record->spells[index].mana; break;
    }
}

void ignite_blaze(int p) {
    const int slot = effect_alloc_slot();
    // With no free effect slot the spell ends without a fire or a message.
    if (slot < 0) return;
    const int wind = std::clamp<int>(player->weather[WEATHER_WIND], -7, 7);
    // Strong wind shortens the interval. Calm gives 7 and a wind of -7 gives 14, while a wind of 7
    // halves 14 - 7 to 3 or 4, the rounding being random. The lower limit of 1 protects the
    // division in the lifetime below.
    const int interval = std::max(1, wind < 1 ? 7 - wind : divide_random_round(14 - wind, 2));
    effect_record& e = effect_list[slot];
    e.kind = EFFECT_DANCING_FIRE;
    e.projection = KIND_FIRE;
    e.y = static_cast<uint8_t>(player->pos_y);
    e.x = static_cast<uint8_t>(player->pos_x);
    e.source = SPELL_EFFECT_SOURCE;
    e.interval = static_cast<int8_t>(interval);
    e.power = static_cast<int16_t>(weather_adjust_damage(KIND_FIRE, p / 2));
    e.flags = effect_flags.strikes_player | effect_flags.player_is_caster | effect_flags.redraw_in_view;
    // Dividing by the interval keeps interval times lifetime near p / 4 + 50 whatever the wind. At
    // power 100 an interval of 5 gives 75 / 5 = 15.
    e.lifetime = static_cast<uint8_t>((p / 4 + 50) / interval);
}

void change_weather() {
    // Three zeros ask for a random change instead of a given direction. If the weather did not
    // move, there is neither message nor forecast.
    if (!weather_change(0, 0, 0)) return;
    message_show("The weather has changed.");
    predict_weather(forecast_accuracy());
}

void resist_elements(int r) {
    int t = r / 4 + 15 + random_below(16);
    // One running resistance out of the four is enough to halve the time added to all of them.
    // With r = 40 the gain is 25 to 40, or 12 to 20 when halved.
    if (player->counter_res_acid || player->counter_res_elec || player->counter_res_fire || player->counter_res_cold)
        t /= 2;
    change_acid_resistance(player->counter_res_acid + t);
    change_electricity_resistance(player->counter_res_elec + t);
    change_fire_resistance(player->counter_res_fire + t);
    change_cold_resistance(player->counter_res_cold + t);
}

void wither_foe(spell_cast_context& c) {
    int dir = 0;
    if (!aim_spell(c, &dir)) return;
    const int p = c.power;
    // Noted before the bolt flies, because the bolt may kill the monster and clear the target.
    const bool at_monster = dir == 5 && target_is_valid() && player->target_monster > 0;
    player_bolt(KIND_MANA, dir, roll_dice(p / 12 + 1, 8));
    // The targeted monster is gone, so the spell stops here and sends no further bolts towards an
    // empty target. A shot in a plain direction always goes on.
    if (at_monster && player->target_kind == 0) return;
    player->projection_state = static_cast<int32_t>(projection_flags.hidden);
    confuse_monster_bolt(dir, 3 * p / 5 + 15);
    // Set again for the second follow-up bolt, so that it does not rely on the first having left
    // the state in place.
    player->projection_state = static_cast<int32_t>(projection_flags.hidden);
    slow_monster_bolt(dir, 3 * p / 5 + 15);
}

void chain_lightning(spell_cast_context& c) {
    int dir = 0;
    if (!aim_spell(c, &dir)) return;
    const int s = weather_adjust_damage(KIND_LIGHTNING, 2 * c.power / 3);
    const int py = player->pos_y, px = player->pos_x;
    // Only a valid target on the player's own square calls the storm. It keeps the cost worked out
    // beforehand and uses damage s.
    if (dir == 5 && target_is_valid() && player->target_y == py && player->target_x == px) {
        send_volley(-1, KIND_LIGHTNING, py, px, s, 8, 4, VOLLEY_BEAMS, false);
        return;
    }
    // A single bolt carries twice the storm's damage: power 90 gives s = 60 before the weather, so
    // 120 here. It also gets the fixed cost, set after the shot.
    player_bolt_or_beam_by_flag(KIND_LIGHTNING, dir, 2 * s, 8, 0);
    c.cost = CHAIN_LIGHTNING_BOLT_COST;
}

void create_athelas() {
    // Data without the kind gives nothing, and says nothing of it.
    const int kind = find_kind_quietly(ATHELAS_TYPE, ATHELAS_SUB_TYPE);
    if (kind <= 0) return;
    object_entry o{};
    // The kind has to be filled in first, as the calls that follow mark and price that finished
    // object. It is handed over already identified, so the player need not work out what it is.
    fill_object_from_kind(&o, kind);
    set_kind_recognised(&o);
    set_object_identified(&o);
    o.price_percent = ATHELAS_PRICE_PERCENT;
    hand_object_to_player(&o);
}

void storm(int index, spell_cast_context& c) {
    int dir = 0;
    if (!aim_spell(c, &dir)) return;
    const storm_row& s = storms[index - FIRST_STORM];
    // Adds 0 to 80, the same spread that info_text shows. The aim is settled before this, so a
    // refused direction gives no fizzle text.
    const int damage = weathered(s.kind, storm_low(index, c.power) + random_below(81), s.fizzle);
    if (damage) player_ball_extra(s.kind, dir, damage, 3, projection_flags.no_path_drawing, 0);
}

void weather_song(int index) {
    const song_row& s = songs[index - FIRST_SONG];
    // Silent when the weather did not move, for instance because the change was not possible.
    if (weather_change(s.humidity, s.wind, s.temperature)) message_show(s.text);
}

// What a failed weather technique releases.
void secondary_cast(int index) {
    // A failed Hold Weather sets off ten random changes in a row and a failed song just one. Other
    // spells release nothing.
    if (index == HOLD_WEATHER) {
        message_show("The weather changes over and over again!");
        for (int i = 0; i < 10; i++) weather_change(0, 0, 0);
    } else if (index >= FIRST_SONG && index < FIRST_SONG + 6) {
        message_show("The weather changes unpredictably!");
        weather_change(0, 0, 0);
    }
}

void cast(int index, spell_cast_context& c) {
    const int p = c.power, m = c.margin, r = c.realm_bonus, h = c.half_skill;
    // A shape spell only records the wanted shape in the context and ends. The change itself is
    // left to the caller, and the switch below has no case for these indexes.
    for (const shape_row& s : shape_techniques) {
        if (s.index == index) {
            c.shape = s.shape;
            return;
        }
    }
    if (index >= FIRST_SONG && index < FIRST_SONG + 6) {
        weather_song(index);
        return;
    }
    if (index >= FIRST_STORM && index < FIRST_STORM + 6) {
        storm(index, c);
        return;
    }
    int dir = 0;
    switch (index) {
    case 0:
        if (aim_spell(c, &dir))
            player_arc(KIND_LIGHTNING, dir, roll_dice(p / 16 + 2, 6), (p + 10) / 15 + 2, 0);
        break;
    case 1: sense_life(false, true); break;
    case 2:
        heal_player_percent(5, 10);
        change_cuts(player->counter_cut - 5);
        break;
    // The lit area follows the player's light but never falls below radius 2.
    case 3: light_area(roll_dice(2, p / 4), std::max<int>(player->light_radius, 2)); break;
    case 4: change_food(player->food_levels[0] - 50); break;
    case 5: random_teleport_player(10, true, false); break;
    case 6:
        // At power 60 this takes 60 / 3 + 7 = 27 off the poison and half of that, 13, off the
        // disease.
        change_poison(player->counter_poisoned - (p / 3 + 7));
        change_disease(player->counter_diseased - (p / 3 + 7) / 2);
        break;
    case 7:
        if (aim_spell(c, &dir)) {
            const int d =
                weathered(KIND_FROST, roll_dice(p / 10 + 2, frost_bolt_sides(r)), "The ice melts in the heat!");
            // Damage the weather has reduced to 0 is not sent, so the fizzle text stands alone.
            if (d) player_bolt_or_beam(h - 10, KIND_FROST, dir, d);
        }
        break;
    case 8:
        if (aim_spell(c, &dir)) light_line(dir);
        break;
    case 9:
        // Deals p / 5 + 10 up to twice that: power 50 gives 20 plus 0 to 20, the 20 to 40 of the
        // info text.
        if (aim_spell(c, &dir)) project_dir_type100(dir, p / 5 + 10 + random_below(p / 5 + 11));
        break;
    case 10:
        if (aim_spell(c, &dir)) sleep_monster_bolt(dir, 2 * p / 3 + 30);
        break;
    case 11:
        change_poison(0);
        change_poison_resistance(player->counter_res_pois + draw_duration(purge_poison(p)));
        break;
    case 12:
        sense_traps(false, true);
        sense_doors(false);
        sense_stairs(false);
        break;
    case 13: snuff_life_in_view(p / 4 + 5); break;
    case 14: ignite_blaze(p); break;
    case 15: change_weather(); break;
    case 17: map_local_area(0, 0, false); break;
    case 18:
        if (aim_spell(c, &dir)) {
            const int d = weathered(KIND_POISON, roll_dice(p / 8 + 5, 8), "The vapors blow away in the wind!");
            if (d) player_bolt(KIND_POISON, dir, d);
        }
        break;
    case 19: resist_elements(r); break;
    case 20:
        if (aim_spell(c, &dir)) {
            const int d = weathered(KIND_ACID, p - 5, "It is bone-dry; acid requires water!");
            if (d) player_arc(KIND_ACID, dir, d, m / 20 + 5, 45);
        }
        break;
    case 21: wither_foe(c); break;
    case 22:
    case 23:
        if (aim_spell(c, &dir)) {
            const int kind = index == 22 ? KIND_FROST : KIND_FIRE;
            // At power 60 this is 45 plus 0 to 45, so 45 to 90, before the weather has its say.
            const int d = weathered(kind, p - 15 + random_below(p - 14),
                                    index == 22 ? "The snow melts!" : "The fire is extinguished!");
            if (d) player_ball(kind, dir, d, 1);
        }
        break;
    case 25:
        heal_player(roll_dice(2, p / 10));
        // Works by share as well as by amount: poison at 40 falls to 3 * 40 / 4 - 5 = 25. The
        // spell cures a little each time and is meant to be repeated, unlike case 50, which clears
        // everything.
        change_poison(3 * player->counter_poisoned / 4 - 5);
        change_disease(player->counter_diseased - 2);
        change_cuts(player->counter_cut - p / 4);
        break;
    case 26: chain_lightning(c); break;
    case 27: sense_everything(false, true); break;
    case 28:
        // Backing out of the choice of item marks the cast as cancelled in the context, so the
        // caller can tell it from a finished one.
        if (!identify_item()) c.cancelled = true;
        break;
    case 29:
        message_show("Boom!");
        // Direction 0 centres the ball on the player. Power 80 gives a damage of 100 to 200 and a
        // radius of 80 / 20 + 2 = 6.
        player_ball_extra(KIND_SOUND, 0, draw_between(5 * p / 4, 5 * p / 2), p / 20 + 2, 0, 20);
        break;
    // The lock is set anew, never lengthened.
    case 35: change_weather_lock(60 + random_below(31)); break;
    case 48:
        change_mystic_shield(player->counter_shield + draw_duration(song_of_protection()),
                             "Your song creates a mystic shield.");
        break;
    case 49: change_haste(player->counter_haste + draw_duration(essence_of_speed())); break;
    case 50:
        heal_player(3 * p + random_below(p + 1));
        change_cuts(0);
        change_poison(0);
        change_disease(0);
        break;
    case 51: create_athelas(); break;
    case 53:
        dispel_evil_in_view(150);
        heal_player(500);
        change_blessing(player->counter_blessed + 100 + random_below(101));
        change_fear(0);
        change_poison(0);
        change_stun(0);
        change_cuts(0);
        break;
    default: break;
    }
}

// There is no range check, so the index must lie from 0 to DRUID_SPELL_COUNT - 1.
const char* describe(int index) { return descriptions[index]; }

}  // namespace

const char* druid_spell_case(int mode, int index, spell_cast_context& context) {
    // The parts are matched by position, so their order must follow the members of
    // realm_spell_parts.
    static constexpr realm_spell_parts parts{DRUID_SPELL_COUNT, cast, info_text, describe, computed_cost,
                                             secondary_cast};
    return answer_realm_spell(parts, mode, index, context);
}
