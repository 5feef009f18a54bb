// The sound flow map and the scent trail.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "level_picture.h"
#include "world/flow.h"
#include "world/grids.h"
#include "world/view.h"

namespace {

// From a reached grid, step to the neighbour with the smallest reached value;
// true when the walk ends at the grid holding flow_base (the player's grid at
// the last update), each step lower.
bool descends_to_base(int y, int x) {
    for (int steps = 0; steps < 300; steps++) {
        const int v = sound_flow_map[y][x];
        if (v == flow_base) return y == flow_last_update.y && x == flow_last_update.x;
        int best = v, by = -1, bx = -1;
        for (const grid_offset& d : direction_offsets_ddd) {
            const int ny = y + d.y, nx = x + d.x;
            if (!grid_in_level(ny, nx)) continue;
            const int n = sound_flow_map[ny][nx];
            if (n != 0 && n < best) {
                best = n;
                by = ny;
                bx = nx;
            }
        }
        if (by < 0) return false;
        y = by;
        x = bx;
    }
    return false;
}

void expect_flow_descends_everywhere() {
    int reached = 0;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            const int v = sound_flow_map[y][x];
            if (v == 0) continue;
            reached++;
            ASSERT_NE(v, 255) << y << "," << x;
            ASSERT_TRUE(descends_to_base(y, x)) << y << "," << x;
        }
    EXPECT_GT(reached, 0);
}

TEST(SoundFlow, FirstRebuildReachesDoorsNotWalls) {
    ASSERT_TRUE(make_level_from_picture({
        "##########",
        "#@..+....#",
        "#...####.#",
        "#...#..'.#",
        "##########",
    }));
    compute_flow_map(0);
    EXPECT_EQ(flow_base, 100);
    EXPECT_EQ(sound_flow_map[1][1], 100);
    EXPECT_EQ(flow_centre.y, 1);
    EXPECT_EQ(flow_centre.x, 1);
    EXPECT_EQ(flow_last_update.x, 1);
    EXPECT_EQ(sound_flow_map[1][4], 103);  // the closed door
    EXPECT_EQ(sound_flow_map[1][5], 104);  // beyond it
    EXPECT_EQ(sound_flow_map[3][7], 108);  // the open door, by way of (2,8)
    EXPECT_EQ(sound_flow_map[3][5], 110);
    EXPECT_EQ(sound_flow_map[0][0], 0);
    EXPECT_EQ(sound_flow_map[2][4], 0);
    EXPECT_EQ(sound_flow_map[2][5], 0);
    expect_flow_descends_everywhere();
}

TEST(SoundFlow, ReachesFortyFiveSteps) {
    ASSERT_TRUE(make_level_from_picture({
        "#" + std::string(52, '#') + "#",
        "#@" + std::string(51, '.') + "#",
        "#" + std::string(52, '#') + "#",
    }));
    compute_flow_map(1);
    EXPECT_EQ(sound_flow_map[1][1 + 45], 145);
    EXPECT_EQ(sound_flow_map[1][1 + 46], 0);
    EXPECT_EQ(sound_flow_map[1][1 + 44], 144);
}

TEST(SoundFlow, SkipsShortMovesAndUpdatesPartly) {
    ASSERT_TRUE(make_level_from_picture(std::vector<std::string>(30, std::string(60, '.'))));
    player->pos_y = 15;
    player->pos_x = 20;
    compute_flow_map(0);
    ASSERT_EQ(flow_base, 100);
    const std::vector<uint8_t> before(&sound_flow_map[0][0], &sound_flow_map[0][0] + LEVEL_MAX_ROWS * LEVEL_MAX_COLUMNS);

    // Four steps in the open: nothing to do.
    player->pos_x = 24;
    compute_flow_map(0);
    EXPECT_EQ(flow_base, 100);
    EXPECT_EQ(flow_last_update.x, 20);
    EXPECT_EQ(std::vector<uint8_t>(&sound_flow_map[0][0], &sound_flow_map[0][0] + LEVEL_MAX_ROWS * LEVEL_MAX_COLUMNS),
              before);

    // Six steps: the six rings back to the last update are re-valued.
    player->pos_x = 26;
    compute_flow_map(0);
    EXPECT_EQ(flow_base, 94);
    EXPECT_EQ(sound_flow_map[15][26], 94);
    EXPECT_EQ(sound_flow_map[15][20], 100);  // the last update keeps its value
    EXPECT_EQ(sound_flow_map[15][27], 95);
    EXPECT_EQ(sound_flow_map[15][14], 106);  // outside the rings: as before
    EXPECT_EQ(flow_last_update.x, 26);
    EXPECT_EQ(flow_centre.x, 20);
    expect_flow_descends_everywhere();

    // With the same position the full flag still rebuilds.
    compute_flow_map(1);
    EXPECT_EQ(flow_base, 100);
    EXPECT_EQ(flow_centre.x, 26);

    // Fifteen or more from the centre: a rebuild.
    player->pos_x = 41;
    compute_flow_map(0);
    EXPECT_EQ(flow_base, 100);
    EXPECT_EQ(flow_centre.x, 41);
}

