#pragma once
// Routines that the magic on objects calls and that other parts of the game
// own; each keeps its final name and arguments and is marked with what it
// lacks until that part is built.

struct object_entry;

// stand-in: the dark empowerment of monsters is not built; does nothing.
void empower_monsters();
// stand-in: the backfire of the staff of power is not built; does nothing.
void staff_backfire(bool turns_on_user, int power);
