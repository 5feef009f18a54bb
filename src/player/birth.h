#pragma once
// Character creation.

// Clears the player record for a new character: every field zero, then the
// starting values that are not zero (luck 100, Normal mode); beginner_play is
// switched off and the table-row pointers are put back on row 0. The other
// options are kept, so birth options chosen before a restart survive it.
// With also_level the current level and the level seeds are cleared as well.
void reset_player_record(bool also_level);
