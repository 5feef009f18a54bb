#pragma once
// The program's start: the library path, the command line, the quit hook,
// the display module, the data initialisation, then the score list or the game.

#include <cstdint>

// Shows the high-score list from entry start, count entries, highlighting
// entry highlight (-1 none), reading score_file_handle. Filled at start-up
// with the high-score list; unset, -s shows only its closing prompt.
extern void (*show_hall_of_fame_hook)(int start, int count, int highlight);

// What runs after the start-up key wait, given the "-n" request: the game
// (run_game). The program then frees everything and ends. Unset (as in the
// start-up probe), it ends right after the wait.
extern void (*play_game_hook)(bool new_character);

// The first quit hook: destroys every active terminal window, last slot first.
void close_all_terminals(const char* msg);

// Never returns: every path ends in quit_with.
[[noreturn]] void start_program(int argc, char** argv);
