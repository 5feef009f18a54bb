/*
 * Checks the dice, rounding and angle helpers against tables of known values, against a
 * floating-point reference over whole ranges, and, where chance is involved, against expected
 * frequencies. The fixture puts the random generator into a fixed state before each test and
 * restores it afterwards together with the level size, so a test may change these globals freely.
 * Grid tests set a small level to make its edges matter.
 */
#include "core/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "core/random.h"
#include "world/grids.h"

// Runs on a fixed table so every sampled check below sees the same draws.
class NumericTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old state has to be saved before the seeding below overwrites the table.
        saved_table = rng_table;
        saved_index = rng_index;
        saved_mode = rng_quick_mode;
        saved_width = level_width;
        saved_height = level_height;
        // Starting from the same index as well as the same seed keeps the draws independent of
        // tests that ran earlier.
        rng_index = 0;
        rng_seed_table(2718);
        rng_quick_mode = 0;
    }
    void TearDown() override {
        rng_table = saved_table;
        rng_index = saved_index;
        rng_quick_mode = saved_mode;
        level_width = saved_width;
        level_height = saved_height;
    }

private:
    std::array<uint32_t, RNG_TABLE_WORDS> saved_table{};
    uint16_t saved_index = 0;
    uint8_t saved_mode = 0;
    uint8_t saved_width = 0;
    uint8_t saved_height = 0;
};

TEST_F(NumericTest, RollDice) {
    struct {
        int32_t count, sides;
    } zero[] = {{0, 6}, {-2, 6}, {3, 0}, {3, -1}, {0, 0}};
    for (const auto& c : zero) EXPECT_EQ(roll_dice(c.count, c.sides), 0) << c.count << "d" << c.sides;
    EXPECT_EQ(roll_dice(5, 1), 5);

    // Index 18 must be valid for the highest sum of 3d6; slots 0 to 2 stay unused.
    int counts[19] = {};
    for (int k = 0; k < 20000; k++) {
        const int v = roll_dice(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 18);
        counts[v]++;
    }
    // Each extreme has a chance of 1 in 216, so about 93 of the 20000 rolls should hit it.
    EXPECT_GT(counts[3], 0);
    EXPECT_GT(counts[18], 0);
    // 10 and 11 are the most likely sums of 3d6 (27 of 216 each).
    EXPECT_NEAR(counts[10] / 20000.0, 27.0 / 216, 0.01);
    EXPECT_NEAR(counts[11] / 20000.0, 27.0 / 216, 0.01);
}

TEST_F(NumericTest, IntegerSqrtRoundsToNearest) {
    // Rounding turns between k * k + k and the next integer: 6 gives 2 and 7 gives 3, 12 gives 3
    // and 13 gives 4. Negative input gives 0, and the largest int32_t has a root just under 46341,
    // which still fits in 16 bits.
    struct {
        int32_t a;
        uint16_t root;
    } cases[] = {{INT32_MIN, 0}, {-5, 0}, {0, 0}, {1, 1},   {2, 1},   {3, 2},          {6, 2},
                 {7, 3},         {12, 3}, {13, 4}, {16, 4}, {20, 4}, {21, 5}, {INT32_MAX, 46341}};
    for (const auto& c : cases) EXPECT_EQ(integer_sqrt(c.a), c.root) << c.a;
    // No integer lies exactly halfway between squares, so this rounding is unambiguous.
    for (int32_t a = 1; a < 200000; a++) ASSERT_EQ(integer_sqrt(a), std::lround(std::sqrt(double(a)))) << a;
}

TEST_F(NumericTest, DiceForAverageKnownValues) {
    // The average of n dice with s sides is n * (s + 1) / 2, so 10 becomes 2d9. The largest result
    // is 240d249, which averages 30000; greater requests get the same dice. Zero and negative
    // averages give no dice at all.
    struct {
        int32_t average;
        uint8_t count, sides;
    } cases[] = {
        {0, 0, 0},   {-7, 0, 0},  {1, 1, 1},   {3, 1, 5},        {4, 2, 3},         {10, 2, 9},
        {11, 2, 10}, {15, 2, 14}, {16, 2, 15}, {21, 3, 13},      {15000, 120, 249}, {20000, 160, 249},
        {30000, 240, 249}, {30001, 240, 249}, {INT32_MAX, 240, 249},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that zero results were really written and not just left over.
        uint8_t count = 99, sides = 99;
        dice_for_average(c.average, &count, &sides, false);
        EXPECT_EQ(count, c.count) << c.average;
        EXPECT_EQ(sides, c.sides) << c.average;
    }
}

