#include "monsters/turn_stand_ins.h"

#include "data/monster_data.h"
#include "monsters/monster_list.h"

// stand-in: teleporting monsters is not built; the monster stays.
void blink_monster_away(int, int, bool) {}
