#pragma once
// Small interface commands of the play loop: redrawing everything and the
// level feeling.

#include <cstdint>

// Ctrl-R: redraws every window from scratch.
void redraw_everything();
// The level feeling; arrival is non-zero when called on arriving.
void announce_level_feeling(uint8_t arrival);
