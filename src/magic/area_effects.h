#pragma once
// Effects on whole areas of the level.

// Lights the room that holds the grid and rouses its sleepers.
void light_room(int y, int x);
// The player's light: "You are surrounded by white light." unless blind, a
// weak light ball on the player's grid, then light_room there. Always true.
bool light_area(int damage, int radius);
// Darkens the room that holds the grid: it stops glowing and its open
// grids are forgotten (walls stay remembered).
void darken_room(int y, int x);
// The player's darkness: "Darkness surrounds you." unless blind, a weak
// darkness ball on the player's grid, then darken_room there. Always true.
bool darken_area(int damage, int radius);
// Counts the glowing, transparent grids within radius that (y, x) sees,
// outer ring first; with drain they stop glowing and are forgotten. pace
// above 0 paces each ring by the delay factor, 0 or below more slowly.
// Writes the phrase for the count into text (bounded by text_size; null
// or 0 writes nothing) and returns the count.
int drain_area_light(int pace, int y, int x, int radius, char* text, int text_size, bool drain);
// A staircase on the player's grid ("The object resists the spell." where
// the grid cannot be cleared).
void create_stairs();
// Random traps on the passable grids around (y, x), radius 1.
bool project_around_at_type106(int y, int x);
