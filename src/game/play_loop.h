#pragma once
// The play loop over levels.

#include <cstdint>

// Set while a game is being played (after the character is loaded or made).
extern uint8_t game_in_progress;

// Game turns since the game began.
extern int32_t turn;

// Earlier lives of this character's line: raised when a dead character's
// savefile starts a new one.
extern uint16_t lives_count;

// The player's current noise, which monsters hear.
extern int32_t noise_total;
