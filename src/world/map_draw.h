#pragma once
// Map memory and drawing of the map.

#include <cstdint>

// The map is drawn in its own window (terminal window 1) instead of the main screen.
extern uint8_t map_in_map_window;

// Adds a seen grid to the player's map memory.
void remember_grid(int y, int x);
// Draws one grid when it lies in the map panel.
void redraw_grid(int y, int x);
