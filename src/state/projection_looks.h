#pragma once
// How each projection kind is drawn in flight, set by pref "S:" lines.

#include <array>
#include <cstdint>

#include "state/glyphs.h"

constexpr int PROJECTION_LOOK_ROWS = 256;  // one per projection kind; row 0 is the default set

// The order of the five looks of a row.
enum projection_look_shape : uint8_t {
    LOOK_VERTICAL = 0,
    LOOK_HORIZONTAL = 1,
    LOOK_RISING = 2,   // up-right and down-left
    LOOK_FALLING = 3,  // down-right and up-left
    LOOK_BALL = 4,     // ball or blast grid
    LOOK_SHAPE_COUNT = 5,
};

// A colour of 0 stands for the projection kind's own colour.
extern std::array<std::array<glyph_pair, LOOK_SHAPE_COUNT>, PROJECTION_LOOK_ROWS> projection_graphics;
