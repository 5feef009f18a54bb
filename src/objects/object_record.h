#pragma once
// The object list's upkeep.

#include "state/object_record.h"

// Allocates the list zero-filled for size_limits.objects slots (freeing an
// earlier one first) and empties it, and lets the grids ask for artifacts in
// piles; start-up calls it with the other arrays.
void allocate_object_list();
void free_object_list();
// The inscription of an inventory slot, or null for an empty slot, no
// inscription or a slot outside the inventory (the command reader's hook).
const char* inventory_inscription(int slot);
