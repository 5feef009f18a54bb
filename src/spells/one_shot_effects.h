#pragma once
// What eating a food, quaffing a potion or reading a scroll does (mode 1),
// and the short description of it (mode 2). Mode 2 changes nothing; mode 1
// returns "".

#include "spells/effect_support.h"

struct object_entry;

effect_description one_shot_object_effect(int mode, object_entry* o);

// Whether the row of the type and sub-type does anything (false for the
// rows that do nothing and for sub-types beyond the tables).
bool one_shot_row_acts(int type, int sub_type);