TEST_F(NumericTest, DiceForAverageStaysNearTheAverageWithFewSides) {
    for (bool randomise : {false, true}) {
        for (int32_t average = 1; average <= 30000; average++) {
            uint8_t count = 0, sides = 0;
            dice_for_average(average, &count, &sides, randomise);
            ASSERT_GE(count, 1) << average;
            ASSERT_GE(sides, 1) << average;
            ASSERT_LE(sides, 249) << average;
            const double dice_average = count * (sides + 1) / 2.0;
            // One side more or less moves the average by half a point per die, so the dice must
            // lie within one side of the wanted average.
            ASSERT_LE(std::abs(dice_average - average), count / 2.0) << average << ": " << int(count) << "d" << int(sides);
        }
    }
}

TEST_F(NumericTest, DiceForAverageRandomisedRounding) {
    // 22: 3 dice, q = 14, remainder 1: the extra side comes one time in three.
    // 20100: 161 dice of 248 or 249 sides, averaging 20100 exactly.
    struct {
        int32_t average;
        double extra_share;
        double mean_average;
    } cases[] = {{22, 1.0 / 3, 21.5}, {20100, 111.0 / 161, 20100.0}};
    for (const auto& c : cases) {
        uint8_t fixed_count = 0, fixed_sides = 0;
        dice_for_average(c.average, &fixed_count, &fixed_sides, false);
        int extra = 0;
        double total = 0;
        constexpr int draws = 6000;
        for (int k = 0; k < draws; k++) {
            uint8_t count = 0, sides = 0;
            dice_for_average(c.average, &count, &sides, true);
            ASSERT_EQ(count, fixed_count);
            // The larger outcome is known by its number of sides, 2 * average / count in integer
            // division: for 22 that is 44 / 3 = 14, against 13 without the extra side.
            extra += sides == 2 * c.average / count;
            total += count * (sides + 1) / 2.0;
        }
        EXPECT_NEAR(extra / double(draws), c.extra_share, 0.025) << c.average;
        // The margin grows with the number of dice because an extra side changes the average by
        // half a point for each die.
        EXPECT_NEAR(total / draws, c.mean_average, fixed_count * 0.025) << c.average;
    }
}

TEST_F(NumericTest, TenthsPoundsToKilograms) {
    // The results follow division by 2.2, rounded to nearest: 12 gives 5.45 and so 5, 13 gives
    // 5.91 and so 6. A weight that is not zero does not vanish, so 1 gives 1 although 1 / 2.2 is
    // below a half. Negative values mirror positive ones.
    struct {
        int32_t pounds, kilograms;
    } cases[] = {{0, 0},     {1, 1},    {2, 1},     {11, 5},    {12, 5},  {13, 6},
                 {22, 10},   {100, 45}, {101, 46},  {-1, -1},   {-13, -6}, {INT32_MAX, 976128930}};
    for (const auto& c : cases) EXPECT_EQ(tenths_pounds_to_kilograms(c.pounds), c.kilograms) << c.pounds;
}

