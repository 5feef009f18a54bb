/*
 * Sets the character's timed states to new absolute counter values and asks for the recalculation
 * and redrawing that follow. A plain state goes as a small record through plain_change to
 * set_timed_state, which clamps and stores the counter, says the start or end message and disturbs
 * the player; apply_effects then adds pending bits to the shared player record and requests status
 * items. Stun, cuts, berserk, necromantic rage and food compare grades or thresholds instead. Old
 * values must be read before the write, since sounds, messages and side effects depend on them. A
 * false result can still mean that a new number was stored.
 */
#include "player/timed_states.h"

#include <algorithm>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/sound_delay.h"
#include "state/terrain.h"
#include "state/options.h"
#include "player/experience.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/state_requests.h"
#include "world/grids.h"
#include "world/level_mapping.h"

namespace {

// The kind must lie in 0 to 31: the shift is on a 32-bit value, and apply_effects walks exactly
// those bits to turn the mask back into kinds.
constexpr uint32_t item_bit(int kind) { return 1u << kind; }
constexpr uint32_t FEAR = item_bit(STATE_ITEM_FEAR);
constexpr uint32_t PROT = item_bit(STATE_ITEM_PROTECTIONS);
constexpr uint32_t REALM = item_bit(STATE_ITEM_REALM);
constexpr uint32_t OPP = item_bit(STATE_ITEM_OPPOSITIONS);
constexpr uint32_t ATTACK = item_bit(STATE_ITEM_ATTACK);
constexpr uint32_t REGEN = item_bit(STATE_ITEM_REGENERATION);
constexpr uint32_t INVIS = item_bit(STATE_ITEM_INVISIBILITY);

constexpr int BRAND_TEXT_SIZE = 256;

// What a plain state asks for when it turns on or off.
struct state_effects {
    // The first three masks are ORed into the player's pending fields of the same purpose, so a
    // zero asks for nothing and cancels nothing already pending.
    uint32_t update = 0;
    uint32_t redraw = 0;
    uint32_t window = 0;
    uint32_t items = 0;  // item_bit of each status item kind
};

// Built afresh for each call. The texts are borrowed pointers that need to live only until
// plain_change returns, which lets brand_change pass buffers from its own stack.
struct plain_state {
    int16_t player_record::*counter;
    const char* on;
    const char* off;
    int sound;  // msg_generic: none when turning on
    state_effects effects;
    bool sound_after = false;  // the sound follows the message, and only a change
};

// Negative values become 0, so a caller may subtract past the end of a state and still end it
// cleanly.
int clamp_to(int value, int high) { return std::clamp(value, 0, high); }

// A message of its own, unless empty.
void say(const char* text)
{
    // Null and "" both mean silence, and callers use either. The text goes through "%s" so that a
    // percent sign in it is printed rather than read as a format.
    if (text && *text) message_printf("%s", text);
}

// Reached only when a state really starts, ends or changes grade; a mere change of length does not
// interrupt the player.
void disturb_on_state_change()
{
    if (option_on(option_id::disturb_state)) interrupt_player(0);
}

// With run_updates false the bits stay pending until something else requests the updates;
// change_invisibility relies on this. Status items are requested at once in either case.
void apply_effects(const state_effects& e, bool run_updates = true)
{
    player->pending_update |= e.update;
    player->pending_redraw |= e.redraw;
    player->pending_window |= e.window;
    for (int kind = 0; kind < 32; kind++) {
        if (e.items & (1u << kind)) request_status_item(kind);
    }
    if (run_updates) request_pending_updates();
}

// The on sound of a state about to start, or "recover" for one about to end.
void sound_for_change(int16_t old, int value, int sound)
{
    // Clamping here as set_timed_state does keeps sound and message in step: old 3 and value -5
    // give v = 0 and the recover sound. It must run before the counter is written, or no change
    // would be seen.
    const int v = clamp_to(value, TIMED_STATE_MAX);
    if (old == 0 && v > 0) {
        if (sound != msg_generic) play_sound(sound);
    } else if (old != 0 && v == 0) {
        play_sound(msg_recover);
    }
}

// Returns true only when the counter crosses between zero and nonzero. Going from 5 to 20 stores
// 20 but gives no sound, message or effects and returns false. A caller's text replaces both the
// start and the end message.
bool plain_change(const plain_state& s, int value, const char* text = nullptr)
{
    if (player->dead) return false;
    int16_t& counter = player->*s.counter;
    // A copy is needed because the reference above shows the new value once set_timed_state has
    // run, and the late sound below still has to tell a start from an end.
    const int16_t old = counter;
    if (!s.sound_after) sound_for_change(old, value, s.sound);
    const char* on = text ? text : s.on;
    const char* off = text ? text : s.off;
    if (!set_timed_state(&counter, value, on, off)) return false;
    // A change is certain at this point, so an old value of zero means a start and anything else
    // an end.
    if (s.sound_after) play_sound(old == 0 ? s.sound : msg_recover);
    apply_effects(s.effects);
    return true;
}

const pending_update_bits& U = pending_update;
const pending_redraw_bits& R = pending_redraw;
const pending_window_bits& W = pending_window;

// Shared by states whose only effect is the condition display, the bonuses, or the bonuses
// together with which monsters are seen.
const state_effects CONDITIONS{0, R.conditions, 0, 0};
const state_effects BONUSES{U.bonuses, 0, 0, 0};
const state_effects SENSES{U.bonuses | U.monsters, 0, 0, 0};

// Each format must hold one %s, filled with "hands" or "weapons" as they apply at the time of this
// call: "Your %s drip with acid!" becomes "Your weapons drip with acid!". The end message can
// therefore name something other than the start message did.
bool brand_change(int16_t player_record::*counter, const char* on_format, const char* off_format, int value)
{
    char on[BRAND_TEXT_SIZE];
    char off[BRAND_TEXT_SIZE];
    format_bounded(on, sizeof on, on_format, hands_or_weapons());
    format_bounded(off, sizeof off, off_format, hands_or_weapons());
    const plain_state s{counter, on, off, msg_generic, {0, R.conditions, 0, ATTACK}};
    return plain_change(s, value);
}

// An element resistance that is silent while the character is immune.
bool element_change(int16_t player_record::*counter, int element, const char* on, const char* off, int sound,
                    int value)
{
    // Immunity empties only the messages. The counter still runs, the sound still plays and the
    // status displays are still requested.
    const bool immune = player->immunity_flags[element] != 0;
    const plain_state s{counter, immune ? "" : on, immune ? "" : off, sound, {0, R.conditions, 0, OPP}};
    return plain_change(s, value);
}

// Frost and fire aura: each raises its own resistance and ends the other.
bool aura_change(int16_t player_record::*counter, int16_t player_record::*resistance,
                 int16_t player_record::*other, const char* on, const char* off, int value)
{
    // Works outside plain_change because ending the opposite aura counts as a change even when
    // this aura was merely lengthened.
    if (player->dead) return false;
    int16_t& c = player->*counter;
    const int v = clamp_to(value, TIMED_STATE_MAX);
    sound_for_change(c, value, msg_generic);
    // Must be worked out before set_timed_state overwrites c. Without it, every renewal of the
    // aura would raise the resistance again.
    const bool starting = c == 0 && v > 0;
    bool changed = set_timed_state(&c, value, on, off);
    // The resistance is raised to the aura's length but not cut: with v = 20, a resistance of 5
    // becomes 20 and one of 40 stays. It is written directly, so its own start message is not
    // said.
    if (starting && player->*resistance < v) player->*resistance = static_cast<int16_t>(v);
    // The test on v keeps the ending of one aura from putting out the other. The other is cleared
    // without its farewell message.
    if (v > 0 && player->*other != 0) {
        player->*other = 0;
        changed = true;
    }
    if (!changed) return false;
    apply_effects({0, 0, 0, REALM});
    return true;
}

// Phase 1 is the weakness that follows the rage, 1 to 50 turns left, and phase 2 is the rage
// itself. The limit must agree with the v > 50 and v == 50 tests in change_berserk.
int berserk_phase(int v) { return v <= 0 ? 0 : v <= 50 ? 1 : 2; }
// The same split as for berserk, with exhaustion at 1 to 30; change_necro_rage tests the same
// limit.
int necro_phase(int v) { return v <= 0 ? 0 : v <= 30 ? 1 : 2; }

// Grade 1 covers 1 to 49, grade 2 covers 50 to 99 and grade 3, knocked out, starts at 100. The
// grade indexes the text and delay tables in change_stun.
int stun_grade(int v) { return v <= 0 ? 0 : v < 50 ? 1 : v < 100 ? 2 : 3; }

// Upper bounds are inclusive: 10 is still grade 1 and 11 is grade 2, while 1001 reaches grade 7.
// The result indexes the eight-entry tables in change_cuts, so a new grade needs a new entry in
// both.
int cut_grade(int v)
{
    if (v <= 0) return 0;
    if (v <= 10) return 1;
    if (v <= 25) return 2;
    if (v <= 50) return 3;
    if (v <= 100) return 4;
    if (v <= 200) return 5;
    if (v <= 1000) return 6;
    return 7;
}

// The character's grid after a decorporeal state: walls and doors hurt and
// give way.
void emerge_from_walls()
{
    const int y = player->pos_y, x = player->pos_x;
    // Without a level map, or with a position outside it, there is no grid to test, and reading
    // its flags would go out of bounds.
    if (!cave_feat || !grid_in_level(y, x)) return;
    const uint32_t flags = grid_feature_flags(y, x);
    if (flags & TF_PASSABLE) return;
    if (flags & TF_DOOR_ANY) {
        // The division drops the remainder: at power 31 the first argument is 15 + 5 = 20, against
        // 41 for a wall. The grid is changed after the damage with no check on what the damage
        // did.
        damage_player(roll_dice(player->power / 2 + 5, 6), 0, "You emerge in a door!", "becoming one with a door");
        set_grid_feature(y, x, feat.broken_door);
    } else {
        damage_player(roll_dice(player->power + 10, 6), 0, "You emerge in a wall!", "becoming one with a wall");
        set_grid_feature(y, x, feat.rubble);
    }
}

}  // namespace

