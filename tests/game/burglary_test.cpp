// Setting a monster trap: three turns of work on one grid, the limit of
// the burglar's equipment and the refusals.

#include <gtest/gtest.h>

#include <string>

#include "../monsters/monster_fixture.h"
#include "game/burglary.h"
#include "world/trap_list.h"

namespace {

class trap_setting_test : public monster_test {
protected:
    void SetUp() override {
        monster_test::SetUp();
        ASSERT_TRUE(make_level_from_picture({"#####", "#@..#", "#...#", "#####"}));
        allocate_trap_list();
        player->dungeon_level = 3;
        player->trap_setting_turns = 0;
        player->trap_setting_y = player->trap_setting_x = 0;
        set_skill(SKILL_BURGLARY, 100);
    }
    void TearDown() override {
        free_trap_list();
        monster_test::TearDown();
    }
    static std::string last() { return logged_message_count() ? logged_message_text(0) : ""; }
};

TEST_F(trap_setting_test, ThreeTurnsOnOneGridAndAnotherGridRestarts) {
    EXPECT_TRUE(set_monster_trap(1, 2, 6));
    EXPECT_EQ(last(), "Setting a monster trap...");
    EXPECT_EQ(player->current_command, '+');
    EXPECT_EQ(player->command_repeats, 99);
    EXPECT_EQ(player->command_direction, 6);
    // Work on another grid starts again from one turn.
    EXPECT_TRUE(set_monster_trap(2, 2, 2));
    EXPECT_EQ(player->trap_setting_turns, 1);
    EXPECT_TRUE(set_monster_trap(1, 2, 6));
    EXPECT_TRUE(set_monster_trap(1, 2, 6));
    EXPECT_FALSE(trap_of_kind_at(1, 2, TRAP_MONSTER_TRAP));
    EXPECT_TRUE(set_monster_trap(1, 2, 6));
    EXPECT_EQ(last(), "You set a monster trap.");
    EXPECT_TRUE(trap_of_kind_at(1, 2, TRAP_MONSTER_TRAP));
    EXPECT_EQ(monster_trap_count, 1);
    EXPECT_EQ(player->command_repeats, 0);
    EXPECT_EQ(player->trap_setting_turns, 0);
    // The grid now holds a trap: no second one there.
    EXPECT_FALSE(set_monster_trap(1, 2, 6));
    EXPECT_EQ(last(), "You cannot place a trap here.");
}

TEST_F(trap_setting_test, TheEquipmentLimitAndTheRefusals) {
    // Without Burglary the kit sets one trap.
    set_skill(SKILL_BURGLARY, 0);
    monster_trap_count = 1;
    EXPECT_FALSE(set_monster_trap(1, 2, 6));
    EXPECT_EQ(last(), "You must disarm an existing trap to free up your equipment.");
    monster_trap_count = 0;
    EXPECT_FALSE(set_monster_trap(0, 2, 8));
    EXPECT_EQ(last(), "You cannot place a trap here.");

    struct refusal {
        int16_t player_record::*counter;
        const char* text;
    };
    const refusal table[] = {
        {&player_record::counter_blind, "You can't see anything."},
        {&player_record::counter_confused, "You are too confused!"},
        {&player_record::counter_hallucinating, "You are hallucinating!"},
        {&player_record::counter_berserk, "You are too berserk!"},
    };
    for (const refusal& r : table) {
        SCOPED_TRACE(r.text);
        player->*r.counter = 5;
        EXPECT_FALSE(set_monster_trap(1, 2, 6));
        EXPECT_EQ(last(), r.text);
        EXPECT_EQ(player->trap_setting_turns, 0);
        player->*r.counter = 0;
    }
    player->shape = 1;
    EXPECT_FALSE(set_monster_trap(1, 2, 6));
    EXPECT_EQ(last(), "Use the ']' command to return to your normal form.");
    EXPECT_EQ(std::string(logged_message_text(1)), "You cannot set traps while shapechanged.");
    player->shape = 0;
}

}  // namespace
