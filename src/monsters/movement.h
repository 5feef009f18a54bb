#pragma once
// How a monster gets toward the grid its turn chose: its combat mode and
// distance, the scent and the sound flow, how likely it is to get into a
// grid, the stepping rules with their direction rows, and what a confused
// monster blunders into.

#include <array>
#include <cstdint>

#include "state/grids.h"

struct dungeon_monster;

// The neighbour order of every monster scan: S, N, E, W, SE, SW, NE, NW, then the grid itself.
inline constexpr const std::array<grid_offset, 9>& adjacent_grid_order = direction_offsets_ddd;

// Twenty rows of eight keypad directions: a primary direction, its two
// neighbours at 45, 90 and 135 degrees, then the opposite one. Rows d and
// d + 10 differ in which side comes first; rows 0, 5, 10 and 15 are unused.
extern const std::array<std::array<uint8_t, 8>, 20> direction_try_order;

// Sets the monster's mode and preferred range.
void monster_choose_range(int index);

// The age of the player's scent on a grid; -1 outside the level or where there is none.
int scent_age_at(int y, int x);
// Whether the monster can track the player by the scent on its own grid.
bool monster_smells_player(const dungeon_monster& m);

// Percent 0..100 that the monster gets into the grid this turn; force is set
// when a closed door there would rather be bashed than opened.
int monster_move_chance(const dungeon_monster& m, int y, int x, bool* force);

// The grid to head for when following sound or scent; (y, x) is left as it
// stands (the caller puts the monster's own grid there) when nothing qualifies.
void monster_follow_flow(const dungeon_monster& m, int* y, int* x);

// A confused monster blunders toward the grid; true when it died of it.
bool monster_confused_stumble(int index, int y, int x);

// The stepping rules: from the working target and the afraid flag to one
// step (or attack) or to nothing.
void monster_step_toward(int index, int target_y, int target_x, bool afraid);

// Keypad direction 1..9 of a step (signs only), 5 for none.
int keypad_direction_of(int dy, int dx);
