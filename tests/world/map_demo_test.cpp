// The map demo run end to end on the headless machine: a picture file, a key
// script, and the screens it dumps.

#include "game_script.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The outcome of one finished game process. The status starts at -1, which no passing test
// accepts, so a value that was never filled in cannot look like a clean exit.
struct demo_run {
    int status = -1;
    std::vector<std::vector<std::string>> screens;  // one per dump, 50 rows each
    std::string err;
};

// The directory and the library copy are made once and shared by the whole suite. Each run()
// rewrites picture.txt in that directory, so one run has to end before the next begins.
class MapDemo : public ::testing::Test {
protected:
    static inline std::string dir;

    static void SetUpTestSuite() {
        dir = test_temp_dir() + "map-demo/";
        // Clearing the directory first keeps files left by an earlier run of the suite from
        // influencing this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        copy_library_for_run(dir);
    }

    static demo_run run(const std::vector<std::string>& picture, const std::string& keys) {
        const std::string pic_path = dir + "picture.txt";
        {
            // The inner block closes the stream, which flushes the picture to disk before the game
            // is started on it.
            std::ofstream pic(pic_path);
            for (const std::string& row : picture) pic << row << "\n";
        }
        std::vector<std::string> words = {pic_path};
        const game_run_result played =
            run_game_script(dir, dir + "lib", keys, words, {"QUELMIRE_CLOCK=1000000000"}, "map_demo");
        demo_run r;
        r.status = played.status;
        r.err = played.err;
        // Screens keep the order in which they were dumped, so a test indexes them by counting the
        // {dump} marks in its key script.
        for (const std::string& dump : screen_dumps(played.screen)) r.screens.push_back(rows_of(dump));
        return r;
    }

    // The character at (row, col) of a dumped screen, ' ' past a row's end.
    static char at(const std::vector<std::string>& screen, int row, int col) {
        // Only the far ends are checked, so row and col must not be negative.
        if (row >= static_cast<int>(screen.size())) return ' ';
        const std::string& s = screen[row];
        return col < static_cast<int>(s.size()) ? s[col] : ' ';
    }
};

// A solid 88 by 154 level with a single passage along row 44, open from column 1 to 152. The
// player starts at column 20, leaving plenty of room to walk east across a panel edge.
std::vector<std::string> corridor() {
    std::vector<std::string> pic(88, std::string(154, '#'));
    for (int x = 1; x < 153; x++) pic[44][x] = '.';
    pic[44][20] = '@';
    return pic;
}

TEST_F(MapDemo, WalkingTheCorridorScrollsInWholeSteps) {
    // The 41 steps take the player from column 20 to 61, the last column before a scroll. Each
    // further step then has its own dump, so the scroll and its aftermath can be told apart.
    const demo_run r = run(corridor(), "{dump}" + std::string(41, '6') + "{dump}6{dump}6{dump}");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u);  // four dumps and the final screen
    EXPECT_EQ(r.screens[0][49], "player 44,20 panel 33,0 target none");
    // A grid is drawn at its offset in the panel plus one row and 13 columns: row 44 - 33 + 1 =
    // 12, column 20 - 0 + 13 = 33.
    EXPECT_EQ(at(r.screens[0], 12, 20 + 13), '@');
    EXPECT_EQ(r.screens[1][49], "player 44,61 panel 33,0 target none");
    EXPECT_EQ(r.screens[1][48], "");
    // One more step moves the panel's left edge by 33 columns at once, so the player is now drawn
    // at column 62 - 33 + 13 = 42.
    EXPECT_EQ(r.screens[2][49], "player 44,62 panel 33,33 target none");
    EXPECT_EQ(at(r.screens[2], 12, 42), '@');
    // The scroll disturbed the walk and flushed input; the next key still came.
    EXPECT_EQ(r.screens[2][48], "disturbed");
    EXPECT_EQ(r.screens[3][49], "player 44,63 panel 33,33 target none");
    EXPECT_EQ(r.screens[3][48], "");
}

