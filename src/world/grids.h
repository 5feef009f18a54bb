#pragma once
// Grid routines: darkness, features, nearby grids, the temporary grids and sorting.

#include "state/grids.h"

// The player's grid is neither torch-lit nor glowing.
bool player_grid_dark();
// 0..100: how dark the player's surroundings are within radius (at most 3).
int surrounding_darkness_percent(int radius);
// The feature is not permanent and no object of the pile is an artifact.
bool grid_is_clearable(int y, int x);
// The only way to change a grid's terrain: keeps `transparent` in step and,
// while a level is live, remembers and redraws the grid. A feature outside
// the loaded terrain table leaves the grid unchanged.
void set_grid_feature(int y, int x, int feature);
// A random grid within distance of an interior grid (y, x) that (y, x) can
// see; out parameters are left alone when (y, x) is not in the interior.
void pick_nearby_visible_grid(int* out_y, int* out_x, int y, int x, int distance);
// Lists and marks the grid unless it is marked already, room_only is set
// and it is not a room grid, it lies outside the level, or the list is full.
void add_temp_grid(int y, int x, bool room_only);
// Unmarks every listed grid and empties the list.
void clear_temp_grids();
// Flood fill from (y, x) through transparent grids; walls are listed but do
// not spread. With max_distance nonzero, grids at that distance or more do
// not spread.
void spread_temp_grids(int y, int x, int max_distance, bool room_only);
// Quicksort of elements p..q whose pivot is whatever element stands at index
// p. Ties come out in this algorithm's own order, which callers rely on.
void quick_sort_range(void* u, void* v, int p, int q);
// Sorts elements 0..n-1 with the installed hooks.
void sort_with_hooks(void* u, void* v, int n);

// The angle of keypad direction 1..9 (not 5), else the angle from (y1, x1) to
// (y2, x2); -1 when there is no target (y2 or x2 is 0).
int32_t angle_between_grids(int32_t y1, int32_t x1, int32_t y2, int32_t x2, int32_t direction);

// The grid within 20 of (y, x) on the level whose angle from it is nearest the
// given one; (y, x) itself when none is within 60. Returns false, leaving the
// outputs untouched, for an angle outside 0..239.
bool grid_near_angle(int32_t angle, int32_t y, int32_t x, int32_t* out_y, int32_t* out_x);
