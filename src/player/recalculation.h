#pragma once
// Recalculation of the derived values of the character.

#include <cstdint>

// While nonzero the recalculation prints none of its change messages.
extern int16_t quiet_recalculation;

// Does the work that player->pending_update asks for and clears those bits.
void recalculate_player();

// The stat table index 0..37 of an effective stat (below 3 counts as 3).
int16_t stat_table_index_for(int effective);
