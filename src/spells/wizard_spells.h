#pragma once
// The Wizard's 53 spells: the case routine of realm 1 in realm_spell_cases.

#include "spells/spell_routine.h"

constexpr int WIZARD_SPELL_COUNT = 53;

const char* wizard_spell_case(int mode, int index, spell_cast_context& context);
