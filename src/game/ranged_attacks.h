#pragma once
// Firing from the launcher and throwing by hand: the aimed path with its
// deviation, the flight, the hits and the landing.

struct object_entry;

// Fills the projection path from (y0, x0); the target grid is read and
// written back. direction 5 uses a valid target, 1..9 aims ten steps that way.
void aim_missile_path(int range, int y0, int x0, int* target_y, int* target_x, int direction, int spread);

// 'f' and 'v'; they set command_energy only when something left the hand.
void fire_missile_command();
void throw_object_command();

