#pragma once
// The slow upkeep of one monster on every tenth game turn: auras, the
// Black Breath, senses, regeneration, sleep, the timed states, wariness,
// holy fear, foe jitter and the health bar.

// Digits that turn the game turn into a repeatable value 0..99 for regeneration.
extern const int regeneration_digits[10];

// Runs the upkeep of the monster in the slot (the scheduler calls it before
// the monster's energy gain when the game turn is a multiple of 10).
void monster_upkeep(int index);
