// World processing of the player on prepared characters, and the level
// loop's own steps.
#include "play_fixture.h"

#include <filesystem>
#include <fstream>
#include <tuple>

#include "core/lib_paths.h"
#include "player/skills.h"

namespace {

// Puts the player in a small closed room on level 0 with no natural regeneration, so a change in
// hit points comes from the effect under test. Tests that go through a table call SetUp() again
// for each row, so that nothing carries over from one row to the next.
class WorldTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_TRUE(make_level_from_picture({
            "#####",
            "#...#",
            "#.@.#",
            "#...#",
            "#####",
        }));
        player->dungeon_level = 0;
        // The loss of food when gorged comes on tenth turns, and so does the start of this
        // fixture; tests of rarer events set the turn themselves.
        turn = 10;
        player->hp_regen_rate = 0;
        player->mana_regen_rate = 0;
    }
};

}  // namespace

// Each row prepares one affliction, runs the world once and checks both the counter and the hit
// points, which start at 50.
TEST_F(WorldTest, DamageOverTimeAndRecovery) {
    struct world_case {
        const char* what;
        void (*prepare)();
        // A pointer to member lets one loop check a different counter for each row.
        int16_t player_record::*counter;
        int counter_after;
        int hp_after;  // -1: lower than before
    };
    // A plain cut of 999 heals by 1 and costs 3 hit points, from 50 to 47. The other rows with
    // cuts show what changes the healing, the damage or both.
    const world_case table[] = {
        {"poison under rage 31 hurts not but recovers",
         [] {
             player->counter_poisoned = 50;
             // Rage stops the damage but not the recovery: the poison still falls from 50 to 49.
             player->counter_necro_rage = 31;
         },
         &player_record::counter_poisoned, 49, 50},
        {"poison without rage hurts", [] { player->counter_poisoned = 50; }, &player_record::counter_poisoned, 49, -1},
        {"cuts of 1000 never heal", [] { player->counter_cut = 1000; }, &player_record::counter_cut, 1000, 47},
        {"cuts of 999 heal", [] { player->counter_cut = 999; }, &player_record::counter_cut, 998, 47},
        {"a hobbit heals cuts faster",
         [] {
             player->counter_cut = 999;
             // Race 2 heals 3 points where the row above healed 1, and the bleeding costs the same
             // 3 hit points.
             player->race = 2;
         },
         &player_record::counter_cut, 996, 47},
        {"vitality recovers four and doubles the cure of cuts",
         [] {
             player->counter_cut = 999;
             // Recovery 4, doubled for cuts, takes 8 off: 999 becomes 991.
             player->counter_vitality = 5;
         },
         &player_record::counter_cut, 991, 47},
        {"the recovery bonus of constitution",
         [] {
             player->counter_cut = 100;
             // This table index makes the cut heal by 10, from 100 to 90. The smaller cut costs 1
             // hit point instead of 3.
             player->stat_table_index[STAT_CON] = 37;
         },
         &player_record::counter_cut, 90, 49},
        {"berserk holds back the bleeding",
         [] {
             player->counter_cut = 100;
             // Berserk stops the loss of hit points while the cut goes on healing by 1.
             player->counter_berserk = 51;
         },
         &player_record::counter_cut, 99, 50},
    };
    for (const world_case& c : table) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare();
        process_world();
        EXPECT_EQ(player->*c.counter, c.counter_after);
        if (c.hp_after < 0)
            EXPECT_LT(player->hp_now, 50);
        else
            EXPECT_EQ(player->hp_now, c.hp_after);
        EXPECT_FALSE(player->dead);
    }
}

// Starvation takes 10 from 5 hit points, which leaves -5. The high regeneration rate and the
// blindness are there to betray any processing that goes on after the death: either of them would
// change a value checked below.
TEST_F(WorldTest, AStarvationDeathEndsTheTurn) {
    player->nourishment = 0;  // 100 below the starving level: 10 damage
    player->hp_now = 5;
    player->hp_regen_rate = 5000;
    player->counter_blind = 10;
    process_world();
    EXPECT_TRUE(player->dead);
    EXPECT_TRUE(player->leave_level);
    EXPECT_STREQ(player->death_cause, "starvation");
    EXPECT_EQ(player->hp_now, -5) << "no regeneration after the death";
    EXPECT_EQ(player->counter_blind, 10) << "no timed states after the death";
}

