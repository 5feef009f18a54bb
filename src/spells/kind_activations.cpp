// Activations 125..255: those of object kinds, egos and random artifacts,
// the prepared shots and the breaths of the dragon scale mails.

#include <array>
#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "magic/area_effects.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/directional_spells.h"
#include "magic/displacement.h"
#include "magic/enchanting.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/player_effects.h"
#include "magic/projection_kinds.h"
#include "objects/object_record.h"
#include "objects/self_knowledge.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/shapes.h"
#include "player/side_panel.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/activation_rows.h"
#include "world/level_mapping.h"
#include "world/targets.h"

namespace {

// The value that case 142 compares with p.realm; a player of this realm is hurt by the wave that
// dispels evil.
constexpr int REALM_NECROMANCER = 4;
// The mask is looked up by flag name at compile time. Case 184 hands it to banish_flagged_in_view
// to say which monsters are driven off.
constexpr uint32_t EVIL_RACES = monster_flag(monster_kind_flag_names, "EVIL");
// The direction that stands for the current target instead of a heading. blinding_sphere tests for
// it before it trusts the target fields of the player record.
constexpr int TARGET_DIRECTION = 5;
constexpr int STATUS_ITEM_SHOTS = 14;
// An index into p.food_levels, not a food amount; case 227 reads the level stored there.
constexpr size_t FOOD_GORGED = 0;

// Message types of the breaths.
constexpr int BREATHE_ELEMENTS = 90;
// These numbers go out with the breath message through message_format_typed. They have no say in
// the damage, which follows the projection kind paired with them in the rows below.
constexpr int BREATHE_FROST = 91;
constexpr int BREATHE_ELEC = 92;
constexpr int BREATHE_ACID = 93;
constexpr int BREATHE_GAS = 94;
constexpr int BREATHE_FIRE = 95;
constexpr int BREATHE_CONFUSION = 96;
constexpr int BREATHE_DISENCHANT = 97;
constexpr int BREATHE_CHAOS = 98;
constexpr int BREATHE_SHARDS = 99;
constexpr int BREATHE_SOUND = 100;
constexpr int BREATHE_LIGHT = 101;
constexpr int BREATHE_DARK = 102;

// The position is read from the player record at each call, so an effect that starts from the
// player's grid uses where the player stands at that moment.
int py() { return player->pos_y; }
int px() { return player->pos_x; }

// One element a breath may carry.
struct breath {
    // Selects the message channel only; two rows may share one, as the two poison rows do.
    int message_type;
    int kind;
    // Completes "You breathe %s.", so it has to read well after that verb.
    const char* word;
};

constexpr breath ACID{BREATHE_ACID, projection_kind.acid, "acid"};
constexpr breath LIGHTNING{BREATHE_ELEC, projection_kind.lightning, "lightning"};
constexpr breath FROST{BREATHE_FROST, projection_kind.frost, "frost"};
constexpr breath FIRE{BREATHE_FIRE, projection_kind.fire, "fire"};
constexpr breath POISON{BREATHE_GAS, projection_kind.poison, "poison"};
// Same message type and kind as POISON; only the word differs. Activation 244 uses this row,
// activation 243 the shorter one.
constexpr breath POISON_GAS{BREATHE_GAS, projection_kind.poison, "poison gas"};
constexpr breath LIGHT{BREATHE_LIGHT, projection_kind.light, "light"};
constexpr breath DARKNESS{BREATHE_DARK, projection_kind.darkness, "darkness"};
constexpr breath CONFUSION{BREATHE_CONFUSION, projection_kind.confusion, "confusion"};
constexpr breath SOUND{BREATHE_SOUND, projection_kind.sound, "sound"};
constexpr breath SHARDS{BREATHE_SHARDS, projection_kind.shards, "shards"};
constexpr breath CHAOS{BREATHE_CHAOS, projection_kind.chaos, "chaos"};
constexpr breath DISENCHANTMENT{BREATHE_DISENCHANT, projection_kind.disenchantment, "disenchantment"};
// The word speaks of the elements, but the projection is of kind mana, so monsters are tested
// against mana and not against fire, frost, acid or lightning.
constexpr breath ELEMENTS{BREATHE_ELEMENTS, projection_kind.mana, "the elements"};

// The breath chosen for one use of a dragon scale mail.
breath breath_of(int activation) {
    // Activations with a fixed element return at once; the others roll here. A second call for the
    // same mail may therefore give another element, which is why breathe calls this once and keeps
    // the result.
    switch (activation) {
        case 239: return ACID;
        case 240: return LIGHTNING;
        case 241: return FROST;
        case 242: return FIRE;
        case 243: return POISON;
        case 244: {
            // The bound of the roll must equal the size of the array: random_below(5) gives 0 to
            // 4, one index for each of the five rows, all equally likely.
            static constexpr std::array<breath, 5> any = {FIRE, LIGHTNING, FROST, ACID, POISON_GAS};
            return any[static_cast<size_t>(random_below(5))];
        }
        // A roll of 1 gives darkness and 0 gives light, so the two are equally likely.
        case 246: return random_below(2) ? DARKNESS : LIGHT;
        case 249: return CONFUSION;
        case 250: return SOUND;
        // The odds are uneven: rolls 1 and 2 give chaos and only 0 gives disenchantment, so chaos
        // comes two times in three.
        case 252: return random_below(3) ? CHAOS : DISENCHANTMENT;
        case 253: return random_below(2) ? SOUND : SHARDS;
        case 254: {
            // As with activation 244, the bound of four has to follow the size of the array.
            static constexpr std::array<breath, 4> any = {SHARDS, CHAOS, DISENCHANTMENT, SOUND};
            return any[static_cast<size_t>(random_below(4))];
        }
        // Activation 255 has no case of its own and lands here. So would any other number sent to
        // breathe without a case above, without any warning.
        default: return ELEMENTS;
    }
}

// Shared by all the dragon scale mails. The caller supplies damage, arc width and the words for
// the description; the element comes from the object's own activation number. The description
// names every element the mail may breathe, while the message names the one rolled for this use.
effect_description breathe(activation_context& c, int damage, int width, const char* what) {
    if (aim_activation(c)) {
        // The element is rolled after the aim succeeds and kept in b, so the message and the arc
        // always agree on it.
        const breath b = breath_of(c.object->activation);
        message_format_typed(b.message_type, 0, "You breathe %s.", b.word);
        player_arc(b.kind, c.direction, damage, 10, width);
    }
    // The two bounds are given once, ahead of the format, and fill its last two places. Activation
    // 239 at power 50 reads "breathe acid (damage 120) every 120-160 turns".
    return every(c, 120, 160, "breathe %s (damage %d) every %d-%d turns", what, damage);
}

// A row that aims after its message: a bolt, a sized ball and the like.
template <typename F>
void aimed(activation_context& c, const char* message, F effect) {
    // When the row is only being described, nothing is shown, asked or rolled. Rows can therefore
    // call this without a test of their own and then go on to build their text.
    if (!c.use) return;
    // The message comes before the aim, so it is seen even if the player then gives no direction.
    // Rows whose words should follow a successful aim pass nullptr and show the message inside the
    // effect.
    if (message) message_show(message);
    // The effect runs only if the aim succeeds. Dice rolled inside it are therefore not rolled for
    // a cancelled aim.
    if (aim_activation(c)) effect(c.direction);
}

// The counterpart of aimed for rows that need no direction. The effect takes no argument and runs
// straight after the message; a null message is skipped.
template <typename F>
void plain(activation_context& c, const char* message, F effect) {
    if (!c.use) return;
    if (message) message_show(message);
    effect();
}

// The ready shots: recharge bounds, bit, name and the ending of the message.
struct prepared_shot {
    int low, high;
    // Set in player->melee_specials when the shot is prepared; the field holds several such bits
    // at once.
    uint16_t bit;
    const char* name;
    // The end of the sentence "The %s you have ready to hand %s", including its full stop.
    const char* ending;
};

// The order is fixed by the activation numbers: row 0 belongs to 209 and row 5 to 214. Moving a
// row would give an object a different shot.
constexpr std::array<prepared_shot, 6> PREPARED_SHOTS = {{
    {25, 50, melee_specials.piercing_shot, "a shot that can pierce more than one foe", "gleams dangerously."},
    {20, 40, melee_specials.heavy_shot, "an especially damaging shot", "glitters darkly."},
    {20, 40, melee_specials.knockback_shot, "an shot that can hurl opponents back", "glows with pure force."},
    {10, 20, melee_specials.accurate_shot, "an unusually accurate shot", "gleams faint blue."},
    {10, 20, melee_specials.fire_shot, "a flaming shot", "glows like an ember."},
    {10, 20, melee_specials.cold_shot, "a shot of frost", "becomes terribly cold."},
}};

// Makes one shot of the table ready. The description is built from the same row whether or not the
// object is being used, so bounds and name cannot drift from the effect.
effect_description prepare_shot(activation_context& c, const prepared_shot& s) {
    if (c.use) {
        // The bit is added rather than assigned, so shots of other kinds that are already prepared
        // stay ready.
        player->melee_specials |= s.bit;
        message_printf("The %s you have ready to hand %s", activation_missile_word(*c.object), s.ending);
        refresh_status_item(STATUS_ITEM_SHOTS, false);
        player->pending_redraw |= pending_redraw.conditions;
    }
    return every(c, s.low, s.high, "%s every %d-%d turns", s.name);
}

// A brand of the weapons (or hands) with the resistance to its element.
effect_description brand(activation_context& c, bool (*brand_setter)(int), bool (*resistance_setter)(int),
                         int16_t player_record::*resistance, const char* fmt) {
    // One body serves five elements: the caller passes the two setters and a pointer to the
    // resistance counter that belongs to them. The three must name the same element, since nothing
    // here checks it.
    if (c.use) {
        // The duration comes from device skill alone and is passed as it is; the brand time still
        // running is not added to it.
        brand_setter(skill_blend(SKILL_MAGICAL_DEVICE, 20, 40));
        // Here the time left is added: with 30 turns remaining and a roll of 25, the setter
        // receives 55.
        resistance_setter(player->*resistance + roll_range(20, 40));
    }
    // The format needs a %s for the hands or weapons first, then two numbers for the duration,
    // then the two recharge bounds.
    return every(c, 75, 150, fmt, hands_or_weapons(), 20, 40);
}

// The light ball that may kill its target, then the confusion ball on the
// grid the target stood on.
void blinding_sphere(activation_context& c, int light, int confusion) {
    // A reference, not a copy: the target fields read after the first ball show what that ball did
    // to the target.
    const player_record& p = *player;
    bool remembered = false;
    int ty = 0, tx = 0;
    // The grid is saved before anything is fired, because the light may kill the monster and the
    // target would be lost with it. This matters only when the player aimed at a monster target;
    // other directions stay usable for the second ball.
    if (c.direction == TARGET_DIRECTION && target_is_valid() && p.target_monster > 0) {
        remembered = true;
        ty = p.target_y;
        tx = p.target_x;
    }
    player_ball(projection_kind.light, c.direction, light, 0);
    // A target_kind of zero here means that the first ball removed the target. Aiming at the saved
    // grid gives direction 5 something to point at again; if the monster survived, the target is
    // left alone.
    if (remembered && p.target_kind == 0) choose_grid_target(ty, tx);
    player_ball(projection_kind.confusion, c.direction, confusion, 0);
}

// The dice of the dispelling bolts: power / 7, at least one.
int dispel_dice(int power) { return power / 7 > 1 ? power / 7 : 1; }

}  // namespace