// Returns string literals, so the result may be kept without copying.
const char* hands_or_weapons() { return player->unarmed_active ? "hands" : "weapons"; }

// The shared core of nearly all the states: it clamps, speaks, stores and disturbs, but asks for
// no recalculation or redraw. That is left to the caller, who should act on a true result.
bool set_timed_state(int16_t* counter, int value, const char* on_text, const char* off_text)
{
    if (player->dead) return false;
    const int v = clamp_to(value, TIMED_STATE_MAX);
    bool changed = false;
    // The message depends on the old counter, so it is chosen before the store. From 5 to 12
    // neither branch speaks; 12 is stored below and the result is false.
    if (v == 0) {
        if (*counter != 0) {
            say(off_text);
            changed = true;
        }
    } else if (*counter == 0) {
        say(on_text);
        changed = true;
    }
    *counter = static_cast<int16_t>(v);
    // The new length is already stored here, so false means only that the state neither started
    // nor ended.
    if (!changed) return false;
    disturb_on_state_change();
    return true;
}

bool change_blindness(int value, const char* text)
{
    // The closing true makes the sound follow the message. The view is both forgotten and rebuilt,
    // and the map and monster displays are redrawn, because what the character sees changes at the
    // start and at the end alike.
    return plain_change({&player_record::counter_blind, "You are blind!", "You can see again.", msg_blind,
                         {U.forget_view | U.view | U.monsters, R.conditions | R.map,
                          W.visible_monsters | W.nearby_objects | W.overhead_map, 0},
                         true},
                        value, text);
}

