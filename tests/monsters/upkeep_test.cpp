// The monsters' upkeep of every tenth game turn: timers, regeneration,
// waking, fear, and the messages the player is shown.

#include <gtest/gtest.h>

#include "game/scheduler.h"
#include "monsters/monster_upkeep.h"
#include "turn_fixture.h"

using namespace monster_test_flags;
using namespace turn_test_flags;

namespace {

// Tests the upkeep apart from the monsters' actions. The turn hook does nothing and the player is
// marked as leaving, so a pass of the scheduler changes monsters through their upkeep alone. The
// first test goes through the scheduler to check the timing; the others call monster_upkeep
// directly on slot 1 with the turn set by hand.
class UpkeepTest : public turn_test {
protected:
    void SetUp() override {
        turn_test::SetUp();
        allocate_turn_order_list();
        monster_turn_hook = [](int) {};
        player->leave_level = 1;  // the player takes no turn here
    }
    void TearDown() override {
        monster_turn_hook = monster_take_turn;
        player->leave_level = 0;
        free_turn_order_list();
        turn_test::TearDown();
    }
    // Returns 1 because the lone monster takes the first slot, so the list must be empty when this
    // is called. The sleep is set after build, which makes its monsters awake. The sleeper stands
    // right beside the player, at distance 1.
    int sleeper(int level = 0) {
        race(1, "sleeper", 'p', level).notice_range = 20;
        build({"#########", "#.......#", "#...a@..#", "#.......#", "#########"}, "a", {1});
        dungeon_monster& m = mon(1);
        m.sleep = 50;
        return 1;
    }
};

TEST_F(UpkeepTest, TheSchedulerRunsTheUpkeepOnTheTenthTurnsAndRegenerationOnTheHundredth) {
    struct upkeep_case {
        int32_t turn;
        bool timers_move;
        bool regenerates;
    };
    // Turn 15 is neither a tenth nor a hundredth, 20 is a tenth, and 100 is both.
    const std::vector<upkeep_case> cases = {{15, false, false}, {20, true, false}, {100, true, true}};
    for (const upkeep_case& c : cases) {
        race(1, "patient", 'p', 0);
        build({"######", "#a..@#", "######"}, "a", {1});
        dungeon_monster& m = mon(1);
        // Haste and slow run down separately, so both must go from 5 to 4.
        m.haste = 5;
        m.slow = 5;
        m.max_hit_points = 200;
        m.hit_points = 100;
        turn = c.turn;
        monsters_take_turns();
        EXPECT_EQ(m.haste, c.timers_move ? 4 : 5) << "turn " << c.turn;
        EXPECT_EQ(m.slow, c.timers_move ? 4 : 5) << "turn " << c.turn;
        EXPECT_EQ(m.hit_points > 100, c.regenerates) << "turn " << c.turn;
        clear_monster_list();
    }
}

TEST_F(UpkeepTest, RegenerationTimesFourForARegeneratorCaughtUnaware) {
    // turn 100: d = 10 x 8 + 1 = 81; max 200: t = (600 + 36) / 2 = 318.
    struct regen_case {
        bool regenerator;
        bool aware;
        int gain;
    };
    // The divisions drop the remainder, so the gains are 3, 7, 7 and 13: each doubling acts on the
    // 318 and not on the 81.
    const std::vector<regen_case> cases = {
        {false, true, (81 + 318) / 100},
        {true, true, (81 + 2 * 318) / 100},
        {false, false, (81 + 2 * 318) / 100},
        {true, false, (81 + 4 * 318) / 100},
    };
    turn = 100;
    for (const regen_case& c : cases) {
        race(1, "healer", 'p', 0).behaviour_flags = c.regenerator ? REGENERATE : 0;
        build({"######", "#a..@#", "######"}, "a", {1});
        dungeon_monster& m = mon(1);
        // build makes the monster aware, so the unaware cases have to clear the bit.
        if (!c.aware) m.status = static_cast<uint16_t>(m.status & ~monster_status.aware);
        m.max_hit_points = 200;
        m.hit_points = 100;
        monster_upkeep(1);
        EXPECT_EQ(m.hit_points - 100, c.gain) << "regenerator " << c.regenerator << " aware " << c.aware;
        m.status |= monster_status.black_breath;
        // Put back to 100 so that the gain of the first pass does not hide in the second.
        m.hit_points = 100;
        monster_upkeep(1);
        EXPECT_EQ(m.hit_points, 100) << "none under the Black Breath";
        clear_monster_list();
    }
}

TEST_F(UpkeepTest, SleepersWakeByNoiseAndAggravation) {
    turn = 10;
    sleeper();
    // SetUp left the pending noise at 0, so even a thousand passes must leave the sleep at 50.
    for (int i = 0; i < 1000; i++) monster_upkeep(1);
    EXPECT_EQ(mon(1).sleep, 50) << "no noise never wakes";

    // Loud noise next to a seen, announced sleeper.
    dungeon_monster& m = mon(1);
    m.visibility = 2;
    m.status |= monster_status.in_view;
    pending_noise = 50000;
    // Allows up to 20 passes and stops at the first that brings the sleep to 0.
    for (int i = 0; i < 20 && m.sleep; i++) monster_upkeep(1);
    EXPECT_EQ(m.sleep, 0);
    EXPECT_TRUE(logged("The sleeper wakes up."));
    EXPECT_EQ(monster_memory_list[1].wake_seen, 1);
    // Frees slot 1 for the next sleeper; m must not be used after this.
    clear_monster_list();

    // Aggravation: only within the notice range, and no memory is counted.
    pending_noise = 0;
    player->aggravates = 1;
    // The noisy waking above left this at 1, which would spoil the check at the end.
    monster_memory_list[1].wake_seen = 0;
    sleeper();
    // Replaces the range of 20 given by sleeper. At distance 1, a range of 0 falls just short and
    // a range of 1 just reaches.
    races[1].notice_range = 0;
    monster_upkeep(1);
    EXPECT_EQ(mon(1).sleep, 50);
    races[1].notice_range = 1;
    mon(1).visibility = 2;
    monster_upkeep(1);
    EXPECT_EQ(mon(1).sleep, 0);
    EXPECT_EQ(monster_memory_list[1].wake_seen, 0);
    player->aggravates = 0;
}

TEST_F(UpkeepTest, FearEndingOnLowHitPointsStaysAfraidSilently) {
    turn = 10;
    struct fear_case {
        int hit_points;  // of 100
        bool afraid_after;
        bool message;
    };
    // With fear at 1 the timer ends on this pass. At 25 and 29 of 100 hit points the monster stays
    // afraid without a word, while at 50 it recovers and the player is told.
    for (const fear_case& c : std::vector<fear_case>{{25, true, false}, {29, true, false}, {50, false, true}}) {
        race(1, "bold", 'p', 0);
        build({"######", "#a..@#", "######"}, "a", {1});
        dungeon_monster& m = mon(1);
        m.visibility = 2;
        m.status |= monster_status.in_view;
        m.max_hit_points = 100;
        m.hit_points = static_cast<int16_t>(c.hit_points);
        m.fear = 1;
        m.mode = monster_mode.afraid;
        monster_upkeep(1);
        EXPECT_EQ(m.fear, 0);
        // Modes above 24 are the frightened ones.
        EXPECT_EQ(m.mode > 24, c.afraid_after) << c.hit_points;
        if (c.afraid_after) {
            EXPECT_EQ(m.preferred_range, 25);
        }
        EXPECT_EQ(logged("The bold recovers his courage.") || logged("The bold recovers its courage."), c.message)
            << c.hit_points;
        clear_monster_list();
        // The log is emptied between cases, or a message from one case would be found again in the
        // next.
        set_up_message_log();
    }
}

TEST_F(UpkeepTest, MessagesOnlyWhenAnnounced) {
    turn = 10;
    struct announce_case {
        uint8_t visibility;
        bool in_view;
        bool disturb_move;
        bool hallucinating;
        bool shown;
    };
    // A message needs visibility 2, a player who is not hallucinating, and either a monster in
    // view or the disturb_move option. The last two cases each break one of the first two
    // conditions with both of the others met.
    const std::vector<announce_case> cases = {
        {2, true, false, false, true},   {2, false, true, false, true}, {2, false, false, false, false},
        {1, true, true, false, false},   {2, true, true, true, false},
    };
    for (const announce_case& c : cases) {
        race(1, "dazed", 'p', 0);
        build({"######", "#a..@#", "######"}, "a", {1});
        dungeon_monster& m = mon(1);
        m.visibility = c.visibility;
        if (c.in_view) m.status |= monster_status.in_view;
        set_option(option_id::disturb_move, c.disturb_move);
        player->counter_hallucinating = c.hallucinating ? 10 : 0;
        // Both timers stand at 1, so one pass ends them and tests two messages under the same
        // conditions.
        m.stun = 1;
        m.haste = 1;
        monster_upkeep(1);
        EXPECT_EQ(m.stun, 0);
        EXPECT_EQ(logged("The dazed is no longer stunned."), c.shown);
        EXPECT_EQ(logged("The dazed is no longer hasted."), c.shown);
        clear_monster_list();
        set_up_message_log();
    }
    player->counter_hallucinating = 0;
}

TEST_F(UpkeepTest, HolyFearAndWariness) {
    turn = 100;
    race(1, "angel", 'A', 0);
    build({"######", "#a..@#", "######"}, "a", {1});
    dungeon_monster& m = mon(1);
    player->realm = 2;
    monster_upkeep(1);
    EXPECT_EQ(m.mode, 25);
    player->counter_divine_anger = 5;
    // Set back by hand, since the first pass left the mode at 25 and the check could not tell old
    // fear from new.
    m.mode = 1;
    monster_upkeep(1);
    EXPECT_EQ(m.mode, 1);
    player->realm = 0;

    // A plain assignment, so the aware bit from build goes and wary stands alone.
    m.status = monster_status.wary;
    theft_alert = 10;
    monster_upkeep(1);
    EXPECT_TRUE(m.status & monster_status.wary) << "alert above the stealth blend";
    // The same wary monster is used again with the alert gone, so the alert is what kept it wary.
    theft_alert = 0;
    monster_upkeep(1);
    EXPECT_FALSE(m.status & monster_status.wary);
}

}  // namespace
