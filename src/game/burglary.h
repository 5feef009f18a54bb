#pragma once
// Actions of the alter command on a grid next to the player that need a
// burglar's hands: setting a monster trap.

// One turn of work on a monster trap at (y, x) in that direction; false when
// it cannot be set (nothing was done). Three turns on the same grid set it.
bool set_monster_trap(int y, int x, int direction);
