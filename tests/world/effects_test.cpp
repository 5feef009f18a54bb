// Lingering effects: timing, the wall's rescaling and ending, the cloud of
// death, the grid list's order and cap, and the source code put back.

#include "world/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/limits.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "magic/projection_fixture.h"
#include "world/grids.h"
#include "state/level_storage.h"

namespace {

// Runs lingering effects on a small drawn level and records the projections they cast. SetUp
// installs an observer hook that appends the current turn and effect_source_code to casts, so a
// test can tell when an effect struck and on whose behalf. Tests fill slots of the shared
// effect_list, mostly through add, step process_effects, and then compare casts, the record, the
// list of struck grids and the messages. The effect list must be allocated before a record is
// added.
struct cast_seen {
    int turn;
    int source;
};

class EffectsTest : public projection_test {
protected:
    // The hook lambda captures nothing, so what it writes to has to be static. Static members keep
    // their values from test to test, which is why SetUp clears them.
    static inline std::vector<cast_seen> casts;
    static inline int turn = 0;

    void SetUp() override {
        projection_test::SetUp();
        picture({
            "###############",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#......@......#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "###############",
        });
        ASSERT_GT(size_limits.effects, 2);
        allocate_effect_list();
        casts.clear();
        turn = 0;
        projection_observer_hook = [](const projection_grid*, int, const int32_t*) {
            casts.push_back({turn, effect_source_code});
        };
    }
    void TearDown() override {
        free_effect_list();
        projection_test::TearDown();
    }
    static effect_record& add(int kind, int y, int x, int interval, int lifetime) {
        const int slot = effect_alloc_slot();
        // An ASSERT needs a function returning void, so this check can only be an EXPECT.
        EXPECT_GE(slot, 0);
        effect_record& e = effect_list[slot];
        e.kind = static_cast<uint8_t>(kind);
        e.projection = 10;
        e.y = static_cast<uint8_t>(y);
        e.x = static_cast<uint8_t>(x);
        e.interval = static_cast<int8_t>(interval);
        e.lifetime = static_cast<uint8_t>(lifetime);
        e.power = 1;
        e.flags = effect_flags.player_is_caster;
        // The reference points into effect_list, so a test can watch the slot itself and see kind
        // fall to 0 when the effect is freed. Radius, target and source are left to the tests that
        // need them.
        return e;
    }
    static void run_turns(int n) {
        for (int i = 0; i < n; i++) {
            // The turn is raised before the effects run, so the first cast is recorded as turn 1.
            turn++;
            process_effects();
        }
    }
};

TEST_F(EffectsTest, ACloudActsEveryIntervalForItsLifetimeThenFrees) {
    effect_record& e = add(EFFECT_LINGERING_CLOUD, 2, 2, 3, 5);
    // Lifetime counts activations and not turns: interval 3 and lifetime 5 give turns 1, 4, 7, 10
    // and 13. Twenty turns go past the next due turn, 16, so the slot has been freed by then.
    run_turns(20);
    std::vector<int> turns;
    for (const cast_seen& c : casts) turns.push_back(c.turn);
    EXPECT_EQ(turns, (std::vector<int>{1, 4, 7, 10, 13}));
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(effect_alloc_slot(), 0);
}

TEST_F(EffectsTest, AWallAimedDiagonallyRescalesItsLifetimeAndInterval) {
    struct scale_case {
        int ty, tx, lifetime, interval, want_lifetime, want_interval;
    };
    // From (1, 1) to (11, 11) the distance is 10 + 10 / 2 = 15 and the longer axis is 10. The
    // lifetime grows to 10 * 15 / 10 = 15 and the interval shrinks to 3 * 10 / 15 = 2. In the last
    // case 255 * 15 / 10 = 382 would not fit the 8-bit field, and the result is held at 250.
    const scale_case cases[] = {
        {11, 11, 10, 3, 15, 2},    // d 15, m 10: r 15
        {1, 11, 20, 6, 20, 6},     // straight along a row: r 10, unchanged
        {11, 11, 255, 3, 250, 2},  // past the early-end age
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.lifetime);
        // Without the wipe the wall of the previous case would still be in the list and act along
        // with this one.
        wipe_effect_list();
        effect_record& e = add(EFFECT_ADVANCING_WALL, 1, 1, c.interval, c.lifetime);
        e.target_y = static_cast<int16_t>(c.ty);
        e.target_x = static_cast<int16_t>(c.tx);
        process_effects();
        EXPECT_EQ(e.lifetime, c.want_lifetime);
        EXPECT_EQ(e.interval, c.want_interval);
        EXPECT_TRUE(e.flags & effect_flags.started);
    }
}

