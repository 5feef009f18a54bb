// Monsters growing wary of the player's tricks: who takes part, near or
// level-wide, and what the player is told.

#include <gtest/gtest.h>

#include "monster_fixture.h"
#include "monsters/cunning.h"
#include "world/grids.h"

namespace {

using namespace monster_test_flags;
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");

class cunning_test : public monster_test {
protected:
    void SetUp() override {
        monster_test::SetUp();
        race(1, "Orc scout", 'o', 3);
        race(2, "Giant rat", 'r', 1);
        race(3, "Wise rat", 'r', 1).behaviour_flags = SMART;
        race(4, "Dull orc", 'o', 1).behaviour_flags = STUPID;
        race(5, "Rooted orc", 'o', 1, NEVER_MOVE);
        race(6, "Cave bear", 'q', 1);
        monster_kind_names = names.data();
        std::vector<std::string> rows(5, std::string(60, '.'));
        rows.front() = rows.back() = std::string(60, '#');
        for (auto& r : rows) r.front() = r.back() = '#';
        rows[2][2] = '@';
        ASSERT_TRUE(make_level_from_picture(rows));
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.seen | cave_flags.glowing;
    }
    int awake(int race_index, int y, int x) {
        const int i = put(race_index, y, x);
        monster_at_slot(i)->visibility = 2;
        return i;
    }
    static bool wary(int i) { return monster_at_slot(i)->status & monster_status.wary; }
};

TEST_F(cunning_test, WhoBecomesWary) {
    const int scout = awake(1, 1, 4), rat = awake(2, 1, 5), wise = awake(3, 3, 4), dull = awake(4, 3, 5),
              rooted = awake(5, 1, 6), bear = awake(6, 3, 3);
    const int sleeper = awake(1, 3, 6);
    monster_at_slot(sleeper)->sleep = 10;
    const int far = awake(1, 2, 55);
    // The level-wide call takes every monster, near or far.
    EXPECT_TRUE(monsters_notice_cunning(2, 2, false, false));
    EXPECT_TRUE(wary(scout));
    EXPECT_FALSE(wary(rat));     // an animal symbol needs SMART
    EXPECT_TRUE(wary(wise));
    EXPECT_FALSE(wary(dull));    // STUPID
    EXPECT_FALSE(wary(rooted));  // NEVER_MOVE
    EXPECT_TRUE(wary(bear));
    EXPECT_FALSE(wary(sleeper));
    EXPECT_TRUE(wary(far));
    // The texts by kind of race.
    EXPECT_TRUE(logged_message_count() >= 3);
    bool heed = false, senses = false;
    for (int age = 0; age < logged_message_count(); age++) {
        const std::string m = logged_message_text(age);
        heed |= m == "The Orc scout takes heed of your cunning tactics.";
        senses |= m == "The Cave bear senses you are a cunning foe.";
    }
    EXPECT_TRUE(heed);
    EXPECT_TRUE(senses);
    // Already wary: nothing more to say.
    EXPECT_FALSE(monsters_notice_cunning(2, 2, false, true));
}

TEST_F(cunning_test, NearOnlyKeepsToTheRadiusOrTheLineOfSight) {
    // A wall between the player's grid and a monster far away.
    const int near_one = awake(1, 1, 4);
    for (int y = 1; y < 4; y++) set_grid_feature(y, 30, feat.granite);
    const int behind = awake(1, 2, 40);
    EXPECT_TRUE(monsters_notice_cunning(2, 2, true, true));
    EXPECT_TRUE(wary(near_one));
    EXPECT_FALSE(wary(behind));
    EXPECT_TRUE(logged_message_count() > 0);
    EXPECT_EQ(std::string(logged_message_text(0)), "The Orc scout becomes aware of your crafty abilities.");
}

}  // namespace
