// Setting a monster trap: three turns of work on one grid, the limit of
// the burglar's equipment and the refusals.

#include <gtest/gtest.h>

#include <string>

#include "../monsters/monster_fixture.h"
#include "objects/objects_fixture.h"
#include "game/bash_alter.h"
#include "game/burglary.h"
#include "world/trap_list.h"
#include "ui/input.h"
#include "platform/headless.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_stand_ins.h"
#include "objects/piles.h"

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
        load_shipped_objects();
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
    // Messages logged since the log held `before` of them, oldest first.
    static std::vector<std::string> since(int before) {
        std::vector<std::string> texts;
        for (int age = logged_message_count() - before - 1; age >= 0; age--) texts.push_back(logged_message_text(age));
        return texts;
    }
    static bool among(const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& t : texts)
            if (t.find(text) != std::string::npos) return true;
        return false;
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
    // Through the alter command, which sets a full turn before it steals:
    // neither refusal keeps it.
    set_skill(SKILL_STEALTH, 0);
    set_skill(SKILL_BURGLARY, 10);
    const auto alter_east = [](const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
        message_line_busy = 0;
        message_column = 0;
        player->command_energy = 0;
        alter_command(1);
    };
    theft_alert = 3;
    alter_east("6n");
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(theft_alert, 3);
    theft_alert = 4;
    alter_east("6");
    EXPECT_TRUE(said("You dare not steal anything with the dungeon in such an uproar."));
    EXPECT_EQ(player->command_energy, 0);
    // A theft that is tried takes the turn.
    theft_alert = 3;
    alter_east("6y");
    EXPECT_EQ(player->command_energy, 100);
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

// The roll runs from s/3 to s and a theft works only when the difficulty is
// below it. Each row puts the difficulty where it works some of the time
// without its factor and never with it, or the other way round.
TEST_F(theft_test, EachDifficultyFactorTipsTheTheft) {
    set_skill(SKILL_STEALTH, 0);
    player->oath = oath_flags.burglars_guild;
    // The theft recalculates the character: read dexterity and speed as that leaves them.
    player->pending_update |= pending_update.bonuses;
    process_pending_updates();
    const int dex = player->stat_table_index[STAT_DEX];
    int s = 0;
    for (int level = 0; level <= 100 && s < 30; level++) {
        set_skill(SKILL_BURGLARY, level);
        s = skill_blend(SKILL_BURGLARY, 0, 130) - 256 + 2 * stat_adj_disarm[dex];
    }
    ASSERT_GE(s, 30);
    ASSERT_LE(s, 32);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] |= CAVE_INFO_LIT | cave_flags.seen;
    noise_total = 0;
    dungeon_monster& m = *monster_at_slot(victim);
    m.distance = 1;
    monster_kind& r = races[1];
    static int speed = 0;
    speed = player->current_speed;
    const int never = s - 5;                // d = s: above every roll
    const int sometimes = 3 * s / 4 + 1 - 5;  // d = 3s/4 + 1: below the best rolls only
    struct factor_case {
        const char* name;
        int level;  // the race level: the difficulty is level + 5 before the factor
        void (*apply)(dungeon_monster&, monster_kind&);
        bool works_without, works_with;
    } cases[] = {
        {"asleep", never, [](dungeon_monster& v, monster_kind&) { v.sleep = 20; }, false, true},
        {"dark", never, [](dungeon_monster&, monster_kind&) { cave_info[1][1] &= static_cast<uint16_t>(~CAVE_INFO_LIT); },
         false, true},
        {"unseen", never, [](dungeon_monster&, monster_kind&) { player->invisibility = 500; }, false, true},
        {"wary", sometimes, [](dungeon_monster& v, monster_kind&) { v.status |= monster_status.wary; }, true, false},
        {"alert", sometimes, [](dungeon_monster&, monster_kind&) { theft_alert = 1; }, true, false},
        {"faster", sometimes, [](dungeon_monster& v, monster_kind&) { v.speed = static_cast<int16_t>(speed + 40); }, true,
         false},
        {"EAT_GOLD", sometimes, [](dungeon_monster&, monster_kind& k) { k.blows[2].effect = blow_effect("EAT_GOLD"); },
         true, false},
        {"EAT_ITEM", sometimes, [](dungeon_monster&, monster_kind& k) { k.blows[0].effect = blow_effect("EAT_ITEM"); },
         true, false},
        {"DROP_GOOD", sometimes,
         [](dungeon_monster&, monster_kind& k) { k.gen_flags |= monster_flag(monster_gen_flag_names, "DROP_GOOD"); }, true,
         false},
        {"DROP_GREAT", sometimes,
         [](dungeon_monster&, monster_kind& k) { k.gen_flags |= monster_flag(monster_gen_flag_names, "DROP_GREAT"); },
         true, false},
        {"DROP_CHEST", sometimes,
         [](dungeon_monster&, monster_kind& k) { k.gen_flags |= monster_flag(monster_gen_flag_names, "DROP_CHEST"); },
         true, false},
    };
    for (const factor_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int with = 0; with < 2; with++) {
            int worked = 0;
            for (int attempt = 0; attempt < 60; attempt++) {
                r.level = static_cast<uint8_t>(c.level);
                r.gen_flags = 0;
                r.blows = {};
                m.sleep = 0;
                m.status = 0;
                m.speed = static_cast<int16_t>(speed);
                theft_alert = 0;
                player->invisibility = 0;
                cave_info[1][1] |= CAVE_INFO_LIT;
                if (with) c.apply(m, r);
                free_message_log();  // a fresh log, so a full one cannot hide the new texts
                set_up_message_log();
                steal();
                const std::vector<std::string> said_now = since(0);
                // Nothing to take: a working theft reads "dust", a failed one one of its two texts.
                const bool works = among(said_now, "You burgle only dust.");
                const bool fails = among(said_now, "You fail to steal anything, but luckily avoid detection.") ||
                                   among(said_now, "reacts quickly, and you are caught red-handed!");
                ASSERT_NE(works, fails) << ::testing::PrintToString(said_now);
                worked += works;
            }
            EXPECT_EQ(worked > 0, with ? c.works_with : c.works_without) << (with ? "with" : "without") << " " << worked;
        }
    }
}

