#pragma once
// One turn of the player: the light, floor lights, the interruption by a
// key, one command that takes time, then monster visibility, noise, the
// sound flow and the scent.

#include <cstdint>

void process_player_turn();
// The player's least noise for the turn.
int player_noise_floor();
