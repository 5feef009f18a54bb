#pragma once
// Globals of the level-generation driver.

#include <cstdint>

// 0 while a level is built or loaded (terrain changes are neither remembered
// nor drawn), 1 once it is complete.
extern uint8_t level_is_live;

// Accumulated while building: vaults, pits, good objects and out-of-depth
// monsters add to it.
extern int16_t level_rating;
// The level feeling 0..10 of the current level, and whether it is still held back.
extern uint8_t level_feeling;
extern uint8_t feeling_pending;
