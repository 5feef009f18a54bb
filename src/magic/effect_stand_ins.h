#pragma once
// Routines that the magic on objects calls and that other parts of the game
// own; each keeps its final name and arguments and is marked with what it
// lacks until that part is built.

struct object_entry;

// stand-in: learning more about a recognised kind by use is not built; does nothing.
void maybe_learn_object(object_entry* o);
// stand-in: the staff, wand and rod effects are not built; reports neither
// used nor identified and returns "" (mode 1 does, mode 2 describes).
const char* device_object_effect(int mode, object_entry* o, bool* identified, bool* used, bool preset);
// stand-in: the dark empowerment of monsters is not built; does nothing.
void empower_monsters();
// stand-in: the backfire of the staff of power is not built; does nothing.
void staff_backfire(bool turns_on_user, int power);
