// Grid geometry, the small grid tests, terrain changes, the temporary grid
// list and the hook-driven sort.

#include <gtest/gtest.h>

#include "level_picture.h"
#include "world/grids.h"

namespace {

TEST(GridDistance, HalvesTheShorterLeg) {
    struct row {
        int y1, x1, y2, x2, expected;
    };
    const row rows[] = {
        {0, 0, 3, 1, 3}, {0, 0, 1, 3, 3}, {0, 0, 2, 2, 3}, {0, 0, 5, 5, 7}, {5, 5, 0, 0, 7}, {4, 9, 4, 9, 0},
    };
    for (const row& r : rows) EXPECT_EQ(grid_distance(r.y1, r.x1, r.y2, r.x2), r.expected) << r.y2 << "," << r.x2;
}

}  // namespace
