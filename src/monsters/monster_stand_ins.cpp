#include "monsters/monster_stand_ins.h"

#include "player/skills.h"

bool (*read_ghost_bones_hook)(int race, dungeon_monster* m) = nullptr;
bool (*cave_glyph_hook)(int y, int x) = nullptr;
bool (*cave_monster_trap_hook)(int y, int x) = nullptr;
bool (*cave_pit_hook)(int y, int x) = nullptr;
bool (*reveal_traps_at_hook)(int y, int x, int chance, bool messages, bool loose_rocks) = nullptr;
int (*glyph_count_hook)() = nullptr;
void (*hit_trap_hook)(int occupant, int y, int x) = nullptr;
int (*effect_at_grid_hook)(int y, int x) = nullptr;
void (*effect_strike_grid_hook)(int effect, int y, int x) = nullptr;

// cave_glyph and cave_monster_trap live with the trap list, which asks these
// hooks first when a test sets them.
int glyph_count_on_level() { return glyph_count_hook ? glyph_count_hook() : 0; }
int (*character_power_hook)() = nullptr;
int character_power_now() { return character_power_hook ? character_power_hook() : character_power(); }