TEST_F(EffectsTest, AWallInsideRockEndsAtOnceAndSaysSoOnlyWhenSeen) {
    for (const bool seen : {false, true}) {
        SCOPED_TRACE(seen);
        picture({
            "#########",
            "#########",
            "#########",
            "#...@...#",
            "#########",
        });
        // The log is emptied so that the search below cannot find a message from the test's
        // earlier pass.
        free_message_log();
        wipe_effect_list();
        casts.clear();
        // A wall of radius 1 in solid rock, heading along it.
        effect_record& e = add(EFFECT_ADVANCING_WALL, 1, 1, 1, 10);
        e.target_y = 1;
        e.target_x = 7;
        e.radius = 1;
        // Rows 0 to 2 cover everything within one grid of the wall's start and of its path along
        // row 1.
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 9; x++) {
                if (seen) {
                    cave_info[y][x] |= cave_flags.seen;
                } else {
                    cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.seen);
                }
            }
        process_effects();
        EXPECT_TRUE(casts.empty());
        EXPECT_EQ(said("The spell fizzles out."), seen);
        // The first call only marks the wall as ended; its slot is freed when it next comes due,
        // one call later.
        process_effects();
        EXPECT_EQ(e.kind, 0);
    }
}

TEST_F(EffectsTest, AnAdvancingWallStrikesItsPathOneStepPerActivation) {
    effect_record& e = add(EFFECT_ADVANCING_WALL, 5, 2, 1, 4);
    e.target_y = 5;
    e.target_x = 12;
    // The wall strikes (5, 3), (5, 4) and (5, 5). Each activation takes the previous grid off the
    // list, so one entry remains.
    run_turns(3);
    ASSERT_EQ(casts.size(), 3u);
    // The grids struck last turn are listed: the third path grid, (5, 5).
    EXPECT_EQ(effect_at_grid(5, 5), 0);
    EXPECT_EQ(effect_grid_count, 1);
}

TEST_F(EffectsTest, TheCloudOfDeathFollowsWeakensAndTearsApart) {
    effect_record& e = add(EFFECT_CLOUD_OF_DEATH, 5, 7, 1, 50);
    e.power = 10;
    e.radius = 1;
    run_turns(1);
    // The player has not moved since the cloud was placed, so the power stays at 10.
    EXPECT_EQ(e.power, 10);
    ASSERT_EQ(casts.size(), 1u);
    // The player steps three grids away: the cloud follows and weakens by 3.
    cave_monster_index[5][7] = 0;
    player->pos_x = 10;
    cave_monster_index[5][10] = -1;
    run_turns(1);
    EXPECT_EQ(e.power, 7);
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(casts.size(), 2u);
    // Seven or more grids away tears it apart.
    cave_monster_index[5][10] = 0;
    player->pos_x = 3;
    cave_monster_index[5][3] = -1;
    run_turns(1);
    EXPECT_TRUE(said("Your violent motions tear apart the cloud of death."));
    // The cloud does not strike on the turn it is torn apart, and it stays in its slot until the
    // turn after.
    EXPECT_EQ(casts.size(), 2u);
    run_turns(1);
    EXPECT_EQ(e.kind, 0);
    EXPECT_TRUE(said("The cloud of death dissipates."));
}

