#pragma once
// The one routine that casts, describes and prices every spell of the
// character's realm, the context its cases read and report through, and the
// small services the spells share.

#include <cstdint>

#include "state/char_tables.h"

// Modes of run_spell.
constexpr int SPELL_MODE_CAST = 1;
constexpr int SPELL_MODE_INFO = 2;       // the short text of the spell list
constexpr int SPELL_MODE_DESCRIBE = 3;   // the description paragraph
constexpr int SPELL_MODE_COST = 4;       // leaves the cost in spell_mana_cost
constexpr int SPELL_MODE_SECONDARY = 5;  // what some failed casts release

// Effect source of a cast: the Spellcasting skill.
constexpr int SPELL_EFFECT_SOURCE = 9;

// What a spell's case reads, and what its cast reports back to the frame.
struct spell_cast_context {
    int power = 0;        // P: Spellcasting blended to 0..100 under the realm's oath, else 0..75
    int margin = 1;       // M: P - the spell's level, at least 1
    int realm_bonus = 0;  // R: the realm's skill blended to 0..100, less the level, at least 0
    int half_skill = 0;   // H: the realm's skill blended to 0..50
    bool cancelled = false;  // the cast ended at a prompt: nothing is spent
    int shape = -1;          // the shape to assume after the bookkeeping; -1 none
    int cost = -1;           // charged in place of the mode-4 cost; -1 none
};

// A realm's spells: one call answers one mode for one spell index. Mode 2
// and 3 return their text (mode 2 may use format_static's buffer), mode 4
// stores a computed cost in spell_mana_cost; modes 1 and 5 return "".
using spell_case_routine = const char* (*)(int mode, int index, spell_cast_context& context);
// Indexed by realm; null rows (the Warrior's) answer nothing.
extern spell_case_routine realm_spell_cases[REALM_COUNT];

// The cost left by mode 4 and by open_space_power.
extern int32_t spell_mana_cost;

// Mode 1 asks for a book and a spell, stores the index chosen in *spell and
// casts it: "" when cast or refused by the frame, null when a prompt of the
// spell was cancelled, magic was blocked or a backfire left the level. The
// other modes take *spell as the index; one outside 0..63 answers "".
const char* run_spell(int mode, int* spell);
inline const char* run_spell(int mode, int spell) { return run_spell(mode, &spell); }

// P, M, R and H of the character's realm for the spell.
spell_cast_context spell_context_for(int index);

// True when the character may cast at all; otherwise says why.
bool may_cast_check();
// The spell's level is within player->spell_level.
bool spell_level_reached(int index);
// Elemental damage scaled by the weather (capped at 1000 first).
int weather_adjust_damage(int kind, int damage);
// A cost from base to top by the open floor the player sees within radius,
// left in spell_mana_cost.
void open_space_power(int base, int top, int radius);
