#pragma once
// Globals of the level-generation driver.

#include <cstdint>

// 0 while a level is built or loaded (terrain changes are neither remembered
// nor drawn), 1 once it is complete.
extern uint8_t level_is_live;
