// A saved level played by the game program: a strong, skilled character
// beside a weakly locked door, rubble and a chest whose trap is spent picks
// the lock and clears the rubble on counted repeats, and finds the chest
// disarmed, then opened and trapless.
#include "scenario_support.h"

#include "objects/chest_traps.h"
#include "objects/object_record.h"

namespace {

// The lowest chest level whose trap is a real one: a disarmed chest of it
// still has a trap kind to report.
int trapped_chest_level() {
    object_entry chest{};
    chest.tval = tval.chest;
    for (int v = 1; v <= 127; v++) {
        chest.pval1 = static_cast<int16_t>(v);
        if (chest_trap_kind(chest, false) != 0) return v;
    }
    return 0;
}

}  // namespace

TEST_F(ScenarioPlay, CountedRepeatsOpenTheLockAndClearTheRubbleThenTheChestIsOpenedAndTrapless) {
    const int level = trapped_chest_level();
    ASSERT_GT(level, 0);
    // North a door of lock strength 1, east a small wooden chest, south rubble.
    const program_result saved = save_scenario(
        "#######\n"
        "#.....#\n"
        "#.1...#\n"
        "#.@~..#\n"
        "#.:...#\n"
        "#.....#\n"
        "#######\n"
        "chest 1 -" + std::to_string(level) + "\n"
        "str 18/100\n"
        "skill 19 100\n"
        "lit\n",
        "Cal");
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Each {dump} follows a command; the escapes clear any message left.
    const std::string keys = " {wait:10} {wait:10}\\e\\e{dump}"
                             "0o8{dump}\\e\\e"
                             "0T2{dump}\\e\\e"
                             "D6{dump}\\e\\e"
                             "o{dump}\\e\\e"
                             "D6{dump}\\e\\e^X";
    const result played = run(keys, {"-uCal"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> d = dumps(played.screen);
    ASSERT_GE(d.size(), 6u) << played.screen;
    const std::vector<std::string> start = rows_of(d[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(start, &py, &px)) << d[0];
    EXPECT_EQ(cell(start, py - 1, px), '+') << d[0];
    EXPECT_EQ(cell(start, py + 1, px), ':') << d[0];
    EXPECT_EQ(cell(start, py, px + 1), '~') << d[0];

    EXPECT_EQ(cell(rows_of(d[1]), py - 1, px), '\'') << d[1];
    EXPECT_EQ(top_row(d[2]), "You have removed the rubble.") << d[2];
    EXPECT_NE(cell(rows_of(d[2]), py + 1, px), ':') << d[2];
    EXPECT_EQ(top_row(d[3]), "You have already disarmed this chest.") << d[3];
    // The chest is the only thing left to open: no direction is asked.
    EXPECT_FALSE(has(top_row(d[4]), "Direction")) << d[4];
    EXPECT_EQ(top_row(d[5]), "This chest has no traps.") << d[5];
}

TEST_F(ScenarioPlay, AWalkIntoARememberedLockedDoorPicksItOpenAndStops) {
    const program_result saved = save_scenario(
        "#######\n"
        "#.....#\n"
        "#.1...#\n"
        "#.@...#\n"
        "#.....#\n"
        "#######\n"
        "skill 19 100\n"
        "lit\n",
        "Hal");
    ASSERT_EQ(saved.status, 0) << saved.err;
    const result played = run(" {wait:10} {wait:10}\\e\\e{dump};8{dump}\\e\\e^X", {"-uHal"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> d = dumps(played.screen);
    ASSERT_GE(d.size(), 2u) << played.screen;
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(rows_of(d[0]), &py, &px)) << d[0];
    EXPECT_EQ(cell(rows_of(d[0]), py - 1, px), '+') << d[0];
    // Open, and the walk's repeats stopped short of stepping through.
    const std::vector<std::string> rows = rows_of(d[1]);
    EXPECT_EQ(cell(rows, py - 1, px), '\'') << d[1];
    EXPECT_EQ(cell(rows, py, px), '@') << d[1];
    EXPECT_EQ(top_row(d[1]), "You have picked the lock.") << d[1];
}
