#pragma once
// Routines of other modules that the projection stages call, reached through
// hooks so that tests can put doubles in. Those marked stand-in start on a
// small stand-in of this module (or nothing) until the module that owns the
// routine is merged and the hook is pointed at the real one.

#include <cstdint>

struct object_entry;

// Damage to monsters and death; points at damage_monster. True when it died.
extern bool (*projection_damage_monster_hook)(int monster, int caster, int damage, bool* became_afraid,
                                              const char* death_message);
// The pain message of a monster hurt without a note (report_monster_pain).
extern void (*projection_monster_pain_hook)(int monster, int damage, bool became_afraid);
// The play loop's pending noise (tests may point it elsewhere).
extern int32_t* projection_pending_noise;
// The player's dodging value on a scale: dodge_skill_value (tests fix it).
extern int (*projection_dodge_value_hook)(int scale);
// The four element attacks on the player (element 0 acid, 1 lightning,
// 2 fire, 3 cold): acid_damage_player and its siblings.
extern void (*projection_element_damage_hook)(int element, int amount, const char* message, const char* cause);
// The displacement routines; start-up points them at the real ones
// (install_effect_routine_hooks); unset, nobody moves.
extern void (*projection_random_teleport_hook)(int distance, int mode, int strength);
extern void (*projection_teleport_to_hook)(int y, int x, int mode);
extern void (*projection_thrust_away_hook)(int caster, int y, int x, int distance);
extern void (*projection_nexus_scramble_hook)(int y, int x, int power);
extern void (*projection_blink_monster_hook)(int monster, int distance, int mode);
// The player effects; start-up points them at the real ones; unset, nothing.
extern void (*projection_decrease_stat_hook)(int stat, int steps, const char* message);
extern void (*projection_lose_memories_hook)(const char* message);
extern void (*projection_disenchant_hook)(int power);
extern void (*projection_disease_hook)(int power);
// Harm to carried objects (damage_carried_objects); unset, nothing is harmed.
extern int (*projection_damage_carried_hook)(bool (*test)(const object_entry&), int chance, int strength);
// Magic disarming of a grid (magic_disarm_grid).
extern bool (*projection_disarm_grid_hook)(int y, int x, int power);
// A floor scroll read and a floor device set off at the grid (by nobody:
// trap_scroll_effect and trap_device_effect); start-up points them at the
// real routines; unset, nothing happens.
extern bool (*projection_trap_scroll_hook)(object_entry* scroll, int y, int x);
extern bool (*projection_trap_device_hook)(object_entry* device, int y, int x, int power);
// A fetched object handed to the player (into the pack, or at the player's
// feet; true when taken) and a door jammed shut; unset, the object stays
// where it is and no door is jammed.
extern bool (*projection_hand_object_hook)(const object_entry* o);
extern void (*projection_jam_door_hook)(int y, int x);

// Puts every hook back on its default (the pain message off).
void reset_projection_hooks();
