#pragma once
// The Priest's 54 prayers: the case routine of realm 2 in realm_spell_cases.

#include "spells/spell_routine.h"

constexpr int PRIEST_SPELL_COUNT = 54;

const char* priest_spell_case(int mode, int index, spell_cast_context& context);
