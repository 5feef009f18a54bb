#pragma once
// Recalculation of the derived values of the character.

#include <cstdint>

// While nonzero the recalculation prints none of its change messages.
extern int16_t quiet_recalculation;

// Does the work that player->pending_update asks for and clears those bits.
void recalculate_player();

// The stat table index 0..37 of an effective stat (below 3 counts as 3).
int16_t stat_table_index_for(int effective);

struct object_entry;
// The to-hit, deadliness and armour bonuses of an object count as known:
// it is identified, or its kind is recognised and known on sight.
bool bonuses_known(const object_entry& o);
