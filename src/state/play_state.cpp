/*
 * Holds the storage and starting values of the shared play state; all initialisers are constants,
 * so the values are in place before any constructor or main runs.
 */
#include "state/play_state.h"

uint8_t game_in_progress = 0;
int32_t turn = 0;
int32_t noise_total = 0;
uint16_t lives_count = 0;

int32_t pending_noise = 0;
uint8_t clear_monster_marks_next_turn = 0;
int16_t effect_source_code = -1;

uint8_t request_wizard_mode = 0;
uint8_t request_roguelike_keys = 0;
uint8_t request_original_keys = 0;
uint8_t request_fiddle_mode = 0;
int request_sound_mode = 0;
int request_graphics_mode = 1;
const char* system_name = nullptr;
// Zero would not do for "none", since it is a valid file handle.
int score_file_handle = -1;

uint8_t map_in_map_window = 0;
uint8_t messages_in_subwindow = 0;
uint8_t character_saved = 0;
// This type lets a signal handler store a value that the interrupted code never reads
// half-written.
volatile std::sig_atomic_t interrupt_count = 0;

uint8_t level_is_live = 0;
uint8_t level_feeling = 0;
uint8_t feeling_pending = 0;
int32_t level_start_turn = 0;
uint32_t town_seed = 0;
