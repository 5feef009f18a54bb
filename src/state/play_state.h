#pragma once
// The play-state globals every layer reads: the turn counters, whether a
// game is being played, the noise of the turn, who causes the effect being
// applied, and the requests of the command line.

#include <csignal>
#include <cstdint>

// Set while a game is being played (after the character is loaded or made).
extern uint8_t game_in_progress;

// Game turns since the game began.
extern int32_t turn;

// The noise monsters hear this turn.
extern int32_t noise_total;

// Earlier lives of this character line (from its savefile).
extern uint16_t lives_count;

// Noise added by actions since the player's last turn.
extern int32_t pending_noise;
// While set, the detection marks of monsters go at the next player turn.
extern uint8_t clear_monster_marks_next_turn;

// Who caused the effect being applied; -1 nobody. Reset after every player
// command.
extern int16_t effect_source_code;

// Requests from the command line, read by the parts that honour them.
extern uint8_t request_wizard_mode;
extern uint8_t request_roguelike_keys;
extern uint8_t request_original_keys;
extern uint8_t request_fiddle_mode;
extern int request_sound_mode;
extern int request_graphics_mode;  // 1 unless -g asks for 2

// The display module in use ("ibm"); null until it is open.
extern const char* system_name;

// "scores.raw" while the score list is shown; -1 otherwise.
extern int score_file_handle;

// The map is drawn in its own window (terminal window 1) instead of the main screen.
extern uint8_t map_in_map_window;

// Set while a sub-window shows the messages, so that the message line does
// not wait at "(+)"; recomputed by the sub-window refresh.
extern uint8_t messages_in_subwindow;

// Set by a successful save; the key reader clears it when it waits for a key.
// The signal handlers do nothing while it is set.
extern uint8_t character_saved;
// Interrupts since the last key; written by the interrupt handler.
extern volatile std::sig_atomic_t interrupt_count;

// The level being played: 0 while a level is built or loaded (terrain changes
// are neither remembered nor drawn), 1 once it is complete.
extern uint8_t level_is_live;
// 0..10, an index into level_feeling_text.
extern uint8_t level_feeling;
// Set when a build starts; the level loop announces the feeling and clears it.
extern uint8_t feeling_pending;
// The game turn at the end of the last build.
extern int32_t level_start_turn;
// The character's town layout seed (below 2 to the 28th).
extern uint32_t town_seed;