// The food used on one hundredth turn, by race, speed, regeneration and slow digestion.
TEST_F(WorldTest, FoodUse) {
    struct food_case {
        int race, speed;
        bool regenerates, slow;
        int nourishment, used;
    };
    // At speed 110 the plain use is 20. Races 6 and 10 add 10, regeneration adds 30 and slow
    // digestion takes 10 off. At speed 0 with slow digestion the use is still 1, at speed 130 it
    // is 60, and the gorged player loses 100.
    const food_case table[] = {
        {0, 110, false, false, 5000, 20},  {6, 110, false, false, 5000, 30}, {10, 110, false, false, 5000, 30},
        {0, 110, true, false, 5000, 50},   {0, 110, false, true, 5000, 10},  {0, 0, false, true, 5000, 1},
        {0, 130, false, false, 5000, 60},  {0, 110, false, false, 15000, 100},  // gorged: 100 every tenth turn
    };
    for (const food_case& c : table) {
        SCOPED_TRACE(testing::Message() << "race " << c.race << " speed " << c.speed << " food " << c.nourishment);
        SetUp();
        // Ordinary digestion happens on hundredth turns, so the turn 10 from SetUp would show no
        // use in most rows.
        turn = 100;
        player->race = static_cast<uint8_t>(c.race);
        player->current_speed = static_cast<int16_t>(c.speed);
        player->regenerates = c.regenerates;
        player->digests_slowly = c.slow;
        player->nourishment = c.nourishment;
        process_world();
        EXPECT_EQ(player->nourishment, c.nourishment - c.used);
    }
    // Off the hundredth turn nothing is used below the gorged limit.
    SetUp();
    // A tenth turn but not a hundredth one, so a player who is not gorged loses nothing.
    turn = 110;
    process_world();
    EXPECT_EQ(player->nourishment, 5000);
}

// Hit points and mana grow in parts of 10000 to the point. What does not make a whole point stays
// in the fraction for the next time, and the test works out both results by the same rule.
TEST_F(WorldTest, RegenerationKeepsItsFraction) {
    struct regen_case {
        int now, max, fraction;
    };
    // Whole points, a part of a point carried over, reaching the maximum, full.
    const regen_case table[] = {{10, 1000, 9000}, {10, 50, 0}, {999, 1000, 9999}, {50, 50, 1234}};
    for (const regen_case& c : table) {
        SCOPED_TRACE(testing::Message() << c.now << "/" << c.max << " fraction " << c.fraction);
        SetUp();
        player->nourishment = 12000;  // well fed: the rate is not 0
        // The rates depend on how well fed the player is, so they are worked out after the
        // nourishment is set.
        const int hp_rate = compute_hp_regen_rate();
        const int mana_rate = compute_mana_regen_rate();
        ASSERT_GT(hp_rate, 0);
        ASSERT_GT(mana_rate, 0);
        player->hp_now = static_cast<int16_t>(c.now);
        player->hp_max = static_cast<int16_t>(c.max);
        player->hp_fraction = static_cast<uint16_t>(c.fraction);
        player->mana_now = static_cast<int16_t>(c.now);
        player->mana_max = static_cast<int16_t>(c.max);
        player->mana_fraction = static_cast<uint16_t>(c.fraction);
        // Cleared so that the redraw bits seen below come from this one call.
        player->pending_redraw = 0;
        process_world();
        for (const auto& [now, fraction, rate, bit] :
             {std::tuple{player->hp_now, player->hp_fraction, hp_rate, pending_redraw.hp},
              std::tuple{player->mana_now, player->mana_fraction, mana_rate, pending_redraw.mana}}) {
            int want_now = c.now, want_fraction = c.fraction;
            if (c.now < c.max) {
                // The gain is the rate times the maximum plus the old fraction and a fixed 400.
                // Division by 10000 gives the points, and the remainder is the new fraction.
                const int v = rate * c.max + c.fraction + 400;
                want_now = c.now + v / 10000;
                want_fraction = v % 10000;
                // Nothing is carried over past the maximum: the points are cut to it and the
                // fraction is dropped.
                if (want_now >= c.max) {
                    want_now = c.max;
                    want_fraction = 0;
                }
            }
            EXPECT_EQ(now, want_now);
            EXPECT_EQ(fraction, want_fraction);
            // A redraw is asked for when the whole number has changed; growth in the fraction
            // alone is not shown.
            EXPECT_EQ((player->pending_redraw & bit) != 0, want_now != c.now);
        }
    }
}

