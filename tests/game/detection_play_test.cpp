// Talent 26 in a played game: sensing an unseen scroll, then nabbing it.
#include "scenario_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DetectionPlay : public ScenarioPlay {};

// A dark room of 5 x 11, no light carried, a scroll three grids east of the
// player that the player cannot see; Burglary 60, which counts as 40 (the
// talent's least) without the burglars' oath.
const std::string dark_room =
    "#############\n"
    "#...........#\n"
    "#...........#\n"
    "#..@..&.....#\n"
    "#...........#\n"
    "#...........#\n"
    "#############\n"
    "object 70 0\n"
    "skill 16 60\n";

}  // namespace

TEST_F(DetectionPlay, TheTalentSensesTheScrollAndThenNabsIt) {
    std::vector<std::string> screens;
    for (int run_number = 0; run_number < 2; run_number++) {
        fs::remove_all(lib);
        lib = copy_library_for_run(dir);
        const program_result saved = save_scenario(dark_room, "Nab");
        ASSERT_EQ(saved.status, 0) << saved.err;
        const result played = run(" {wait:10} {wait:10}\\e\\e[od{dump}\\e[on6{dump}^X", {"-uNab"});
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 2u) << played.screen;

        const std::vector<std::string> sensed = rows_of(d[0]);
        int py = 0, px = 0;
        ASSERT_TRUE(find_player(sensed, &py, &px)) << d[0];
        EXPECT_TRUE(has(sensed[0], "You sense the presence of objects!")) << d[0];
        EXPECT_EQ(cell(sensed, py, px + 3), '?') << d[0];

        const std::vector<std::string> nabbed = rows_of(d[1]);
        ASSERT_TRUE(find_player(nabbed, &py, &px)) << d[1];
        EXPECT_EQ(nabbed[0].rfind("You have ", 0), 0u) << d[1];
        EXPECT_NE(cell(nabbed, py, px + 3), '?') << d[1];
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}
