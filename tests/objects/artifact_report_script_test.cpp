// The random artifacts of new games played on the headless machine, read
// back from their savefiles by artifact_report: the same clock gives the same
// artifacts, another clock others, and loading a game keeps them.

#include "game_script.h"
#include "scenario_program.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string NEW = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";
const std::string QUIT = "^X";

// The (tval, sval) pairs of the shipped weapon and armour kinds.
std::set<std::pair<int, int>> weapon_and_armour_kinds() {
    std::ifstream in(QUELMIRE_SOURCE_DIR "/lib/edit/object.txt");
    std::set<std::pair<int, int>> out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("I:", 0) != 0) continue;
        int t = 0, s = 0;
        if (std::sscanf(line.c_str(), "I:%d:%d", &t, &s) != 2) continue;
        if ((t >= 16 && t <= 18) || (t >= 20 && t <= 23) || (t >= 25 && t <= 27) || (t >= 30 && t <= 38))
            out.insert({t, s});
    }
    return out;
}

class ArtifactReportScript : public GameScriptTest {
protected:
    std::string report() {
        const program_result r = run_test_program(dir, lib, "artifact_report", {"Ann Marie Smith"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    // A new game on that clock, quit at once; its report.
    std::string new_game(const std::string& clock) {
        extra_env = {"QUELMIRE_CLOCK=" + clock};
        const result played = run(NEW + QUIT, {"-n"});
        EXPECT_EQ(played.status, 0) << played.err;
        return report();
    }
};

TEST_F(ArtifactReportScript, NewGamesOnOneClockGetTheSameArtifactsThatLoadingKeeps) {
    const std::string first = new_game("1700000000");
    EXPECT_EQ(new_game("1700000000"), first);

    const std::set<std::pair<int, int>> kinds = weapon_and_armour_kinds();
    ASSERT_FALSE(kinds.empty());
    std::istringstream lines(first);
    int expected_index = 210;
    for (std::string line; std::getline(lines, line); expected_index++) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        int index = 0, t = 0, s = 0, level = 0, rarity = 0;
        std::string w1, w2, w3, w4;
        in >> index >> w1 >> t >> w2 >> s >> w3 >> level >> w4 >> rarity;
        EXPECT_EQ(index, expected_index);
        EXPECT_TRUE(kinds.count({t, s})) << t << "," << s;
        EXPECT_GE(level, 5);
        EXPECT_LE(level, 99);
        EXPECT_GE(rarity, 4);
        EXPECT_LE(rarity, 65);
        const size_t at = line.find(" name ");
        ASSERT_NE(at, std::string::npos);
        const std::string name = line.substr(at + 6);
        EXPECT_LE(name.size(), 63u);
        const bool of_name = name.rfind("of ", 0) == 0 && name.size() > 3;
        const bool quoted = name.size() > 2 && name.front() == '\'' && name.back() == '\'';
        EXPECT_TRUE(of_name || quoted) << name;
    }
    EXPECT_EQ(expected_index, 256);

    const std::string other = new_game("1700086400");
    EXPECT_NE(other, first);

    // Loading the game and quitting again leaves them as they were.
    fresh_save_dir = false;
    extra_env = {};
    const result loaded = run(" {wait:10} {wait:10}\\e" + QUIT, {"-uAnn Marie Smith"});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(report(), other);
}

}  // namespace