// The drain grows with the character's power. With no experience left to take, 50 rounds must
// never bring the amount below 0, and with 1000 to take the drain must show.
TEST_F(WorldTest, TheBlackBreathNeverTakesMoreExperienceThanThereIs) {
    // High skills raise character_power() far enough for the drain to be more than one point,
    // which the next line checks.
    for (skill_state& s : player->skills) s.cur = s.max = 100;
    ASSERT_GE(character_power() / 100000, 2) << "the drain must be above 1 for the test";
    player->black_breath_afflicted = 1;
    player->unspent_exp = 0;
    for (int i = 0; i < 50; i++) {
        turn = 10 * (i + 1);
        process_world();
        ASSERT_GE(player->unspent_exp, 0);
    }
    player->unspent_exp = 1000;
    turn = 10;
    process_world();
    EXPECT_LT(player->unspent_exp, 1000);
}

// In the town, turn 50000 brings the sunset and turn 100000 the dawn. A turn that is 10 later does
// nothing, and on level 3 neither turn gives a message or touches the daylight.
TEST_F(WorldTest, TimeOfDayInTheTownAndStoresInTheDungeon) {
    struct day_case {
        int level;
        int32_t turn;
        const char* message;  // null: none of the two
        bool daylight_after;
    };
    const day_case table[] = {
        {0, 50000, "The sun sets.", false},
        {0, 100000, "Dawn breaks, and the day begins.", true},
        {0, 50010, nullptr, true},
        {3, 50000, nullptr, true},
        {3, 100000, nullptr, true},
    };
    for (const day_case& c : table) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " turn " << c.turn);
        SetUp();
        player->dungeon_level = static_cast<int16_t>(c.level);
        // Daylight is on at the start of each row, so the sunset in the town is the one case that
        // has to turn it off.
        player->level_flags |= level_flags.daylight;
        turn = c.turn;
        process_world();
        // The test for null comes first because a std::string must not be built from a null
        // pointer.
        EXPECT_EQ(logged("The sun sets."), c.message && std::string(c.message) == "The sun sets.");
        EXPECT_EQ(logged("Dawn breaks, and the day begins."),
                  c.message && std::string(c.message) == "Dawn breaks, and the day begins.");
        EXPECT_EQ((player->level_flags & level_flags.daylight) != 0, c.daylight_after);
    }
}

// One call moves each state on by its own rate. Blindness of 3 with a recovery of 4 must stop at 0
// and not go below, while the other counters fall by 1.
TEST_F(WorldTest, TimedStatesRunDownAndTalentsComeBack) {
    player->counter_blind = 3;
    player->counter_vitality = 2;  // recovery rate 4 for blindness
    player->counter_hero = 1;
    player->counter_res_fire = 7;
    // Talent 3 comes back in this call and talent 4 still has a turn to wait, so exactly one
    // message is expected although both are marked.
    player->talents[3].timeout = 1;
    player->talents[3].marked = 1;
    player->talents[4].timeout = 2;
    player->talents[4].marked = 1;
    process_world();
    EXPECT_EQ(player->counter_blind, 0);
    EXPECT_EQ(player->counter_vitality, 1);
    EXPECT_EQ(player->counter_hero, 0);
    EXPECT_EQ(player->counter_res_fire, 6);
    EXPECT_EQ(player->talents[3].timeout, 0);
    EXPECT_EQ(player->talents[4].timeout, 1);
    int announced = 0;
    for (const std::string& m : messages())
        if (m.rfind("You may use the talent \"", 0) == 0) announced++;
    EXPECT_EQ(announced, 1);
}

