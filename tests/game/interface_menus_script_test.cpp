// The interface commands played from a key script on the headless machine:
// a note, the history, the version and the quest; the options menu with its
// pages, settings, tabs, dump and load; a macro dump and a visuals dump.

#include "game_script.h"

#include <filesystem>
#include <fstream>

#include "game/dispatcher.h"

namespace {

const std::string NEW = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";

std::string first_row(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

// The text of row r of a dump, "" past its end.
std::string row(const std::string& dump, int r) {
    const std::vector<std::string> rows = rows_of(dump);
    return r < static_cast<int>(rows.size()) ? rows[r] : "";
}

class InterfaceMenusScript : public GameScriptTest {
protected:
    // A library on a short path, so that the messages naming its user
    // directory fit on the message row.
    void SetUp() override {
        GameScriptTest::SetUp();
        static int serial = 0;
        const std::string short_dir = test_temp_dir() + "s" + std::to_string(++serial) + "/";
        std::filesystem::create_directories(short_dir);
        lib = copy_library_for_run(short_dir);
    }
    std::string user_file(const std::string& name) { return read_whole_file(lib + "user/" + name); }
};

}  // namespace

TEST_F(InterfaceMenusScript, NoteHistoryVersionQuestAndTheThreeDumps) {
    const result r = run(NEW +
                         ":hello world\\r{dump}\\e^P{dump}\\eV{dump}\\e^Q{dump}\\e"
                         "=12n\\eSopts.prf\\r{dump}\\e12y\\eLopts.prf\\r\\eSopts2.prf\\r\\e\\e"
                         "@4{F1}\\\\e1\\r\\e2macros.prf\\r{dump}\\e\\e"
                         "%6vis.prf\\r{dump}\\e\\e^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 7u) << r.screen;

    EXPECT_EQ(first_row(d[0]), "Note: hello world");
    {
        // The history, newest message lowest, two rows above its footer.
        const std::vector<std::string> rows = rows_of(d[1]);
        EXPECT_TRUE(has(rows[0], "Message Recall (0-")) << d[1];
        int footer = -1;
        for (int y = 0; y < static_cast<int>(rows.size()); y++)
            if (has(rows[y], "Press direction keys to move")) footer = y;
        ASSERT_GE(footer, 2) << d[1];
        EXPECT_EQ(rows[footer - 2], "Note: hello world") << d[1];
    }
    EXPECT_EQ(first_row(d[2]), "You are playing Quelmire 1.0.0.  Type '?' for more info.");
    EXPECT_EQ(first_row(d[3]), "You are not currently undertaking a quest.");
    EXPECT_TRUE(has(first_row(d[4]), "Options saved in the \"" + lib + "user\" directory.")) << d[4];

    // Saved with verify_destroy off, turned on again, loaded back, saved again.
    const std::string opts = user_file("opts.prf");
    EXPECT_EQ(opts.rfind("### (Automatic deletion marker) ### begin Options dump\n", 0), 0u) << opts;
    EXPECT_TRUE(has(opts, "\nX:verify_destroy\n")) << opts;
    EXPECT_TRUE(has(user_file("opts2.prf"), "\nX:verify_destroy\n"));

    EXPECT_TRUE(has(first_row(d[5]), "Macros saved in the \"" + lib + "user\" directory.")) << d[5];
    EXPECT_TRUE(has(user_file("macros.prf"), "\nA:\\e1\nP:^_x3B\n\n"));

    EXPECT_TRUE(has(first_row(d[6]), "Dumped monster attr/chars.")) << d[6];
    const std::string vis = user_file("vis.prf");
    EXPECT_TRUE(has(vis, "### (Automatic deletion marker) ### begin Monster attr/char definitions\n")) << vis;
    EXPECT_TRUE(has(vis, "\nR:1:")) << vis;
}

// On the 25-row screen of play the map view is 66 x 22 and the panel steps
// are 33 across and 11 down: the view distances reach (22 - 11) / 2 = 5 rows
// and (66 - 33) / 2 = 16 columns.
TEST_F(InterfaceMenusScript, OptionSettingsAndScreenLayoutDuringPlay) {
    std::ofstream(lib + "user/layout.prf") << "t:0:0:0:2:20\n";
    const result r = run(NEW + "=5{dump}\\e"
                               "D45\\r{dump}7\\r{dump}7\\r{dump}"
                               "H5{dump}x{dump}\\e"
                               "A{dump}8{dump}8{dump}2{dump}\\e"
                               "4{dump}t{dump}t{dump}>{dump}"
                               "22++++{dump}------{dump}2{dump}\\e"
                               "Llayout.prf\\r\\e4{dump}\\e\\e^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 19u) << r.screen;

    // The difficulty page during play: the birth options are hidden.
    EXPECT_TRUE(has(row(d[0], 2), "(beginner_play)")) << d[0];
    EXPECT_TRUE(has(row(d[0], 3), "(cheat_know)")) << d[0];
    EXPECT_EQ(row(d[0], 4), "");

    // The delay: 45 becomes 30, then 7, then 7 again ends the question.
    EXPECT_EQ(row(d[1], 23), "Current base delay factor: 30 (900 msec)");
    EXPECT_EQ(row(d[2], 23), "Current base delay factor: 7 (49 msec)");
    EXPECT_EQ(row(d[3], 20), "Command:");
    EXPECT_EQ(row(d[3], 23), "");

    // The hit-point warning: 5 is 50%; 'x' rings and changes nothing.
    EXPECT_EQ(row(d[4], 23), "Current hitpoint warning: 50%");
    EXPECT_EQ(row(d[5], 23), "Current hitpoint warning: 50%");
    EXPECT_EQ(row(d[5], 22), "New hitpoint warning (0-9 or ESC to accept):");

    // Autosave steps up the list and back.
    EXPECT_EQ(row(d[6], 23), "Current autosave frequency:  Never");
    EXPECT_EQ(row(d[7], 23), "Current autosave frequency: every 50 turns");
    EXPECT_EQ(row(d[8], 23), "Current autosave frequency: every 100 turns");
    EXPECT_EQ(row(d[9], 23), "Current autosave frequency: every 50 turns");

    // Windows: the flag set on Win-1, then cleared by setting it again.
    EXPECT_EQ(row(d[10], 0), " Windows   Layout   Left Panel   '<' for previous, '>' for next set of options");
    EXPECT_EQ(row(d[10], 2), "                       Win-1     Win-3     Win-5     Win-7");
    EXPECT_EQ(row(d[10], 3), "                            Win-2     Win-4     Win-6     Win-8");
    EXPECT_EQ(row(d[10], 5).substr(0, 26), "Display inventory        .");
    EXPECT_EQ(row(d[11], 5).substr(0, 26), "Display inventory        X");
    EXPECT_EQ(row(d[12], 5).substr(0, 26), "Display inventory        .");

    // Layout: '+' stops at the maximum 5, '-' at 2; the row of clear_x
    // explains its maximum of 16.
    EXPECT_EQ(row(d[13], 1), "Screen Layout (RET to advance, y/n to set, '+/-' to adjust number, or ESC)");
    EXPECT_EQ(row(d[14], 4), "Minimum vertical view distance                :  5    (clear_y)");
    EXPECT_EQ(row(d[14], 10), "         The maximum vertical view for the way you have currently set up");
    EXPECT_EQ(row(d[14], 11), "     the screen is 5.");
    EXPECT_EQ(row(d[15], 4), "Minimum vertical view distance                :  2    (clear_y)");
    EXPECT_TRUE(has(d[16], "The maximum horizontal view")) << d[16];
    EXPECT_TRUE(has(d[16], "is 16.")) << d[16];

    // A clear_x of 20 from a pref file is lowered to 16 when the layout opens.
    EXPECT_EQ(row(d[17], 5), "Minimum horizontal view distance              : 16    (clear_x)");
}

TEST_F(InterfaceMenusScript, LeftPanelRowsArePutSwappedRemovedAndClosedUp) {
    const result r = run(NEW + "=4<{dump}"
                               "\\r\\r2\\r{dump}"  // two blank lines, the closest monster's health
                               "K\\r{dump}"       // the kill count
                               "8{dump}"         // up past a used kind
                               "6{dump}2+{dump}8\\r!{dump}\\e\\e{dump}"
                               "V\\e^O{dump}^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 7u) << r.screen;
    auto shown = [&](int k, int i) { return row(d[k], 4 + i).substr(std::min<size_t>(41, row(d[k], 4 + i).size())); };
    auto offered = [&](int k, int i) { return row(d[k], 4 + i).substr(0, 38); };

    // 25 rows of play leave 6 rows below the side panel.
    EXPECT_EQ(row(d[0], 2), " Available Displays                      Displays Shown on Left Panel");
    EXPECT_EQ(shown(0, 0), "  (+)");
    EXPECT_EQ(row(d[0], 4 + 6).substr(41), " - - - - - - - - - - - - -");

    EXPECT_EQ(shown(1, 0), "(blank line)");
    EXPECT_EQ(shown(1, 1), "(blank line)");
    EXPECT_EQ(shown(1, 2), "Health of closest monster (named)");
    EXPECT_EQ(shown(1, 3), "  (+)");
    EXPECT_EQ(shown(2, 3), "Kill count");
    // The kill count may be shown once: the cursor left it for the next kind.
    EXPECT_EQ(offered(2, 2), " Kill count                           ");
    EXPECT_EQ(d[2].substr(d[2].find("cursor:"), 25), "cursor: row 7, column 1, ");
    EXPECT_EQ(d[3].substr(d[3].find("cursor:"), 25), "cursor: row 5, column 1, ");

    // The right column: swap rows 1 and 2, then empty row 1 and close the gap.
    EXPECT_EQ(shown(5, 1), "Health of closest monster (named)");
    EXPECT_EQ(shown(5, 2), "(blank line)");
    EXPECT_EQ(shown(6, 0), "(blank line)");
    EXPECT_EQ(shown(6, 1), "(blank line)");
    EXPECT_EQ(shown(6, 2), "Kill count");
    EXPECT_EQ(shown(6, 3), "");

    // In play the kill count stands on the third row below the side panel.
    ASSERT_GE(d.size(), 8u);
    EXPECT_EQ(row(d[7], 20).substr(0, 12), "Kills      0") << d[7];
    // Ctrl-O: the last message again.
    ASSERT_GE(d.size(), 9u);
    EXPECT_EQ(row(d[8], 0), "> You are playing Quelmire 1.0.0.  Type '?' for more info.");
}