bool change_confusion(int value)
{
    return plain_change(
        {&player_record::counter_confused, "You are confused!", "You feel less confused now.", msg_confused,
         CONDITIONS, true},
        value);
}

bool change_hallucination(int value)
{
    // Nothing is recalculated; only the map and the windows that show monsters, objects and the
    // overhead view are drawn again.
    return plain_change({&player_record::counter_hallucinating, "You feel drugged!", "You can see clearly again.",
                         msg_drugged, {0, R.map, W.visible_monsters | W.nearby_objects | W.overhead_map, 0}},
                        value);
}

// Poison and disease redraw on every call: their status word shows the
// counter's size, not only whether it runs.
bool change_poison(int value)
{
    if (player->dead) return false;
    sound_for_change(player->counter_poisoned, value, msg_poisoned);
    const bool changed =
        set_timed_state(&player->counter_poisoned, value, "You are poisoned!", "You are no longer poisoned.");
    // Done outside any test of changed, so going from 10 to 40 also redraws. The return value
    // still reports only a start or an end.
    player->pending_redraw |= R.conditions;
    request_pending_updates();
    return changed;
}

bool change_disease(int value, const char* text)
{
    if (player->dead) return false;
    sound_for_change(player->counter_diseased, value, msg_diseased);
    // A caller's text serves for either direction, so it should suit the direction of that call.
    const bool changed = set_timed_state(&player->counter_diseased, value, text ? text : "You feel ill.",
                                         text ? text : "You no longer feel ill.");
    player->pending_redraw |= R.conditions;
    request_pending_updates();
    return changed;
}

bool change_fear(int value)
{
    // The fear status item is also requested by boldness, heroism and berserk, since each of them
    // can clear this counter.
    return plain_change({&player_record::counter_afraid, "You are terrified!", "You feel bolder now.", msg_afraid,
                         {0, R.conditions, 0, FEAR}},
                        value);
}

bool change_paralysis(int value)
{
    return plain_change({&player_record::counter_paralyzed, "You are paralyzed!", "You can move again.",
                         msg_paralyzed, {0, R.activity, 0, 0}},
                        value);
}

bool change_haste(int value)
{
    // Haste and slowness are separate counters. Starting one leaves the other running, and both
    // act through the recalculated bonuses.
    return plain_change({&player_record::counter_haste, "You feel yourself moving faster!",
                         "You feel yourself slow down.", msg_speed, BONUSES},
                        value);
}

bool change_slowness(int value)
{
    return plain_change({&player_record::counter_slow, "You feel yourself moving slower!",
                         "You feel yourself speed up.", msg_slow, BONUSES},
                        value);
}

bool change_mystic_shield(int value, const char* text)
{
    // The text parameter lets a caller give its own wording in place of both default messages;
    // null keeps the defaults.
    return plain_change({&player_record::counter_shield, "A mystic shield forms around your body!",
                         "You are no longer shielded.", msg_shield, {U.bonuses, 0, 0, PROT | REALM}},
                        value, text);
}

bool change_steelskin(int value, const char* text)
{
    return plain_change({&player_record::counter_steelskin, "Your skin turns to steel!",
                         "Your skin is no longer protected.", msg_steelskin, {U.bonuses, 0, 0, PROT}},
                        value, text);
}