TEST_F(EffectsTest, TheGridListReportsTheLastStrikeAndStillStrikesWhenFull) {
    const int first = effect_alloc_slot();
    effect_list[first] = effect_record{EFFECT_LINGERING_CLOUD, 10, 3, 3};
    const int second = effect_alloc_slot();
    effect_list[second] = effect_record{EFFECT_LINGERING_CLOUD, 11, 3, 3};
    ASSERT_EQ(first, 0);
    EXPECT_EQ(effect_strike_grid(first, 3, 3), 1);
    EXPECT_EQ(effect_at_grid(3, 3), first);  // slot 0 is a real effect
    EXPECT_EQ(effect_strike_grid(second, 3, 3), 1);
    EXPECT_EQ(effect_strike_grid(first, 4, 4), 1);
    // The list now holds (3, 3) for the first effect, (3, 3) for the second and (4, 4) for the
    // first. The latest entry for a grid wins.
    EXPECT_EQ(effect_at_grid(3, 3), second);
    EXPECT_EQ(effect_type_at_grid(3, 3), 11);
    EXPECT_EQ(effect_strike_grid(first, 0, 0), 0);  // rock takes no strike
    // Taking the second effect's grids off keeps the others in their order.
    effect_list[second].countdown = 1;
    effect_list[first].countdown = 5;
    process_effects();
    EXPECT_EQ(effect_at_grid(3, 3), first);
    ASSERT_EQ(effect_grid_count, 2);
    EXPECT_EQ(effect_grid_list[0].row, 3);
    EXPECT_EQ(effect_grid_list[1].row, 4);
    // No grid listed: the grid's mark is cleared.
    cave_info[8][8] |= cave_flags.has_effect;
    EXPECT_EQ(effect_at_grid(8, 8), -1);
    EXPECT_FALSE(cave_info[8][8] & cave_flags.has_effect);
    // A full list still strikes, without listing the grid.
    effect_grid_count = EFFECT_GRID_LIMIT;
    casts.clear();
    EXPECT_EQ(effect_strike_grid(first, 9, 9), 1);
    EXPECT_EQ(casts.size(), 1u);
    EXPECT_EQ(effect_grid_count, EFFECT_GRID_LIMIT);
}

TEST_F(EffectsTest, AnEarlyEndFreesEvenLongLivesAndTheSourceIsPutBack) {
    effect_record& e = add(EFFECT_LINGERING_CLOUD, 2, 2, 1, 255);
    e.source = 16;
    effect_source_code = 7;
    run_turns(1);
    ASSERT_EQ(casts.size(), 1u);
    // The effect's own source is in force during the cast, and the 7 set beforehand returns
    // afterwards.
    EXPECT_EQ(casts[0].source, 16);
    EXPECT_EQ(effect_source_code, 7);
    // An age set to this mark ends the effect when it next comes due, though most of its 255
    // activations are unused.
    e.age = EFFECT_AGE_ENDED;
    run_turns(1);
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(casts.size(), 1u);
    // An effect whose grid lies off the level is freed without acting.
    effect_record& off = add(EFFECT_LINGERING_CLOUD, 200, 2, 1, 10);
    run_turns(1);
    EXPECT_EQ(off.kind, 0);
    EXPECT_EQ(casts.size(), 1u);
}

TEST_F(EffectsTest, ADancingFireInACorridorNeverSeeksAndStaysOnOpenGround) {
    picture({
        "#########",
        "#.......#",
        "####@####",
        "#########",
    });
    wipe_effect_list();
    // A lifetime of 200 outlasts the 100 turns, so the fire must still be alive at each check and
    // cast once per turn.
    effect_record& e = add(EFFECT_DANCING_FIRE, 1, 4, 1, 200);
    for (int i = 0; i < 100; i++) {
        run_turns(1);
        // Stops at once if the slot was freed, since the coordinates read next would then no
        // longer belong to a live fire.
        ASSERT_EQ(e.kind, EFFECT_DANCING_FIRE);
        EXPECT_TRUE(grid_feature_flags(e.y, e.x) & TF_PASSABLE);
    }
    EXPECT_EQ(casts.size(), 100u);
}

}  // namespace
