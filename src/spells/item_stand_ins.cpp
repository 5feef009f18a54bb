/*
 * Defines the six stat words that the header declares extern.
 */
#include "spells/item_stand_ins.h"

const std::array<const char*, 6> stat_property_names = {"Strength", "Intelligence", "Wisdom",
                                                         "Dexterity", "Constitution", "Charisma"};
