#include "game/play_loop.h"

uint8_t game_in_progress = 0;
int32_t turn = 0;
int32_t noise_total = 0;
