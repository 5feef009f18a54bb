#pragma once
// Piles of objects on grids, the chains carried by monsters and loaded into
// traps, stacking and merging, slot allocation and compaction of the object
// list, and the lookup of a kind by type and sub-type.

#include <cstdint>

#include "state/object_record.h"

// The address of the chain head of a monster (holder > 0) or of a trap
// (holder < 0, the trap number negated is passed as a positive number), or
// null when there is no such holder. Filled by the monster and trap lists;
// unset, carried objects count as in no chain.
extern int16_t* (*monster_chain_head_hook)(int monster);
extern int16_t* (*trap_chain_head_hook)(int trap);

// The head of the pile or chain that holds an object, by its holder: the
// grid's pile head for 0 (null for a grid outside the level), else a hook's.
int16_t* object_chain_head(const object_entry& o);

// The first object of a grid's pile, or null (also outside the level).
object_entry* grid_pile_top(int y, int x);
// The next object of its pile or chain, or null.
object_entry* pile_next(const object_entry* o);

// Whether b may join a's stack.
bool objects_stackable(const object_entry& a, const object_entry& b);
// Adds the source's items to the destination; the caller then removes the source.
void merge_into_stack(object_entry* destination, const object_entry* source);

// A list index followed while its object is in use: compaction moves it
// with its object, and it becomes 0 when that object is removed. 0 follows
// nothing.
extern int16_t tracked_floor_object;

// Takes a list object out of its pile or chain; not found there, nothing changes.
void unlink_object(int index);
// Unlinks the object, redraws a floor object's grid, clears the slot.
void remove_object_by_index(int index);
// An artifact leaving the level unidentified may be found again: clears its
// created mark (nothing for any other object).
void release_artifact(const object_entry& o);
// Removes every object of a grid's pile (grids inside the level only).
void clear_grid_pile(int y, int x);
// Empties the whole list; artifacts not identified can be found again.
void remove_all_objects();

// A free slot (cleared, counted) or 0.
int16_t grab_object_slot();
// grab_object_slot, compacting by 64 when needed; "Too many objects!" on a live level.
int16_t obtain_object_slot();
// Removes up to goal objects (merging near piles first, then the cheapest)
// and packs the list; a goal of 0 only packs, silently.
void squeeze_object_list(int goal);

// Puts a copy of a scratch object onto a grid (merging with a like object of
// its pile first); the list index now holding it, or 0.
int16_t pile_object_at_grid(int y, int x, const object_entry* o);

// The first kind of that type and sub-type, or 0 with "No object (%d,%d)".
int16_t kind_index_of(int type, int sub_type);

// Noticing floor objects, for the map drawing and the level-wide mappings.
// The first noticed object of a grid's pile, or null.
const object_entry* first_noticed_object_at(int y, int x);
// The same as the map drawing asks it: the kind and noticed value of that
// object; false when the pile holds no noticed object.
bool pile_first_noticed(int y, int x, int16_t* kind, uint8_t* noticed);
// Marks every object of a grid's pile but essences noticed (a noticed one keeps its value).
void notice_pile_at(int y, int x);
// Marks every floor object of the level noticed (but essences, and objects on
// vault grids unless asked), or with false every floor object unnoticed.
// Carried and trap-held objects are left alone.
void mark_floor_objects_noticed(bool noticed, bool include_vault_grids = true);

// Whether the grid's pile holds an artifact (a grid that may not be cleared).
bool grid_holds_artifact(int y, int x);
