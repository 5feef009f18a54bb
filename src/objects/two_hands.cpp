/*
 * Decides from flags, weight and the player's strength whether both hands are needed.
 */
#include "objects/two_hands.h"

#include <algorithm>

#include "state/object_record.h"
#include "state/player_record.h"

bool needs_two_hands(uint32_t flags1, int weight) {
    if (flags1 & object_flags1.TWO_HANDED_REQ) return true;
    if (!(flags1 & object_flags1.TWO_HANDED_DES)) return false;
    const int index = std::clamp<int>(player->stat_table_index[STAT_STR], 0, 36);
    // The division drops the remainder: weight 199 gives 27, so index 26 needs two hands and 27
    // does not.
    return weight / 50 + 24 > index;
}
