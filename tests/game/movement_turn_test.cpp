// Walking and running through the player's turn: one key crosses rubble
// with the repeated walk, and one key runs step after step.

#include "play_fixture.h"

#include "data/terrain.h"
#include "state/options.h"
#include "platform/headless.h"
#include "world/grids.h"

namespace {

class movement_turn_test : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_TRUE(make_level_from_picture({
            "##########",
            "#@.......#",
            "##########",
        }));
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.remembered;
        player->dungeon_level = 1;
    }
    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    // One turn of the player with a full turn's energy.
    static void one_turn() {
        player->turn_energy = 100;
        process_player_turn();
    }
};

TEST_F(movement_turn_test, OneWalkKeyCrossesRubbleInFourTurns) {
    set_grid_feature(1, 2, feat.rubble);
    keys(";6");
    std::vector<int> columns;
    for (int t = 0; t < 4; t++) {
        one_turn();
        columns.push_back(player->pos_x);
    }
    EXPECT_EQ(columns, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(player->command_repeats, 0);
    EXPECT_EQ(headless_script_left(), 0u);  // no key beyond the first command
}

TEST_F(movement_turn_test, OneRunKeyStepsEveryTurnToTheCorridorsEnd) {
    keys(".6,");
    std::vector<int> columns;
    for (int t = 0; t < 7; t++) {
        one_turn();
        columns.push_back(player->pos_x);
    }
    EXPECT_EQ(columns, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(headless_script_left(), 1u);  // the run read no key
    // The next turn finds the wall ahead, ends the run and reads the next key.
    one_turn();
    EXPECT_EQ(player->run_steps, 0);
    EXPECT_EQ(player->pos_x, 8);
    EXPECT_EQ(headless_script_left(), 0u);
}

}  // namespace
