#include "world/map_draw.h"

uint8_t map_in_map_window = 0;

// stand-in: map memory is not kept yet.
void remember_grid(int, int) {}

// stand-in: grids are not drawn yet.
void redraw_grid(int, int) {}
