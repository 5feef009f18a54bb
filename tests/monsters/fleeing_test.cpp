// Fleeing: the escape grid of an afraid monster, its hiding place, the
// local search and turning to fight.

#include <gtest/gtest.h>

#include "monsters/fleeing.h"
#include "monsters/grid_swap.h"
#include "turn_fixture.h"

using namespace monster_test_flags;
using namespace turn_test_flags;

namespace {

class FleeingTest : public turn_test {
protected:
    // Builds h rows of w characters with a wall rim round open floor: room(5, 40) has floor in
    // rows 1 to 3, columns 1 to 38. Both sizes must be at least 2, since w - 2 is cast to size_t
    // and a negative value would become a huge length.
    static std::vector<std::string> room(int h, int w) {
        std::vector<std::string> rows;
        rows.emplace_back(static_cast<size_t>(w), '#');
        for (int i = 0; i < h - 2; i++) rows.push_back("#" + std::string(static_cast<size_t>(w - 2), '.') + "#");
        rows.emplace_back(static_cast<size_t>(w), '#');
        return rows;
    }
};

TEST_F(FleeingTest, FarAwayTheAnswerIsNoAndNothingIsWritten) {
    race(1, "coward", 'p', 5);
    std::vector<std::string> rows = room(5, 40);
    rows[2][1] = '@';
    build(rows, "", {});
    const int id = put(1, 2, 30, monster_status.aware);
    refresh_distance(id);
    // The value -7 is no grid of the level, so finding it again after the call shows that a
    // refusal leaves both outputs untouched.
    int y = -7, x = -7;
    EXPECT_FALSE(monster_seek_escape_grid(id, &y, &x));
    EXPECT_EQ(y, -7);
    EXPECT_EQ(x, -7);
}

TEST_F(FleeingTest, CorneredInViewItTurnsToFight) {
    race(1, "coward", 'p', 5);
    // The return value depends on the fear it had on entry, true for 0 and false for 5, but both
    // rounds leave the player's grid in y and x and switch the monster to close_in. A false result
    // therefore doesn't mean here that nothing was written.
    for (int fear : {0, 5}) {
        build({"#######", "#a.@..#", "#######"}, "a", {1});
        mark_all(cave_flags.in_view | cave_flags.seen);
        dungeon_monster& m = mon(1);
        m.fear = static_cast<uint8_t>(fear);
        m.mode = monster_mode.afraid;
        m.visibility = 2;
        int y = 0, x = 0;
        EXPECT_EQ(monster_seek_escape_grid(1, &y, &x), fear == 0) << "fear " << fear;
        EXPECT_EQ(y, player->pos_y);
        EXPECT_EQ(x, player->pos_x);
        EXPECT_EQ(m.fear, 0);
        EXPECT_EQ(m.mode, monster_mode.close_in);
        EXPECT_EQ(m.preferred_range, 1);
        EXPECT_TRUE(logged("The coward turns to fight!"));
        // The second round must start with no monsters, so that its monster is number 1 again, and
        // with an empty log, or the message of the first round would satisfy its check.
        clear_monster_list();
        set_up_message_log();
    }
}

TEST_F(FleeingTest, OutOfViewWithoutFlowItHeadsStraightAway) {
    race(1, "ghost", 'G', 5).behaviour_flags = PASS_WALL;
    build({"##########", "#........#", "#.@..a...#", "#........#", "##########"}, "a", {1});
    // No other grid is given flow, so there is nothing to climb towards. The player is three
    // columns to the west, and the expected column lies as far again to the east: 5 + (5 - 2) = 8.
    sound_flow_map[2][5] = 3;
    int y = 0, x = 0;
    EXPECT_TRUE(monster_seek_escape_grid(1, &y, &x));
    EXPECT_EQ(y, 2);
    EXPECT_EQ(x, 8);
}

TEST_F(FleeingTest, OutOfViewItClimbsTheFlow) {
    race(1, "coward", 'p', 5);
    build({"##########", "#........#", "#.@..a...#", "#........#", "##########"}, "a", {1});
    sound_flow_map[2][5] = 3;
    sound_flow_map[1][7] = 5;
    sound_flow_map[3][8] = 6;  // in view: not a hiding place
    cave_info[3][8] |= cave_flags.in_view;
    int y = 0, x = 0;
    EXPECT_TRUE(monster_seek_escape_grid(1, &y, &x));
    EXPECT_EQ(y, 1);
    EXPECT_EQ(x, 7);
}

TEST_F(FleeingTest, AHidingPlaceInViewIsDroppedAndOneAKnightsMoveAwayShifts) {
    race(1, "coward", 'p', 5);
    build({"##########", "#........#", "#.@......#", "#...a....#", "#........#", "##########"}, "a", {1});
    dungeon_monster& m = mon(1);
    // Out of view, not a knight's move from the player: kept as it is.
    m.target_y = 4;
    m.target_x = 8;
    int y = 0, x = 0;
    EXPECT_TRUE(monster_seek_escape_grid(1, &y, &x));
    EXPECT_EQ(y, 4);
    EXPECT_EQ(x, 8);
    // A knight's move from the player (one row, two columns): the last
    // neighbour in scan order that is out of view and as easy to enter replaces it.
    m.target_y = 3;
    m.target_x = 4;
    // Moves the monster to (3, 5), so its old grid becomes a target beside it. North-west of the
    // new grid is (3 - 1, 5 - 1) = (2, 4), the answer expected below. The target is set again
    // after the swap, so the call starts from (3, 4) whatever the swap does to it.
    swap_grid_occupants(3, 4, 3, 5);
    m.target_y = 3;
    m.target_x = 4;
    EXPECT_TRUE(monster_seek_escape_grid(1, &y, &x));
    EXPECT_EQ(y, 2) << "north-west, the last entry of the order";
    EXPECT_EQ(x, 4);
    EXPECT_EQ(m.target_y, 2);
    EXPECT_EQ(m.target_x, 4);
    // A target that comes into view is dropped.
    mark_all(cave_flags.in_view);
    m.target_y = 1;
    m.target_x = 8;
    // The result is ignored, because another grid or a refusal would both do. What matters is that
    // (1, 8) survives neither in the outputs nor in the monster's record.
    monster_seek_escape_grid(1, &y, &x);
    EXPECT_FALSE(y == 1 && x == 8);
    EXPECT_FALSE(m.target_y == 1 && m.target_x == 8);
}

TEST_F(FleeingTest, TheLocalSearchFindsAnOutOfViewGridAndStoresIt) {
    std::vector<std::string> rows = room(20, 20);
    // A side room behind a wall, reached round its end.
    for (int y = 1; y <= 12; y++) rows[static_cast<size_t>(y)][14] = '#';
    race(1, "coward", 'p', 5);
    rows[10][3] = '@';
    rows[10][8] = 'a';
    // Reseeds, rebuilds the level and returns the chosen grid, so two runs with one seed start
    // alike and can be compared.
    auto run = [&](uint32_t seed) {
        rng_index = 0;
        rng_seed_table(seed);
        build(rows, "a", {1});
        for (int y = 0; y < level_height; y++) {
            // Columns 0 to 13 are put in view, which leaves hiding grids only from column 14 on.
            // The last check of the test rests on this.
            for (int x = 0; x < 14; x++) cave_info[y][x] |= cave_flags.in_view | cave_flags.seen;
        }
        int y = 0, x = 0;
        EXPECT_TRUE(monster_seek_escape_grid(1, &y, &x));
        const dungeon_monster& m = mon(1);
        EXPECT_EQ(m.target_y, y);
        EXPECT_EQ(m.target_x, x);
        EXPECT_FALSE(cave_info[y][x] & cave_flags.in_view);
        clear_monster_list();
        return std::pair<int, int>(y, x);
    };
    const auto first = run(77);
    EXPECT_EQ(run(77), first) << "the same seed, the same grid";
    EXPECT_GE(first.second, 14);
}

}  // namespace
