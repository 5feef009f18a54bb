#pragma once
// The savefile's level block (savefile_transfer_dungeon, declared with the
// other blocks) and the emptying of the level that loading starts from.

// Removes every object, monster, trap and effect of the level and clears its
// grids; the level is no longer live.
void empty_current_level();
