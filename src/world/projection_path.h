#pragma once
// The path that bolts, beams, balls and missiles follow, traced over the
// view tables so that it reaches the grids the view puts in line of fire.

#include <array>
#include <cstdint>

constexpr int PROJECTION_PATH_MAX = 128;

// Grid codes of the last traced path, one per step (the start not included).
extern std::array<uint16_t, PROJECTION_PATH_MAX> projection_path;
// Per step: 0 clear, 1 a creature (avoiding creatures), 2 blocked, plus 100
// outside the player's line of fire.
extern std::array<uint8_t, PROJECTION_PATH_MAX> projection_path_score;
extern int32_t projection_path_length;

// Traces from (y1, x1) towards (*y2, *x2) for at most range steps (one more
// per bend inserted) with projection_flags bits; writes the last grid back.
// The number of steps, negated when the path passed a creature; 0 for no path.
int trace_projection_path(int range, int y1, int x1, int* y2, int* x2, uint32_t flags);

// 0 the target cannot be reached, 1 it can, 2 it can and (stopping at or
// avoiding creatures) no creature is in the way. Leaves the path buffer as
// it found it.
int projection_reaches(int y1, int x1, int y2, int x2, uint32_t flags);
