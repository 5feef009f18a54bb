#pragma once
// Traps on the level: lookups by grid, placing, revealing and removing them.

#include "state/trap_list.h"

// Allocates the list zero-filled (freeing an earlier one) and empties it.
void allocate_trap_list();
void free_trap_list();
// Queries.
bool trap_of_kind_at(int y, int x, int kind);
bool cave_loose_rock(int y, int x);
// These two go through the monster module's trap hooks, which
// install_trap_list_hooks points at the list.
bool cave_glyph(int y, int x);
bool cave_monster_trap(int y, int x);
bool cave_pit(int y, int x);
// Mode 0 any trap, 1 a visible one, -1 a hidden one. A grid marked with no
// record left loses its trap mark and is remembered afresh.
bool cave_trap_check(int y, int x, int mode);
bool cave_visible_trap(int y, int x);
bool cave_invisible_trap(int y, int x);
// A visible trap that is not a loose rock.
bool cave_visible_real_trap(int y, int x);
// Real random traps (kinds 6..15): mode 0 all, positive visible, negative hidden.
int count_traps_at(int y, int x, int mode);
// The look of the grid's first trap (first visible one when asked).
bool trap_display_at(int y, int x, uint8_t* attr, uint8_t* chr, bool visible_only);
// No trap on the grid yet and its terrain takes traps.
bool trap_placement_allowed(int y, int x);
// Changes.
// Kind 1..19 as given, anything else a random real trap for the level.
bool set_random_trap(int y, int x, int kind, int level);
bool place_glyph(int y, int x);
bool reveal_traps_at(int y, int x, int chance, bool announce, bool include_loose_rocks);
void mark_traps_near(int y, int x);
// Removes the trap in slot index, or every trap of the grid for a negative
// index; whether a trap remains there.
bool remove_trap(int y, int x, int index);
void remove_trap_kind(int y, int x, int kind);
void remove_trap_entry(trap_record* record, int y, int x);
// The player picks one of the grid's visible traps; false when there is none
// or the choice was cancelled.
bool choose_trap_at(int y, int x, int* index);
// The kind of the quest on a dungeon level (searching from record 0); 0 for
// level 0 or none.
int quest_kind_at_depth(int level);
// Points the map, monster and object hooks at the trap list.
void install_trap_list_hooks();
