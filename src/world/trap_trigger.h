#pragma once
// Setting off the traps of a grid: on the player (stepping on it, a failed
// disarm) and on monsters (glyphs and the player's monster traps).

#include <cstdint>

// who < 0 the player, who >= 1 a monster index. True when a trap acted for
// the player, or a monster trap acted on the monster.
bool hit_trap(int who, int y, int x);
// The hit roll of darts and murder holes: 5..95 percent; leaves quick mode off.
bool trap_hits_player(int power);

// Points the monster module's hit_trap_hook at hit_trap.
void install_trap_trigger_hooks();

// Elements of trap_element_damage_player_hook.
constexpr int TRAP_ELEMENT_ELECTRICITY = 0;
constexpr int TRAP_ELEMENT_COLD = 1;
constexpr int TRAP_ELEMENT_FIRE = 2;
constexpr int TRAP_ELEMENT_ACID = 3;

// The element routines that apply resistances (shock, cold, fire, acid
// damage to the player); start-up points this hook and the stat, disease,
// memory, charge, scramble and teleport hooks below at the real routines.
// Unset, the damage is dealt as it is.
extern void (*trap_element_damage_player_hook)(int element, int damage, const char* message, const char* cause);
// Lowering a stat by steps (maximum kept); unset, nothing is lost.
extern void (*trap_lower_stat_value_hook)(int stat, int steps, bool maximum);
// Infecting the player; gives the damage to deal. Unset, the damage is
// unchanged.
extern int (*trap_disease_player_hook)(int damage);
// The hex outcomes; unset, each does nothing.
extern void (*trap_lose_memories_hook)();
extern void (*trap_drain_pack_charges_hook)(int power);
// Discharging the pack's devices (pack_devices_discharge); unset, nothing.
extern void (*trap_pack_devices_discharge_hook)(int power);
extern void (*trap_scramble_stats_hook)(int power);
// Teleporting the player; unset, the player stays.
extern void (*trap_random_teleport_player_hook)(int distance);
// The area wreck (power = depth) and the earthquake (wreck_area and
// quake_area; start-up points them there); unset, the level is unchanged.
extern void (*trap_wreck_area_hook)(int y, int x, int depth);
extern void (*trap_quake_area_hook)(int y, int x, int radius);
// What a monster trap in the given trap slot does to the monster on its
// grid; true when it acted. Unset, a monster trap does nothing.
extern bool (*monster_trap_acts_hook)(int monster, int slot);
