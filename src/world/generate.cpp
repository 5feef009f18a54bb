#include "world/generate.h"

uint8_t level_is_live = 0;
