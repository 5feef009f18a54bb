// The colour editor: its grid and keys, the names and letters it refuses,
// and the colour dump read back.

#include "looks_fixture.h"

#include <cstring>

#include "game/colors_menu.h"
#include "state/options.h"
#include "platform/colors.h"
#include "platform/headless.h"

namespace {

// Puts the colour table back to its defaults before each test, since the editor changes that
// shared table directly. The two helpers read a captured screen and give an empty string outside
// it, so a missing row fails a comparison instead of reading past the end.
class ColorsMenuTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        reset_color_table();
        // The refusal test counts bells, so the option is turned on here rather than left to its
        // default.
        set_option(option_id::ring_bell, true);
    }
    static std::string row(const std::vector<std::string>& screen, int y) {
        return y < static_cast<int>(screen.size()) ? screen[static_cast<size_t>(y)] : "";
    }
    // A request that runs past the end of the row is cut short, so the result can have fewer than
    // n characters.
    static std::string at(const std::vector<std::string>& screen, int y, int x, size_t n) {
        const std::string r = row(screen, y);
        return x < static_cast<int>(r.size()) ? r.substr(static_cast<size_t>(x), n) : "";
    }
};

}  // namespace

TEST_F(ColorsMenuTest, OneColumnOfSixteenAndTheMovesWithin) {
    // Key 3 opens the editor and each {dump} captures the screen after the key before it, so d[1]
    // follows '6' and d[5] the second '8'. The two Escapes leave the editor and then the menu.
    const auto d = dumps_while("3{dump}6{dump}2{dump}4{dump}8{dump}8{dump}\\e\\e", [] { colors_menu(); });
    ASSERT_EQ(d.size(), 6u);
    // The text is 20 characters and is padded to 40, so the comparison also proves that the rest
    // of the left part is blank.
    EXPECT_EQ(at(d[0], 2, 0, 40), std::string("Color = 0:  d : Dark").append(20, ' '));
    EXPECT_EQ(at(d[0], 4, 0, 30), "K = 0 / R,G,B = 0, 0, 0       ");
    EXPECT_EQ(at(d[0], 6, 1, 5), ">...<") << "Dark is all zero";
    EXPECT_EQ(at(d[0], 7, 1, 5), " ### ");
    EXPECT_EQ(at(d[0], 6, 7, 3), "   ") << "no second column";
    // The line is 39 characters from column 42: its semicolon falls off the 80 columns.
    EXPECT_EQ(at(d[0], 22, 42, 40), "Colors after #15 are \"extended colors\"");
    EXPECT_EQ(at(d[0], 23, 42, 30), "Your system will display them");
    EXPECT_EQ(at(d[0], 2, 42, 9), "Commands:");
    EXPECT_EQ(at(d[0], 20, 42, 24), "unique index character.");
    EXPECT_EQ(at(d[1], 6, 1, 1), ">") << "'6' does nothing with one column";
    EXPECT_EQ(at(d[2], 7, 1, 5), ">###<");
    EXPECT_EQ(at(d[2], 6, 1, 5), " ... ");
    // Only 28 characters are taken, which cuts the last 255 after its second digit.
    EXPECT_EQ(at(d[2], 4, 0, 28), "K = 0 / R,G,B = 255, 255, 25");
    EXPECT_EQ(at(d[3], 7, 1, 1), ">") << "'4' does nothing either";
    EXPECT_EQ(at(d[4], 6, 1, 1), ">");
    EXPECT_EQ(at(d[5], 6, 1, 1), ">") << "above colour 0 nothing moves";
}

TEST_F(ColorsMenuTest, ValuesWrapCopyAndSet) {
    // White's red 255 goes up to 0; Dark's red 0 and extra 0 go down to 255.
    load_keys("32r\\e\\e");
    colors_menu();
    EXPECT_EQ(color_table[1].red, 0);
    EXPECT_EQ(color_table[1].green, 255);
    // Small letters raise a value and capitals lower it, each wrapping within 0 to 255: R works on
    // red and K on the extra value.
    load_keys("3RK\\e\\e");
    colors_menu();
    EXPECT_EQ(color_table[0].red, 255);
    EXPECT_EQ(color_table[0].extra, 255);

    // Copying from 99 takes colour 15; from itself, nothing; a word, nothing.
    reset_color_table();
    // A value that row 15 does not share with the others, to show that the copy takes the extra
    // field along with the three colours.
    color_table[15].extra = 7;
    // Key 2 moves down to colour 1 and c asks for the source. The answer 99 is brought down to 15,
    // the last basic colour.
    load_keys("32c99\\r\\e\\e");
    colors_menu();
    EXPECT_EQ(color_table[1].red, 192);
    EXPECT_EQ(color_table[1].green, 128);
    EXPECT_EQ(color_table[1].blue, 64);
    EXPECT_EQ(color_table[1].extra, 7);
    const color_entry before = color_table[2];
    load_keys("322c2\\rcxy\\r\\e\\e");
    colors_menu();
    // Comparing the bytes covers the name and letter too, which a look at the colours alone would
    // miss.
    EXPECT_EQ(std::memcmp(&color_table[2], &before, sizeof before), 0);
    // Row 1 still holds the 192 copied from colour 15, so a red of 0 proves that this copy took
    // place.
    load_keys("32c-4\\r\\e\\e");
    colors_menu();
    EXPECT_EQ(color_table[1].red, 0) << "below 0 is 0: copied from Dark";

    // Four values; an Escape at the third abandons them all, a word too.
    reset_color_table();
    // The first Escape abandons the third question and the other two leave the editor and the
    // menu. Red stays 0, so the values already typed are not stored one by one.
    load_keys("3v10\\r20\\r\\e\\e\\e");
    colors_menu();
    EXPECT_EQ(color_table[0].red, 0);
    // The questions come in the order red, green, blue, extra. Out of range answers are pulled to
    // the nearest bound: 300 becomes 255 and -5 becomes 0.
    load_keys("3v10\\r20\\r300\\r-5\\r\\e\\e");
    colors_menu();
    EXPECT_EQ(color_table[0].red, 10);
    EXPECT_EQ(color_table[0].green, 20);
    EXPECT_EQ(color_table[0].blue, 255);
    EXPECT_EQ(color_table[0].extra, 0);
    load_keys("3v1\\rtwo\\r\\e\\e");
    colors_menu();
    // The first answer, 1, was valid, but the word after it drops the whole set, so red keeps its
    // earlier 10.
    EXPECT_EQ(color_table[0].red, 10);
}

