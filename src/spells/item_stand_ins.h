#pragma once
// Routines that the object effects call and that other parts of the game
// own; each keeps its final name and arguments and is marked with what it
// lacks until that part is built.

#include <array>

#include "spells/effect_support.h"

struct object_entry;

// stand-in: the activations are not built; every activation but 0 is
// undefined: mode 2 describes it as "Undefined activation.", mode 1 says so
// and leaves the object ready (timeout 0). Activation 0 does nothing and
// describes as "".
effect_description activation_effect(int mode, object_entry* o);
// stand-in: the hounds of chaos are not built; does nothing.
void hounds_of_chaos(int power);
// stand-in: the object property table (object_flag_info) is not built; its
// rows 0..5 name the six stats, and these are their words.
extern const std::array<const char*, 6> stat_property_names;
