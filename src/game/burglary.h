#pragma once
// Actions of the alter command on a grid next to the player that need a
// burglar's hands: stealing from a monster and setting a monster trap.

// One turn of work on a monster trap at (y, x) in that direction; false when
// it cannot be set (nothing was done). Three turns on the same grid set it.
bool set_monster_trap(int y, int x, int direction);

#include <array>

// Short cries of a robbed monster that notices the thief.
constexpr int VICTIM_OUTCRY_COUNT = 20;
extern const std::array<const char*, VICTIM_OUTCRY_COUNT> victim_outcries;

// Tries to steal from the monster on the adjacent grid.
void steal_from_monster(int y, int x);