TEST_F(ColorsMenuTest, NamesAndLettersAPrefLineCannotCarryAreRefused) {
    // One character more than the 32 that a name may have.
    const std::string long_name(33, 'a');
    const int bells = static_cast<int>(machine_counters().bells);
    // A refused name or letter is asked for again without a new command key, which is why "Sea
    // Green" follows the quoted name directly, and ':' and 'z' follow 'w'. That 'w' is already
    // White's letter.
    const auto d = dumps_while("3n" + long_name + "\\r{dump}\\eNO'Brien\\rSea Green  \\r{dump}iw{dump}:z{dump}\\e\\e",
                               [] { colors_menu(); });
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(at(d[0], 1, 5, 48), "The name you use must be 32 characters or less.");
    EXPECT_EQ(at(d[0], 0, 0, 15), "Name of color:") << "asked again";
    EXPECT_STREQ(color_table[0].name, "Sea Green") << "the quote refused, trailing blanks trimmed";
    EXPECT_EQ(at(d[1], 2, 0, 25), "Color = 0:  d : Sea Green");
    EXPECT_EQ(at(d[2], 1, 5, 37), "The character you use must be unique.");
    EXPECT_EQ(color_table[0].letter, 'z') << "':' refused, 'z' taken";
    // A name that is too long and a letter already in use get a message on the screen but no bell,
    // so only two rings are counted.
    EXPECT_EQ(static_cast<int>(machine_counters().bells) - bells, 2) << "the quote and the colon";
    EXPECT_EQ(at(d[3], 2, 0, 25), "Color = 0:  z : Sea Green");
}

TEST_F(ColorsMenuTest, TheSavedRowsReadBackAsTheyWere) {
    // The fields are letter, name, basic colour, extra, red, green and blue. The saved line puts
    // the basic colour last instead, after the four values.
    color_table[20] = color_entry{'Y', "Gold", 16, 0, 255, 204, 32};  // its basic colour not chosen yet
    color_table[21] = color_entry{'Z', "Nothing", 21, 0, 0, 0, 0};
    color_table[22] = color_entry{0, "Unlettered", 22, 0, 9, 9, 9};
    // Carries a byte outside ASCII in its name and a nonzero extra value, so the reading back
    // covers both.
    color_table[23] = color_entry{'q', "Deep \xE9 sea", 6, 3, 0, 60, 200};
    load_keys("2\\e");
    colors_menu();
    EXPECT_TRUE(was_logged("Dumped color redefinitions in \"lib/user/color.prf\"."));
    const std::string file = user_file("color.prf");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with the marker.
    EXPECT_EQ(file.rfind("### (Automatic deletion marker) ### begin Color redefinitions\n", 0), 0u) << file;
    EXPECT_NE(file.find("\n\n\n# In order for colors to be stored in the user directory, and for them to \n"
                        "# be nevertheless read before anything that needs to use them (edit files,\n"
                        "# most other pref files), we must save them to a special file: colors.prf.\n\n"
                        "V:  1:w:White:               0:255:255:255:1\n"),
              std::string::npos)
        << file;
    // The row went in with basic colour 16 and comes out with 11: the choice is made by the time
    // the row is written.
    EXPECT_NE(file.find("\nV: 20:Y:Gold:                0:255:204: 32:11\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("V:  0:"), std::string::npos) << "an all-zero row";
    EXPECT_EQ(file.find("V: 21:"), std::string::npos) << "a lettered all-zero row";
    EXPECT_EQ(file.find("V: 22:"), std::string::npos) << "a row without a letter";

    // Without the lettered all-zero row, the file gives back all 128 rows.
    color_table[21] = color_entry{0, "", 21, 0, 0, 0, 0};
    load_keys("2\\e");
    colors_menu();
    // Copied after the save, so it already includes the basic colour that the save chose for Gold.
    const std::array<color_entry, COLOR_TABLE_ROWS> written = color_table;
    // Without the reset the rows would match even if the file gave back nothing.
    reset_color_table();
    color_table[22] = written[22];  // never saved: not the file's to give back
    ASSERT_EQ(load_pref_file_from_path((user_dir + "/color.prf").c_str()), 0) << user_file("color.prf");
    for (int i = 0; i < COLOR_TABLE_ROWS; i++) {
        SCOPED_TRACE(i);
        const color_entry &a = color_table[i], &b = written[i];
        EXPECT_EQ(a.letter, b.letter);
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.basic_color, b.basic_color);
        EXPECT_EQ(a.extra, b.extra);
        EXPECT_EQ(a.red, b.red);
        EXPECT_EQ(a.green, b.green);
        EXPECT_EQ(a.blue, b.blue);
    }
}
