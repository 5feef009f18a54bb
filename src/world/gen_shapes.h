#pragma once
// Free-form shapes of the generator: starbursts (cave rooms, pools, groves,
// rubble patches and mineral veins), inner starbursts, mazes, and the
// terrain setter that spares room walls.

#include <array>
#include <cstdint>

constexpr int STREAMER_PATTERN_SIZE = 47;
extern const std::array<uint8_t, STREAMER_PATTERN_SIZE> streamer_pattern;

constexpr int STARBURST_MAX_ARCS = 45;
// The ragged outline of a blast of size x size grids (the starburst's arc
// list, never circular) into start[] and radius[]; the number of arcs.
int make_ragged_blast_outline(int size, int* start, int* radius);
bool build_starburst(int y1, int x1, int y2, int x2, bool lit, int feature, bool special);
void dig_mineral_vein(int feature, int rate);
bool build_inner_starburst(int y1, int x1, int y2, int x2, int feature);
void build_maze(int y1, int x1, int y2, int x2, int wall, int floor);
void set_feat_guarded(int y, int x, int feature);
