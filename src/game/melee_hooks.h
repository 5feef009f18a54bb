#pragma once
// Routines of later modules that the player's melee calls, behind hooks.

struct dungeon_monster;

// The hafted weapon's stunning bolt of range 1 from the player's grid.
void melee_stun_bolt(dungeon_monster* m, int power);

// stand-in: pushing a monster away (thrust_away) is not built; unset, the
// monster stays.
extern void (*melee_thrust_away_hook)(int monster, int distance);

// stand-in: the element damage routines of the player (acid, lightning,
// fire, cold: 0..3) are not built; unset, damage_player with the message.
extern void (*melee_element_damage_hook)(int element, int amount, const char* message, const char* cause);
