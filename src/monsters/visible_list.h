#pragma once
// The list of the monsters the player sees, by race, in columns of the
// current window.

// Draws from (row, col); at (0, 0) the window is cleared first. With
// with_objects the nearby-object list follows where the monsters left off.
void show_visible_monsters(int row, int col, bool with_objects);
