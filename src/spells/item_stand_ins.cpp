#include "spells/item_stand_ins.h"

void show_character_attributes(int) {}