bool change_blessing(int value, const char* text)
{
    return plain_change({&player_record::counter_blessed, "You feel righteous!", "The blessing has expired.",
                         msg_blessed, {U.bonuses, R.conditions, 0, PROT | REALM}},
                        value, text);
}

bool change_holy_aura(int value)
{
    return plain_change({&player_record::counter_holy_aura, "You feel a holy aura around you!",
                         "The holy aura vanishes.", msg_holy,
                         {U.bonuses | U.light_radius, R.conditions, 0, PROT | REALM}},
                        value);
}

bool change_boldness(int value)
{
    // Checked here as well as in set_timed_state, because the clearing of fear below would
    // otherwise go on for a dead character.
    if (player->dead) return false;
    sound_for_change(player->counter_bold, value, msg_generic);
    bool changed = set_timed_state(&player->counter_bold, value, "You feel yourself grow bolder.",
                                   "Your courage returns to normal.");
    // Fear is cleared on every call with a positive value, not just at the start. With boldness
    // going from 10 to 20 and fear at 5, set_timed_state returns false, yet fear drops to 0 and
    // the effects are applied.
    if (value > 0 && player->counter_afraid != 0) {
        player->counter_afraid = 0;
        changed = true;
    }
    if (!changed) return false;
    apply_effects({U.bonuses, R.conditions, 0, FEAR | REALM});
    return true;
}

bool change_heroism(int value)
{
    if (player->dead) return false;
    // Healing and the end of fear belong to the start alone; prolonging heroism does neither. They
    // run first because plain_change makes the counter nonzero. Fear ends without its own message,
    // and the effects requested for the start cover its display.
    if (player->counter_hero == 0 && value > 0) {
        heal_player_with_excess(10);
        player->counter_afraid = 0;
    }
    return plain_change({&player_record::counter_hero, "You feel heroic!", "The heroism wears off.", msg_hero,
                         {U.bonuses | U.hitpoints, R.conditions, 0, FEAR}},
                        value);
}

bool change_evil_protection(int value)
{
    return plain_change({&player_record::counter_evil_protection, "You feel safe from evil!",
                         "You no longer feel safe from evil.", msg_prot_evil, {0, 0, 0, PROT | REALM}},
                        value);
}

bool change_protection(int value)
{
    return plain_change({&player_record::counter_protection, "You feel protected!", "You are no longer protected.",
                         msg_wiz_prot, {U.bonuses, 0, 0, REALM}},
                        value);
}

bool change_eye_sensitivity(int value)
{
    return plain_change({&player_record::counter_eye_sensitive, "Your eyes feel very sensitive!",
                         "Your eyes feel less sensitive.", msg_see_invis, {U.bonuses | U.monsters, 0, 0, REALM}},
                        value);
}

bool change_evil_awareness(int value)
{
    return plain_change({&player_record::counter_evil_awareness, "You become aware of evil creatures.",
                         "You are no longer especially aware of evil creatures.", msg_generic, SENSES},
                        value);
}

bool change_telepathy(int value)
{
    return plain_change({&player_record::counter_telepathy, "Your mind expands!", "Your mind contracts once more.",
                         msg_generic, SENSES},
                        value);
}

bool change_infravision(int value)
{
    return plain_change({&player_record::counter_infravision, "Your eyes begin to tingle!",
                         "Your eyes stop tingling.", msg_infrared, {U.bonuses | U.monsters, 0, 0, REALM}},
                        value);
}

bool change_invisibility(int value, int power)
{
    // plain_change would refuse a dead character, but this method writes invisible_power itself
    // and so needs its own test.
    if (player->dead) return false;
    sound_for_change(player->counter_invisible, value, msg_invis);
    // Equipment may keep the character invisible after the timed part ends.
    const char* off = player->invisible_power < player->invisibility ? "Your invisibility is no longer enhanced."
                                                                     : "You are no longer invisible.";
    // The off text had to be picked before this point, because it compares invisible_power, which
    // is overwritten just below.
    const bool changed = set_timed_state(&player->counter_invisible, value, "You feel your body fade away.", off);
    // The power follows every call, even one that only alters the length, and drops to 0 with the
    // counter. It is clamped first so that the narrowing cast cannot wrap.
    player->invisible_power =
        player->counter_invisible != 0 ? static_cast<int16_t>(std::clamp(power, -32768, 32767)) : 0;
    if (!changed) return false;
    // The false leaves the bonus update pending instead of running it now.
    apply_effects({U.bonuses, R.conditions, 0, INVIS}, false);
    return true;
}

bool change_weather_lock(int value)
{
    if (player->dead) return false;
    // The result is dropped: the start is announced and disturbs as usual, but the caller gets
    // false in every case. The null off text makes the end silent.
    set_timed_state(&player->counter_weather_lock, value, "You lock the weather in place.", nullptr);
    return false;
}

bool change_robustness(int value)
{
    // Robustness, clear mind and vitality request only the regeneration status item and leave the
    // bonuses alone.
    return plain_change({&player_record::counter_robust, "You feel unusually robust!",
                         "You no longer feel unusually robust.", msg_generic, {0, 0, 0, REGEN}},
                        value);
}

