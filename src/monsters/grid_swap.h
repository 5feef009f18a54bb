#pragma once
// Exchanging whatever stands on two grids (nothing, a monster or the
// player): every teleport, swap and push goes through it.

void swap_grid_occupants(int y1, int x1, int y2, int x2);
