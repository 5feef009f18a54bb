// The knowledge menu, the colour editor and a screenshot played from a key
// script on the headless machine.

#include "game_script.h"
#include "scenario_support.h"

#include <filesystem>

namespace {

// Doubled backslashes reach the key script as \r and \e. The name typed here is the one the tests
// look for on the screen and in the HTML page.
const std::string NEW = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";

// A row past the end gives an empty string, so a short dump fails a comparison without an
// out-of-range read. It also means that comparing with "" cannot tell a blank row from an absent
// one.
std::string row(const std::string& dump, int r) {
    const std::vector<std::string> rows = rows_of(dump);
    return r < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(r)] : "";
}

class KnowledgePlay : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        static int serial = 0;
        // The counter gives each test of one process its own directory, k1/ then k2/. Removing it
        // first clears what an earlier run may have left, and lib then points at the fresh copy,
        // so files written by one test cannot satisfy another.
        const std::string short_dir = test_temp_dir() + "k" + std::to_string(++serial) + "/";
        std::filesystem::remove_all(short_dir);
        std::filesystem::create_directories(short_dir);
        lib = copy_library_for_run(short_dir);
    }
};

}  // namespace

TEST_F(KnowledgePlay, TheMenuItsReportsAndBrowsers) {
    // Each {dump} adds one screen, so the order of the keys fixes the indexes below: 0 menu, 1
    // kill count, 2 quests, 3 home, 4 and 5 monster browser, 6 objects, 7 scores, 8 the game after
    // leaving the menu. A key put in between with its own dump shifts all later indexes.
    const result r = run(NEW +
                         "~{dump}"        // the menu
                         "4{dump} "       // the kill count: no foes, acknowledged
                         "7{dump}\\e"     // the quest history
                         "6{dump}\\e"     // the home
                         "3{dump}2{dump}\\e"  // the monster browser, the members' column
                         "5{dump}\\e"     // the objects the new character knows
                         "1{dump}\\e"     // the scores around the living character
                         "\\e{dump}^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    // Fatal, because the checks below index up to d[8].
    ASSERT_GE(d.size(), 9u) << r.screen;

    EXPECT_EQ(row(d[0], 2), "Display current knowledge");
    EXPECT_EQ(row(d[0], 4), "     (1) High scores");
    EXPECT_EQ(row(d[0], 10), "     (7) Current and completed quests");
    EXPECT_EQ(row(d[0], 11), "");
    EXPECT_EQ(row(d[0], 12), "Choice:");

    EXPECT_TRUE(has(row(d[1], 0), "You have defeated no foes.")) << d[1];
    EXPECT_TRUE(has(d[2], "Current and Completed Quests")) << d[2];
    EXPECT_TRUE(has(d[2], "Fame:  Unknown")) << d[2];
    EXPECT_TRUE(has(d[2], "You have finished no quests yet.")) << d[2];
    EXPECT_TRUE(has(d[3], "Contents of Your Home")) << d[3];

    EXPECT_EQ(row(d[4], 2), "Knowledge - Monsters");
    EXPECT_EQ(row(d[4], 4).substr(0, 5), "Group");
    // The name column starts 3 past the longest group name, here 26 + 3 = 29, and the bar checked
    // below stands 2 before it, at 27.
    EXPECT_EQ(row(d[4], 4).substr(29, 4), "Name") << "the longest group name and 3";
    // These 11 characters from column 67 end at 78, the width of the line of '=' below.
    EXPECT_EQ(row(d[4], 4).substr(67), "Sym   Kills");
    EXPECT_EQ(row(d[4], 5), std::string(78, '='));
    EXPECT_EQ(row(d[4], 6).substr(0, 7), "Uniques") << "always listed, capitalised";
    EXPECT_EQ(row(d[4], 6)[27], '|');
    EXPECT_EQ(row(d[4], 23), "<dir>, ESC");
    EXPECT_EQ(row(d[5], 6).substr(0, 7), "Uniques") << "one group only: '2' stays";

    EXPECT_EQ(row(d[6], 2), "Knowledge - objects");
    EXPECT_TRUE(has(d[7], "Still alive in the Town")) << "the living character in its place\n" << d[7];
    EXPECT_EQ(row(d[8], 1).substr(0, 9), "Ann Marie") << "back in play\n" << d[8];
}

TEST_F(KnowledgePlay, ColoursSavedAndAScreenshotTaken) {
    // The screens are 0 the colour editor, 1 after '2' has dumped the colours, 2 after the unknown
    // key 'x', 3 after the screenshot. The 'h' answers the screenshot's question with HTML, and \r
    // accepts the offered file name.
    const result r = run(NEW + "&{dump}2{dump}x{dump}\\e)h\\r{dump}^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 4u) << r.screen;
    EXPECT_EQ(row(d[0], 2), "Interact with Colors");
    EXPECT_EQ(row(d[0], 9), "Command:");
    EXPECT_TRUE(has(row(d[1], 0), "Dumped color redefinitions in \"lib/user/color.prf\".")) << d[1];
    // Either sign will do: the complaint about the key, or the editor's own title.
    EXPECT_TRUE(has(row(d[2], 0), "Illegal command for colors!") || row(d[2], 2) == "Interact with Colors") << d[2];
    const std::string colours = read_whole_file(lib + "user/color.prf");
    // The newline in front ties the match to the start of a line, so the same text further along a
    // line does not count.
    EXPECT_TRUE(has(colours, "\nV:  1:w:White:")) << colours;
    EXPECT_TRUE(has(colours, "\nV: 16:p:Purple:")) << "the rows of lib/pref/color.prf too\n" << colours;

    EXPECT_TRUE(has(row(d[3], 0), "Screenshot saved in the \"lib/user\" directory as \"dump.html\".")) << d[3];
    const std::string page = read_whole_file(lib + "user/dump.html");
    // A search backwards from position 0 can match only there, which makes this a test of how the
    // page begins.
    EXPECT_EQ(page.rfind("<html>\n<head>\n<meta name=\"generator\" Content=\"Quelmire 1.0.0\">\n", 0), 0u);
    EXPECT_TRUE(has(page, "Ann Marie")) << page;
    // The HTML screenshot also leaves this preference file behind, holding the monsters' looks.
    EXPECT_TRUE(has(read_whole_file(lib + "user/scrn_tmp.prf"), "begin Monster attr/char definitions"));
}

namespace {

// The player east of the general store's entrance, by day.
const std::string store_town =
    "#######\n"
    "#.....#\n"
    "#..@..#\n"
    "#.....#\n"
    "#######\n"
    "town\n"
    "lit\n"
    "entrance 0 2 2\n";

// Separate from the class above because its game starts from a prepared savefile and not from the
// creation of a character.
class KnowledgeInStore : public ScenarioPlay {};

}  // namespace

// Inside a building, '~' and '|' open the knowledge menu, '&' the colour
// editor and ')' the screenshot's question; each gives the store back.
TEST_F(KnowledgeInStore, TheGeneralCommandsRunInABuilding) {
    // The savefile must exist before the run below, which picks it by name with -uTam.
    const program_result saved = save_scenario(store_town, "Tam");
    ASSERT_EQ(saved.status, 0) << saved.err;
    // After the opening screens, '4' steps west from column 3 onto the entrance at column 2. The
    // screens are then 0 store, 1 menu by '~', 2 store, 3 menu by '|', 4 colour editor, 5 the
    // screenshot's message. The 't' asks for plain text where the other test asks for HTML.
    const result r = run(" {wait:10} {wait:10}\\e\\e\\e\\e4{dump}~{dump}\\e{dump}|{dump}\\e&{dump}\\e)t\\r{dump}\\e^X",
                         {"-uTam"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 7u) << r.screen;
    EXPECT_TRUE(has(d[0], "General Store")) << d[0];
    EXPECT_EQ(rows_of(d[1])[2], "Display current knowledge") << d[1];
    EXPECT_TRUE(has(d[2], "General Store")) << "the store again\n" << d[2];
    EXPECT_EQ(rows_of(d[3])[2], "Display current knowledge") << d[3];
    EXPECT_EQ(rows_of(d[4])[2], "Interact with Colors") << d[4];
    EXPECT_TRUE(has(d[5], "Screenshot saved in the \"lib/user\" directory as \"dump.txt\".")) << d[5];
    // The message shares the screen with the store, so the command has not thrown the player out
    // of the building.
    EXPECT_TRUE(has(d[5], "General Store")) << d[5];
    EXPECT_TRUE(has(read_whole_file(lib + "user/dump.txt"), "General Store"));
}
