#pragma once
// The play loop over levels.

#include <cstdint>

// Set while a game is being played (after the character is loaded or made).
extern uint8_t game_in_progress;

// Game turns since the game began.
extern int32_t turn;

// The noise monsters hear this turn.
extern int32_t noise_total;
