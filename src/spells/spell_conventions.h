#pragma once
// What the realms' spell cases share: the lo..hi pair of a timed spell and
// its list text, a lo..hi draw, and the aim whose cancel spends nothing.

#include "spells/spell_routine.h"

// The pair of a timed spell: (c, d) while the state runs, else (a, b).
struct spell_duration {
    int lo;
    int hi;
    bool longer;
};
spell_duration timed_pair(int counter, int a, int b, int c, int d);
// lo + random_below(hi - lo + 1).
int draw_duration(const spell_duration& t);
int draw_between(int lo, int hi);
// "dur %d-%d %s" with "longer" while the state runs.
const char* timed_info(const spell_duration& t);

// Asks for a direction; a cancel marks the cast cancelled and answers false.
bool aim_spell(spell_cast_context& c, int* direction);

// The light a drain around the player within radius would gather, counted
// without draining it.
int light_around_player(int radius);
// An estimate as the spell list shows it: spread by an eighth either way and
// rounded for display, drawn in the quick mode seeded with the estimate, so
// that every redraw shows the same figure; the generator's mode and state
// are put back.
int shown_estimate(int estimate);

// The parts of one realm's case routine. A null cost leaves the record's
// mana, a null secondary cast does nothing.
struct realm_spell_parts {
    int count;  // the realm's spells are 0..count - 1
    void (*cast)(int index, spell_cast_context& c);
    const char* (*info)(int index, const spell_cast_context& c);
    const char* (*describe)(int index);
    void (*cost)(int index, const spell_cast_context& c);
    void (*secondary)(int index);
};
// One mode of one spell answered from the realm's parts; the empty slots
// after the last spell answer nothing, and a cast of one spends nothing.
const char* answer_realm_spell(const realm_spell_parts& parts, int mode, int index, spell_cast_context& c);
