#pragma once
// The monster list's upkeep: slots, removal, compaction and carried objects.

#include "state/monster_list.h"

// Allocates both arrays zero-filled (freeing earlier ones), empties the list
// and points the object list's chain hook and the map's monster hooks at it.
void allocate_monster_lists();
void free_monster_lists();
// A free slot (counted as a live monster), or 0 when the list is full.
int16_t new_monster_slot();
// Deletes one monster and its carried objects; a free or unknown slot is ignored.
void remove_monster(int index);
// Deletes the monster on the grid, if any; the player's grid is never touched.
void remove_monster_at(int y, int x);
// Deletes every monster of the level (carried objects are left to the object list).
void clear_monster_list();
// Removes up to `wanted` monsters by importance, then packs the list; 0 only packs.
void compact_monster_list(int wanted);
// Puts a copy of the object into the monster's carried chain (it may merge);
// the object index that holds it, 0 when the object list is full.
int16_t give_object_to_monster(int index, const object_entry& object);
// The address of a monster's chain head, or null (the object list's chain hook).
int16_t* monster_held_chain_head(int index);
// Adds amount to the energy, kept within 0..250.
void adjust_monster_energy(dungeon_monster* m, int amount);
// Puts the player on an empty grid; false when anything stands there.
bool place_player_at(int y, int x);
// Puts a copy of the record on an empty grid in a new slot; the index, or 0.
int16_t place_monster_copy(int y, int x, const dungeon_monster& m);
// Shortens a race name in place at its first ',' or at a blank followed by
// "of" or "the".
void trim_name_at_comma(char* name);
// The first inconsistency of the list (slots, counts, grid indexes,
// populations, carried chains) as a sentence, or null when it is sound.
const char* monster_list_problem();
