#pragma once
// Where an afraid or lurking monster goes to get out of the player's sight,
// or its turning to fight when cornered.

// True with a grid in (y, x), or false. At a distance of 25 or more the
// answer is false and nothing is written. A grid found by the local search,
// or a shifted hiding place, also becomes the monster's target grid.
bool monster_seek_escape_grid(int index, int* y, int* x);
