#include "magic/launchers.h"

// stand-in: the bodies follow; every launcher notices nothing yet.
bool send_bolt(int, int, int, int, int, int, int, int, uint32_t) { return false; }
bool send_beam(int, int, int, int, int, int, int, int, uint32_t) { return false; }
bool send_ball(int, int, int, int, int, int, int, int, uint32_t, int) { return false; }
bool strike_grid_area(int, int, int, int, int, int) { return false; }
bool burst_at_grid(int, int, int, int, int, int) { return false; }
bool send_arc(int, int, int, int, int, int, int, int, uint32_t, int) { return false; }
bool send_ragged_blast(int, int, int, int, int, int, int, int, uint32_t) { return false; }
void aim_direction_target(int, int y, int x, int* ty, int* tx) { *ty = y; *tx = x; }
bool player_bolt(int, int, int) { return false; }
bool player_beam(int, int, int) { return false; }
bool player_bolt_or_beam(int, int, int, int) { return false; }
bool player_bolt_or_beam_by_flag(int, int, int, int, uint32_t) { return false; }
bool player_ball(int, int, int, int) { return false; }
bool player_ball_sized(int, int, int, int) { return false; }
bool player_ball_extra(int, int, int, int, uint32_t, int) { return false; }
bool player_arc(int, int, int, int, int) { return false; }
bool player_ragged_blast(int, int, int, int) { return false; }
bool send_volley(int, int, int, int, int, int, int, int, bool) { return false; }
bool scatter_beams(int, int, int, int, int) { return false; }
bool affect_visible_monsters(int, int, int, int) { return false; }
