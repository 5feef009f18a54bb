#pragma once
// The grids a light of radius 0..5 reaches, and marking them lit.

#include <array>
#include <cstdint>

constexpr int LIGHT_OFFSET_COUNT = 89;
constexpr int LIGHT_CONDITION_LIMIT = 8;
constexpr int LIGHT_MAX_RADIUS = 5;

struct light_offset_entry {
    int8_t dy;
    int8_t dx;
    uint8_t condition_count;
    // Grids that must be transparent for the light to reach (dy, dx).
    std::array<std::array<int8_t, 2>, LIGHT_CONDITION_LIMIT> conditions;
};

// Ordered by distance; the first 1, 9, 21, 37, 61 and 89 lie within radius 0..5.
extern const std::array<light_offset_entry, LIGHT_OFFSET_COUNT> light_offsets;

// Entries within radius r (0..5).
int light_offsets_within(int radius);

extern int player_lit_grid_count;

// Lights the grids a light of the radius at (y, x) reaches: torch_lit, listed
// in player_lit_grids and redrawn.
void mark_grids_in_radius(int y, int x, int radius);
