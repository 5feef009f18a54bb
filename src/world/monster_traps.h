#pragma once
// The player's monster traps: what a monster on one meets; what a disarmed
// trap yields; magical disarming of a grid.

// Objects salvaged from the disarmed trap in that slot of the trap list;
// true when something was made.
bool salvage_disarmed_trap(int y, int x, int slot);
// Magical disarming of one grid; true when the player noticed something (the
// flash, a trap going off, a chest clicking or going off).
bool magic_disarm_grid(int y, int x, int power);

// Points the disarm command's and the projections' hooks at the routines above.
void install_monster_trap_hooks();
