#pragma once
// Destruction, a collapsing ceiling and earthquakes.

// Turns every grid within the radius (but vaults, permanent features, the
// player's grid and, unless destroy_centre, the centre) into fresh rock or
// floor, removing monsters and objects.
void destroy_area(int y, int x, int radius, bool destroy_centre);
// Aimed: around a target in line of fire the player picks (false when the
// player cancels); not aimed: around a random visible grid near the player.
bool destroy_area_at_target(bool aimed);
// The ceiling caves in around the grid into rubble; false (nothing
// happens) in the town or for a grid outside the level.
bool wreck_area(int y, int x, int power);
// An earthquake around the grid, radius at most 12.
void quake_area(int y, int x, int radius);
