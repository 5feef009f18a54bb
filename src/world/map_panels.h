#pragma once
// The map panel: its size, steps, placement and keeping the player in view.

// Sets map_view_cols and map_view_rows from the space the screen offers.
void set_map_view_size(int columns, int rows);
// 11, 22 or 33, from the size of the window that shows the map.
int panel_step_across();
int panel_step_down();
// Places the panel (clamped to the level); true when it changed.
bool move_map_panel(int top, int left);
// Moves the panel in whole steps until (y, x) is inside; true when it changed.
bool scroll_panel_to_grid(int y, int x);
// Moves the panel one step in a keypad direction; true when it changed.
bool shift_map_panel(int direction);
// After a move in direction (0 forces the general check, 5 none); locating is
// set only by the locate command. True when the panel changed.
bool keep_player_in_view(int direction, bool locating);
