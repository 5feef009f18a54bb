#pragma once
// The object list's upkeep and the lookups of an object's kind, artifact and ego.

#include "state/object_record.h"

// Allocates the list zero-filled for size_limits.objects slots (freeing an
// earlier one first) and empties it, and lets the grids ask for artifacts in
// piles; start-up calls it with the other arrays.
void allocate_object_list();
void free_object_list();
// The inscription of an inventory slot, or null for an empty slot, no
// inscription or a slot outside the inventory (the command reader's hook).
const char* inventory_inscription(int slot);
void clear_object_entry(object_entry* o);
void copy_object_entry(object_entry* destination, const object_entry* source);
// The kind of an object when its index is in range and names a kind, else null.
const object_kind* object_kind_of(const object_entry& o);
const object_kind* kind_at(int k_idx);
// The artifact or ego of an object when in range and present, else null.
const artifact_record* object_artifact_of(const object_entry& o);
const ego_kind* object_ego_of(const object_entry& o);
// Identified: the known bit, or a recognised kind that is known on sight.
bool object_is_known(const object_entry& o);
