// Setting a monster trap: three turns of work on one grid, the limit of
// the burglar's equipment and the refusals.

#include <gtest/gtest.h>

#include <string>

#include "../monsters/monster_fixture.h"
#include "game/burglary.h"
#include "world/trap_list.h"
#include "core/input.h"
#include "platform/headless.h"
#include "player/pending_updates.h"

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

class theft_test : public monster_test {
protected:
    int victim = 0;
    void SetUp() override {
        monster_test::SetUp();
        race(1, "Cutpurse", 'p', 1);
        race(2, "Seraph", 'A', 1);
        monster_kind_names = names.data();
        ASSERT_TRUE(make_level_from_picture({"#####", "#@..#", "#####"}));
        victim = put(1, 1, 2);
        ASSERT_GT(victim, 0);
        monster_at_slot(victim)->sleep = 0;
        monster_at_slot(victim)->visibility = 2;
        monster_at_slot(victim)->speed = 110;
        player->current_speed = 110;
        messages_in_subwindow = 1;
    }
    void TearDown() override {
        messages_in_subwindow = 0;
        monster_test::TearDown();
    }
    void steal(const std::string& script = "") {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
        message_line_busy = 0;
        message_column = 0;
        player->command_energy = 0;
        steal_from_monster(1, 2);
    }
    static bool said(const std::string& text) {
        for (int age = 0; age < logged_message_count(); age++)
            if (text == logged_message_text(age)) return true;
        return false;
    }
};

TEST_F(theft_test, TheAlertLimitIsAskedThenRefused) {
    // Stealth 0 gives a limit of 3: at 3 the player is asked, above it refused.
    set_skill(SKILL_STEALTH, 0);
    theft_alert = 3;
    steal("n");
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(theft_alert, 3);
    theft_alert = 4;
    steal();
    EXPECT_TRUE(said("You dare not steal anything with the dungeon in such an uproar."));
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(theft_test, ACaughtThiefAlertsTheVictim) {
    set_skill(SKILL_BURGLARY, 0);
    player->stat_table_index[STAT_DEX] = 0;
    dungeon_monster& m = *monster_at_slot(victim);
    for (int i = 0; i < 40 && theft_alert == 0; i++) steal();
    ASSERT_EQ(theft_alert, 1);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(said("The Cutpurse reacts quickly, and you are caught red-handed!"));
    EXPECT_TRUE(m.status & monster_status.aware);
    EXPECT_TRUE(m.status & monster_status.wary);
    EXPECT_GE(m.haste, 5);
    EXPECT_EQ(m.sleep, 0);
}

TEST_F(theft_test, TheEscapePowerAndAPriestRobbingAnAngel) {
    player->melee_specials = 0x0004 | melee_specials.heavy_shot;
    steal();
    EXPECT_TRUE(said("You escape into the shadows!"));
    EXPECT_EQ(player->melee_specials, melee_specials.heavy_shot);
    // A priest's theft from an 'A' angers the gods by 25 to 50.
    monster_at_slot(victim)->race = 2;
    player->realm = 2;
    player->counter_divine_anger = 0;
    theft_alert = 0;
    steal();
    EXPECT_GE(player->counter_divine_anger, 25);
    EXPECT_LE(player->counter_divine_anger, 50);
    // Anyone else robbing it does not.
    player->realm = 1;
    player->counter_divine_anger = 0;
    theft_alert = 0;
    steal();
    EXPECT_EQ(player->counter_divine_anger, 0);
}

}  // namespace
