#include "world/generate.h"

uint8_t level_is_live = 0;
int16_t level_rating = 0;
uint8_t level_feeling = 0;
uint8_t feeling_pending = 0;