TEST_F(MapDemo, ReducedMapOfTheCorridor) {
    const demo_run r = run(corridor(), "M{dump}x{dump}");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 2u);
    const std::vector<std::string>& m = r.screens[0];
    // The reduced map is 78 by 44 cells here, so with its frame the corners fall on columns 0 and
    // 79 and rows 0 and 45.
    for (int row : {0, 45})
        for (int col : {0, 79}) EXPECT_EQ(at(m, row, col), '+') << row << "," << col;
    EXPECT_EQ(m[49].substr(29), "Hit any key to continue");
    // The player's cell: row 44 * 44 / 88 + 1, column 20 * 78 / 154 + 1.
    EXPECT_EQ(at(m, 23, 11), '@');
    EXPECT_EQ(r.screens[1][49], "player 44,20 panel 33,0 target none");
}

TEST_F(MapDemo, ClosestMonsterBehindAPillar) {
    std::vector<std::string> room = {
        "###########",
        "#.........#",
        "#.@.#o....#",
        "#.........#",
        "#.........#",
        "#.........#",
        "#.t.......#",
        "###########",
    };
    const demo_run r = run(room, "{dump}a.{dump}");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 2u);
    EXPECT_EQ(r.screens[0][49], "player 2,2 panel 0,0 target none");
    // The 't' at row 6, column 2 is in plain sight below the player, while the pillar at column 4
    // stands between the player and the 'o' at column 5.
    EXPECT_EQ(at(r.screens[0], 7, 2 + 13), 't');
    EXPECT_EQ(at(r.screens[0], 3, 5 + 13), ' ') << "the nearer monster is hidden";
    // The 'o' is three grids away and the 't' four, so this target shows that visibility is
    // decided before distance.
    EXPECT_EQ(r.screens[1][49], "player 2,2 panel 0,0 target 6,2");
}

TEST_F(MapDemo, LevelWideKeys) {
    std::vector<std::string> town = {
        "##################",
        "#................#",
        "#.##1##....##2##.#",
        "#................#",
        "#.......@........#",
        "#................#",
        "##################",
    };
    // Each key is followed by its own dump, so screens 0 to 4 show the level after L, F, the first
    // D, the second D and S.
    const demo_run r = run(town, "L{dump}F{dump}D{dump}D{dump}S{dump}");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.screens.size(), 5u);
    // Turns level coordinates into screen coordinates. It leaves out the panel offset, so it holds
    // only while the panel is at 0,0, as it is for this small town.
    auto map = [](const std::vector<std::string>& s, int y, int x) { return at(s, y + 1, x + 13); };
    EXPECT_EQ(map(r.screens[0], 0, 0), '#') << "lit and remembered";
    // Picture digit d is the entrance of store d, which the terrain file numbers d + 1.
    EXPECT_EQ(map(r.screens[0], 2, 4), '2');
    EXPECT_EQ(map(r.screens[1], 0, 17), ' ') << "forgotten";
    EXPECT_EQ(map(r.screens[1], 4, 8), '@');
    EXPECT_EQ(map(r.screens[2], 0, 17), '#') << "daylight";
    EXPECT_EQ(map(r.screens[3], 0, 17), ' ') << "night";
    EXPECT_EQ(map(r.screens[3], 2, 13), '3') << "shop entrances stay lit";
    EXPECT_EQ(map(r.screens[3], 1, 14), '.') << "and their neighbours";
    // The night had just removed this same corner wall, so its return is the work of the last key
    // alone.
    EXPECT_EQ(map(r.screens[4], 0, 17), '#') << "mapped";
}

TEST_F(MapDemo, ABadPictureNamesItsLine) {
    const demo_run r = run({"#####", "#.@.#", "#.?.#", "#####"}, "");
    EXPECT_NE(r.status, 0);
    std::string all = r.err;
    for (const auto& s : r.screens)
        for (const auto& row : s) all += row + "\n";
    EXPECT_NE(all.find("Picture line 3"), std::string::npos) << all;
}

}  // namespace
