#pragma once
// Routines of later modules that the player's melee calls, behind hooks.

struct dungeon_monster;

// The hafted weapon's stunning bolt of range 1 from the player's grid.
void melee_stun_bolt(dungeon_monster* m, int power);

// Pushing a monster away (thrust_away); start-up points it and the next
// hook at the real routines; unset, the monster stays.
extern void (*melee_thrust_away_hook)(int monster, int distance);

// The element damage routines of the player (acid, lightning, fire, cold:
// 0..3); unset, the projection stage's element hook.
extern void (*melee_element_damage_hook)(int element, int amount, const char* message, const char* cause);
