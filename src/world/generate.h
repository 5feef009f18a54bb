#pragma once
// Globals of the level-generation driver and the driver itself.

#include <cstdint>

#include "state/play_state.h"

// Accumulated while building: vaults, pits, good objects and out-of-depth
// monsters add to it.
extern int16_t level_rating;
// Forces feeling 1.
extern uint8_t ghost_on_level;

constexpr int LEVEL_FEELING_COUNT = 11;
extern const char* const level_feeling_text[LEVEL_FEELING_COUNT];

// The feeling for a rating at a depth (0 in the town, 1 with a ghost).
int feeling_for_rating(int rating, int depth, bool ghost);

// Builds the level for player->dungeon_level (and the gate flag).
void make_level();
// The perception check on arrival; called only by make_level.
void sense_level_danger();
