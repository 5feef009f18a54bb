#pragma once
// The library's sub-directory paths, the start-up initialisation of every
// data file, table and array in its fixed order, and the matching teardown.

// Frees any earlier paths, then builds lib_dir_root (a copy of path) and
// every sub-directory string as path + name. path ends with the separator.
void set_lib_paths(const char* path);
void free_lib_paths();

// The text padded to 60 columns on the main window's bottom row, shown at once.
void init_note(const char* text);

// Quits with the message and the hint that the library is missing or broken.
[[noreturn]] void lib_error_quit(const char* message);

// Checks the library, shows the news screen, creates the score file when it
// is missing, loads every data file and builds every start-up table. Returns
// only on success; every failure quits.
void game_data_init();
// Frees everything game_data_init and set_lib_paths made; init can run again.
void game_data_cleanup();
