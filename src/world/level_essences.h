#pragma once
// Magical essences that form on a new dungeon level beside its monsters and
// objects. Chances are per mille and grow with the square of a source's
// level against the depth, so deep things found shallow give the most.

struct object_entry;

// Rolls once for a stack of essences of a type (0..18) on a grid; a chance
// above 333 makes a larger stack at 333 per mille. Nothing forms on terrain
// that cannot hold objects, nor when the object list has no free slot.
void maybe_place_essence(int y, int x, int chance, int essence);

// The rolls for a monster of a race standing on a grid.
void essences_from_monster(int y, int x, int race);
// The rolls for an object lying on a grid.
void essences_from_object(int y, int x, const object_entry& o);

// The rolls of both over the interior of the level just built, each pile
// walked as it was before.
void make_level_essences();

// Every roll goes through this; tests put a recording double in.
extern void (*essence_roll_hook)(int y, int x, int chance, int essence);
