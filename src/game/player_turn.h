#pragma once
// One turn of the player: the light, floor lights, the interruption by a
// key, one command that takes time, then monster visibility, noise, the
// sound flow and the scent.

#include <cstdint>

// Noise added by actions since the player's last turn.
extern int32_t pending_noise;
// While set, the detection marks of monsters go at the next player turn.
extern uint8_t clear_monster_marks_next_turn;

void process_player_turn();
// The player's least noise for the turn.
int player_noise_floor();
// Who caused the effect being applied; -1 nobody. Reset after every player
// command.
extern int16_t effect_source_code;
