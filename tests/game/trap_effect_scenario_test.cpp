// Saved levels played by the game program, each twice from a fresh library
// with one clock: a hidden trap door, the loading screen of a monster trap,
// and an advancing wall of fire that kills a sleeper in its path.
#include "scenario_support.h"

#include <filesystem>

namespace {

class TrapScenario : public ScenarioPlay {
protected:
    // Saves the picture and plays the keys on a fresh library, twice; the
    // dumps of the first run, after checking that both runs showed the same.
    std::vector<std::string> play_twice(const std::string& picture, const std::string& name, const std::string& keys) {
        std::string screens[2];
        for (std::string& screen : screens) {
            std::filesystem::remove_all(lib);
            lib = copy_library_for_run(dir);
            const program_result saved = save_scenario(picture, name);
            EXPECT_EQ(saved.status, 0) << saved.err;
            const result played = run(keys, {"-u" + name});
            EXPECT_EQ(played.status, 0) << played.err;
            screen = played.screen;
        }
        EXPECT_EQ(screens[0], screens[1]);
        return dumps(screens[0]);
    }
};

const std::string start_keys = " {wait:10} {wait:10}\\e\\e{dump}";

}  // namespace

TEST_F(TrapScenario, AHiddenTrapDoorEastLeadsToTheNextLevel) {
    const std::vector<std::string> d = play_twice(
        "#######\n"
        "#.....#\n"
        "#.@^..#\n"
        "#.....#\n"
        "#######\n"
        "trap 6 hidden\n"
        "depth 1\n"
        "skill 19 0\n"
        "hp 100\n"
        "lit\n",
        "Dov", start_keys + "6\\e\\e{wait:10}{dump}^X");
    ASSERT_GE(d.size(), 2u);
    const std::vector<std::string> before = rows_of(d[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(before, &py, &px)) << d[0];
    EXPECT_EQ(cell(before, py, px + 1), '.') << d[0];  // hidden
    EXPECT_TRUE(has(bottom_row(before), "Lev 1")) << d[0];
    EXPECT_TRUE(has(bottom_row(rows_of(d[1])), "Lev 2")) << d[1];
}

TEST_F(TrapScenario, TheLoadingScreenOfAnEmptyTrapThenADaggerInItsList) {
    const std::vector<std::string> d = play_twice(
        "#######\n"
        "#.....#\n"
        "#.@^..#\n"
        "#.....#\n"
        "#######\n"
        "trap 5 visible\n"
        "item 23 1\n"
        "lit\n",
        "Eda", start_keys + "+6{dump}d{dump}{wait:10}\\e\\e\\e\\e^X");
    ASSERT_GE(d.size(), 3u);
    EXPECT_TRUE(has(d[1], "(This trap contains no objects yet)")) << d[1];
    EXPECT_EQ(top_row(d[1]), "Press 'd' to drop objects, 'k' to disarm the trap, or ESC to exit.") << d[1];
    // The dagger's letter in the item prompt's list, then its name in the trap's.
    char letter = 0;
    std::string dagger;
    for (const std::string& row : rows_of(d[2]))
        if (row.size() > 3 && row[1] == ')' && has(row, "Dagger")) {
            letter = row[0];
            dagger = row.substr(3, row.find(" (") - 3);
        }
    ASSERT_NE(letter, 0) << d[2];
    ASSERT_FALSE(dagger.empty()) << d[2];
    const std::vector<std::string> loaded = play_twice(
        "#######\n"
        "#.....#\n"
        "#.@^..#\n"
        "#.....#\n"
        "#######\n"
        "trap 5 visible\n"
        "item 23 1\n"
        "lit\n",
        "Eda", start_keys + "+6d" + std::string(1, letter) + "{dump}\\e^X");
    ASSERT_GE(loaded.size(), 2u);
    const std::vector<std::string> rows = rows_of(loaded[1]);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(has(rows[1], dagger)) << loaded[1];
    EXPECT_EQ(top_row(loaded[1]), "Press 'd' to drop objects, 'g' to get objects, or ESC to exit.") << loaded[1];
}

TEST_F(TrapScenario, AnAdvancingWallOfFireKillsTheSleeperOnItsThirdGrid) {
    // The wall starts at (3, 4) heading east; its third path grid is (3, 7).
    // Race 27 (an apprentice swordsman) lives and does not resist fire.
    const std::vector<std::string> d = play_twice(
        "###########\n"
        "#.........#\n"
        "#.........#\n"
        "#......p..#\n"
        "#.........#\n"
        "#..@......#\n"
        "#.........#\n"
        "###########\n"
        "p 27 asleep 1\n"
        "energy 100\n"
        "effect 8 3 4 10 3 14 1 4 50 0\n"
        "lit\n",
        "Fen", start_keys + "R50\\r{dump}\\e\\e^X");
    ASSERT_GE(d.size(), 2u);
    const std::vector<std::string> before = rows_of(d[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(before, &py, &px)) << d[0];
    // The player stands at (5, 3): the sleeper two rows up, four columns on.
    EXPECT_EQ(cell(before, py - 2, px + 4), 'p') << d[0];
    const std::string top = top_row(d[1]);
    EXPECT_TRUE(top.size() > 6 && top.substr(top.size() - 6) == " dies.") << d[1];
    EXPECT_NE(cell(rows_of(d[1]), py - 2, px + 4), 'p') << d[1];
}

TEST_F(TrapScenario, ALoadKeepsItsOrderThroughTheSavefile) {
    // A sling, then its shots: the launcher first, as it decides how the trap fires.
    const std::vector<std::string> d = play_twice(
        "#######\n"
        "#.....#\n"
        "#.@^..#\n"
        "#.....#\n"
        "#######\n"
        "trap 5 visible 25:1 16:2x5\n"
        "lit\n",
        "Gus", start_keys + "+6{dump}\\e^X");
    ASSERT_GE(d.size(), 2u);
    const std::vector<std::string> rows = rows_of(d[1]);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(has(rows[1], "Sling")) << d[1];
    EXPECT_TRUE(has(rows[2], "5 Iron Shots")) << d[1];
}
