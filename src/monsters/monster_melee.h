#pragma once
// A monster's blows: against the player and against another monster, with
// the critical roll of a blow and the armour's share of its damage.

#include <cstdint>

struct dungeon_monster;
struct object_entry;

// False when the race has NEVER_BLOW (nothing happens); the target grid is the player's.
bool monster_melee_attack(dungeon_monster* m, int y, int x);
void monster_melee_monster(int attacker, dungeon_monster* m, int y, int x);
// Critical level 0..8 of a blow of maximum damage `maximum`.
int monster_blow_critical(int maximum, int damage, int effect);
void reduce_damage_by_armour(int* damage, int armour);
// The cut and the stun a blow of that critical level gives (0 for level 0).
int critical_cut_amount(int level);
int critical_stun_amount(int level);

// Routines of the effect modules, unset = nothing happens:
// quake_area (an earthquake around the grid); start-up points it there.
extern void (*quake_area_hook)(int y, int x, int radius);
// mushroom_burst_effect (who 0 a monster eating, -1 the player's throw):
// food bursting on a grid; start-up points it at the real routine.
extern bool (*mushroom_burst_hook)(int who, int y, int x, const object_entry* food);
// random_blink_player; true when the player was moved. Start-up points this
// hook and the next ones at the real routines; unset, nothing happens.
extern bool (*random_blink_player_hook)(int monster);
// magical_disenchant, drain_pack_charges (returns the energy),
// disease_player, decrease_stat and the four element routines (0..3).
extern void (*magical_disenchant_hook)(int power);
extern int (*drain_pack_charges_hook)(int level);
extern void (*disease_player_hook)(int power);
extern void (*decrease_stat_hook)(int stat, const char* message, const char* sustained);
extern void (*element_damage_player_hook)(int element, int amount, const char* cause);
