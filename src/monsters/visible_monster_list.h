#pragma once
// The list of the monsters the player can see, drawn into a sub-window.

// stand-in: the visible-monster list comes with monster recall; until then
// nothing is drawn, and the position asked for is kept for the tests.
void show_visible_monsters(int row, int column, bool follow_with_objects);
extern int visible_monster_list_row;
extern int visible_monster_list_column;
