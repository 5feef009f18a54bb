// A hand-drawn level saved by scenario_save and played by the game program:
// a monster opens the door between two rooms and comes to the player; and
// the pictures the program refuses.
#include "scenario_support.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Two lit rooms joined by a closed door. Race 56 (a gnawed skeleton, 's')
// opens doors and has no spells, no thieving blows and none of NEVER_MOVE,
// RAND_25 or RAND_50; it stands five grids from the player, who has hit
// points enough to outlast its blows.
const std::string two_rooms =
    "###############\n"
    "#.....#.......#\n"
    "#.....#.......#\n"
    "#...@.+..s....#\n"
    "#.....#.......#\n"
    "#.....#.......#\n"
    "###############\n"
    "s 56 awake\n"
    "lit\n"
    "hp 500\n";

// The news screen, the character sheet, the map, twelve holds, the map
// again, and out.
std::string hold_script() {
    std::string keys = " {wait:10} {wait:10}{dump}";
    for (int i = 0; i < 12; i++) keys += ",{wait:200}";
    return keys + "{dump}^X";
}

// How often the character shows on the map part of a dump.
int count_on_map(const std::vector<std::string>& rows, char c) {
    int n = 0;
    for (size_t r = 1; r < 23 && r < rows.size(); r++)
        for (size_t x = 13; x < rows[r].size(); x++) n += rows[r][x] == c;
    return n;
}

}  // namespace

TEST_F(ScenarioPlay, TheMonsterOpensTheDoorAndComesToThePlayerTheSameWayTwice) {
    std::vector<std::string> screens;
    for (int run_number = 0; run_number < 2; run_number++) {
        // The quit saves over the file, so each run starts from a new one.
        const program_result saved = save_scenario(two_rooms, "Ada");
        ASSERT_EQ(saved.status, 0) << saved.err;
        ASSERT_TRUE(fs::exists(lib + "save/Ada")) << saved.out << saved.err;

        const result played = run(hold_script(), {"-uAda"});
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 2u) << played.screen;
        // On arrival the door is shut and the skeleton out of sight.
        const std::vector<std::string> before = rows_of(d[0]);
        int py = 0, px = 0;
        ASSERT_TRUE(find_player(before, &py, &px)) << d[0];
        EXPECT_EQ(cell(before, py, px + 2), '+') << d[0];
        EXPECT_EQ(count_on_map(before, 's'), 0) << d[0];

        const std::vector<std::string> rows = rows_of(d[1]);
        int qy = 0, qx = 0;
        ASSERT_TRUE(find_player(rows, &qy, &qx)) << d[1];
        EXPECT_EQ(qy * 1000 + qx, py * 1000 + px) << d[1];
        EXPECT_EQ(cell(rows, py, px + 2), '\'') << d[1];
        int beside = 0;
        for (const direction_step& s : keypad_steps) beside += cell(rows, py + s.dy, px + s.dx) == 's';
        EXPECT_EQ(beside, 1) << d[1];
        EXPECT_EQ(count_on_map(rows, 's'), 1) << d[1];
        EXPECT_FALSE(has(d[1], "You die.")) << d[1];
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}

