#pragma once
// Effects fired from the player in one keypad direction (5: the current
// target), range 20. Each returns whether the player noticed anything.

#include <cstdint>

// The launcher of these wrappers: player_bolt_or_beam_by_flag (tests put a
// double in).
extern bool (*directional_launcher)(int kind, int direction, int damage, int range, uint32_t extra_flags);

// A beam of weak light, 4d5 rolled on each call, that also lights the grids.
bool light_line(int direction);
bool drain_life_bolt(int direction, int damage);
bool heal_monster_bolt(int direction, int amount);
bool haste_monster_bolt(int direction);
bool slow_monster_bolt(int direction, int power);
bool sleep_monster_bolt(int direction, int power);
bool confuse_monster_bolt(int direction, int power);
bool poly_monster_bolt(int direction, int power);
bool clone_monster_bolt(int direction);
bool scare_monster_bolt(int direction, int power);
bool curse_monster_bolt(int direction, int damage);
bool teleport_monster_bolt(int direction);
bool teleport_monster_to_player_bolt(int direction);
// Reaches evil monsters only.
bool smite_evil_bolt(int direction, int damage);
// Two shots: a dispel of demons and undead, then a scare of evil.
bool holy_word_bolt(int direction, int power);
bool dispel_monster_bolt(int direction, int damage);