TEST_F(NumericTest, RoundForDisplay) {
    // Larger values settle on a nearby round figure: 11 goes down to 10, 12 up to 15, 260 to 250
    // and 1234 to 1250. The negative value and 7 come back unchanged, and the largest int32_t
    // stays as it is instead of overflowing.
    struct {
        int32_t a, b, result;
    } cases[] = {
        {12, 3, 15},      {-12, 3, -12},        {7, 7, 7},         {260, 2, 250},    {0, 5, 0},
        {100, 1, 100},    {100, 0, 100},        {100, -3, 100},    {11, 5, 10},      {12, 6, 15},
        {10, 2, 10},      {1234, 10, 1250},     {3000, 1000, 3000}, {12345678, 1000, 12350000},
        {2147483647, 2, INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(round_for_display(c.a, c.b), c.result) << c.a << ", " << c.b;
}

TEST_F(NumericTest, AngleTableFollowsItsRule) {
    for (int dy = -20; dy <= 20; dy++) {
        for (int dx = -20; dx <= 20; dx++) {
            // 255 marks the centre, which has no direction; real angles run from 0 to 239.
            int expected = 255;
            if (dy != 0 || dx != 0) {
                // A full circle has 240 steps, with 0 pointing right and angles growing
                // counter-clockwise. Rows are numbered downwards, so dy is negated. One row
                // straight down gives atan2(-1, 0), which is -60 steps, and the next line wraps
                // that to 180.
                const long k = std::lround(std::atan2(double(-dy), double(dx)) * 240 / (2 * std::numbers::pi));
                expected = int((k % 240 + 240) % 240);
            }
            ASSERT_EQ(angle_table[dy + 20][dx + 20], expected) << "dy " << dy << " dx " << dx;
        }
    }
}

TEST_F(NumericTest, AngleBetweenGrids) {
    // A keypad direction decides alone, in steps of 30; 5 and 0 use the target instead, and a
    // target with row or column 0 counts as none and gives -1. Far offsets are shrunk to fit
    // within 20: from 5,5 to 8,65 the offset 3,60 becomes 1,20, which lies 2 steps below the
    // horizontal and so gives 238.
    struct {
        int32_t y1, x1, y2, x2, direction, angle;
    } cases[] = {
        // Keypad directions, whatever the grids.
        {0, 0, 0, 0, 6, 0},      {0, 0, 0, 0, 9, 30},     {0, 0, 0, 0, 8, 60},     {0, 0, 0, 0, 7, 90},
        {0, 0, 0, 0, 4, 120},    {0, 0, 0, 0, 1, 150},    {0, 0, 0, 0, 2, 180},    {0, 0, 0, 0, 3, 210},
        // No target.
        {10, 10, 0, 12, 5, -1},  {10, 10, 12, 0, 0, -1},
        // Offsets inside the table, the same grid, and far offsets scaled down to it.
        {10, 10, 7, 14, 5, 25},  {10, 10, 10, 10, 5, 255}, {10, 10, 10, 50, 0, 0},  {10, 10, 50, 10, 5, 180},
        {5, 5, 8, 65, 5, 238},   {60, 60, 1, 1, 5, 90},    {40, 100, 30, 1, 0, 116},
    };
    for (const auto& c : cases)
        EXPECT_EQ(angle_between_grids(c.y1, c.x1, c.y2, c.x2, c.direction), c.angle)
            << c.y1 << "," << c.x1 << " -> " << c.y2 << "," << c.x2 << " dir " << c.direction;
}

TEST_F(NumericTest, GridNearAngleOnASmallLevel) {
    level_width = 30;
    level_height = 20;
    // The wanted grid lies inside the level and near the angle. For 45 from 10,15 it is 3,18,
    // which is 7 up and 3 right: 66.8 degrees, or 44.5 steps, rounded to 45. The match need not be
    // exact: the grid for 239 has angle 237.
    struct {
        int32_t angle, y, x, out_y, out_x;
    } cases[] = {
        {0, 10, 15, 10, 16},   {30, 10, 15, 1, 24},   {45, 10, 15, 3, 18},  {60, 10, 15, 1, 15},
        {100, 10, 15, 2, 1},   {120, 10, 15, 10, 1},  {150, 10, 15, 11, 14}, {180, 10, 15, 11, 15},
        {200, 10, 15, 17, 19}, {239, 10, 15, 11, 26},
        // At the corner nothing of the quarter is near: the grid itself.
        {30, 1, 28, 1, 28},    {239, 18, 28, 18, 28},
    };
    for (const auto& c : cases) {
        // No grid has these coordinates, so outputs that were not written would show.
        int32_t y = -1, x = -1;
        EXPECT_TRUE(grid_near_angle(c.angle, c.y, c.x, &y, &x));
        EXPECT_EQ(y, c.out_y) << "angle " << c.angle << " from " << c.y << "," << c.x;
        EXPECT_EQ(x, c.out_x) << "angle " << c.angle << " from " << c.y << "," << c.x;
    }
}

TEST_F(NumericTest, GridNearAngleWithoutAnswer) {
    level_width = 30;
    level_height = 20;
    // Only 0 to 239 are angles, so even the table's 255 is refused. On refusal the outputs must
    // keep the -7 they started with.
    for (int32_t angle : {240, 255, 1000, -1}) {
        int32_t y = -7, x = -7;
        EXPECT_FALSE(grid_near_angle(angle, 10, 15, &y, &x)) << angle;
        EXPECT_EQ(y, -7);
        EXPECT_EQ(x, -7);
    }
    // No level at all: the grid itself rather than unset outputs.
    level_width = 0;
    level_height = 0;
    int32_t y = -7, x = -7;
    EXPECT_TRUE(grid_near_angle(45, 10, 15, &y, &x));
    EXPECT_EQ(y, 10);
    EXPECT_EQ(x, 15);
}
