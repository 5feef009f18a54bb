#include "state/projection_looks.h"

// Empty until the basic pref file is read: nothing else fills it.
std::array<std::array<glyph_pair, LOOK_SHAPE_COUNT>, PROJECTION_LOOK_ROWS> projection_graphics{};