bool change_clear_mind(int value)
{
    return plain_change({&player_record::counter_clear_mind, "Your mind feels especially clear!",
                         "Your mind is no longer especially clear.", msg_generic, {0, 0, 0, REGEN}},
                        value);
}

bool change_vitality(int value)
{
    return plain_change({&player_record::counter_vitality, "Your vitality increases!",
                         "Your vitality returns to normal.", msg_generic, {0, 0, 0, REGEN}},
                        value);
}

bool change_mania(int value)
{
    return plain_change({&player_record::counter_mania, "You become subject to manic-depressive fits!",
                         "You are no longer subject to manic-depressive fits.", msg_mania, CONDITIONS},
                        value);
}

bool change_damage_resistance(int value)
{
    return plain_change({&player_record::counter_res_damage, "Your body becomes resistant to damage!",
                         "Your body is no longer especially tough.", msg_res_dam, {0, 0, 0, PROT}},
                        value);
}

bool change_acid_resistance(int value)
{
    if (player->dead) return false;
    // Kept because plain_change overwrites the counter, and the test for an ending below needs to
    // know that it ran before.
    const int16_t old = player->counter_res_acid;
    const bool immune = player->immunity_flags[0] != 0;
    // The off text stays empty even without immunity, because the right farewell depends on the
    // other resistances and is chosen after the change.
    const plain_state s{&player_record::counter_res_acid, immune ? "" : "You feel resistant to acid!", "",
                        msg_res_acid, {0, R.conditions, 0, OPP}};
    if (!plain_change(s, value)) return false;
    if (old != 0 && player->counter_res_acid == 0) {
        // Acid is counted down first: when the other three stand at their
        // last turn they were given together and end together.
        if (player->counter_res_elec == 1 && player->counter_res_fire == 1 && player->counter_res_cold == 1) {
            say("You are no longer protected from the ravages of the elements.");
            player->counter_res_elec = 0;
            player->counter_res_fire = 0;
            player->counter_res_cold = 0;
            // Poison resistance is not required for the joint ending; it joins only when it too is
            // on its last turn.
            if (player->counter_res_pois == 1) player->counter_res_pois = 0;
        } else if (!immune) {
            say("You feel less resistant to acid.");
        }
    }
    return true;
}

bool change_electricity_resistance(int value)
{
    // The number is the index into immunity_flags: acid uses 0, electricity 1, fire 2 and cold 3.
    // A wrong index would hide the messages for the wrong immunity.
    return element_change(&player_record::counter_res_elec, 1, "You feel resistant to electricity!",
                          "You feel less resistant to electricity.", msg_res_elec, value);
}

bool change_fire_resistance(int value)
{
    return element_change(&player_record::counter_res_fire, 2, "You feel resistant to fire!",
                          "You feel less resistant to fire.", msg_res_fire, value);
}

bool change_cold_resistance(int value)
{
    return element_change(&player_record::counter_res_cold, 3, "You feel resistant to cold!",
                          "You feel less resistant to cold.", msg_res_cold, value);
}

bool change_poison_resistance(int value)
{
    // Unlike the four elements there is no immunity test, so both messages are said whenever the
    // state starts or ends.
    return plain_change({&player_record::counter_res_pois, "You feel resistant to poison!",
                         "You feel less resistant to poison.", msg_res_pois, {0, R.conditions, 0, OPP}},
                        value);
}

bool change_ethereal_resistance(int value)
{
    if (player->dead) return false;
    // Read before plain_change, which makes the counter nonzero and would hide the start.
    const bool starting = player->counter_res_ethereal == 0 && value > 0;
    const plain_state s{&player_record::counter_res_ethereal, "You feel resistant to ethereal forces!",
                        "You feel less resistant to ethereal forces.", msg_res_ethereal,
                        {0, R.conditions, 0, OPP}};
    if (!plain_change(s, value)) return false;
    // Electricity resistance is raised to the stored, clamped length: 10 becomes 30 beside an
    // ethereal 30, while 50 stays. Lengthening the ethereal resistance later does not touch it.
    if (starting && player->counter_res_elec < player->counter_res_ethereal) {
        player->counter_res_elec = player->counter_res_ethereal;
    }
    return true;
}

bool change_acid_brand(int value)
{
    // The brands do not exclude one another: each call writes only its own counter, so starting
    // one does not end another.
    return brand_change(&player_record::counter_acid_brand, "Your %s drip with acid!",
                        "Your %s are no longer acidic.", value);
}

bool change_electricity_brand(int value)
{
    return brand_change(&player_record::counter_elec_brand, "Your %s crackle with electricity!",
                        "Your %s are no longer electric.", value);
}

bool change_fire_brand(int value)
{
    return brand_change(&player_record::counter_fire_brand, "Your %s burn with fire!",
                        "Your %s are no longer fiery.", value);
}

