#pragma once
// Picking up: coins, valuables and essences go straight to the character,
// ammunition to the quiver, marked objects to the pack, the rest is listed
// or offered.

#include "state/object_record.h"

// Whether the floor object is picked up without asking: the pack must have
// room; then always_pickup (without query_floor) in a mode above 0, "=g" on
// the object, or, with match_pack, "=g" on a pack stack it would join.
bool wants_auto_pickup(const object_entry& o, bool match_pack, int mode);
// Ammunition or a throwing weapon straight into the quiver; true when done.
bool add_to_quiver(object_entry* o, int index);
// Moves the floor object into the pack, with "You have %s (%c)." when told.
void pick_up_one_object(int index, bool tell);
// Takes or lists the objects under the player; the number taken. Mode 0
// after a plain step, 1 after a step with pick-up or holding, 2 the pick-up
// command, 3 going on after a choice from the menu.
int pick_up_objects(int mode);
// 'g'.
void pickup_command();
// While the overflow slot holds an object, drops one pack object.
void drop_pack_overflow();
// Adds essences of a type to the pouch (at most 250 held), making the pouch
// when it is missing.
void add_essences_to_pouch(int type, int count);
