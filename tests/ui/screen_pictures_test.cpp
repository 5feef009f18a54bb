// Screen pictures drawn into the main window: characters, colour letters,
// short colour blocks, cut lines, display switches and the shipped news screen.

#include "ui/screen_pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "../test_support.h"

class ScreenPictureTest : public OutputTest {
protected:
    std::string path;

    void SetUp() override {
        OutputTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = test_temp_dir() + "picture." + info->name() + ".txt";
    }
    void write(const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // What the screen shows (after the picture's refresh), not only the grid.
    static char shown(int row, int col) { return static_cast<char>(machine_cell_char(row, col)); }
    static int shown_colour(int row, int col) { return machine_cell_attr(row, col) & 15; }
};

TEST_F(ScreenPictureTest, CharactersThenColours) {
    write("AB C\n"
          "#a comment line is picture content\n"
          "xyz\n"
          "#endchar\n"
          "rG y\n"
          "q?\n"
          "Bbb\n"
          "#endattr\n");
    EXPECT_EQ(load_screen_picture(path.c_str()), 1);
    EXPECT_EQ(row_text(0), "AB C");
    EXPECT_EQ(row_text(1), "#a comment line is picture content");
    EXPECT_EQ(row_text(2), "xyz");
    const int row0[] = {4, 13, 1, 11};  // a blank gives colour 1
    for (int x = 0; x < 4; ++x) EXPECT_EQ(cell_color(0, x), row0[x]) << x;
    EXPECT_EQ(cell_color(1, 0), 1);  // unknown letters give colour 1 as well
    EXPECT_EQ(cell_color(1, 1), 1);
    EXPECT_EQ(cell_color(2, 0), 14);
    EXPECT_EQ(cell_color(2, 1), 6);
    // Drawn and refreshed: the display shows it.
    EXPECT_EQ(shown(0, 0), 'A');
    EXPECT_EQ(shown_colour(0, 1), 13);
}

TEST_F(ScreenPictureTest, ShortColourBlockKeepsEarlierColours) {
    for (int row = 0; row < 3; ++row) put_text_colored(4, "old text here", row, 0);
    write("first\nsecond\nthird\n#endchar\nggggg\n#endattr\n");
    EXPECT_EQ(load_screen_picture(path.c_str()), 1);
    EXPECT_EQ(row_text(1), "secondxt here");
    for (int x = 0; x < 5; ++x) EXPECT_EQ(cell_color(0, x), 5);
    EXPECT_EQ(cell_color(0, 5), 4);  // past the colour line
    for (int row = 1; row < 3; ++row) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(cell_color(row, x), 4) << row << "," << x;
    }
}

TEST_F(ScreenPictureTest, LongLinesAndRowsAreCut) {
    std::string text;
    text += std::string(100, 'L') + "\n";
    for (int i = 1; i < 60; ++i) text += "row " + std::to_string(i) + "\n";
    text += "#endchar\n" + std::string(100, 'y') + "\n#endattr\n";
    terminal_put_char(79, 0, 4, 'Z');
    write(text);
    EXPECT_EQ(load_screen_picture(path.c_str()), 1);
    // One column before the right edge stays as it was.
    EXPECT_EQ(row_text(0), std::string(79, 'L') + "Z");
    EXPECT_EQ(cell_color(0, 78), 11);
    EXPECT_EQ(cell_color(0, 79), 4);
    EXPECT_EQ(row_text(49), "row 49");  // rows below the window are dropped
}

TEST_F(ScreenPictureTest, DisplaySwitchesAndCentring) {
    ASSERT_EQ(machine_screen_rows(), 50);
    write("#regulardisplay\n" + std::string(40, 'c') + "\nshort\n#endchar\nR\n#endattr\n");
    EXPECT_EQ(load_screen_picture(path.c_str()), 1);
    EXPECT_EQ(machine_screen_rows(), 25);
    // Centred by the longest line: (80 - 40) / 2.
    EXPECT_EQ(row_text(0), std::string(20, ' ') + std::string(40, 'c'));
    EXPECT_EQ(row_text(1), std::string(20, ' ') + "short");
    EXPECT_EQ(cell_color(0, 20), 12);

    // A picture nearly as wide as the window is not moved.
    terminal_clear();
    write("#fulldisplay\n" + std::string(79, 'w') + "\n");
    EXPECT_EQ(load_screen_picture(path.c_str()), 1);
    EXPECT_EQ(machine_screen_rows(), 50);
    EXPECT_EQ(row_text(0), std::string(79, 'w'));

    // Back to characters after the colours, from the top again.
    terminal_clear();
    write("abc\n#endchar\nrrr\n#endattr\nX\n");
    EXPECT_EQ(load_screen_picture(path.c_str()), 1);
    EXPECT_EQ(row_text(0), "Xbc");
    EXPECT_EQ(cell_color(0, 0), 4);
}

TEST_F(ScreenPictureTest, MissingFile) {
    EXPECT_EQ(load_screen_picture((test_temp_dir() + "no-such-picture.txt").c_str()), 0);
    EXPECT_EQ(load_screen_picture(nullptr), 0);
}

TEST_F(ScreenPictureTest, ShippedNewsScreen) {
    const std::string news = QUELMIRE_SOURCE_DIR "/lib/file/news.txt";
    std::ifstream in(news);
    ASSERT_TRUE(in);
    std::vector<std::string> chars;
    std::vector<std::string> colours;
    std::vector<std::string>* block = &chars;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "#endchar") {
            block = &colours;
        } else if (line == "#endattr") {
            block = nullptr;
        } else if (block) {
            block->push_back(line);
        }
    }
    // Every character line has its colour line, and the start-up notes keep row 23.
    ASSERT_EQ(chars.size(), colours.size());
    EXPECT_LE(chars.size(), 23u);
    for (size_t i = 0; i < chars.size(); ++i) {
        EXPECT_LE(chars[i].size(), 78u) << i;
        EXPECT_EQ(chars[i].size(), colours[i].size()) << i;
    }
    EXPECT_EQ(load_screen_picture(news.c_str()), 1);
    bool named = false;
    for (int row = 0; row < 24; ++row) named = named || row_text(row).find("Quelmire") != std::string::npos;
    EXPECT_TRUE(named);
}
