#pragma once
// The character's savefile state: its name and path, and the name prompt.

#include <cstddef>
#include <cstdint>

// Set after a successful load of a savefile in this run.
extern uint8_t character_loaded;
// A character exists and is bound to its savefile.
extern uint8_t character_ready;

// The save directory joined with the base name; empty when that (with
// ".new" appended) would not fit.
constexpr size_t SAVEFILE_PATH_SIZE = 256;
extern char savefile_path[SAVEFILE_PATH_SIZE];

// The longest full name kept, and the longest base name made from it.
constexpr int FULL_NAME_LIMIT = 30;
constexpr int BASE_NAME_LIMIT = 8;

// Cuts the full name to 30 characters and gives an empty base name
// "PLAYER"; with_path rebuilds the base name from the full name (letters
// and digits, plain forms of 8-bit letters, '_' for the rest, at most 8)
// and sets savefile_path.
void derive_savefile_name(bool with_path);

// The save directory joined with a name read from outside (refused as
// join_path_checked refuses); 0, or -1 with an empty out.
int join_save_path(char* out, size_t size, const char* name);

// True for a base name derive_savefile_name could make: 1 to 8 letters,
// digits and '_'.
bool valid_base_name(const char* name);

// Asks for the character's name on row 0 (31 characters, prefilled with the
// full name); Escape keeps the old name. Before a character is bound (or
// with change_save_names) a name whose savefile exists must be confirmed.
void prompt_player_name();
