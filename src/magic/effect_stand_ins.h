#pragma once
// Routines that the magic on objects calls and that other parts of the game
// own; each keeps its final name and arguments and is marked with what it
// lacks until that part is built.

struct object_entry;

// stand-in: crafting from essences is not built; no object has its essences,
// so none can be paid for, and nothing is released.
bool has_essences_for(const object_entry& o);
bool spend_essences_for(const object_entry& o);
void release_wild_essences(object_entry* o, int power);
