// The timed states, damage and shapes as the play loop reaches them: the
// return-to-normal command and world processing's countdowns.
#include "play_fixture.h"

#include "game/dispatcher.h"
#include "game/level_loop.h"
#include "platform/headless.h"
#include "player/experience.h"
#include "player/shapes.h"
#include "player/timed_states.h"

namespace {

// Each test starts in a walled room on dungeon level 0 with the clock at turn 10. It then acts
// through dispatch(), which runs one command key, or through world_turn(), which runs
// process_world() once, and checks the player record and the message log.
class StateWiringTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_TRUE(make_level_from_picture({"#####", "#...#", "#.@.#", "#...#", "#####"}));
        player->dungeon_level = 0;
        turn = 10;
        messages_in_subwindow = 1;  // no "(+)" waits
    }
    void TearDown() override {
        messages_in_subwindow = 0;
        PlayTest::TearDown();
    }
    static void dispatch(int key) {
        player->current_command = static_cast<int16_t>(key);
        // Cleared first, so that a test reads back the cost of this command alone and not what an
        // earlier one left.
        player->command_energy = 0;
        dispatch_command_key();
    }
    // World processing on the next tenth game turn.
    static void world_turn() {
        // The clock moves after the call, so the first world_turn() runs at turn 10, the next at
        // 20, and the turn stays a multiple of ten.
        process_world();
        turn += 10;
    }
};

TEST_F(StateWiringTest, TheBracketCommandReturnsToNormalForm) {
    dispatch(']');
    EXPECT_TRUE(logged("You aren't in another form right now."));
    EXPECT_EQ(player->command_energy, 0);

    player->shape = SHAPE_BEAR;
    std::string error;
    // The answer is queued before the dispatch because the command reads it while it runs.
    ASSERT_TRUE(headless_load_keys("y", &error)) << error;
    dispatch(']');
    EXPECT_EQ(player->shape, SHAPE_NORMAL);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("You return to your normal form."));
}

TEST_F(StateWiringTest, ElementsCountedDownTogetherEndWithOneMessage) {
    change_acid_resistance(3);
    change_electricity_resistance(3);
    change_fire_resistance(3);
    change_cold_resistance(3);
    change_poison_resistance(3);
    // Counted after the five setters, so that messages of their own stay out of the difference.
    const int before = logged_message_count();
    // Five turns for counters of 3 run past the end, so a message repeated after the expiry would
    // break the count of 1.
    for (int i = 0; i < 5; i++) world_turn();
    EXPECT_EQ(logged_message_count() - before, 1);
    EXPECT_EQ(messages().back(), "You are no longer protected from the ravages of the elements.");
    // The bitwise OR is 0 just when all five counters are 0.
    EXPECT_EQ(player->counter_res_acid | player->counter_res_elec | player->counter_res_fire |
                  player->counter_res_cold | player->counter_res_pois,
              0);
}

TEST_F(StateWiringTest, TimedFormsAndRagesRunOutThroughTheirSetters) {
    // Set before the change of form, so the check below covers both the change into the troll and
    // the way back.
    player->mana_now = 30;
    change_troll_form(1);
    EXPECT_EQ(player->shape, SHAPE_TROLL);
    player->counter_berserk = 51;
    world_turn();
    EXPECT_EQ(player->shape, SHAPE_NORMAL);
    EXPECT_EQ(player->mana_now, 30);
    EXPECT_TRUE(logged("Your battle-rage passes, and you stagger with weakness."));
    EXPECT_TRUE(logged("You return to your normal form."));
}

TEST_F(StateWiringTest, PoisonThatKillsLeavesItsCause) {
    // With hit points at 0, the poison of a single turn is enough to kill.
    player->hp_now = 0;
    player->counter_poisoned = 30;
    world_turn();
    EXPECT_TRUE(player->dead);
    EXPECT_STREQ(player->death_cause, "poison");
    EXPECT_TRUE(logged("You die."));
    EXPECT_EQ(player->counter_poisoned, 30);  // the rest of the turn was skipped
}

}  // namespace
