#pragma once
// Timed waits and the sound and music requests to the display.

#include <cstdint>

// 0 lets no sound request through; any other value lets sounds through, and 2
// or 3 music as well.
extern int32_t sound_mode;

// Waits ms milliseconds (nothing for 0 or less).
void term_delay(int ms);
void play_sound(int message_type);
void play_music(int track);
