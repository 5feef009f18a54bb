#pragma once
// What using a staff, aiming a wand or zapping a rod does (mode 1), and the
// short description of it (mode 2; a rod's ends with its recharge time).

#include "spells/effect_support.h"

struct object_entry;

// identified is only ever set to true; used is set to true when the device
// really worked (false after a cancelled direction or choice). preset: the
// device goes off by itself: no direction is asked (aimed effects go to the
// target the caller chose) and the identify effects do nothing.
effect_description device_object_effect(int mode, object_entry* o, bool* identified, bool* used, bool preset);

// Whether the row of the type and sub-type does anything.
bool device_row_acts(int type, int sub_type);
