#pragma once
// The sound flow map that leads monsters to the player on foot, and the
// scent trail that smelling monsters follow.

#include <cstdint>

constexpr int FLOW_QUEUE_SIZE = 360;  // the largest ring: 8 x 45 grids
constexpr int FLOW_MAX_STEPS = 45;
constexpr int SCENT_COUNTDOWN_START = 200;

struct flow_grid {
    int32_t y;
    int32_t x;
};

extern flow_grid flow_centre;       // the player's grid at the last full rebuild
extern flow_grid flow_last_update;  // the player's grid at the last update
extern int32_t flow_base;           // the flow value of the player's grid
// Counts down once per lay_scent_trail; shared with the monster code, which
// reads a scent's age as its stamp minus this.
extern int32_t scent_countdown;

// Updates sound_flow_map for the player's position; full nonzero forces a
// full rebuild, 0 lets it skip or update in part when it can.
void compute_flow_map(int full);

// Ages the scent map when due and lays fresh scent around the player.
void lay_scent_trail();
