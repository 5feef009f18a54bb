#include "world/grids.h"

uint8_t level_width = 0;
uint8_t level_height = 0;