// run_game_turn() returns false when the level has ended, and then the turn number stays where it
// is. The first call goes through and moves 41 to 42; in the second the player acts and leaves.
TEST_F(WorldTest, AGameTurnThatEndsTheLevelKeepsTheTurn) {
    // The hook stands in for the player's turn: it leaves the level and uses up the energy.
    player_turn_hook = [] {
        player->leave_level = 1;
        player->turn_energy = 0;
    };
    player->turn_energy = 80;
    turn = 41;
    EXPECT_TRUE(run_game_turn()) << "nobody acted yet";
    EXPECT_EQ(turn, 42);
    EXPECT_FALSE(run_game_turn()) << "the player left in phase 0";
    EXPECT_EQ(turn, 42);
}

// The hint depends on the score file and on the turn. A missing file or one below 235 bytes counts
// as empty, so 234 bytes still give the hint and 235 do not. Turns 0 and 1 allow it, turn 2 does
// not.
TEST_F(WorldTest, TutorialHintNeedsAnEmptyScoreFile) {
    const std::string apex = test_temp_dir() + "apex-scores/";
    std::filesystem::create_directories(apex);
    // The directory is a global pointer. The old one is kept and put back at the end, so that the
    // scores are read from the test's own directory just during this test.
    char* saved = lib_dir_apex;
    lib_dir_apex = string_duplicate(apex.c_str());
    const std::string scores = apex + "scores.raw";
    // run_level_loop() runs until the level is left, so the hook has to set leave_level for the
    // call to return.
    player_turn_hook = [] {
        player->leave_level = 1;
        player->turn_energy = 0;
    };
    struct hint_case {
        int bytes;  // -1: no file
        int32_t turn;
        bool hint;
    };
    const hint_case table[] = {{-1, 1, true}, {0, 1, true}, {234, 1, true}, {235, 1, false},
                               {-1, 2, false}, {0, 0, true}};
    for (const hint_case& c : table) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes at turn " << c.turn);
        // The file of the row before must go, as a row with -1 bytes expects none.
        std::filesystem::remove(scores);
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before it is looked at.
        if (c.bytes >= 0) std::ofstream(scores, std::ios::binary) << std::string(static_cast<size_t>(c.bytes), 'x');
        EXPECT_EQ(score_file_has_entries(), c.bytes >= 235);
        set_up_message_log();
        turn = c.turn;
        feeling_pending = 1;
        player->help_context = 0;
        // Close to a turn of the player, so that the hook comes soon and the loop ends.
        player->turn_energy = 95;
        run_level_loop();
        EXPECT_EQ(logged("If you press '?' now, you can start a Quelmire tutorial."), c.hint);
        EXPECT_EQ(player->help_context, c.hint ? 23 : 0);
    }
    // The copy made for the test is released first, while lib_dir_apex still points to it.
    string_release(lib_dir_apex);
    lib_dir_apex = saved;
}

// The edge is tested from both sides for both lists: 32 below the limit does nothing, 31 below
// starts the compaction. The message for the other list must stay away.
TEST_F(WorldTest, ListsAreCompactedWithin32OfTheirLimits) {
    player_turn_hook = [] {};
    struct compaction_case {
        bool monsters;
        int below_limit;
        bool compacted;
    };
    const compaction_case table[] = {{true, 32, false}, {true, 31, true}, {false, 32, false}, {false, 31, true}};
    for (const compaction_case& c : table) {
        SCOPED_TRACE(testing::Message() << (c.monsters ? "monsters" : "objects") << " at the limit less "
                                        << c.below_limit);
        SetUp();
        // Set again because SetUp() has just prepared the fixture anew.
        player_turn_hook = [] {};
        player->turn_energy = 0;
        set_up_message_log();
        // Only the counts matter for the test; the slots stay empty.
        if (c.monsters) {
            monster_count = static_cast<int16_t>(size_limits.monsters - c.below_limit);
            monster_list_size = 1;
        } else {
            object_count = static_cast<int16_t>(size_limits.objects - c.below_limit);
            object_list_size = 1;
        }
        run_game_turn();
        EXPECT_EQ(logged("Compacting monsters..."), c.monsters && c.compacted);
        EXPECT_EQ(logged("Compacting objects..."), !c.monsters && c.compacted);
        // The counts were made up and match no real entries, so they go back to 0 before the lists
        // are cleared.
        monster_count = 0;
        object_count = 0;
        clear_monster_list();
        remove_all_objects();
    }
}
