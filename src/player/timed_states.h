#pragma once
// The character's timed states: one counter of player_record per state,
// changed only through these setters. A setter takes the counter's new value
// (callers pass the current value plus an amount; 0 ends the state), clamps
// it, announces a state that turns on or off, asks for what the state
// affects to be recalculated and redrawn, and returns true exactly when the
// player noticed a change. A dead character's states do not change.
//
// A text argument, when not null, replaces both the on and the off message
// of that call; an empty text prints nothing.

#include <cstdint>

constexpr int TIMED_STATE_MAX = 15000;
constexpr int WOUND_COUNTER_MAX = 10000;  // stun, cuts and necromantic rage
constexpr int NOURISHMENT_MAX = 50000;
constexpr int LUCK_NORMAL = 100;
constexpr int CAST_LEVEL_MAX = 10000;

// Sets one counter to value clamped to 0..TIMED_STATE_MAX, printing on_text
// when it turns on and off_text when it turns off (null or empty: nothing).
// True when the state turned on or off.
bool set_timed_state(int16_t* counter, int value, const char* on_text, const char* off_text);

// The brands' word for what the character strikes with: "hands" while
// fighting barehanded, else "weapons".
const char* hands_or_weapons();

bool change_blindness(int value, const char* text = nullptr);
bool change_confusion(int value);
bool change_hallucination(int value);
bool change_poison(int value);
bool change_disease(int value, const char* text = nullptr);
bool change_fear(int value);
bool change_paralysis(int value);
bool change_haste(int value);
bool change_slowness(int value);
bool change_mystic_shield(int value, const char* text = nullptr);
bool change_steelskin(int value, const char* text = nullptr);
bool change_blessing(int value, const char* text = nullptr);
bool change_holy_aura(int value);
// Also ends fear (silently) whenever value is positive.
bool change_boldness(int value);
// Turning on heals 10 hit points (the excess kept) and ends fear.
bool change_heroism(int value);
bool change_evil_protection(int value);
bool change_protection(int value);
// Timed see invisible.
bool change_eye_sensitivity(int value);
bool change_evil_awareness(int value);
bool change_telepathy(int value);
// Timed infravision (+5); the same counter is the savefile's timed see invisible.
bool change_infravision(int value);
// power: strength of the invisibility while it runs.
bool change_invisibility(int value, int power);
// Always false: the lock shows nowhere.
bool change_weather_lock(int value);
bool change_robustness(int value);
bool change_clear_mind(int value);
bool change_vitality(int value);
bool change_mania(int value);
bool change_damage_resistance(int value);
// Acid's end also ends the other elements given with it (see the source).
bool change_acid_resistance(int value);
bool change_electricity_resistance(int value);
bool change_fire_resistance(int value);
bool change_cold_resistance(int value);
bool change_poison_resistance(int value);
// Turning on raises electricity resistance to the same length.
bool change_ethereal_resistance(int value);
bool change_acid_brand(int value);
bool change_electricity_brand(int value);
bool change_fire_brand(int value);
bool change_cold_brand(int value);
bool change_poison_brand(int value);
// The recall countdown.
bool change_charged_air(int value);
// power is stored on every call.
bool change_random_blinking(int value, const char* text, int power);
bool change_foe_jitter(int value, const char* text = nullptr);
bool change_blink_charges(int value);
bool change_evasion_field(int value);
// Each aura raises its resistance and ends the other aura.
bool change_frost_aura(int value);
bool change_fire_aura(int value);
bool change_mind_strength(int value);
bool change_anti_summoning(int value);
// strength: the field's strength while it lasts.
bool change_nexus_field(int value, int strength);
bool change_divine_anger(int value);
bool change_self_knowledge(int value, const char* text = nullptr);
// Whenever the counter is 0 afterwards, a wall or door under the character hurts.
bool change_decorporeal(int value);

// Two phases: above 50 the rage, 1..50 the weakness after it.
bool change_berserk(int value);
// Above 30 the rage, 1..30 the exhaustion.
bool change_necro_rage(int value);
// Grades 1..49 stunned, 50..99 heavy, 100 and more knocked out.
bool change_stun(int value);
// Grades graze, light, bad, nasty, severe, deep gash, mortal wound.
bool change_cuts(int value);
// Sets player_record.nourishment; true when the hunger grade changed.
bool change_food(int value);
// The hunger grade of a nourishment value: 0 faint .. 5 gorged.
int food_grade(int32_t nourishment);
// Sets player_record.luck (0..100); text replaces the fall and the recovery message.
bool change_bad_luck(int value, const char* text = nullptr);

// Levels of the repeatedly cast poison cloud and chaos power; no message.
void set_poison_cloud_level(int level, int turns);
void set_chaos_cast_level(int level, int turns);
