#pragma once
// Bashing chests and doors (with the yell) and the alter command, which
// picks the fitting action for a neighbouring grid.

// 'B'.
void bash_command();
// '+': allow_lock 1 without a count, 0 with one and from a step into a known
// door or trap.
void alter_command(int allow_lock);

// Points the dispatcher's and the step's alter hooks at alter_command, and
// the loading hook at load_monster_trap.
void install_alter_command();

// Stealing from the monster on the grid: steal_from_monster (tests may swap it).
extern void (*steal_from_monster_hook)(int y, int x);
// Loading a monster trap: 0 nothing done, -1 disarm it, else done; set to
// load_monster_trap by install_alter_command (unset, 0).
extern int (*load_monster_trap_hook)(int y, int x);
// Setting a monster trap, true to go on: set_monster_trap.
extern bool (*set_monster_trap_hook)(int y, int x, int direction);
