#pragma once
// The Necromancer's 54 rituals: the case routine of realm 4 in
// realm_spell_cases.

#include "spells/spell_routine.h"

constexpr int NECROMANCER_SPELL_COUNT = 54;

const char* necromancer_spell_case(int mode, int index, spell_cast_context& context);

// The monster Invoke Spirits turns on: the nearest living one in the
// player's line of fire less than 21 grids away (ties to the lower index);
// 0 when there is none.
int spirits_nearest_monster();
