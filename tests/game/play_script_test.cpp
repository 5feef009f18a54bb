// The game played from a key script on the headless machine: a new
// character in the town, a step there and back, the stairs down, and quitting,
// seen through the screen dumps.
#include "game_script.h"
#include "scenario_support.h"

namespace {

using PlayScript = GameScriptTest;
using RestScenario = ScenarioPlay;

// Runs the whole game as a separate program on a key script and judges it by its exit status and
// screen dumps. Each {dump} in a script adds one entry to dumps(), in order, so the indexes in the
// checks follow the script. Scripts end with Ctrl-X, which leaves the game. Two of the tests
// repeat a run and expect the same screens, which also lets a first run be used to plan a second.
constexpr const auto& directions = keypad_steps;
const std::string& creation = bob_creation_keys;

}  // namespace

TEST_F(PlayScript, FromTheTownDownTheStairs) {
    // A first run shows the town and where a step can go.
    const result look = run(creation + "{dump}\\e^X");
    ASSERT_EQ(look.status, 0) << look.err;
    const std::vector<std::string> first = dumps(look.screen);
    ASSERT_GE(first.size(), 1u) << look.screen;
    const std::vector<std::string> town = rows_of(first[0]);
    EXPECT_TRUE(has(bottom_row(town), "Town")) << first[0];
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(town, &py, &px)) << first[0];
    // The town decides which neighbour is free, so the first run is read to find a step and the
    // second run then walks it.
    const direction_step* step = nullptr;
    for (const direction_step& d : directions)
        if (cell(town, py + d.dy, px + d.dx) == '.') {
            step = &d;
            break;
        }
    ASSERT_NE(step, nullptr) << "no free floor next to the player\n" << first[0];

    // The dumps are the start, after the step, after the step back, and after the stairs: d[0] to
    // d[3].
    const std::string script = creation + "{dump}\\e;" + step->key + "{dump}\\e;" + step->back + "{dump}\\e>\\e{dump}^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 4u) << r.screen;

    const std::vector<std::string> before = rows_of(d[0]);
    EXPECT_EQ(before, town) << "the same clock gives the same town";
    const std::vector<std::string> moved = rows_of(d[1]);
    int my = 0, mx = 0;
    ASSERT_TRUE(find_player(moved, &my, &mx)) << d[1];
    EXPECT_EQ(my, py + step->dy) << d[1];
    EXPECT_EQ(mx, px + step->dx) << d[1];
    // The character starts on the staircase, which shows only once the player has stepped off it.
    // That is also why '>' works after the step back.
    EXPECT_EQ(cell(moved, py, px), '>') << "the town's staircase where the player stood\n" << d[1];
    EXPECT_TRUE(has(bottom_row(moved), "Town"));

    const std::vector<std::string> back = rows_of(d[2]);
    int by = 0, bx = 0;
    ASSERT_TRUE(find_player(back, &by, &bx)) << d[2];
    EXPECT_EQ(by, py);
    EXPECT_EQ(bx, px);

    const std::vector<std::string> below = rows_of(d[3]);
    EXPECT_TRUE(has(bottom_row(below), "Lev 1")) << d[3];
    EXPECT_FALSE(has(bottom_row(below), "Town"));
    int ly = 0, lx = 0;
    EXPECT_TRUE(find_player(below, &ly, &lx)) << d[3];

    const result again = run(script);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.screen, r.screen) << "two runs give the same screens";
}

TEST_F(PlayScript, AnUnknownKeyThenTildeOpensTheHelp) {
    // The tilde follows the unknown key directly, with no Escape between them, while the hint that
    // offers it is on the screen.
    const result r = run(creation + "\\ex{dump}~{dump}\\e\\e{dump}^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_TRUE(has(rows_of(d[0])[0], "Type '?' for help, or '~' to review commands.")) << d[0];
    EXPECT_TRUE(has(d[1], "Help file")) << d[1];
    EXPECT_FALSE(has(d[1], "Town")) << "a full-screen help page";
    EXPECT_TRUE(has(bottom_row(rows_of(d[2])), "Town")) << "back on the map\n" << d[2];
}

// On a drawn level without monsters, where none can appear (new ones come
// at least 25 grids away), nothing but hunger ends the rest.
TEST_F(RestScenario, ALongRestEndsHungry) {
    // Makes each dump carry the colours too: 25 rows of text, then 25 of colour letters, 50 in
    // all. Row 24 is the bottom line and row 24 + 25 = 49 holds its colours.
    extra_env.push_back("QUELMIRE_SCREEN_ATTRS=1");
    const std::string room = "#########\n"
                             "#.......#\n"
                             "#...@...#\n"
                             "#.......#\n"
                             "#########\n"
                             "lit\n";
    const std::string script = " {wait:10} {wait:10}\\e\\e\\eR9999\\r{dump}^X";
    ASSERT_EQ(save_scenario(room, "Bob").status, 0);
    const result r = run(script, {"-uBob"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u) << r.screen;
    // The rows, then the same rows as colour letters.
    const std::vector<std::string> rows = rows_of(d[0]);
    ASSERT_EQ(rows.size(), 50u) << d[0];
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(rows[24].rfind("Hungry", 0), 0u) << d[0];
    EXPECT_EQ(rows[49].substr(0, 6), "yyyyyy") << "Hungry in yellow\n" << d[0];

    // The first run ended with a hungry, rested character, so the scenario is saved again to give
    // the second run the same start.
    ASSERT_EQ(save_scenario(room, "Bob").status, 0);
    const result again = run(script, {"-uBob"});
    EXPECT_EQ(again.screen, r.screen) << "two runs give the same screens";
}
