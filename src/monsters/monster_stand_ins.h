#pragma once
// Routines of other modules that monster placement and perception call,
// reached through hooks until those modules exist. Unset, each answers "none".

#include <cstdint>

// Trap and glyph queries of the level, installed with the trap list; unset,
// a grid holds none (tests put their own in).
extern bool (*cave_glyph_hook)(int y, int x);
extern bool (*cave_monster_trap_hook)(int y, int x);
extern bool (*cave_pit_hook)(int y, int x);
// Reveals the grid's hidden traps with the chance in percent; true when one was revealed.
extern bool (*reveal_traps_at_hook)(int y, int x, int chance, bool messages, bool loose_rocks);
extern int (*glyph_count_hook)();
// Setting off traps: the traps of the grid act on the occupant (negative the
// player, positive a monster index); start-up points it at hit_trap. Unset,
// nothing happens.
extern void (*hit_trap_hook)(int occupant, int y, int x);

// Lingering effects: the effect covering a grid (negative none) and its
// strike on a grid; start-up points them at the effect list. Unset, no grid
// has an effect.
extern int (*effect_at_grid_hook)(int y, int x);
extern void (*effect_strike_grid_hook)(int effect, int y, int x);

// Through the hooks above.
bool cave_glyph(int y, int x);
bool cave_monster_trap(int y, int x);
int glyph_count_on_level();
// Replaces character_power when set (the monster tests fix the power so).
extern int (*character_power_hook)();

// The character's power from the weighted skill levels (character_power).
int character_power_now();