bool change_cold_brand(int value)
{
    return brand_change(&player_record::counter_cold_brand, "Your %s glitter with frost!",
                        "Your %s are no longer icy.", value);
}

bool change_poison_brand(int value)
{
    return brand_change(&player_record::counter_pois_brand, "Your %s gleam with poison!",
                        "Your %s are no longer venomous.", value);
}

bool change_charged_air(int value)
{
    return plain_change({&player_record::counter_charged_air, "The air about you becomes charged...",
                         "A tension leaves the air around you...", msg_generic, CONDITIONS},
                        value);
}

bool change_random_blinking(int value, const char* text, int power)
{
    if (player->dead) return false;
    // The power is stored on every call, before the counter and whether or not the state changes;
    // ending the state does not reset it to 0. The clamp matters because the field is one byte:
    // 300 would wrap to 44.
    player->blinking_power = static_cast<uint8_t>(std::clamp(power, 0, 255));
    return plain_change({&player_record::counter_blinking, "You start to blink around.", "You stop blinking around.",
                         msg_generic, {0, 0, 0, REALM}},
                        value, text);
}

bool change_foe_jitter(int value, const char* text)
{
    return plain_change({&player_record::counter_foe_jitter, "You gesture, and your foes begin to jitter and dance...",
                         "Your enemies feel more steady.", msg_generic, {0, 0, 0, REALM}},
                        value, text);
}

bool change_blink_charges(int value)
{
    // The counter holds blinks left rather than turns, but the same rule applies: a message when
    // it leaves zero and another when it comes back to it.
    return plain_change({&player_record::blink_charges, "You prepare to blink away.",
                         "You have used up all your blinks.", msg_generic, {0, 0, 0, REALM}},
                        value);
}

bool change_evasion_field(int value)
{
    return plain_change({&player_record::counter_evasion, "You are surrounded by an evasion field.",
                         "Your evasion field crumbles away.", msg_generic, {U.bonuses, 0, 0, REALM}},
                        value);
}

bool change_frost_aura(int value)
{
    // The order of the members matters: this aura, the resistance it raises, then the aura it
    // ends. The fire aura passes the mirror image.
    return aura_change(&player_record::counter_frost_aura, &player_record::counter_res_cold,
                       &player_record::counter_fire_aura, "A frosty aura surrounds you!",
                       "You are no longer surrounded by a frosty aura.", value);
}

bool change_fire_aura(int value)
{
    return aura_change(&player_record::counter_fire_aura, &player_record::counter_res_fire,
                       &player_record::counter_frost_aura, "A fiery aura surrounds you!",
                       "You are no longer surrounded by a fiery aura.", value);
}

bool change_mind_strength(int value)
{
    return plain_change({&player_record::counter_mind_strength, "Your mind becomes stronger.",
                         "Your mind is no longer especially strong.", msg_generic, {U.bonuses, 0, 0, REALM}},
                        value);
}

bool change_anti_summoning(int value)
{
    return plain_change({&player_record::counter_anti_summon, "You cast an anti-summoning spell.",
                         "Your anti-summoning spell wears off.", msg_generic, {0, 0, 0, REALM}},
                        value);
}

bool change_nexus_field(int value, int strength)
{
    if (player->dead) return false;
    // The empty effects still leave the message, the disturbance and the request to run pending
    // updates.
    const bool changed = plain_change({&player_record::counter_nexus_field, "You are surrounded in a nexus field!",
                                       "You are no longer surrounded in a nexus field.", msg_generic, {}},
                                      value);
    // Set after the counter so that the clamped result decides: a running field takes the new
    // strength even when only its length changed, and an ended one has 0.
    player->nexus_field_strength =
        player->counter_nexus_field != 0 ? static_cast<int16_t>(std::clamp(strength, -32768, 32767)) : 0;
    return changed;
}

bool change_divine_anger(int value)
{
    // An unchanged value returns early, before any sound or message.
    if (player->dead || value == player->counter_divine_anger) return false;
    // Taken before the write because the start texts are said afterwards, outside set_timed_state.
    const bool starting = player->counter_divine_anger == 0 && value > 0;
    sound_for_change(player->counter_divine_anger, value, msg_generic);
    // The message line does not break at a line feed: the on text is two messages.
    if (!set_timed_state(&player->counter_divine_anger, value, "",
                         "You feel the Divine forgive you.  \"Sin no more, I ask.\"")) {
        return false;
    }
    if (starting) {
        say("\"Angels fight for the Light; you must not be their enemy.\"");
        say("You have committed a sin, and you feel the Divine turn away from you.");
    }
    apply_effects({U.bonuses, R.conditions, 0, 0});
    return true;
}

bool change_self_knowledge(int value, const char* text)
{
    // Without a caller's text the start is silent and only the end is announced; with one, it is
    // used for both.
    return plain_change({&player_record::counter_self_knowledge, text ? text : "",
                         text ? text : "Your self knowledge returns to normal.", msg_generic, CONDITIONS},
                        value);
}

