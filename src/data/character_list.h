#pragma once
// The saved-character list "global.svg" of the save directory and the
// start-up menu that picks a saved character or a new one.

#include <cstdint>

constexpr int CHARACTER_LIST_SIZE = 46;
constexpr int CHARACTER_LIST_NAME_SIZE = 40;
constexpr int CHARACTER_LIST_TEXT_SIZE = 256;

extern uint8_t character_list_alive[CHARACTER_LIST_SIZE];
extern char character_list_names[CHARACTER_LIST_SIZE][CHARACTER_LIST_NAME_SIZE];
extern char character_list_texts[CHARACTER_LIST_SIZE][CHARACTER_LIST_TEXT_SIZE];

// Reads the list, keeping only entries whose savefile exists; the number kept.
int character_list_read();
// Rewrites the list with the current character first.
void character_list_write();

// Returns with a character loaded, or with the base name "PLAYER" for a new
// one; Escape quits. Unless go_to_menu, the first living character and then
// "PLAYER" are tried quietly first.
void savefile_choice_menu(bool go_to_menu);
