#pragma once
// The n-th closest monster to a grid.

// n counts from 1 (0 also means the closest); writes (0, 0) when there is none.
void nth_closest_monster(int n, int y, int x, int* out_y, int* out_x, bool visible_only);
