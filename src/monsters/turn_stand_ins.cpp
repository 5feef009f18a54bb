#include "monsters/turn_stand_ins.h"

#include "data/monster_data.h"
#include "monsters/monster_list.h"

// stand-in: spell choice is not built; no spell, no shot.
int monster_choose_spell(int, bool) { return 0; }

// stand-in: spell casting is not built; nothing is cast.
bool monster_cast_spell(dungeon_monster*, int) { return false; }

// stand-in: auras are not built; every race has none.
void aura_of_race(int, int* kind, int* damage, int* radius) {
    if (kind) *kind = 0;
    if (damage) *damage = 0;
    if (radius) *radius = 0;
}

// stand-in: the projection engine is not built; the aura does nothing.
void project_monster_aura(int, int, int, int) {}
