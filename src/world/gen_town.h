#pragma once
// The town: a walled field of eight store buildings, the inn's entrance
// beside store 0, a down staircase under the player, and its residents.

// Steps of the fixed layout: walls, floor, stores, doors and the staircase
// drawn from town_seed in the quick mode; the main generator and the quick
// mode's state are left as they were. The staircase grid goes to y and x.
void lay_out_town(int* stair_y, int* stair_x);
// The whole town level (the dimensions already set), player and residents.
void make_town_level();
// Day when turn % 100000 <= 49999.
bool town_is_daytime();
