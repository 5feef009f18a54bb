#pragma once
// The launchers: each fixes the flags, range or radius and source diameter
// of one projection shape and calls cast_projection. The player forms take
// a keypad direction (5: the current target) and fire from the player's
// grid. Every launcher returns whether the player noticed anything.
//
// caster: -1 the player, 0 nobody, positive a monster index. Every launcher
// but the player forms adds affect_player when the caster is not -1, and
// ORs the caller's extra flags into its own.

#include <cstdint>

// Range 1..20; anything else travels 20.
bool send_bolt(int caster, int range, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
               uint32_t extra_flags);
bool send_beam(int caster, int range, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
               uint32_t extra_flags);
// Radius at most 9; only the low byte of source_diameter counts. The
// player's ball stops at the first creature unless it is aimed exactly at
// the valid target.
bool send_ball(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
               uint32_t extra_flags, int source_diameter);
// A blast that starts and ends on the grid; it reaches the player whoever casts it.
bool strike_grid_area(int caster, int radius, int y, int x, int damage, int kind);
// A ball from the grid to itself with source diameter 20.
bool burst_at_grid(int caster, int radius, int y, int x, int damage, int kind);
// Degrees 0 or less a beam, 360 or more a ball that stops at creatures.
bool send_arc(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
              uint32_t extra_flags, int degrees);
bool send_ragged_blast(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage,
                       int kind, uint32_t extra_flags);

// Direction 5 with a valid target: the target's grid; otherwise 20 grids
// from (y, x) along the keypad direction (direction 5: the grid itself).
void aim_direction_target(int direction, int y, int x, int* target_y, int* target_x);

// The player forms.
bool player_bolt(int kind, int direction, int damage);
bool player_beam(int kind, int direction, int damage);
// A beam when random_below(100) is below beam_chance, else a bolt.
bool player_bolt_or_beam(int beam_chance, int kind, int direction, int damage);
// A beam when extra_flags holds projection_flags.beam, else a bolt.
bool player_bolt_or_beam_by_flag(int kind, int direction, int damage, int range, uint32_t extra_flags);
bool player_ball(int kind, int direction, int damage, int radius);
// Source diameter 10 x radius + 10.
bool player_ball_sized(int kind, int direction, int damage, int radius);
bool player_ball_extra(int kind, int direction, int damage, int radius, uint32_t extra_flags, int source_diameter);
bool player_arc(int kind, int direction, int damage, int radius, int degrees);
bool player_ragged_blast(int kind, int direction, int damage, int radius);

// Volley forms.
constexpr int VOLLEY_BOLTS = 0;
constexpr int VOLLEY_BEAMS = 1;
constexpr int VOLLEY_ARCS = 2;
constexpr int VOLLEY_BALLS = 3;
// Volley kinds that pick a kind per shot.
constexpr int VOLLEY_KIND_ELEMENTS = -1;  // twelve elements
constexpr int VOLLEY_KIND_CONFUSING = -2; // confusion, light, darkness

// Random shots from grids around the centre (radius at most 20) until the
// watched monsters are all hurt or dead; redraw keeps the blasts drawn and
// redraws the map panel at the end.
bool send_volley(int caster, int kind, int centre_y, int centre_x, int damage, int radius, int range, int form,
                 bool redraw);
// Count short beams of the player from an interior grid in random directions.
bool scatter_beams(int y, int x, int kind, int count, int damage);
// One hidden projection of the player on every monster in view of the
// centre (the player's grid: in line of fire; else within 20 and adjacent
// or in line of sight). The race filter of the call holds for each.
bool affect_visible_monsters(int y, int x, int damage, int kind);
