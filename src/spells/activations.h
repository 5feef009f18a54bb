#pragma once
// What activating a worn object does (mode 1: the effect, then the object's
// recharge time) and the short description of its power (mode 2, which
// changes nothing). Activation 0 is none ("").

#include "spells/effect_support.h"

struct object_entry;

effect_description activation_effect(int mode, object_entry* o);
