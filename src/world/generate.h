#pragma once
// Globals of the level-generation driver and the driver itself.

#include <cstdint>

// 0 while a level is built or loaded (terrain changes are neither remembered
// nor drawn), 1 once it is complete.
extern uint8_t level_is_live;

// Accumulated while building: vaults, pits, good objects and out-of-depth
// monsters add to it.
extern int16_t level_rating;
// 0..10, an index into level_feeling_text.
extern uint8_t level_feeling;
// Forces feeling 1.
extern uint8_t ghost_on_level;
// Set when a build starts; the level loop announces the feeling and clears it.
extern uint8_t feeling_pending;
// The game turn at the end of the last build.
extern int32_t level_start_turn;
// The character's town layout seed (below 2 to the 28th).
extern uint32_t town_seed;

constexpr int LEVEL_FEELING_COUNT = 11;
extern const char* const level_feeling_text[LEVEL_FEELING_COUNT];

// The feeling for a rating at a depth (0 in the town, 1 with a ghost).
int feeling_for_rating(int rating, int depth, bool ghost);

// Builds the level for player->dungeon_level (and the gate flag).
void make_level();
// The perception check on arrival; called only by make_level.
void sense_level_danger();
