/*
 * Looks up a slot, treating a zero race as no monster.
 */
#include "state/monster_list.h"

dungeon_monster* monster_at_slot(int index) {
    if (!monster_list || index <= 0 || index >= monster_list_size) return nullptr;
    dungeon_monster* m = &monster_list[index];
    return m->race ? m : nullptr;
}
