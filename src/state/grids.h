#pragma once
// The current level's grids and their geometry: the cave_info bits, grid
// codes, the neighbour and ring offset tables, grid distance, the small grid
// tests many subsystems share, the one way terrain changes, the temporary
// grid list with its flood fill, and the general sort driven by two hooks.

#include <array>
#include <cstdint>

#include "state/limits.h"
#include "state/terrain.h"
#include "state/level_storage.h"

// Columns and rows in use on the current level (66 x 22 in the town, at most 154 x 88).
extern uint8_t level_width;
extern uint8_t level_height;

// Bits of cave_info, e.g. `cave_info[y][x] & cave_flags.seen`.
struct cave_info_bits {
    uint16_t remembered = 0x0001;       // in the player's map memory
    uint16_t glowing = 0x0002;          // permanently lit
    uint16_t vault = 0x0004;
    uint16_t room = 0x0008;
    uint16_t seen = 0x0010;             // in view and lit
    uint16_t in_view = 0x0020;          // in line of sight, lit or not
    uint16_t temp_mark = 0x0040;        // member of the temporary grid list
    uint16_t transparent = 0x0080;      // the feature has TF_LOS
    uint16_t in_line_of_fire = 0x0100;  // a projection from the player reaches it
    uint16_t has_effect = 0x0200;       // a lingering effect covers it
    uint16_t torch_lit = 0x0400;        // lit by the player's light this turn
    uint16_t has_trap = 0x0800;
    // Scratch mark of the view update alone (never saved), so that the view
    // leaves the temporary grid list and its marks untouched.
    uint16_t view_mark = 0x1000;
};
inline constexpr cave_info_bits cave_flags{};

// The bits a savefile keeps; the others are rebuilt after loading.
constexpr uint16_t CAVE_INFO_SAVED_BITS = 0x0a8f;
// A grid is lit when it has torch_lit or glowing.
constexpr uint16_t CAVE_INFO_LIT = 0x0402;

// A grid packed in 16 bits as row * 256 + column; also its cave_info index.
inline constexpr uint16_t grid_code(int y, int x) { return static_cast<uint16_t>(y * 256 + x); }
inline constexpr int grid_code_row(uint16_t g) { return g >> 8; }
inline constexpr int grid_code_column(uint16_t g) { return g & 0xff; }
// Adds an offset between two grid codes as 16-bit numbers (negative offsets wrap).
inline constexpr uint16_t grid_code_add(uint16_t g, int16_t offset) {
    return static_cast<uint16_t>(g + static_cast<uint16_t>(offset));
}

// Rows and columns in use, never more than the arrays hold: a level read
// from a savefile is outside input.
inline int level_rows() { return level_height < LEVEL_MAX_ROWS ? level_height : LEVEL_MAX_ROWS; }
inline int level_columns() { return level_width < LEVEL_MAX_COLUMNS ? level_width : LEVEL_MAX_COLUMNS; }

inline bool grid_in_level(int y, int x) { return y >= 0 && x >= 0 && y < level_rows() && x < level_columns(); }
inline bool grid_in_interior(int y, int x) { return y >= 1 && x >= 1 && y < level_rows() - 1 && x < level_columns() - 1; }
inline bool grid_code_in_level(uint16_t g) { return grid_in_level(grid_code_row(g), grid_code_column(g)); }

inline bool grid_is_lit(int y, int x) { return (cave_info[y][x] & CAVE_INFO_LIT) != 0; }

// The terrain flags of the grid's feature; none for a feature past the
// loaded table.
inline uint32_t grid_feature_flags(int y, int x) {
    const uint8_t f = cave_feat[y][x];
    return f < size_limits.features ? feature_list[f].flags : 0;
}

// One (row, column) step.
struct grid_offset {
    int8_t y;
    int8_t x;
};

// The eight neighbours in the game's fixed order, then the centre.
inline constexpr std::array<grid_offset, 9> direction_offsets_ddd = {{
    {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 0},
}};

// Row and column step of keypad directions 0..9.
inline constexpr std::array<grid_offset, 10> keypad_offsets = {{
    {0, 0}, {1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 0}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1},
}};

// Rings of growing distance around a grid, out to distance 3.
inline constexpr std::array<grid_offset, 37> nearby_grid_offsets = {{
    {0, 0},
    {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1},
    {2, 0}, {0, 2}, {-2, 0}, {0, -2}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1},
    {3, 0}, {0, 3}, {-3, 0}, {0, -3}, {3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}, {-1, -3}, {1, -3}, {3, -1},
    {2, 2}, {-2, 2}, {-2, -2}, {2, -2},
}};

// How many leading entries of an offset list lie within radius 0..5.
inline constexpr std::array<uint8_t, 6> grids_within_radius = {1, 9, 21, 37, 61, 89};

// dy + dx/2 when dy > dx, else dx + dy/2.
inline int grid_distance(int y1, int x1, int y2, int x2) {
    const int dy = y1 > y2 ? y1 - y2 : y2 - y1;
    const int dx = x1 > x2 ? x1 - x2 : x2 - x1;
    return dy > dx ? dy + (dx >> 1) : dx + (dy >> 1);
}

// Whether the grid's pile holds an artifact; unset, every pile counts as empty.
// The object list installs it when it is allocated.
extern bool (*grid_pile_has_artifact_hook)(int y, int x);

// The temporary grid list: every member has cave_flags.temp_mark.
constexpr int TEMP_GRID_LIST_SIZE = 2000;
struct temp_grid_list_record {
    int32_t count = 0;
    std::array<uint8_t, TEMP_GRID_LIST_SIZE> rows{};
    std::array<uint8_t, TEMP_GRID_LIST_SIZE> columns{};
};
extern temp_grid_list_record temp_grid_list;

// Sort hooks, installed by each caller right before it sorts. compare(u, v,
// a, b) is true when element a may stay before element b; it must be true
// for equal elements (less-or-equal), or the order comes out wrong.
using sort_compare_fn = bool (*)(void* u, void* v, int a, int b);
using sort_swap_fn = void (*)(void* u, void* v, int a, int b);
extern sort_compare_fn sort_compare_hook;
extern sort_swap_fn sort_swap_hook;
