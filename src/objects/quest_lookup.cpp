/*
 * A linear search by level in which index 0 doubles as the not-found answer.
 */
#include "objects/quest_lookup.h"

#include "state/limits.h"
#include "state/monster_data.h"

int quest_slot_at_depth(int level) {
    if (level <= 0 || !quest_list) return 0;
    for (int i = 1; i < size_limits.quests; i++) {
        if (quest_list[i].level == level) return i;
    }
    return 0;
}
