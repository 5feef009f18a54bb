#pragma once
// Map memory and drawing of the map: what a grid looks like, drawing one
// grid or the whole panel, remembering seen grids, and the reduced-scale map.

#include <array>
#include <cstdint>


// The panel size in grids (the panel's top-left grid is
// player->map_panel_top, player->map_panel_left).
extern int16_t map_view_rows;
extern int16_t map_view_cols;

// Where the map starts on the main screen.
constexpr int MAP_SCREEN_COLUMN = 13;
constexpr int MAP_SCREEN_ROW = 1;

// Grids left until the next random glyph while hallucinating.
extern int16_t hallucination_glyph_countdown;

constexpr int SHIMMER_COLOUR_COUNT = 13;
extern const std::array<uint8_t, SHIMMER_COLOUR_COUNT> shimmer_colours;

// The full glyph of grid (y, x) and the terrain glyph beneath it.
void compute_grid_glyph(int y, int x, uint8_t* attr, uint8_t* chr, uint8_t* base_attr, uint8_t* base_chr);
// The colour actually shown for colour c.
uint8_t remap_display_colour(uint8_t c);
// A random race's or object kind's look, as colour * 256 + symbol.
uint16_t random_monster_glyph();
uint16_t random_object_glyph();
// A shimmer colour for an object of kind k with full flags f1..f3, or -1.
int pick_shimmer_colour(int kind, uint32_t f1, uint32_t f2, uint32_t f3);

// True when the map window (terminal window 1) exists and is chosen.
bool map_drawn_in_map_window();
// True when (y, x) lies in the map panel.
bool grid_in_panel(int y, int x);

void redraw_grid(int y, int x);
void draw_glyph_at_grid(uint8_t attr, uint8_t chr, int y, int x);
// Places the cursor on the grid; false (cursor unmoved) outside the panel.
bool move_cursor_to_grid(int y, int x);
void redraw_map_panel();
void remember_grid(int y, int x);

// Draws the whole level on one screen; *row and *col receive the player's cell.
void draw_reduced_map(int* row, int* col);
// The 'M' command; takes no game time.
void reduced_map_command();
