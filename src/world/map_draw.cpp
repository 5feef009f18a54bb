#include "world/map_draw.h"

uint8_t map_in_map_window = 0;
