#pragma once
// Running: step after step in one direction, following corridors, until
// something deserves the player's attention.

#include <array>
#include <cstdint>

// The eight directions in turning order, repeated; the next entry turns 45
// degrees left of the direction of travel, the previous one right.
extern const std::array<uint8_t, 17> run_direction_cycle;
// Where each direction 0..9 stands in that cycle (0 for 0 and 5).
extern const std::array<uint8_t, 10> run_cycle_position;

// 1..9 (not 5) starts a run in that direction; 0 takes the next step of the
// run under way. Any other direction does nothing.
void continue_running(int direction);

// The neighbour of (y, x) in the direction lies inside the level, is a wall
// and is remembered.
bool run_grid_blocked(int direction, int y, int x);
// The neighbour of (y, x) in the direction lies outside the level or is not
// remembered.
bool run_grid_unknown(int direction, int y, int x);

// '.': run in a direction the player chooses.
void run_command();
