#pragma once
// Routines that the object effects call and that other parts of the game
// own; each keeps its final name and arguments and is marked with what it
// lacks until that part is built.

#include "spells/effect_support.h"

struct object_entry;

// stand-in: the activations are not built; every activation but 0 is
// undefined: mode 2 describes it as "Undefined activation.", mode 1 says so
// and leaves the object ready (timeout 0). Activation 0 does nothing and
// describes as "".
effect_description activation_effect(int mode, object_entry* o);
// stand-in: the hounds of chaos are not built; does nothing.
void hounds_of_chaos(int power);
// stand-in: the self-knowledge screen is not built; shows nothing.
void show_character_attributes(int flag);
