#pragma once
// Closing the game, ghost files, the death menu and signals.

#include <csignal>
#include <cstdint>

// Raised while finish_game runs, so that it is never entered twice.
extern uint8_t game_finishing;
// Raised once the end's save of a dead character has been made.
extern uint8_t game_end_saved;

// The end of every game: the ghost, the victory picture, the save, the score
// entry and the death menu for a dead character; the save and the prediction
// for one who quit alive.
void finish_game();
// The unattended end of a dead character (no pictures, no menu): ghost,
// save, identification and score.
void finish_game_unattended();
// Writes the ghost file; true when one was written.
bool write_ghost_file();

// The routine through which the handlers are installed (tests replace it).
extern void (*signal_hook)(int signal, void (*handler)(int));
void install_signal_handlers();
// The handlers only record the signal; this does the work at a safe point.
void service_pending_signals();
void interrupt_handler(int signal);
void fatal_signal_handler(int signal);

// Fills two hooks: the machine's lost input (a game in progress that was not
// saved since the last key is saved as at its end, then the program quits with
// the machine's reason, adding "The game was saved." after a save) and the
// quick start's load of the previous character.
void install_savefile_hooks();
