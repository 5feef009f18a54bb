#include "world/flow.h"

#include "world/grids.h"
#include "world/view.h"

flow_grid flow_centre{0, 0};
flow_grid flow_last_update{0, 0};
int32_t flow_base = 0;
int32_t scent_countdown = SCENT_COUNTDOWN_START;

void compute_flow_map(int) {
    // stand-in: body follows.
}

void lay_scent_trail() {
    // stand-in: body follows.
}