bool change_decorporeal(int value)
{
    if (player->dead) return false;
    // The result is kept before the character may be hurt, so it reports only the change of the
    // state.
    const bool changed = plain_change({&player_record::counter_decorporeal, "You become decorporeal!",
                                       "You again become corporeal.", msg_generic, {0, 0, 0, REALM}},
                                      value);
    // This looks at the counter after the call, not at whether it changed: a call with 0 on a
    // character who was already corporeal also checks the grid. On passable ground it does
    // nothing.
    if (player->counter_decorporeal == 0) emerge_from_walls();
    return changed;
}

bool change_berserk(int value)
{
    const int v = clamp_to(value, TIMED_STATE_MAX);
    const int old = player->counter_berserk;
    bool changed = false;
    // Healing and the battle cry come only from a counter of 0. Going from 20 to 80 re-enters the
    // rage without them, but the phase comparison at the end still applies the new bonuses.
    if (v > 50) {
        if (old == 0) {
            heal_player_with_excess(30);
            player->counter_afraid = 0;
            message_typed_sound(msg_berserk, 0, "Berserkergang!");
            changed = true;
        }
    } else if (v == 50) {
        if (old != 0) {
            say("Your battle-rage passes, and you stagger with weakness.");
            changed = true;
        }
    } else if (v == 0) {
        if (old != 0) {
            message_typed_sound(msg_recover, 0, "Your berserker fit comes to an end.");
            changed = true;
        }
    }
    player->counter_berserk = static_cast<int16_t>(v);
    // Used on two paths: an announced change also disturbs and returns true, while a silent change
    // of phase applies the same effects and returns false.
    const state_effects e{U.bonuses | U.hitpoints, R.conditions, 0, FEAR};
    if (changed) {
        disturb_on_state_change();
        apply_effects(e);
        return true;
    }
    // A jump between rage and weakness changes the bonuses all the same.
    if (berserk_phase(old) != berserk_phase(v)) apply_effects(e);
    return false;
}

bool change_necro_rage(int value)
{
    if (player->dead) return false;
    // The ceiling is WOUND_COUNTER_MAX, as for stun and cuts, not the one that berserk uses.
    const int v = clamp_to(value, WOUND_COUNTER_MAX);
    const int old = player->counter_necro_rage;
    bool changed = false;
    if (v > 30) {
        if (old == 0) {
            message_typed_sound(msg_necro_rage, 0, "Power!");
            changed = true;
        }
    } else if (v == 30) {
        if (old != 0) {
            say("Your necromantic rage passes; you feel utterly exhausted.");
            changed = true;
        }
    } else if (v == 0) {
        if (old != 0) {
            message_typed_sound(msg_recover, 0, "You feel normal again.");
            changed = true;
        }
    }
    player->counter_necro_rage = static_cast<int16_t>(v);
    const state_effects e{U.bonuses, R.conditions, 0, REALM};
    if (changed) {
        disturb_on_state_change();
        apply_effects(e);
        return true;
    }
    // From 45 to 20 the phase falls from 2 to 1 without passing 30: nothing is said and false is
    // returned, but the bonuses are worked out anew.
    if (necro_phase(old) != necro_phase(v)) apply_effects(e);
    return false;
}

bool change_stun(int value)
{
    if (player->dead) return false;
    int v = clamp_to(value, WOUND_COUNTER_MAX);
    const int old = player->counter_stun;
    // Being knocked out cannot be lengthened.
    if (old >= 100 && v > old) v = old;
    // Both grades use the value after the knockout limit: old 120 and value 150 give v = 120,
    // grade 3 on both sides, so nothing happens. Value 90 gives grade 2 and is a silent
    // improvement.
    const int old_grade = stun_grade(old), grade = stun_grade(v);
    bool changed = false;
    // Only a worse grade is announced. From 20 to 40 the counter grows inside grade 1 without a
    // word.
    if (grade > old_grade) {
        static constexpr const char* texts[4] = {"", "You have been stunned.", "You have been heavily stunned.",
                                                 "You have been knocked out!"};
        // Indexed by the new grade like the texts. Entry 0 of both tables is not reached here,
        // since the new grade is above the old one.
        static constexpr uint16_t delays[4] = {0, 0, 50, 200};
        message_typed_sound(msg_stun, delays[grade], texts[grade]);
        changed = true;
    } else if (grade == 0 && old_grade > 0) {
        message_typed_sound(msg_recover, 0, "You are no longer stunned.");
        changed = true;
    }
    player->counter_stun = static_cast<int16_t>(v);
    const state_effects e{U.bonuses, R.conditions, 0, 0};
    if (changed) {
        disturb_on_state_change();
        apply_effects(e);
        return true;
    }
    // A lighter stun lightens its penalties, though nothing is announced.
    if (grade != old_grade) apply_effects(e);
    return false;
}

