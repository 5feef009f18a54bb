#pragma once
// The play loop over levels.

#include <cstdint>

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