TEST(SoundFlow, RandomWalkKeepsAWayDownFromEveryReachedGrid) {
    rng_quick_mode = 0;
    rng_seed_table(31337);
    for (int round = 0; round < 3; round++) {
        std::vector<std::string> picture(40, std::string(70, '.'));
        for (size_t y = 0; y < picture.size(); y++)
            for (size_t x = 0; x < picture[y].size(); x++)
                if (y == 0 || x == 0 || y == 39 || x == 69 || random_below(100) < 10 + 10 * round) picture[y][x] = '#';
        picture[20][35] = '@';
        ASSERT_TRUE(make_level_from_picture(picture));
        compute_flow_map(0);
        int partial = 0;
        for (int step = 0; step < 400; step++) {
            const int d = random_below(8);
            const int ny = player->pos_y + direction_offsets_ddd[d].y, nx = player->pos_x + direction_offsets_ddd[d].x;
            if (picture[ny][nx] == '#') continue;
            player->pos_y = static_cast<int16_t>(ny);
            player->pos_x = static_cast<int16_t>(nx);
            const int base = flow_base;
            compute_flow_map(0);
            if (flow_base < base) partial++;
            ASSERT_NE(sound_flow_map[ny][nx], 0);
            ASSERT_EQ(sound_flow_map[flow_last_update.y][flow_last_update.x], flow_base);
            if (step % 40 == 0) expect_flow_descends_everywhere();
        }
        expect_flow_descends_everywhere();
        EXPECT_GT(partial, 0);
    }
}

TEST(SoundFlow, BranchingAndOpenLevelsStayInsideTheQueues) {
    // A spine with teeth and side teeth, then a full open cavern with the
    // largest rings a level can hold.
    std::vector<std::string> fishbone(LEVEL_MAX_ROWS, std::string(LEVEL_MAX_COLUMNS, '#'));
    for (int x = 1; x < LEVEL_MAX_COLUMNS - 1; x++) fishbone[44][x] = '.';
    for (int x = 1; x < LEVEL_MAX_COLUMNS - 1; x += 4)
        for (int y = 1; y < LEVEL_MAX_ROWS - 1; y++) {
            fishbone[y][x] = '.';
            if (y % 2 && y != 44 && x + 2 < LEVEL_MAX_COLUMNS - 1) fishbone[y][x + 1] = fishbone[y][x + 2] = '.';
        }
    fishbone[44][77] = '@';
    std::vector<std::string> cavern(LEVEL_MAX_ROWS, std::string(LEVEL_MAX_COLUMNS, '.'));
    cavern[44][77] = '@';
    for (const auto& picture : {fishbone, cavern}) {
        ASSERT_TRUE(make_level_from_picture(picture));
        compute_flow_map(1);
        expect_flow_descends_everywhere();
    }
    // 88 rows leave room for rings up to 43 all round: 8 x 43 grids.
    std::vector<int> rings(256, 0);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) rings[sound_flow_map[y][x]]++;
    for (int v = 101; v <= 145; v++) EXPECT_LE(rings[v], FLOW_QUEUE_SIZE) << v;
    EXPECT_EQ(rings[143], 8 * 43);
    // Walking to the edge of an unframed level reads nothing outside.
    for (int x = 78; x < LEVEL_MAX_COLUMNS; x++) {
        player->pos_x = static_cast<int16_t>(x);
        player->pos_y = static_cast<int16_t>(44 + (x - 77) / 2);
        compute_flow_map(0);
        lay_scent_trail();
    }
    expect_flow_descends_everywhere();
}

// ---------------------------------------------------------------------------
// Scent

TEST(Scent, StampsAgeAgainstTheCountdown) {
    ASSERT_TRUE(make_level_from_picture(std::vector<std::string>(10, std::string(40, '.'))));
    player->pos_y = 5;
    player->pos_x = 5;
    scent_countdown = 11;
    lay_scent_trail();  // countdown 10
    EXPECT_EQ(sound_flow_map[5][5], 0);
    EXPECT_EQ(scent_map[5][5], 10);
    EXPECT_EQ(scent_map[5][6], 11);
    EXPECT_EQ(scent_map[7][6], 12);
    EXPECT_EQ(scent_map[7][7], 0);  // distance 3
    EXPECT_EQ(scent_map[5][8], 0);  // radius 2 only
    // Move away for good.
    player->pos_x = 30;
    for (int n = 0; n < 9; n++) lay_scent_trail();
    EXPECT_EQ(scent_countdown, 1);
    EXPECT_EQ(scent_map[5][6], 11);
    lay_scent_trail();  // ageing pass: countdown back to 200
    EXPECT_EQ(scent_countdown, 200);
    EXPECT_EQ(scent_map[5][6], 211);
    EXPECT_EQ(scent_map[5][5], 210);
    // The age against the countdown is unchanged: 11 - 10 then, 211 - 200 now.
    for (int n = 0; n < 199; n++) lay_scent_trail();
    EXPECT_EQ(scent_map[5][6], 211);
    lay_scent_trail();  // the next pass erases stamps above 50
    EXPECT_EQ(scent_map[5][6], 0);
    EXPECT_EQ(scent_map[5][5], 0);
    EXPECT_EQ(scent_map[5][31], 201);  // the player's fresh trail has been aged, not erased
}

TEST(Scent, NotThroughWallsNorOnUnscentedTerrain) {
    ASSERT_TRUE(make_level_from_picture({
        "#########",
        "#.......#",
        "#..#....#",
        "#.#@.~..#",
        "#.......#",
        "#########",
    }));
    scent_countdown = 100;
    lay_scent_trail();
    EXPECT_EQ(scent_map[3][3], 99);
    EXPECT_EQ(scent_map[3][4], 100);
    EXPECT_EQ(scent_map[3][5], 0);   // water keeps no scent
    EXPECT_EQ(scent_map[3][1], 0);   // behind the wall beside the player
    EXPECT_EQ(scent_map[1][3], 0);   // behind the wall above
    EXPECT_EQ(scent_map[2][4], 100);
    EXPECT_EQ(scent_map[1][4], 0);   // a knight's move past the wall corner
}

}  // namespace
