/*
 * Checks the colour table's starting contents and the three lookups that turn a letter or a table
 * index into a colour that can be shown. The lookups share two globals, color_table and
 * color_count: an index below color_count stands for itself, while a higher one falls back to the
 * row's basic_color. A row whose basic_color equals its own index of 16 or more counts as unset.
 * nearest_basic_color settles such a row by comparing its red, green and blue with the basic
 * colours, then stores the answer in it.
 */
#include "platform/colors.h"

#include <gtest/gtest.h>

#include <cstring>

class ColorTable : public ::testing::Test {
protected:
    void SetUp() override { reset_color_table(); }
    // The tests write to the global table and raise color_count, so the reset here keeps those
    // changes from reaching tests that run later in the same program.
    void TearDown() override { reset_color_table(); }
};

TEST_F(ColorTable, InitialRows) {
    struct row {
        int index;
        char letter;
        const char* name;
        int red, green, blue;
    };
    const row rows[] = {
        {0, 'd', "Dark", 0, 0, 0},           {1, 'w', "White", 255, 255, 255},
        {2, 's', "Slate", 144, 144, 144},    {3, 'o', "Orange", 255, 128, 0},
        {4, 'r', "Red", 192, 0, 0},          {5, 'g', "Green", 0, 128, 0},
        {6, 'b', "Blue", 0, 0, 224},         {7, 'u', "Umber", 144, 64, 0},
        {8, 'D', "Light Dark", 96, 96, 96},  {9, 'W', "Light Slate", 192, 192, 192},
        {10, 'v', "Light Purple", 255, 0, 255}, {11, 'y', "Yellow", 255, 255, 0},
        {12, 'R', "Light Red", 255, 48, 48}, {13, 'G', "Light Green", 0, 240, 0},
        {14, 'B', "Light Blue", 0, 240, 240}, {15, 'U', "Light Umber", 192, 128, 64},
    };
    for (const row& r : rows) {
        const color_entry& e = color_table[r.index];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(e.letter, r.letter);
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.red, r.red);
        EXPECT_EQ(e.green, r.green);
        EXPECT_EQ(e.blue, r.blue);
        EXPECT_EQ(e.basic_color, r.index);
    }
    EXPECT_EQ(color_count, 16);
    // Rows past the sixteen named ones start without letter or name, and with their own index as
    // basic colour.
    for (int i = 16; i < COLOR_TABLE_ROWS; i++) {
        EXPECT_EQ(color_table[i].letter, 0) << i;
        EXPECT_EQ(color_table[i].basic_color, i) << i;
        EXPECT_EQ(color_table[i].name[0], '\0') << i;
    }
}

TEST_F(ColorTable, LetterToIndex) {
    EXPECT_EQ(color_letter_to_index('d'), 0);
    EXPECT_EQ(color_letter_to_index('w'), 1);
    EXPECT_EQ(color_letter_to_index('U'), 15);
    // A space and a zero byte give Dark (0), unlike an unknown letter, which gives White (1).
    EXPECT_EQ(color_letter_to_index(' '), 0);
    EXPECT_EQ(color_letter_to_index(0), 0);
    EXPECT_EQ(color_letter_to_index('q'), 1);  // no row has it
    // A byte with the high bit set is not looked up but comes back as a signed value: 0xC8 is 200,
    // which becomes -56.
    EXPECT_EQ(color_letter_to_index(0xC8), static_cast<int8_t>(0xC8));

    // A letter of a row beyond the shown colours gives that row's basic colour.
    color_table[40].letter = 'm';
    color_table[40].basic_color = 6;
    EXPECT_EQ(color_letter_to_index('m'), 6);
    // With 128 colours shown, row 40 is itself displayable, so the same letter now gives 40
    // instead of 6.
    color_count = 128;
    EXPECT_EQ(color_letter_to_index('m'), 40);

    // The first row with the letter wins.
    color_table[41].letter = 'm';
    EXPECT_EQ(color_letter_to_index('m'), 40);
}

TEST_F(ColorTable, BasicColorOf) {
    EXPECT_EQ(basic_color_of(5), 5);
    color_table[20].basic_color = 0x0304;  // only the low byte counts
    EXPECT_EQ(basic_color_of(20), 4);
    EXPECT_EQ(basic_color_of(127), 127);  // still unset: drawing guards it
    // Indexes outside the table, on either side, give White.
    EXPECT_EQ(basic_color_of(-1), 1);
    EXPECT_EQ(basic_color_of(128), 1);
    color_count = 128;
    EXPECT_EQ(basic_color_of(20), 20);
}

TEST_F(ColorTable, NearestBasicColor) {
    // A set basic colour is kept.
    color_table[30].basic_color = 9;
    EXPECT_EQ(nearest_basic_color(30), 9);

    struct rgb_case {
        uint8_t r, g, b;
        int expect;
    };
    const rgb_case cases[] = {
        {250, 250, 250, 1},  // White
        {0, 0, 0, 5},        // black is never Dark (Green is nearest of the rest)
        {190, 10, 5, 4},     // Red
        {255, 40, 50, 12},   // Light Red
        {10, 230, 235, 14},  // Light Blue
        {150, 70, 5, 7},     // Umber
    };
    for (const rgb_case& c : cases) {
        color_table[50].red = c.r;
        color_table[50].green = c.g;
        color_table[50].blue = c.b;
        // The previous pass stored its answer in this row; without marking it unset again, the
        // next call would return that answer and ignore the new red, green and blue.
        color_table[50].basic_color = 50;
        EXPECT_EQ(nearest_basic_color(50), c.expect) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(color_table[50].basic_color, c.expect);  // stored
    }

    // Equally near colours: the first wins. Slate (144) and Light Slate (192) from 168.
    color_table[51].red = color_table[51].green = color_table[51].blue = 168;
    EXPECT_EQ(nearest_basic_color(51), 2);

    EXPECT_EQ(nearest_basic_color(200), 1);
}
