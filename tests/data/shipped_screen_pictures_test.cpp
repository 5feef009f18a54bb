// The tombstone and victory screens that ship in lib/file: well-formed
// screen pictures that leave room for what the game writes over them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "ui/screen_pictures.h"

namespace {

const std::string file_path = QUELMIRE_SOURCE_DIR "/lib/file/";

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool plain_ascii(const std::string& s) {
    for (char c : s) {
        if (c < 32 || c >= 127) return false;
    }
    return true;
}

// A screen picture split into its character and colour blocks.
struct picture_blocks {
    std::vector<std::string> chars;
    std::vector<std::string> colours;
    bool closed = false;
};

picture_blocks read_picture(const std::string& path) {
    picture_blocks p;
    std::vector<std::string>* block = &p.chars;
    for (const std::string& line : read_lines(path)) {
        if (line == "#endchar") {
            block = &p.colours;
        } else if (line == "#endattr") {
            p.closed = block == &p.colours;
            block = nullptr;
        } else if (block) {
            block->push_back(line);
        }
    }
    return p;
}

class ShippedPictureTest : public OutputTest {
protected:
    void expect_well_formed(const std::string& name, size_t most_rows) {
        SCOPED_TRACE(name);
        const picture_blocks p = read_picture(file_path + name);
        ASSERT_TRUE(p.closed);
        ASSERT_FALSE(p.chars.empty());
        EXPECT_LE(p.chars.size(), most_rows);
        ASSERT_EQ(p.chars.size(), p.colours.size());
        const std::string letters = "dwsorgbuDWvyRGBU ";
        for (size_t row = 0; row < p.chars.size(); row++) {
            EXPECT_LE(p.chars[row].size(), 79u) << row;
            EXPECT_TRUE(plain_ascii(p.chars[row])) << row;
            EXPECT_EQ(p.chars[row].size(), p.colours[row].size()) << row;
            for (size_t x = 0; x < p.colours[row].size() && x < p.chars[row].size(); x++) {
                EXPECT_NE(letters.find(p.colours[row][x]), std::string::npos) << row << "," << x;
                // Every drawn character has its colour, every blank none.
                EXPECT_EQ(p.chars[row][x] == ' ', p.colours[row][x] == ' ') << row << "," << x;
            }
        }
        EXPECT_EQ(load_screen_picture((file_path + name).c_str()), 1);
    }
};

TEST_F(ShippedPictureTest, TombstoneLeavesTheEpitaphBandBlank) {
    expect_well_formed("dead.txt", 24);
    // The name, title, score, place, cause and date are written over
    // columns 23..56 of rows 6..17 on the 80-column screen.
    for (int row = 6; row <= 17; row++) {
        const std::string text = row_text(row);
        for (int x = 23; x <= 56 && x < static_cast<int>(text.size()); x++) {
            EXPECT_EQ(text[x], ' ') << "row " << row << " column " << x;
        }
    }
    bool drawn = false;
    for (int row = 0; row < 24; row++) drawn = drawn || !row_text(row).empty();
    EXPECT_TRUE(drawn);
}

TEST_F(ShippedPictureTest, VictoryScreenKeepsTheLastRowForThePrompt) {
    // "[Press any key to continue]" goes on the last row of a 25-row screen.
    expect_well_formed("victory.txt", 24);
    EXPECT_TRUE(row_text(24).empty());
    bool named = false;
    for (int row = 0; row < 24; row++) named = named || row_text(row).find("Quelmire") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
