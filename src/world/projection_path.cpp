#include "world/projection_path.h"

#include "magic/projection.h"
#include "world/grids.h"
#include "world/view.h"

std::array<uint16_t, PROJECTION_PATH_MAX> projection_path;
std::array<uint8_t, PROJECTION_PATH_MAX> projection_path_score;
int32_t projection_path_length = 0;

int trace_projection_path(int, int, int, int*, int*, uint32_t) {
    // stand-in: body follows.
    projection_path_length = 0;
    return 0;
}

int projection_reaches(int, int, int, int, uint32_t) {
    // stand-in: body follows.
    return 0;
}