// Thefts that work from a race carrying gold: what is said, what is found at
// its feet, when the victim turns on the thief and when an alarm follows.
TEST_F(theft_test, AWorkingTheftItsOutcomesAndTheAlarms) {
    set_skill(SKILL_BURGLARY, 100);
    player->oath = oath_flags.burglars_guild;
    set_skill(SKILL_STEALTH, 0);
    player->stat_table_index[STAT_DEX] = STAT_TABLE_SIZE - 1;
    player->dungeon_level = 6;
    races[1].gen_flags = monster_flag(monster_gen_flag_names, "ONLY_GOLD") | monster_flag(monster_gen_flag_names, "DROP_1D2");
    races[1].behaviour_flags = monster_test_flags::SMART;
    // The alarms raised, as the messages they show: the hunting parties wake
    // the monsters near by, the uproar angers the whole level.
    const auto alarms_in = [](const std::vector<std::string>& said) {
        std::vector<std::pair<bool, std::string>> found;
        for (const std::string& t : said) {
            if (t.find("hunting parties scouring") != std::string::npos) found.push_back({false, t});
            if (t.find("The hue and cry sounds!") != std::string::npos) found.push_back({true, t});
        }
        return found;
    };
    std::vector<std::pair<bool, std::string>> alarms;
    dungeon_monster& m = *monster_at_slot(victim);
    int undiscovered = 0, caught = 0, outcries = 0;
    for (int attempt = 0; attempt < 80; attempt++) {
        m.sleep = 0;
        m.status = 0;
        theft_alert = 0;
        alarms.clear();
        const uint32_t practice = player->skills[SKILL_BURGLARY].practice;
        free_message_log();
        set_up_message_log();
        const int before = 0;
        const int32_t purse = player->gold;
        steal();
        const std::vector<std::string> said_now = since(before);
        alarms = alarms_in(said_now);
        SCOPED_TRACE(::testing::PrintToString(said_now));
        // d is 6 against rolls of 50 and more: it always works, and the gold goes to the thief.
        EXPECT_FALSE(among(said_now, "You burgle only dust."));
        EXPECT_FALSE(among(said_now, "red-handed"));
        EXPECT_GT(player->gold, purse);
        EXPECT_GT(player->skills[SKILL_BURGLARY].practice, practice);
        if (among(said_now, "Your theft goes undiscovered!")) {
            undiscovered++;
            EXPECT_EQ(theft_alert, 0);
            EXPECT_TRUE(alarms.empty());
            EXPECT_FALSE(m.status & monster_status.wary);
        } else {
            caught++;
            EXPECT_EQ(theft_alert, 1);
            EXPECT_TRUE(m.status & monster_status.wary);
            bool cried = false;
            for (const char* cry : victim_outcries) cried |= among(said_now, std::string("The Cutpurse cries out ") + cry);
            outcries += cried;
            EXPECT_TRUE(cried || among(said_now, "You have angered the Cutpurse."));
            // Alert 1 exceeds neither limit: only the one-in-eight hunting parties, near by and not angry.
            for (const auto& [angry, text] : alarms) {
                EXPECT_FALSE(angry);
                EXPECT_EQ(text, "You hear hunting parties scouring the area for a notorious burglar.");
            }
        }
    }
    EXPECT_GT(undiscovered, 0);
    EXPECT_GT(caught, 0);
    EXPECT_GT(outcries, 0);

    // Caught with the alert at the stealth limit's edge: each further catch
    // raises a louder alarm.
    struct alarm_case {
        int alert_before;
        bool angry;
        const char* text;
    } steps[] = {
        {1, false, "You hear hunting parties scouring the area for a notorious burglar."},  // 2 > 1
        {3, true, "The hue and cry sounds!  The entire dungeon is in an uproar!"},          // 4 > 3
    };
    races[1].gen_flags = 0;
    set_skill(SKILL_BURGLARY, 0);
    player->oath = 0;
    player->stat_table_index[STAT_DEX] = 0;
    for (const alarm_case& c : steps) {
        SCOPED_TRACE(c.text);
        bool heard = false;
        for (int attempt = 0; attempt < 40 && !heard; attempt++) {
            theft_alert = static_cast<uint8_t>(c.alert_before);
            alarms.clear();
            m.status = 0;
            free_message_log();
            set_up_message_log();
            steal("y");
            alarms = alarms_in(since(0));
            if (theft_alert != c.alert_before + 1) continue;  // slipped away unseen
            ASSERT_EQ(alarms.size(), 1u);
            EXPECT_EQ(alarms[0].first, c.angry);
            EXPECT_EQ(alarms[0].second, c.text);
            heard = true;
        }
        EXPECT_TRUE(heard);
    }
}

}  // namespace
