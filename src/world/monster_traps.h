#pragma once
// The player's monster traps: what a monster on one meets; what a disarmed
// trap yields; magical disarming of a grid.

#include <cstdint>

struct object_entry;

// The trap power of the player's Burglary skill.
int monster_trap_power();
// What the monster trap in that slot does to the monster on its grid (the
// monster branch of hit_trap); true when it acted.
bool monster_meets_trap(int monster, int slot);
// Mode 1 a melee weapon, 2 a missile from the launcher, 3 a thrown object,
// against the monster on (y, x).
void monster_triggers_player_trap(int mode, int y, int x, const object_entry* object, const object_entry* launcher,
                                  int power, const char* monster_name);

// The scroll, potion, food and device effects of a trap's load (the
// routines of the objects that go off, with the trap as their source);
// start-up points them at the real ones; unset, nothing takes effect (a
// scroll is then not used up). The device spends its charge or recharge.
extern bool (*trap_scroll_effect_hook)(int y, int x, const object_entry* scroll);
extern void (*trap_potion_smash_hook)(int y, int x, const object_entry* potion);
extern void (*trap_mushroom_burst_hook)(int y, int x, const object_entry* food);
extern void (*trap_device_effect_hook)(int power, int y, int x, object_entry* device);

// Objects salvaged from the disarmed trap in that slot of the trap list;
// true when something was made.
bool salvage_disarmed_trap(int y, int x, int slot);
// Magical disarming of one grid; true when the player noticed something (the
// flash, a trap going off, a chest clicking or going off).
bool magic_disarm_grid(int y, int x, int power);

// Points the disarm command's and the projections' hooks at the routines above.
void install_monster_trap_hooks();
