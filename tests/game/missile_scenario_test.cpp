// A saved level played by the game program: a character with a sling, iron
// shots in the quiver and a lit torch looks at, targets and shoots a mold
// four grids east, then names the mold's symbol, locates and douses the torch.
#include "scenario_support.h"

namespace {

// Race 39, the Ash mold ('m', NEVER_MOVE), at 1 hit point; full Slings skill,
// so that the outcome does not hang on one seeded roll of the shots.
const std::string mold_room =
    "###########\n"
    "#.........#\n"
    "#.........#\n"
    "#..@...m..#\n"
    "#.........#\n"
    "#.........#\n"
    "###########\n"
    "m 39 awake 1\n"
    "wear 25 1\n"
    "wear 16 2 40\n"
    "wear 39 0\n"
    "skill 5 100\n"
    "lit\n";

}  // namespace

// How often the character shows on the map part of a dump.
int count_on_map(const std::vector<std::string>& rows, char c) {
    int n = 0;
    for (size_t r = 1; r < 23 && r < rows.size(); r++)
        for (size_t x = 13; x < rows[r].size(); x++) n += rows[r][x] == c;
    return n;
}

TEST_F(ScenarioPlay, LookTargetShootTheMoldThenNameItLocateAndDouse) {
    // Each command after an Escape or two for a message left; a shot is 'f',
    // the quiver's label '1' and '6', then a space for the messages behind
    // the first.
    const std::string keys = " {wait:10} {wait:10}\\e\\e{dump}"
                             "\\el{dump}"
                             "\\e\\e*t{dump}"
                             "\\e\\ef16 {dump}"
                             "\\e\\ef16 {dump}"
                             "\\e\\ef16 {dump}"
                             "\\e\\e/m{dump}"
                             "\\e\\eL{dump}"
                             "\\e\\e(f{dump}"
                             "\\e\\e^X";
    std::vector<std::string> screens;
    for (int run_number = 0; run_number < 2; run_number++) {
        // The quit saves over the file, so each run starts from a new one.
        const program_result saved = save_scenario(mold_room, "Eli");
        ASSERT_EQ(saved.status, 0) << saved.err;
        const result played = run(keys, {"-uEli"});
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 9u) << played.screen;
        const std::vector<std::string> start = rows_of(d[0]);
        int py = 0, px = 0;
        ASSERT_TRUE(find_player(start, &py, &px)) << d[0];
        ASSERT_EQ(cell(start, py, px + 4), 'm') << d[0];

        const std::string look = top_row(d[1]);
        EXPECT_EQ(look.rfind("You see ", 0), 0u) << d[1];
        EXPECT_TRUE(has(look, "Ash mold")) << d[1];
        EXPECT_TRUE(has(look, "[r,t,p,o,+,-,?,<dir>]")) << d[1];
        EXPECT_EQ(look.substr(look.size() - 21), "[r,t,p,o,+,-,?,<dir>]") << d[1];
        EXPECT_EQ(top_row(d[2]), "Target Selected.") << d[2];

        // A shot kills the mold in one of the three dumps (a fired missile's
        // death note for a plain race is " dies."), and it is gone from the map.
        int killed_in = -1;
        for (int shot = 0; shot < 3; shot++)
            if (killed_in < 0 && has(top_row(d[3 + shot]), "The Ash mold dies.")) killed_in = shot;
        ASSERT_GE(killed_in, 0) << d[3] << d[4] << d[5];
        EXPECT_EQ(count_on_map(rows_of(d[3 + killed_in]), 'm'), 0) << d[3 + killed_in];
        EXPECT_EQ(count_on_map(rows_of(d[5]), 'm'), 0) << d[5];

        EXPECT_EQ(top_row(d[6]).rfind("m - Mold.", 0), 0u) << d[6];
        EXPECT_TRUE(has(top_row(d[7]), "which is your sector.  Direction?")) << d[7];
        EXPECT_EQ(top_row(d[8]).rfind("You douse your ", 0), 0u) << d[8];
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}
