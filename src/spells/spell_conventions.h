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
