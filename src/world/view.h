#pragma once
// Line of sight between two grids, the view tables built at start-up, and
// the view around the player: which grids are in view, seen and in the
// player's line of fire.

#include <array>
#include <cstdint>

constexpr int VIEW_TABLE_ENTRIES = 161;  // grids of one octant within view_radius
constexpr int VIEW_SLOPE_COUNT = 126;
constexpr int view_radius = 20;
constexpr int32_t view_slope_scale = 100000;

// One grid (y, x) of the first octant (0 <= y <= x).
struct view_table_entry {
    // The grid code offset of (y, x) mirrored into the eight octants:
    // (+y,+x), (+x,+y), (+x,-y), (+y,-x), (-y,-x), (-x,-y), (-x,+y), (-y,+x).
    std::array<int16_t, 8> grids{};
    // Slopes through the grid, highest word first (bits 96..125, 64..95,
    // 32..63, 0..31).
    std::array<uint32_t, 4> slope_bits{};
    // For the line of fire: the slope through the centre, or the nearest
    // slopes below and above it.
    uint8_t centre_slope_low = 0;
    uint8_t centre_slope_high = 0;
    const view_table_entry* next_across = nullptr;    // (y, x+1), or entry 0
    const view_table_entry* next_diagonal = nullptr;  // (y+1, x+1), or entry 0
    uint8_t y = 0;
    uint8_t x = 0;
    uint8_t distance = 0;
    uint8_t edge = 0;  // stored only
};

// Entries in breadth-first order from the origin; slopes ascending.
extern std::array<view_table_entry, VIEW_TABLE_ENTRIES> view_table;
extern std::array<int32_t, VIEW_SLOPE_COUNT> view_slopes;

// Grids in the last view computation, in view_grid_list (player's grid first).
extern int32_t view_grid_count;

// Whether sight passes between the two grids; the end grids never block.
bool grids_have_los(int y1, int x1, int y2, int x2);

// Builds the view tables; quits when they come out wrong.
void build_view_tables();
// The same, leaving out one corner slope value (0 leaves out nothing): lets
// a test see the builder's own checks fire.
void build_view_tables_without(int32_t left_out_slope);

// Sort hooks of the slope table: u is the int32_t slope array.
bool compare_slope_entries(void* u, void* v, int a, int b);
void swap_slope_entries(void* u, void* v, int a, int b);

// Recomputes in_view, seen and in_line_of_fire around the player, then
// remembers and redraws the grids whose seen state changed.
void recompute_view_and_light();
// Clears those three bits on every grid of the view list, redraws each and
// empties the list.
void clear_view_marks();
