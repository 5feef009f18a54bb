/*
 * Checks how a stat value moves by steps and how it is written as text, where values above 18 are
 * shown as 18/xx.
 */
#include "player/stat_values.h"

#include <gtest/gtest.h>

#include <string>

// A step is 1 below 18 and 10 from 18 up, so 16 raised by 3 goes 17, 18, 28. Going down stops at
// 18 first (27 gives 18, not 17), and 3 is the floor.
TEST(StatValues, AdjustStepsAcrossEighteen) {
    struct row {
        int value;
        int amount;
        int expected;
    } rows[] = {
        {3, -1, 3},   {4, -3, 3},   {17, 1, 18},  {18, 1, 28},  {16, 3, 28},
        {27, -1, 18}, {19, -1, 18}, {28, -1, 18}, {38, -1, 28}, {18, -1, 17},
        {118, 2, 138}, {10, 0, 10}, {38, -3, 17},
    };
    for (const row& r : rows) EXPECT_EQ(adjust_stat_value(r.value, r.amount), r.expected) << r.value << " " << r.amount;
}

TEST(StatValues, FormatShowsTheEighteenSlashForms) {
    struct row {
        int value;
        const char* text;
    } rows[] = {
        {3, "     3"}, {18, "    18"}, {19, " 18/01"}, {117, " 18/99"},
        {118, "18/100"}, {237, "18/219"}, {238, "18/***"}, {400, "18/***"},
    };
    for (const row& r : rows) {
        char buf[16];
        format_stat_value(buf, sizeof buf, r.value);
        EXPECT_EQ(std::string(buf), r.text) << r.value;
    }
    // Four bytes hold three characters and the terminator, so "18/100" is cut to "18/".
    char small[4];
    format_stat_value(small, sizeof small, 118);  // bounded by the buffer
    EXPECT_EQ(std::string(small), "18/");
}