TEST_F(ScenarioPlay, ABadPictureNamesItsLineAndWritesNothing) {
    const std::string room = "#####\n#@.a#\n#####\n";
    // 89 rows, one more than a level has.
    std::string tall = "#####\n#@..#\n";
    for (int i = 0; i < 86; i++) tall += "#...#\n";
    tall += "#####\n";
    const std::string wide = std::string(155, '#') + "\n#@" + std::string(152, '.') + "#\n" + std::string(155, '#') + "\n";
    struct bad_case {
        std::string picture;
        std::string line;  // the line the message names
    } cases[] = {
        {room, "line 2:"},                                 // 'a' without its race line
        {room + "a 0 awake\n", "line 4:"},                 // race index 0
        {room + "a 100000 awake\n", "line 4:"},            // past the races
        {room + "a 56 dozing\n", "line 4:"},               // neither awake nor asleep
        {room + "a 56 awake\na 56 awake\n", "line 5:"},    // a doubled race line
        {room + "b 56 awake\na 56 awake\n", "line 4:"},    // a letter not on the map
        {"#####\n#@.@#\n#####\n", "line 2:"},              // two players
        {"#####\n#..a#\n#####\na 56 awake\n", "line 3:"},  // no player
        {"#####\n#@..#\n####\n", "line 3:"},               // ragged rows
        {"#####\n.@..#\n#####\n", "line 2:"},              // an open outer edge
        {room + "a 56 awake\nhp x\n", "line 5:"},          // a bad hit point line
        {"#####\n#@^.#\n#####\n", "line 3:"},                   // a trap without its line
        {"#####\n#@.~#\n#####\n", "line 2:"},                   // a chest without its line
        {room + "a 56 awake\ndepth 0\n", "line 5:"},             // above the dungeon
        {room + "a 56 awake\nstr 18/101\n", "line 5:"},          // past 18/100
        {room + "a 56 awake\nskill 27 5\n", "line 5:"},          // no such skill
        {room + "a 56 awake\nitem 255 255\n", "line 5:"},        // no such object kind
        {room + "a 56 awake\nwear 80 1\n", "line 5:"},           // food is not worn
        {room + "a 56 awake\nwear 25 1 x\n", "line 5:"},         // a bad count
        {room + "a 56 awake\neffect 8 3 1 10 1 1 1 4 50 0\n", "line 5:"},  // off the map
        {room + "a 56 awake\nentrance 9 1 1\n", "line 5:"},       // no building 9
        {room + "a 56 awake\nentrance 0 9 1\n", "line 5:"},       // off the map
        {room + "a 56 awake\ngold -5\n", "line 5:"},              // negative gold
        {room + "a 56 awake\nfame x\n", "line 5:"},               // a bad fame
        {room + "a 56 awake\ntown 1\n", "line 5:"},               // town takes nothing
        {tall, "line 89:"},
        {wide, "line 1:"},
    };
    for (const bad_case& c : cases) {
        const program_result r = save_scenario(c.picture, "Bad");
        EXPECT_EQ(r.status, 1) << c.picture;
        EXPECT_TRUE(has(r.err, c.line)) << c.picture << "\n" << r.err;
        EXPECT_FALSE(fs::exists(lib + "save/Bad")) << c.picture;
    }
}

TEST_F(ScenarioPlay, RubbleASleeperAndThePlayersHitPointsReachTheGame) {
    const program_result saved = save_scenario(
        "#########\n"
        "#...:...#\n"
        "#.@....p#\n"
        "#.......#\n"
        "#########\n"
        "p 27 asleep 7\n"
        "hp 5\n"
        "lit\n",
        "Bea");
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Race 27 (an apprentice swordsman, 'p') sleeps deeply enough to stay
    // put through three holds.
    const result played = run(" {wait:10} {wait:10}{dump}\\e\\e,{wait:200},{wait:200},{wait:200}{dump}^X", {"-uBea"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> d = dumps(played.screen);
    ASSERT_GE(d.size(), 1u) << played.screen;
    const std::vector<std::string> rows = rows_of(d[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(rows, &py, &px)) << d[0];
    EXPECT_EQ(cell(rows, py - 1, px + 2), ':') << d[0];
    EXPECT_EQ(cell(rows, py, px + 5), 'p') << d[0];
    EXPECT_EQ(cell(rows, py, px + 6), '#') << d[0];  // granite inside, the edge outside: both walls
    EXPECT_TRUE(has(d[0], "HP    5/")) << d[0];
    ASSERT_GE(d.size(), 2u) << played.screen;
    EXPECT_EQ(cell(rows_of(d[1]), py, px + 5), 'p') << d[1];
}
