// A saved level with a player ghost asleep beside the character, played by
// the game program: the loader fits the ghost from its bone file (a good
// one, a damaged one, a FIFO), and looking at it with the recall shows what
// the file made of it; the recall of a mold on another level.
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "scenario_support.h"

namespace {

// The shipped race 24, the Wandering shade ('G'), asleep two grids east.
const std::string ghost_room =
    "#########\n"
    "#.......#\n"
    "#..@.g..#\n"
    "#.......#\n"
    "#########\n"
    "g 24 asleep\n"
    "depth 5\n"
    "lit\n";

// The news screen, the sheet, the level feeling and the tutorial hint; then
// look, recall and quit.
const std::string look_and_recall = " {wait:10} {wait:10}\\e\\e\\el{dump}r{dump}\\e\\e^X";

std::string joined_rows(const std::string& dump) {
    std::string all;
    for (std::string row : rows_of(dump)) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        if (row.rfind("cursor: ", 0) == 0) break;
        if (!all.empty()) all += ' ';
        all += row;
    }
    return all;
}

class GhostRecallPlay : public ScenarioPlay {
protected:
    result look_at_the_ghost() {
        const program_result saved = save_scenario(ghost_room, "Eli");
        EXPECT_EQ(saved.status, 0) << saved.err;
        return run(look_and_recall, {"-uEli"});
    }
};

TEST_F(GhostRecallPlay, AGoodBoneFileNamesTheGhostAndShapesIt) {
    std::ofstream(lib + "bone/bone.005") << "annemarie castellanos,x\n1\n6\n0\n12\n";
    const result r = look_at_the_ghost();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 2u) << r.screen;
    EXPECT_EQ(rows_of(d[0])[0].rfind("You see Annemarie castel, the Wandering shade", 0), 0u) << d[0];
    EXPECT_EQ(rows_of(d[1])[0].rfind("Annemarie castel, the Wandering shade ('G')/('G'):", 0), 0u) << d[1];
    const std::string text = joined_rows(d[1]);
    EXPECT_TRUE(has(text, "You feel you know him, and he knows you.")) << text;
    EXPECT_TRUE(has(text, "He may throw rocks")) << text;
}

TEST_F(GhostRecallPlay, ADamagedBoneFileLeavesNobody) {
    std::ofstream(lib + "bone/bone.005") << std::string(70 * 1024, 'x');
    const result r = look_at_the_ghost();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 2u) << r.screen;
    const std::string text = joined_rows(d[1]);
    EXPECT_EQ(rows_of(d[1])[0].rfind("Nobody, the Wandering shade ('G')/('G'):", 0), 0u) << d[1];
    EXPECT_TRUE(has(text, "You feel you know it, and it knows you.")) << text;
}

TEST_F(GhostRecallPlay, AFifoForABoneFileIsNoHang) {
    ASSERT_EQ(mkfifo((lib + "bone/bone.005").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const result r = look_at_the_ghost();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 2u) << r.screen;
    EXPECT_EQ(rows_of(d[1])[0].rfind("Nobody, the Wandering shade", 0), 0u) << d[1];
}

TEST_F(GhostRecallPlay, TheRecallOfAMoldNeverFought) {
    // Race 39, the Ash mold ('m', NEVER_MOVE), four grids east.
    const std::string mold_room =
        "###########\n"
        "#.........#\n"
        "#.........#\n"
        "#..@...m..#\n"
        "#.........#\n"
        "#.........#\n"
        "###########\n"
        "m 39 awake 1\n"
        "lit\n";
    const program_result saved = save_scenario(mold_room, "Eli");
    ASSERT_EQ(saved.status, 0) << saved.err;
    const result r = run(look_and_recall, {"-uEli"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 2u) << r.screen;
    EXPECT_EQ(rows_of(d[1])[0].rfind("The Ash mold ('m')/('m'):", 0), 0u) << d[1];
    const std::string text = joined_rows(d[1]);
    EXPECT_TRUE(has(text, "No battles to the death are recalled.")) << text;
}

}  // namespace
