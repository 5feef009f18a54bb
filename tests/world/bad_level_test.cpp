// A level read from a savefile is outside input: whatever its features, bits,
// size and border, the grid routines stay inside the arrays (the sanitizer
// build checks every access) and give some result.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "level_picture.h"
#include "magic/projection.h"
#include "world/flow.h"
#include "world/grids.h"
#include "world/projection_path.h"
#include "world/view.h"

namespace {

// Fills a level of the largest size with random features, flags and monster indices, then runs the
// view, flow, scent, projection, line of sight and temporary grid routines from four player
// positions. Garbage has no right answer, so the checks are mostly bounds on counts and lists. The
// fixed seed makes a failure repeatable. The player's light radius outlives the test and is put
// back at the end.
TEST(BadLevel, GarbageGridsAndSizesStayInsideTheArrays) {
    rng_quick_mode = 0;
    rng_seed_table(666);
    const int16_t saved_light = player->light_radius;
    for (int round = 0; round < 4; round++) {
        ASSERT_TRUE(make_level_from_picture(std::vector<std::string>(LEVEL_MAX_ROWS, std::string(LEVEL_MAX_COLUMNS, '.'))));
        for (int y = 0; y < LEVEL_MAX_ROWS; y++)
            for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
                // Mostly open, so that the sweeps and fills go far.
                cave_feat[y][x] = static_cast<uint8_t>(random_below(4) ? random_below(256) : feat.floor);
                cave_info[y][x] = static_cast<uint16_t>(random_below(65536));
                cave_monster_index[y][x] = static_cast<int16_t>(random_below(8) == 0 ? random_below(300) : 0);
            }
        // Sizes beyond the arrays on some rounds.
        level_height = static_cast<uint8_t>(round % 2 ? 255 : LEVEL_MAX_ROWS);
        level_width = static_cast<uint8_t>(round >= 2 ? 255 : LEVEL_MAX_COLUMNS);
        // The radius ranges from -1 to 4, so a negative light is tried as well.
        player->light_radius = static_cast<int16_t>(random_below(6) - 1);
        const int corners[][2] = {{0, 0}, {LEVEL_MAX_ROWS - 1, LEVEL_MAX_COLUMNS - 1}, {1, 152}, {44, 77}};
        for (const auto& c : corners) {
            player->pos_y = static_cast<int16_t>(c[0]);
            player->pos_x = static_cast<int16_t>(c[1]);
            recompute_view_and_light();
            EXPECT_LE(view_grid_count, VIEW_GRID_LIST_SIZE);
            EXPECT_GE(surrounding_darkness_percent(3), 0);
            compute_flow_map(round % 2);
            compute_flow_map(0);
            lay_scent_trail();
            for (int n = 0; n < 200; n++) {
                // Targets reach up to ten grids outside the arrays on each side. They are passed
                // to the path tracer by address, so the two calls after it use whatever it leaves
                // in them.
                int y2 = random_below(LEVEL_MAX_ROWS + 20) - 10, x2 = random_below(LEVEL_MAX_COLUMNS + 20) - 10;
                const uint32_t flags = static_cast<uint32_t>(random_below(2) ? projection_flags.path_bend_check : 0) |
                                       (random_below(2) ? projection_flags.avoid_creatures : 0);
                trace_projection_path(1 + random_below(40), c[0], c[1], &y2, &x2, flags);
                EXPECT_LE(projection_path_length, PROJECTION_PATH_MAX);
                projection_reaches(c[0], c[1], y2, x2, projection_flags.hits_wall);
                grids_have_los(c[0], c[1], y2, x2);
            }
            clear_temp_grids();
            spread_temp_grids(c[0], c[1], 0, false);
            EXPECT_LE(temp_grid_list.count, TEMP_GRID_LIST_SIZE);
            clear_temp_grids();
            if (grid_in_interior(c[0], c[1])) {
                // The start value lies off the level, so a call that sets no grid fails the check
                // below.
                int y = -1, x = -1;
                pick_nearby_visible_grid(&y, &x, c[0], c[1], 3);
                EXPECT_TRUE(grid_in_level(y, x));
            }
            grid_is_clearable(c[0], c[1]);
        }
        // A view list left from a larger or garbled level.
        for (int i = 0; i < 50; i++) view_grid_list[i] = static_cast<uint16_t>(random_below(65536));
        view_grid_count = 50;
        recompute_view_and_light();
        // A count of 50000 is more than the 13552 grids of an 88 by 154 level, so clearing cannot
        // simply trust it as a loop limit.
        view_grid_count = 50000;
        clear_view_marks();
        EXPECT_EQ(view_grid_count, 0);
    }
    player->light_radius = saved_light;
}

}  // namespace
