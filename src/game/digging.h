#pragma once
// Tunnelling and disarming: the grid test, one turn of digging by terrain,
// turning a dug-out grid into floor, disarming a trap and a chest.

// May the tunnel command act on the grid; false with its message.
bool can_tunnel_grid(int y, int x);
// Turns a diggable grid into the floor of a neighbour; false for permanent
// terrain.
bool dissolve_wall_grid(int y, int x);
// One turn of digging; true when a partial dig may go on.
bool tunnel_into_grid(int y, int x);
// One attempt at the grid's visible trap; true when a failed disarm may
// succeed next time.
bool disarm_trap_at(int y, int x);
// One attempt at a chest whose traps the player knows; true to go on.
bool disarm_chest_at(int y, int x, int chest);

// 'T' and 'D'.
void tunnel_command();
void disarm_command();

// Salvaging a disarmed trap's parts, installed with the monster traps
// (unset: nothing found).
extern bool (*salvage_disarmed_trap_hook)(int y, int x, int trap);
