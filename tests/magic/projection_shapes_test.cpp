// The shapes the engine covers and the damage it deals at each distance.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "projection_fixture.h"

namespace {

constexpr uint32_t BALL = projection_flags.explode | projection_flags.stop_at_creature;
constexpr uint32_t BEAM = projection_flags.beam;

std::vector<std::string> cave(int h, int w) {
    std::vector<std::string> rows;
    rows.emplace_back(static_cast<size_t>(w), '#');
    for (int y = 1; y < h - 1; y++) rows.push_back("#" + std::string(static_cast<size_t>(w - 2), '.') + "#");
    rows.emplace_back(static_cast<size_t>(w), '#');
    return rows;
}

class projection_shapes : public projection_test {};

TEST_F(projection_shapes, BallAtAWallBurstsOnTheLastOpenGrid) {
    picture({
        "##########",
        "#@......##",
        "##########",
    });
    // Aimed into the wall beyond the corridor's end.
    cast(-1, 0, 1, 1, 1, 8, 40, projection_kind.fire, BALL, 0, 0);
    ASSERT_EQ(covered.size(), 1u);
    EXPECT_EQ(covered[0].y, 1);
    EXPECT_EQ(covered[0].x, 7);
    EXPECT_EQ(covered[0].distance, 0);

    cast(-1, 2, 1, 1, 1, 8, 40, projection_kind.fire, BALL, 0, 0);
    // The burst fills the open end of the corridor only.
    std::set<int> columns;
    for (const projection_grid& g : covered) {
        EXPECT_EQ(g.y, 1);
        columns.insert(g.x);
    }
    EXPECT_EQ(columns, (std::set<int>{5, 6, 7}));
}

TEST_F(projection_shapes, BeamCoversItsPathAtFullDamageAndNeverExplodes) {
    std::vector<std::string> rows = cave(9, 20);
    rows[4][2] = '@';
    picture(rows);
    cast(-1, 10, 4, 2, 4, 12, 90, projection_kind.lightning, BEAM | projection_flags.explode, 0, 0);
    ASSERT_EQ(covered.size(), 10u);
    for (size_t i = 0; i < covered.size(); i++) {
        EXPECT_EQ(covered[i].y, 4);
        EXPECT_EQ(covered[i].x, 3 + static_cast<int>(i));
        EXPECT_EQ(covered[i].distance, 0);
    }
    EXPECT_EQ(damage_by_distance[0], 90);
}

TEST_F(projection_shapes, DamageFallsWithDistanceAndTheSourceDiameter) {
    picture(cave(15, 15));
    cast(0, 2, 7, 7, 7, 7, 100, projection_kind.fire, BALL, 0, 0);
    EXPECT_EQ(damage_by_distance[0], 100);
    EXPECT_EQ(damage_by_distance[1], 50);
    EXPECT_EQ(damage_by_distance[2], 34);
    EXPECT_EQ(damage_by_distance[3], 0);
    ASSERT_EQ(covered.size(), 21u);  // 1 + 8 + 12 in the open
    // Grouped: the centre, then distance 1, then distance 2.
    EXPECT_EQ(covered[0].distance, 0);
    for (size_t i = 1; i < 9; i++) EXPECT_EQ(covered[i].distance, 1) << i;
    for (size_t i = 9; i < 21; i++) EXPECT_EQ(covered[i].distance, 2) << i;

    // A source 2 grids across: full at 1, half at 3; only the low byte counts.
    cast(0, 5, 7, 7, 7, 7, 100, projection_kind.fire, BALL, 0, 256 + 20);
    EXPECT_EQ(damage_by_distance[1], 100);
    EXPECT_EQ(damage_by_distance[3], 50);
    EXPECT_EQ(damage_by_distance[6], 0);
}

TEST_F(projection_shapes, WholeBlastsKeepEveryGridOnce) {
    picture(cave(60, 60));
    // A blast holds at most 255 grids: radius 9 covers 253 in the open, radius
    // 10 would cover 309 and radius 20 1149.
    const struct {
        int radius;
        size_t grids;
    } cases[] = {{0, 1}, {9, 253}, {10, 255}, {20, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        cast(0, c.radius, 30, 30, 30, 30, 500, projection_kind.fire, BALL, 0, 0);
        ASSERT_EQ(covered.size(), c.grids);
        std::set<int> seen;
        int last = 0;
        for (const projection_grid& g : covered) {
            EXPECT_TRUE(seen.insert(g.y * 256 + g.x).second);
            EXPECT_GE(g.distance, last);
            EXPECT_EQ(g.distance, grid_distance(30, 30, g.y, g.x));
            last = g.distance;
        }
    }
}

TEST_F(projection_shapes, ABigBallStopsAt255GridsLeavingOutTheBottomRows) {
    picture(cave(60, 60));
    constexpr int r = 12;
    cast(0, r, 30, 30, 30, 30, 500, projection_kind.fire, BALL, 0, 0);
    ASSERT_EQ(covered.size(), 255u);
    // The centre, then the grids of the square row by row from the top, each
    // row from the left, until the list is full.
    std::set<int> expected = {30 * 256 + 30};
    for (int y = 30 - r; y <= 30 + r && expected.size() < 255; y++) {
        for (int x = 30 - r; x <= 30 + r && expected.size() < 255; x++) {
            if ((y != 30 || x != 30) && grid_distance(30, 30, y, x) <= r) expected.insert(y * 256 + x);
        }
    }
    std::set<int> got;
    int lowest = 0;
    for (const projection_grid& g : covered) {
        got.insert(g.y * 256 + g.x);
        lowest = std::max<int>(lowest, g.y);
    }
    EXPECT_EQ(got, expected);
    EXPECT_LT(lowest, 30 + r);  // the bottom rows are left out
}

TEST_F(projection_shapes, RaggedBlastsTakeFullDamageEverywhere) {
    picture(cave(30, 30));
    cast(0, 6, 15, 15, 15, 15, 100, projection_kind.fire, BALL | projection_flags.ragged, 0, 0);
    ASSERT_GT(covered.size(), 1u);
    for (const projection_grid& g : covered) {
        EXPECT_EQ(g.distance, 0);
        EXPECT_LE(grid_distance(15, 15, g.y, g.x), 6);
    }
    // The temporary list is left empty.
    EXPECT_EQ(temp_grid_list.count, 0);
}

TEST_F(projection_shapes, ArcsOpenTowardsTheTargetAndNarrowOnesHaveAStem) {
    picture(cave(30, 30));
    const uint32_t ARC = projection_flags.arc | projection_flags.explode;
    cast(-1, 8, 15, 15, 15, 25, 100, projection_kind.fire, ARC, 360, 0);
    const size_t whole = covered.size();
    cast(0, 8, 15, 15, 15, 15, 100, projection_kind.fire, BALL, 0, 0);
    EXPECT_EQ(whole, covered.size()) << "360 degrees cover the whole circle";

    cast(-1, 8, 15, 15, 15, 25, 100, projection_kind.fire, ARC, 10, 0);
    // A stem of min(60 / 15, 8 / 2) = 4 steps east, at their step index.
    for (int i = 0; i < 4; i++) EXPECT_EQ(covered_at(15, 16 + i), i) << i;
    for (const projection_grid& g : covered) EXPECT_GE(g.x, 15) << "the arc opens east";
    EXPECT_EQ(covered_at(15, 10), -1);
}

TEST_F(projection_shapes, AcidReachesTheWallsOfItsBlast) {
    picture({
        "#######",
        "#.....#",
        "#.....#",
        "#.....#",
        "#######",
    });
    cast(0, 2, 2, 3, 2, 3, 100, projection_kind.fire, BALL, 0, 0);
    EXPECT_EQ(covered_at(0, 3), -1);
    cast(0, 2, 2, 3, 2, 3, 100, projection_kind.acid, BALL, 0, 0);
    EXPECT_EQ(covered_at(0, 3), 2);
    EXPECT_EQ(covered_at(4, 3), 2);
}

TEST_F(projection_shapes, BadInputDoesNothing) {
    picture(cave(9, 9));
    EXPECT_FALSE(cast(0, 2, 200, 3, 4, 4, 100, projection_kind.fire, BALL, 0, 0));
    EXPECT_EQ(observed_calls, 0);
    // A negative radius is 0; a kind from past the table covers and changes nothing.
    cast(0, -3, 4, 4, 4, 4, 100, 200, BALL | projection_flags.affect_grids, 0, 0);
    EXPECT_EQ(covered.size(), 1u);
    EXPECT_EQ(effect_reentry_ready, 1);
}

TEST_F(projection_shapes, OneShotWordsApplyToOneProjectionOnly) {
    picture(cave(9, 9));
    player->projection_state = static_cast<int32_t>(projection_flags.beam);
    player->projection_race_filter = 1;
    projection_immune_race = 3;
    cast(0, 3, 4, 1, 4, 7, 10, projection_kind.fire, BALL, 0, 0);
    EXPECT_EQ(covered.size(), 6u) << "the added beam bit stopped the explosion";
    EXPECT_EQ(player->projection_state, 0);
    EXPECT_EQ(player->projection_race_filter, 0u);
    EXPECT_EQ(projection_immune_race, 0);
}

}  // namespace
