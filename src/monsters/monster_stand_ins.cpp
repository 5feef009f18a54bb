/*
 * Holds function pointers that stay null until another module assigns them, and wrappers that test
 * a pointer before calling through it, so an unset query answers false or 0. character_power_now
 * falls back on character_power instead. A pointer without a wrapper must be tested by its caller.
 */
#include "monsters/monster_stand_ins.h"

#include "player/skills.h"

bool (*cave_glyph_hook)(int y, int x) = nullptr;
bool (*cave_monster_trap_hook)(int y, int x) = nullptr;
bool (*cave_pit_hook)(int y, int x) = nullptr;
bool (*reveal_traps_at_hook)(int y, int x, int chance, bool messages, bool loose_rocks) = nullptr;
int (*glyph_count_hook)() = nullptr;
void (*hit_trap_hook)(int occupant, int y, int x) = nullptr;
int (*effect_at_grid_hook)(int y, int x) = nullptr;
void (*effect_strike_grid_hook)(int effect, int y, int x) = nullptr;

bool cave_glyph(int y, int x) { return cave_glyph_hook && cave_glyph_hook(y, x); }
bool cave_monster_trap(int y, int x) { return cave_monster_trap_hook && cave_monster_trap_hook(y, x); }
int glyph_count_on_level() { return glyph_count_hook ? glyph_count_hook() : 0; }
int (*character_power_hook)() = nullptr;
int character_power_now() { return character_power_hook ? character_power_hook() : character_power(); }