// Performs the activation if c.use is set and returns its description in either case. The outcome
// goes back through c: stopped when a prompt was refused, ready_again when a recharge did not
// take, and handled set to false for a number with no row here.
effect_description late_activation(activation_context& c) {
    player_record& p = *player;
    // The formulas below are in whole numbers, and each damage formula is written twice, once in
    // the effect and once in the text. Change both together or the description will no longer
    // match the damage.
    const int w = c.power;
    const int activation = c.object->activation;
    // The prepared shots are taken out before the switch, which has no cases for them. Activation
    // 211 gives index 2, the knockback shot.
    if (activation >= 209 && activation <= 214)
        return prepare_shot(c, PREPARED_SHOTS[static_cast<size_t>(activation - 209)]);
    switch (activation) {
        case 125:
            // At power 50 the bolt rolls 50 / 4 + 4 = 16 dice of 8, so 16 to 128 damage. The dice
            // are rolled in the effect, while the text shows only their number and size.
            aimed(c, "You launch a bolt of fire.",
                  [&](int d) { player_bolt(projection_kind.fire, d, roll_dice(w / 4 + 4, 8)); });
            return every(c, 7, 14, "fire bolt (damage %dd%d) every %d-%d turns", w / 4 + 4, 8);
        case 126:
            aimed(c, "You feel an orb of fire form between your hands.",
                  [&](int d) { player_ball_sized(projection_kind.fire, d, w + 40, 1); });
            return every_fixed(c, 110, "orb of fire (damage %d) every %d turns", w + 40);
        case 127:
            // No aim is needed: the blast is fired with direction 0. At power 50 it is given 130
            // as damage.
            plain(c, "The fires of Anor rise in wrath!",
                  [&] { player_ragged_blast(projection_kind.fire, 0, 2 * w + 30, 6); });
            return every_fixed(c, 150, "fire storm (damage %d) every %d turns", 2 * w + 30);
        case 128:
            aimed(c, "You launch a bolt of frost.",
                  [&](int d) { player_bolt(projection_kind.frost, d, roll_dice(w / 4 + 4, 8)); });
            return every(c, 7, 14, "cold bolt (damage %dd%d) every %d-%d turns", w / 4 + 4, 8);
        case 129:
            aimed(c, "You hurl an orb of killing frost.",
                  [&](int d) { player_ball_sized(projection_kind.frost, d, w + 40, 1); });
            return every_fixed(c, 110, "orb of frost (damage %d) every %d turns", w + 40);
        case 130:
            plain(c, "A wild Northland frost storms uncontrollably!",
                  [&] { player_ragged_blast(projection_kind.frost, 0, 2 * w + 30, 6); });
            return every_fixed(c, 150, "frost storm (damage %d) every %d turns", 2 * w + 30);
        case 131:
            aimed(c, "You launch a bolt of acid.",
                  [&](int d) { player_bolt(projection_kind.acid, d, roll_dice(w / 4 + 3, 8)); });
            return every(c, 7, 14, "acid bolt (damage %dd%d) every %d-%d turns", w / 4 + 3, 8);
        case 132:
            aimed(c, "An orb of deadly acid forms upon your hand.",
                  [&](int d) { player_ball_sized(projection_kind.acid, d, w + 30, 1); });
            return every_fixed(c, 110, "orb of acid (damage %d) every %d turns", w + 30);
        case 133:
            plain(c, "A tornado of acid melts armor and flesh!",
                  [&] { player_ball_extra(projection_kind.acid, 0, 2 * w, 3, 0, 20); });
            return every_fixed(c, 150, "acid storm (damage %d) every %d turns", 2 * w);
        case 134:
            aimed(c, "You launch a bolt of lightning.",
                  [&](int d) { player_bolt(projection_kind.lightning, d, roll_dice(w / 4 + 3, 8)); });
            return every(c, 7, 14, "lightning bolt (damage %dd%d) every %d-%d turns", w / 4 + 3, 8);
        case 135:
            aimed(c, "You summon ball lightning to your aid.",
                  [&](int d) { player_ball_sized(projection_kind.lightning, d, w + 30, 1); });
            return every_fixed(c, 110, "orb of lightning (damage %d) every %d turns", w + 30);
        case 136:
            // Two blasts follow each other, with the second message between them so that the text
            // keeps pace with the effects. At power 51 they deal 51 * 3 / 2 = 76 and 51 / 2 = 25;
            // multiplying first loses less to rounding.
            plain(c, "A massive stroke of lightning smites the ground!", [&] {
                player_ball_extra(projection_kind.lightning, 0, w * 3 / 2, 2, 0, 20);
                message_show("Boom!");
                player_ball_extra(projection_kind.sound, 0, w / 2, 9, 0, 20);
            });
            return every_fixed(c, 150, "lightning strike (damage %d + %d) every %d turns", w * 3 / 2, w / 2);
        case 137:
            aimed(c, "You launch a poison dart.",
                  [&](int d) { player_bolt(projection_kind.poison, d, roll_dice(w / 4 + 4, 8)); });
            return every(c, 8, 16, "poison dart (damage %dd%d) every %d-%d turns", w / 4 + 4, 8);
        case 138:
            plain(c, "Deadly gases blanket the area.",
                  [&] { player_ragged_blast(projection_kind.poison, 0, w * 4 / 5 + 80, 8); });
            return every_fixed(c, 120, "poison cloud (damage %d) every %d turns", w * 4 / 5 + 80);
        case 139:
            // The direction handed to the lambda is ignored because blinding_sphere reads
            // c.direction itself, which it compares with the target direction. At power 50 the two
            // balls carry 65 and 15.
            aimed(c, "You throw a radiant sphere...", [&](int) { blinding_sphere(c, w / 2 + 40, w / 10 + 10); });
            return every_fixed(c, 150, "blinding ball of light (damage %d + %d) every %d turns", w / 2 + 40,
                               w / 10 + 10);
        case 140:
            plain(c, "You bathe the area in radiant light!", [&] { light_damage_in_view(w + 110); });
            return every_fixed(c, 150, "dispel light-hating (damage %d) every %d turns", w + 110);
        case 141:
            plain(c, "A tide of life surrounds you!", [&] { dispel_undead_in_view(w * 4 / 5 + 60); });
            return every_fixed(c, 80, "dispel undead (damage %d) every %d turns", w * 4 / 5 + 60);
        case 142:
            plain(c, "A wave of holiness washes over you...", [&] {
                dispel_evil_in_view(w * 3 / 5 + 60);
                // The price for a necromancer is paid after the dispelling, so the monsters have
                // been struck even if these 25 points kill the player.
                if (p.realm == REALM_NECROMANCER) damage_player(25, "Your black soul is hit!", "struck down by Good");
            });
            return every_fixed(c, 80, "dispel evil (damage %d) every %d turns", w * 3 / 5 + 60);
        case 143:
        case 144:
        case 145: {
            static constexpr std::array<const char*, 3> messages = {
                "Spells to dispel an undead antagonist surround you...",
                "Spells to dispel a demonic adversary surround you...",
                "Spells to dispel a draconic foe surround you...",
            };
            static constexpr std::array<const char*, 3> texts = {
                "dispel an undead (damage %dd%d) every %d turns",
                "dispel a demon (damage %dd%d) every %d turns",
                "dispel a dragon (damage %dd%d) every %d turns",
            };
            // The three activations differ in their words alone; both arrays are in the order
            // undead, demon, dragon, and activation 144 picks index 1.
            const size_t i = static_cast<size_t>(activation - 143);
            // Worked out once for both the bolt and the text. Power 50 gives 7 dice of 33; any
            // power below 14 gives a single die.
            const int dice = dispel_dice(w);
            aimed(c, messages[i], [&](int d) { dispel_monster_bolt(d, roll_dice(dice, 33)); });
            return every_fixed(c, 50, texts[i], dice, 33);
        }
        case 146:
            aimed(c, "A holy orb materializes on your fingertips.",
                  [&](int d) { player_ball_sized(projection_kind.holy_orb, d, w * 3 / 5 + 40, 1); });
            return every_fixed(c, 50, "holy orb (damage %d) every %d turns", w * 3 / 5 + 40);
        case 147:
        case 218: {
            // Both the roll and the text use the bounds in e. They are taken before the effect
            // changes the counter, so the description returned after a use still states the range
            // that was rolled from.
            const lengthening e = lengthen(p.counter_blessed, 24, 48, 24);
            const char* text = activation == 147 ? "You feel blessed for battle." : nullptr;
            plain(c, nullptr, [&] { change_blessing(p.counter_blessed + roll_range(e.low, e.high), text); });
            // The two numbers share the blessing but not the rest: 147 has its own message and a
            // fixed recharge, 218 a null message and a recharge between two bounds.
            if (activation == 147)
                return every_fixed(c, 120, "blessing (duration %d-%d%s) every %d turns", e.low, e.high, e.words);
            return every(c, 60, 120, "blessing (duration %d-%d%s) every %d-%d turns", e.low, e.high, e.words);
        }
        case 148:
            plain(c, "You reveal yourself in wrath...", [&] {
                if (scare_monsters_in_view(w * 4 / 5 + 10)) message_show("Your enemies tremble!");
            });
            return every(c, 80, 160, "panic monsters every %d-%d turns");
        case 149:
            plain(c, nullptr, [&] {
                heal_player_percent(10, 20);
                // The new counter value is passed, not the change. A stun of 40 becomes 25; one of
                // 10 gives -5, so the setters have to accept values below zero.
                change_stun(p.counter_stun - 15);
                change_cuts(p.counter_cut - 5);
                change_poison(p.counter_poisoned - 5);
            });
            return every_fixed(c, 45, "healing (about %d%%) every %d turns", 10);
        case 150:
            plain(c, nullptr, [&] {
                heal_player_percent(30, 90);
                // Stronger than activation 149 on large counters because it halves first: a stun
                // of 100 becomes 35, where the weaker row would leave 85.
                change_stun(p.counter_stun / 2 - 15);
                change_cuts(p.counter_cut / 2 - 5);
                change_poison(p.counter_poisoned / 2 - 5);
            });
            return every_fixed(c, 55, "healing (about %d%%) every %d turns", 30);
        case 151:
            plain(c, nullptr, [&] {
                heal_player_percent(40, 200);
                change_stun(0);
                change_cuts(0);
                change_poison(0);
            });
            return every_fixed(c, 65, "healing (about %d%%) every %d turns", 40);
        case 152:
            plain(c, "Tender hands massage your hurts away.", [&] {
                change_poison(0);
                // Disease is the one ailment in this row that is reduced and not ended: 60 becomes
                // 20, and 20 or less comes out at zero or below.
                change_disease(p.counter_diseased / 2 - 10);
                change_confusion(0);
                change_hallucination(0);
                change_blindness(0, "");
                change_stun(0);
                change_cuts(0);
                restore_stat_msg(STAT_CON, nullptr);
            });
            return every_fixed(c, 100, "cure ailments every %d turns");
        case 153: {
            // The counter is read here to set the bounds and again in the effect, where the roll
            // is added to the time still running.
            const lengthening e = lengthen(p.counter_evil_protection, 24, 48, 24);
            plain(c, "A shrill wail surrounds you.", [&] {
                change_evil_protection(p.counter_evil_protection + roll_range(e.low, e.high));
                message_show("You feel somewhat safer.");
            });
            return every_fixed(c, 175, "protection from evil (duration %d-%d%s) every %d turns", e.low, e.high,
                               e.words);
        }
        case 154:
            plain(c, "You unleash the powers of Unmaking.",
                  [&] { scatter_beams(py(), px(), projection_kind.chaos, w / 10 + 15, w / 5 + 20); });
            return every_fixed(c, 100, "explosion of chaos (%d x %d damage) every %d turns", w / 10 + 15, w / 5 + 20);
        case 155:
            aimed(c, "You evoke the powers of Law...", [&](int d) {
                // One of the two kinds is picked evenly for each use, after the aim; the text
                // therefore names both.
                player_ball(random_below(2) ? projection_kind.sound : projection_kind.shards, d, w + 90, 4);
            });
            return every_fixed(c, 75, "shard or sound ball (damage %d) every %d turns", w + 90);
        case 156:
            aimed(c, nullptr, [&](int d) {
                // The message is shown here and not through aimed, so that no orb is announced
                // when the player gives no direction.
                message_show("You cast a gleaming orb.");
                player_ball_sized(projection_kind.nether, d, w + 80, 1);
            });
            return every_fixed(c, 65, "nether orb (damage %d) every %d turns", w + 80);
        case 157:
            aimed(c, nullptr, [&](int d) {
                message_show("A line of shimmering yellow light appears.");
                light_line(d);
            });
            return every(c, 5, 10, "ray of light (damage 4d5) every %d-%d turns");
        case 158:
            plain(c, nullptr, [&] { player_ragged_blast(projection_kind.light, 0, w + 60, 6); });
            return every_fixed(c, 65, "starburst (damage %d) every %d turns", w + 60);
        case 159:
            plain(c, "The dungeon trembles!", [&] { quake_area(py(), px(), 10); });
            return every(c, 10, 20, "earthquake every %d-%d turns");
        case 160:
            plain(c, "You unveil hidden secrets.", [&] {
                // A refusal sets c.stopped so that the caller can tell it from a completed use. As
                // identify_item now returns false every time, each use takes this path.
                if (!identify_item()) c.stopped = true;
            });
            return every_fixed(c, 20, "identify every %d turns");
        case 161: {
            const lengthening e = lengthen(p.counter_haste, 20, 40, 5);
            plain(c, "A bright green glow surrounds you.",
                  [&] { change_haste(p.counter_haste + roll_range(e.low, e.high)); });
            return every(c, 100, 200, "haste self (duration %d-%d%s) every %d-%d turns", e.low, e.high, e.words);
        }
        case 162:
            aimed(c, "You weave a pattern of rejection and denial.", [&](int d) { teleport_monster_bolt(d); });
            return every_fixed(c, 90, "teleport away every %d turns");
        case 163: {
            const lengthening e = lengthen(p.counter_hero, 25, 50, 25);
            plain(c, "A thrilling battle song awakes the warrior within you!",
                  [&] { change_heroism(p.counter_hero + roll_range(e.low, e.high)); });
            return every(c, 100, 200, "heroism (duration %d-%d%s) every %d-%d turns", e.low, e.high, e.words);
        }
        case 164:
            plain(c, "Wild music plays, and you dance up a storm...", [&] {
                player_ball_extra(projection_kind.sound, 0, 24, 8, 0, 20);
                player_ball_extra(projection_kind.shards, 0, 32, 8, 0, 20);
                player_ball_extra(projection_kind.confusion, 0, 8, 8, 0, 20);
                // Half the time the dance also costs the player 1 to 12 points, after all three
                // blasts have gone off.
                if (random_below(2) == 0)
                    damage_player(roll_dice(1, 12), "Your wild movements exhaust you!", "danced to death");
            });
            return every_fixed(c, 100, "storm dance every %d turns");
        case 165:
            plain(c, "Quadricoloured magics swirl around you protectingly.",
                  [&] { raise_resistances(roll_range(20, 40), false); });
            return every(c, 150, 400, "resistance to the elements (duration %d-%d) every %d-%d turns", 20, 40);
        case 166:
            plain(c, "Penticoloured magics swirl around you protectingly.",
                  [&] { raise_resistances(roll_range(20, 40), true); });
            return every(c, 150, 300, "resistance (%d-%d turns) every %d-%d turns", 20, 40);
        case 167:
            plain(c, "You pass through a transparent gateway...", [&] { random_teleport_player(30, true, false); });
            return every(c, 5, 10, "teleport (%d) every %d-%d turns", 30);
        case 168:
            plain(c, "Time and space twist about you...", [&] { random_teleport_player(200, true, false); });
            return every(c, 10, 20, "teleport (%d) every %d-%d turns", 200);
        case 169:
            plain(c, nullptr, [&] { toggle_charged_air(); });
            return every_fixed(c, 275, "word of recall every %d turns");
        case 170:
            plain(c, "Surrounded by darkness, you evoke light and beauty.", [&] { restore_drained_skills(); });
            return every_fixed(c, 650, "restore skills every %d turns");
        case 171:
            plain(c, "A multicolored mist surrounds you, restoring body and mind.", [&] { restore_all_stats(); });
            return every_fixed(c, 650, "restore stats every %d turns");
        case 172: {
            const lengthening e = lengthen(p.counter_shield, 25, 50, 25);
            plain(c, nullptr, [&] {
                change_mystic_shield(p.counter_shield + roll_range(e.low, e.high),
                                     "Magics coalesce to form a shimmering barrier.");
            });
            return every_fixed(c, 150, "magic shield (duration %d-%d%s) every %d turns", e.low, e.high, e.words);
        }
        case 173:
            plain(c, "Your missile launcher glows with power...", [&] {
                // As with identifying, leaving the prompt without a result is reported through
                // c.stopped.
                if (!brand_missiles_prompt(0, 0)) c.stopped = true;
            });
            return every_fixed(c, 1250, "brand missiles every %d turns");
        case 174:
            plain(c, nullptr, [&] {
                message_printf("The %s you have ready to hand gleams with deadly power.",
                               activation_missile_word(*c.object));
                // Added to the other shot bits, like those from the table. This shot has its own
                // message and bounds, so it is not a row of PREPARED_SHOTS.
                p.melee_specials |= melee_specials.deadly_shot;
            });
            return every(c, 20, 40, "an especially deadly shot every %d-%d turns");
        case 175:
            plain(c, "You search for monsters.", [&] { sense_monsters(false, true); });
            return every(c, 6, 12, "detect monsters every %d-%d turns");
        case 176:
            plain(c, "You hunt for evil creatures...", [&] { sense_evil(false, true); });
            return every(c, 6, 12, "detect evil creatures every %d-%d turns");
        case 177:
            plain(c, "You sense the dungeon around you.", [&] { sense_everything(false, true); });
            return every(c, 40, 80, "detection every %d-%d turns");
        case 178:
            plain(c, "A mental image of your surroundings is fixed in your mind.",
                  [&] { map_local_area(0, 0, false); });
            return every(c, 35, 70, "dungeon mapping every %d-%d turns");
        case 179:
            plain(c, nullptr, [&] {
                sense_traps(false, true);
                sense_doors(false);
                sense_stairs(false);
            });
            return every(c, 30, 45, "detect traps, doors, and stairs every %d-%d turns");
        case 180:
            // The second argument is the strength of the attempt, 70 at power 60. This row and the
            // next three share the formula and leave the value out of their texts.
            aimed(c, "You chant runes of confusing...", [&](int d) { confuse_monster_bolt(d, w * 2 / 3 + 30); });
            return every(c, 30, 40, "strong confuse monster every %d-%d turns");
        case 181:
            aimed(c, "A fine dust appears in your hand, and you throw it...",
                  [&](int d) { sleep_monster_bolt(d, w * 2 / 3 + 30); });
            return every(c, 30, 40, "strong sleep monster every %d-%d turns");
        case 182:
            aimed(c, "You lock eyes with an enemy...", [&](int d) { scare_monster_bolt(d, w * 2 / 3 + 30); });
            return every(c, 30, 40, "strong panic monster every %d-%d turns");
        case 183:
            aimed(c, "You focus on the mind of an opponent...", [&](int d) { slow_monster_bolt(d, w * 2 / 3 + 30); });
            return every(c, 30, 40, "strong slow monster every %d-%d turns");
        case 184:
            plain(c, "A mighty hand drives your foes from you!", [&] { banish_flagged_in_view(EVIL_RACES, 100); });
            return every(c, 80, 160, "banish evil monsters every %d-%d turns");
        case 185:
            aimed(c, "You feel skilled hands guiding your disarming.", [&](int d) { disarm_in_direction(d); });
            // The doubled percent sign prints as one, since the text passes through the formatter.
            // The 95 is plain text and does not follow a change in disarm_in_direction.
            return every(c, 7, 14, "disarm trap (chance 95%%) every %d-%d turns");
        case 186:
            plain(c, "You intone a bewildering hex...", [&] { confuse_monsters_in_view(w * 4 / 5 + 15); });
            return every_fixed(c, 150, "confuse monsters every %d turns");
        case 187:
            plain(c, "Soft, soothing music washes over you...", [&] { sleep_monsters_in_view(w * 4 / 5 + 15); });
            return every_fixed(c, 150, "sleep monsters every %d turns");
        case 188:
            // Unlike activation 148, which calls the same routine, this row ignores the result and
            // shows no second message.
            plain(c, "You reveal yourself in wrath!", [&] { scare_monsters_in_view(w * 4 / 5 + 15); });
            return every_fixed(c, 150, "panic monsters every %d turns");
        case 189:
            plain(c, "A opaque cloud blankets the area...", [&] { slow_monsters_in_view(w * 4 / 5 + 15); });
            return every_fixed(c, 150, "slow monsters every %d turns");
        case 190:
            plain(c, "A song of wrath sounds!", [&] { change_berserk(roll_range(90, 110)); });
            return every_fixed(c, 320, "go berserk (duration %d-%d) every %d turns", 40, 60);
        case 191:
            plain(c, nullptr, [&] { light_area(0, 3); });
            return every(c, 15, 30, "Light up a room or the local area every %d-%d turns");
        case 192:
            plain(c, nullptr, [&] {
                change_self_knowledge(p.counter_self_knowledge + 3, "You begin to know yourself a little better...");
                show_character_attributes(1);
            });
            return every_turn(c, "Grants perfect self knowledge for a brief time");
        case 205:
            // A plain 15 to 30 turns are added whatever the counter holds; activation 163 instead
            // asks lengthen for its bounds.
            plain(c, nullptr, [&] { change_heroism(p.counter_hero + roll_range(15, 30)); });
            return every(c, 50, 100, "heroism (%d-%d turns) every %d-%d turns", 15, 30);
        case 206:
            aimed(c, nullptr, [&](int d) {
                // The damage comes from the object's own dice and not from its power, so it is the
                // same as one roll of the weapon.
                player_arc(projection_kind.fire, d, roll_dice(c.object->dice_count, c.object->dice_sides), 2, 0);
            });
            return every_turn(c, "lash out with fire every turn");
        case 219:
            // The setters and the counter must all be those of acid here, and likewise for the
            // element in each of the next four cases.
            return brand(c, change_acid_brand, change_acid_resistance, &player_record::counter_res_acid,
                         "infuse %s with acid and oppose acid (duration %d-%d) every %d-%d turns");
        case 220:
            return brand(c, change_electricity_brand, change_electricity_resistance, &player_record::counter_res_elec,
                         "infuse %s with electricity and oppose electricity (duration %d-%d) every %d-%d turns");
        case 221:
            return brand(c, change_fire_brand, change_fire_resistance, &player_record::counter_res_fire,
                         "infuse %s with fire and oppose fire (duration %d-%d) every %d-%d turns");
        case 222:
            return brand(c, change_cold_brand, change_cold_resistance, &player_record::counter_res_cold,
                         "infuse %s with cold and oppose cold (duration %d-%d) every %d-%d turns");
        case 223:
            return brand(c, change_poison_brand, change_poison_resistance, &player_record::counter_res_pois,
                         "infuse %s with poison and oppose poison (duration %d-%d) every %d-%d turns");
        case 227:
            // The argument is a level just under the stored threshold, not an amount to add, so
            // the result does not depend on how hungry the player was.
            plain(c, "Tasty food fills your belly.", [&] { change_food(p.food_levels[FOOD_GORGED] - 50); });
            return every(c, 400, 800, "feed self every %d-%d turns");
        case 228:
            plain(c, nullptr, [&] { random_teleport_player(40, true, false); });
            return every(c, 12, 24, "teleport (%d) every %d-%d turns", 40);
        case 229:
            plain(c, nullptr, [&] {
                if (p.mana_now < p.mana_max) {
                    // The product is formed before the division to keep precision. With a maximum
                    // of 80 and a blend of 5 this gives 100 * 5 / 25 = 20 points, and with a blend
                    // of 10 it gives 40.
                    restore_mana((p.mana_max + 20) * skill_blend(SKILL_MAGICAL_DEVICE, 5, 10) / 25, nullptr);
                } else if (object_is_known(*c.object)) {
                    message_show("Your mana is already at maximum.");
                }
            });
            return every(c, 90, 180, "recover some mana every %d-%d turns");
        case 230:
            plain(c, nullptr, [&] {
                // A recharge that did not take sets ready_again, a different flag from the
                // c.stopped used by the refused prompts above.
                if (!recharge_took(skill_blend(SKILL_MAGICAL_DEVICE, 90, 140))) c.ready_again = true;
            });
            return every(c, 40, 60, "recharge magical device every %d-%d turns");
        // The words given here must agree with what breath_of returns for the same number, since
        // the two are chosen separately. Damage is 120 at power 50.
        case 239: return breathe(c, 2 * w + 20, 50, "acid");
        case 240: return breathe(c, 2 * w + 20, 50, "lightning");
        case 241: return breathe(c, 2 * w + 20, 50, "frost");
        case 242: return breathe(c, 2 * w + 30, 50, "fire");
        case 243: return breathe(c, 2 * w + 20, 80, "poison gas");
        // The text stands for five possible breaths, each dealing the same damage, 140 at power
        // 50.
        case 244: return breathe(c, 2 * w + 40, 50, "an element or poison");
        case 246: return breathe(c, 2 * w, 50, "light or darkness");
        case 248:
            // A fixed 40 turns are added to the time left, so repeated uses add up.
            plain(c, nullptr, [&] { change_dragon_form(p.counter_dragon_form + 40); });
            return every(c, 200, 300, "dragon metamorphosis (duration %d) every %d-%d turns", 40);
        case 249: return breathe(c, w * 3 / 2 + 30, 50, "confusion");
        case 250: return breathe(c, 2 * w, 65, "sound");
        case 252: return breathe(c, 2 * w + 50, 50, "chaos or disenchant");
        case 253: return breathe(c, 2 * w + 50, 50, "sound or shards");
        case 254: return breathe(c, 2 * w + 70, 50, "sound, shards, chaos, or disenchantment");
        case 255: return breathe(c, 2 * w + 70, 50, "the elements");
        default:
            // Reached by the numbers in this range without a row, such as 193 to 204, 245 or 251.
            // Clearing handled tells the caller that the empty description is not a real answer.
            c.handled = false;
            return {};
    }
}
