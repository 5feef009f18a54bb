#pragma once
// The character's savefile state and the name prompt.

#include <cstdint>

// Set after a successful load of a savefile in this run.
extern uint8_t character_loaded;
// A character exists and is bound to its savefile.
extern uint8_t character_ready;

// Asks for the character's name on row 0 (31 characters, prefilled with the
// full name); Escape keeps the old name.
void prompt_player_name();
