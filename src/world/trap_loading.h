#pragma once
// The loading screen of the player's monster traps.

// The monster trap on the grid: the player loads it, takes objects back or
// asks to disarm it. -1 to disarm, 1 when the load changed, else 0 (also
// when the grid has no monster trap).
int load_monster_trap(int y, int x);
