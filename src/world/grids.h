#pragma once
// The current level's grids and their geometry.

#include <cstdint>

// Columns and rows in use on the current level (66 x 22 in the town, at most 154 x 88).
extern uint8_t level_width;
extern uint8_t level_height;
