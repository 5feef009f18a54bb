#pragma once
// The engine's two inline stages, kept in files of their own.

#include <cstdint>

// The grid stage for one covered grid at distance from the blast centre.
bool projection_hits_grid(int caster, int y, int x, int distance, int centre_y, int centre_x, int damage, int kind);
// The player stage for the covered grid the player stands on.
bool projection_hits_player(int caster, int y, int x, int damage, int kind, uint32_t flags);
