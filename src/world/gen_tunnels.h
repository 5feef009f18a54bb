#pragma once
// Tunnels between the rooms of a dungeon level.

void correct_dir(int* dy, int* dx, int y1, int x1, int y2, int x2);
void turn_toward_target(int* dy, int* dx, int y1, int x1, int y2, int x2);
void tunnel_pick_dir(int* dy, int* dx, int y, int x);
// The 0-based room of the block holding the grid, -1 for a free block or a
// block outside the block map.
int room_index_at(int y, int x);
void try_door(int y, int x);
void dig_tunnel_between_rooms(int from, int to);
