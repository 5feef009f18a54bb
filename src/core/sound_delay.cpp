/*
 * Turns waits, sounds and music into requests to the terminal, dropping those that the sound mode
 * or a non-positive time rules out.
 */
#include "core/sound_delay.h"

#include "core/terminal.h"

int32_t sound_mode = 0;

void term_delay(int ms) {
    if (ms > 0) terminal_send_request(term_request::delay, ms);
}

void play_sound(int message_type) {
    if (sound_mode != 0) terminal_send_request(term_request::play_sound, message_type);
}

void play_music(int track) {
    if (sound_mode == 2 || sound_mode == 3) terminal_send_request(term_request::play_music, track);
}
