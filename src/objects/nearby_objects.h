#pragma once
// The sub-window list of the objects the player can see, in columns, each
// with its map symbol.

// The width of one column of a sub-window list: width / ((width + 20) / 40),
// the whole width for windows too narrow for that (under 20 columns).
int subwindow_column_width(int width);

// Draws into the current window from (row, column); at (0, 0) the window is
// cleared first. follow_with_monsters draws the visible-monster list after it.
void show_nearby_objects(int row, int column, bool follow_with_monsters);