bool change_cuts(int value)
{
    if (player->dead) return false;
    const int v = clamp_to(value, WOUND_COUNTER_MAX);
    // The old grade has to be taken before the counter is stored. From 12 to 20 both are grade 2,
    // so only the number changes and false is returned.
    const int old_grade = cut_grade(player->counter_cut), grade = cut_grade(v);
    bool changed = false;
    if (grade > old_grade) {
        static constexpr const char* texts[8] = {"",
                                                 "You have been given a graze.",
                                                 "You have been given a light cut.",
                                                 "You have been given a bad cut.",
                                                 "You have been given a nasty cut.",
                                                 "You have been given a severe cut.",
                                                 "You have been given a deep gash.",
                                                 "You have been given a mortal wound!"};
        static constexpr uint16_t delays[8] = {0, 0, 0, 0, 0, 25, 50, 200};
        message_typed_sound(msg_cut, delays[grade], texts[grade]);
        changed = true;
    } else if (grade < old_grade) {
        if (grade == 0) message_typed_sound(msg_recover, 0, "You are no longer bleeding.");
        changed = true;
    }
    player->counter_cut = static_cast<int16_t>(v);
    if (!changed) return false;
    disturb_on_state_change();
    apply_effects({U.bonuses, R.conditions, 0, 0});
    return true;
}

int food_grade(int32_t nourishment)
{
    // The tests climb from the lowest limit, so the levels must fall from index 0 to 4 or grades
    // would be skipped. A value equal to a limit belongs to the grade above it: exactly levels[4]
    // gives 1, not 0. Index 5 plays no part here.
    const auto& levels = player->food_levels;  // gorged, full, hungry, weak, faint, starving
    if (nourishment < levels[4]) return 0;
    if (nourishment < levels[3]) return 1;
    if (nourishment < levels[2]) return 2;
    if (nourishment < levels[1]) return 3;
    if (nourishment < levels[0]) return 4;
    return 5;
}

bool change_food(int value)
{
    const int v = clamp_to(value, NOURISHMENT_MAX);
    // Both grades are needed before nourishment is overwritten, because food_grade is given only
    // the value and keeps no memory of the last grade.
    const int old_grade = food_grade(player->nourishment), grade = food_grade(v);
    player->nourishment = v;
    if (grade > old_grade) {
        static constexpr const char* texts[6] = {"", "You are still weak.", "You are still hungry.",
                                                 "You are no longer hungry.", "You are full!",
                                                 "You have gorged yourself!"};
        // Only the grade reached is announced, however many were passed. Rising from 1 to 4 says
        // just "You are full!".
        say(texts[grade]);
    } else if (grade < old_grade) {
        // Five entries suffice because a falling grade ends at 4 or lower.
        static constexpr const char* texts[5] = {"You are getting faint from hunger!",
                                                 "You are getting weak from hunger!", "You are getting hungry.",
                                                 "You are no longer full.", "You are no longer gorged."};
        play_sound(msg_notice);
        say(texts[grade]);
    } else {
        // The new nourishment is already stored; without a change of grade nothing needs to be
        // said, redrawn or interrupted.
        return false;
    }
    // Hunger stops a rest whatever the options say.
    if (grade <= 2 || (grade >= 4 && option_on(option_id::disturb_state))) interrupt_player(0);
    // Reached only after a change of grade, so digesting within one grade costs no recalculation
    // of the bonuses.
    player->pending_update |= U.bonuses;
    player->pending_redraw |= R.hunger;
    request_pending_updates();
    return true;
}

bool change_bad_luck(int value, const char* text)
{
    if (value == player->luck) return false;
    // A lower number is worse luck. Any fall is announced, but a rise only when it reaches
    // LUCK_NORMAL; a partial recovery is stored without a word and still returns true.
    if (value < player->luck) {
        say(text ? text : "You feel strangely unlucky...");
    } else if (player->luck < LUCK_NORMAL && value >= LUCK_NORMAL) {
        say(text ? text : "You feel less unlucky...");
    }
    // LUCK_NORMAL is the ceiling, so a higher value restores normal luck and gives no surplus.
    player->luck = static_cast<int16_t>(std::clamp(value, 0, LUCK_NORMAL));
    player->pending_update |= U.bonuses;
    request_pending_updates();
    request_status_item(STATE_ITEM_LUCK);
    return true;
}

namespace {
// Keeps the pair consistent: a level is stored only while turns remain, and zero or negative turns
// reset both to 0. The new pair replaces the old one, even if that was stronger or longer, with no
// message or redraw.
void set_cast_level(int16_t* level_field, int16_t* turns_field, int level, int turns)
{
    // The upper bound is the largest int16_t, so the cast below cannot turn a long duration
    // negative.
    const int t = std::clamp(turns, 0, 32767);
    *turns_field = static_cast<int16_t>(t);
    *level_field = t != 0 ? static_cast<int16_t>(clamp_to(level, CAST_LEVEL_MAX)) : 0;
}
}  // namespace

void set_poison_cloud_level(int level, int turns)
{
    set_cast_level(&player->poison_cloud_level, &player->poison_cloud_turns, level, turns);
}

void set_chaos_cast_level(int level, int turns)
{
    // This pair is separate from the poison cloud's, so setting one leaves the other as it was.
    set_cast_level(&player->chaos_cast_level, &player->chaos_cast_turns, level, turns);
}
