#pragma once
// The Druid's 54 techniques: the case routine of realm 3 in realm_spell_cases.

#include "spells/spell_routine.h"

constexpr int DRUID_SPELL_COUNT = 54;

const char* druid_spell_case(int mode, int index, spell_cast_context& context);
