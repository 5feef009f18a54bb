#pragma once
// The play loop over levels.

#include <cstdint>

// Set while a game is being played (after the character is loaded or made).
extern uint8_t game_in_progress;

// Game turns since the game began.
extern int32_t turn;

// The noise monsters hear this turn.
extern int32_t noise_total;

// Earlier lives of this character line (from its savefile).
extern uint16_t lives_count;

// The one entry from start-up into play: choose or create a character, bind
// it, then one level after another until death or quitting.
void run_game(bool new_character);

// The victory screen for the death of a monster race (767 or 768).
void show_victory_text(int race);

// "-o" then "-r": the roguelike keys win when both are given.
void apply_key_set_requests();
// True when a death stands; a Beginner or wizard-mode character is asked "Die?".
bool accept_death();
// Restores a dead character in the town (the refusal of death).
void cheat_death();
