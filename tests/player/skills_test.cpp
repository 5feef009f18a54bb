/*
 * Checks the skill table and the arithmetic built on it: values scaled by skill level, experience
 * prices, power level, single steps and random training. Most tests write levels, race, oath or
 * power straight into the global player record and then compare a function's result with a figure
 * worked out by hand. Because that record is shared, state carries over from one check to the next
 * within a test, so the order of the assignments matters. The pricing checks come before those of
 * random training, which spends its budget at the same prices.
 */
#include "player/skills.h"
#include "state/player_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Skills, TableRows) {
    std::set<std::string> names;
    // Rows from DEFINED_SKILL_COUNT up to the table's end are padding: they still need non-null
    // strings, but with an empty name and a cost of 0.
    for (int i = 0; i < SKILL_TABLE_ROWS; i++) {
        const skill_record& s = skill_table[i];
        ASSERT_NE(s.name, nullptr) << i;
        ASSERT_NE(s.description, nullptr) << i;
        if (i < DEFINED_SKILL_COUNT) {
            EXPECT_GT(s.cost, 0) << i;
            EXPECT_NE(s.description[0], '\0') << i;
            EXPECT_TRUE(names.insert(s.name).second) << "duplicate " << s.name;
        } else {
            EXPECT_STREQ(s.name, "") << i;
            EXPECT_EQ(s.cost, 0) << i;
        }
    }
    // The set takes names from defined rows only, so adding or removing a skill means changing
    // this number too.
    EXPECT_EQ(names.size(), 27u);
}

TEST(Skills, NumbersNameTheirRows) {
    // The numbers other code relies on pick the rows of the same name.
    struct { skill_number n; const char* name; int cost; } cases[] = {
        {SKILL_SWORDSMANSHIP, "Swordsmanship", 12}, {SKILL_ARCHERY_SLINGS, "Archery - Slings", 7},
        {SKILL_WRESTLING, "Wrestling", 10},         {SKILL_SPELLCASTING, "Spellcasting", 16},
        {SKILL_MAGICAL_POWER, "Magical Power", 12}, {SKILL_BLOOD_DOMINION, "Blood Dominion", 6},
        {SKILL_MAGICAL_DEVICE, "Magical Device", 15}, {SKILL_BURGLARY, "Burglary", 12},
        {SKILL_DISARMING, "Disarming", 4},          {SKILL_DODGING, "Dodging", 6},
        {SKILL_MAGICAL_INFUSION, "Magical Infusion", 13},
    };
    for (auto c : cases) {
        EXPECT_STREQ(skill_table[c.n].name, c.name);
        EXPECT_EQ(skill_table[c.n].cost, c.cost) << c.name;
    }
    // Magical Infusion must stay the last defined row, since loops over the skills stop at
    // DEFINED_SKILL_COUNT.
    EXPECT_EQ(SKILL_MAGICAL_INFUSION + 1, DEFINED_SKILL_COUNT);
}

#include "core/numeric.h"
#include "ui/output_fixture.h"
#include "core/random.h"
#include "state/char_tables.h"
#include "state/player_record.h"

namespace {

// A fresh Human with every skill at 0 and a display for the messages.
class SkillCostTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
    }
    // Undoes SetUp in reverse: the log goes first, while the base fixture is still up.
    void TearDown() override {
        free_message_log();
        OutputTest::TearDown();
    }
    // Writes both fields directly instead of going through step_skill, so a test can set up a
    // drained skill (cur below max) or a level above 100.
    static void set_skill(int s, int cur, int max) {
        player->skills[s].cur = static_cast<uint16_t>(cur);
        player->skills[s].max = static_cast<uint16_t>(max);
    }
};

}  // namespace

TEST_F(SkillCostTest, BlendScalesTheLevelInUse) {
    set_skill(SKILL_SWORDSMANSHIP, 37, 37);
    EXPECT_EQ(skill_blend(SKILL_SWORDSMANSHIP, 0, 100), 37);
    // The range is scaled by the level and rounded to nearest: 37% of 50 is 18.5, which becomes
    // 19, and 10 + 19 = 29.
    EXPECT_EQ(skill_blend(SKILL_SWORDSMANSHIP, 10, 60), 29);
    EXPECT_EQ(skill_blend(SKILL_SWORDSMANSHIP, 60, 10), 60);  // high not above low

    set_skill(SKILL_MAGICAL_DEVICE, 31, 31);
    EXPECT_EQ(skill_blend(SKILL_MAGICAL_DEVICE, 0, 100), 31);
    // The iron oath halves the device skill in use, rounding up: 31 gives 16.
    player->oath = oath_flags.iron;
    EXPECT_EQ(skill_blend(SKILL_MAGICAL_DEVICE, 0, 100), 16);

    // Outside the guild only two thirds of Burglary counts, so 60 gives 40. Assigning the guild
    // oath below replaces the iron one and restores the full 60.
    set_skill(SKILL_BURGLARY, 60, 60);
    EXPECT_EQ(skill_blend(SKILL_BURGLARY, 0, 100), 40);
    player->oath = oath_flags.burglars_guild;
    EXPECT_EQ(skill_blend(SKILL_BURGLARY, 0, 100), 60);

    // "No launcher" (-1) and numbers past the table read nothing.
    for (int s : {-1, -200, 36, 1000}) {
        EXPECT_EQ(skill_blend(s, 5, 50), 0) << s;
        EXPECT_EQ(skill_blend_by_race(s, 5, 50), 0) << s;
    }
}

TEST_F(SkillCostTest, BlendByRaceFollowsTheLearningRate) {
    struct row {
        uint8_t race;
        int skill;
        int expected;  // at level 50 over 0..100
    } rows[] = {
        {0, SKILL_MAGICAL_DEVICE, 50},  // rate 10: unchanged
        {6, SKILL_MAGICAL_DEVICE, 39},  // Half-Troll, rate 16: narrower
        {2, SKILL_STEALTH, 59},         // Hobbit, rate 7: wider
        {5, SKILL_SWORDSMANSHIP, 60},   // Half-Orc, rate 8, adjustment 2
        {9, SKILL_SPELLCASTING, 50},    // no adjustment for this skill
    };
    for (const row& r : rows) {
        *player = player_record{};
        // The record was just wiped, so race and one skill at 50 are all that differ between rows;
        // a higher learning rate must give a lower result.
        player->race = r.race;
        set_skill(r.skill, 50, 50);
        // The race is cast to int because a uint8_t would be printed as a character.
        EXPECT_EQ(skill_blend_by_race(r.skill, 0, 100), r.expected) << int(r.race) << " " << r.skill;
    }
}

TEST_F(SkillCostTest, WeaponAndLauncherSkills) {
    // Bare hands, passed as 0 below, have no skill of their own: the result is whatever style the
    // player record holds.
    player->unarmed_style = SKILL_WRESTLING;
    EXPECT_EQ(melee_skill_for_weapon(23), SKILL_SWORDSMANSHIP);
    EXPECT_EQ(melee_skill_for_weapon(21), SKILL_CLUBBING);
    EXPECT_EQ(melee_skill_for_weapon(22), SKILL_JOUSTING);
    EXPECT_EQ(melee_skill_for_weapon(20), SKILL_JOUSTING);
    EXPECT_EQ(melee_skill_for_weapon(0), SKILL_WRESTLING);
    EXPECT_EQ(missile_skill_for_launcher(25), SKILL_ARCHERY_SLINGS);
    EXPECT_EQ(missile_skill_for_launcher(26), SKILL_ARCHERY_BOWS);
    EXPECT_EQ(missile_skill_for_launcher(27), SKILL_ARCHERY_XBOWS);
    // A melee weapon is no launcher and gives -1, which callers may hand straight to skill_blend,
    // where it yields 0.
    EXPECT_EQ(missile_skill_for_launcher(23), -1);
}

TEST_F(SkillCostTest, RaiseCosts) {
    // The prices below hold for a learning rate of 10, so the test stops here if the race's rate
    // is different.
    ASSERT_EQ(race_skill_rate(SKILL_SWORDSMANSHIP, 0), 10);
    set_skill(SKILL_SWORDSMANSHIP, 50, 50);
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, false), 525);  // base 520
    // The discount looks at the related skill's max, not its cur: Jousting counts as 80 here
    // although its level in use is 0.
    set_skill(SKILL_JOUSTING, 0, 80);
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, false), 260);  // half of Jousting's step off
    set_skill(SKILL_JOUSTING, 0, 50);
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, false), 525);  // only a higher max discounts

    // Drained: a third of the step, with no floor and no surcharge.
    set_skill(SKILL_SWORDSMANSHIP, 0, 0);
    set_skill(SKILL_JOUSTING, 0, 0);
    set_skill(SKILL_CLUBBING, 49, 49);
    EXPECT_EQ(skill_raise_cost(SKILL_CLUBBING, false), 440);
    EXPECT_EQ(skill_raise_cost(SKILL_CLUBBING, true), 3400);  // 440 + the 3000 cap, rounded
    set_skill(SKILL_CLUBBING, 49, 50);
    EXPECT_EQ(skill_raise_cost(SKILL_CLUBBING, true), 145);
    set_skill(SKILL_CLUBBING, 0, 0);

    // The top level has no next step, also for a level only outside input can give.
    for (int level : {100, 101, 5000}) {
        set_skill(SKILL_ALCHEMY, level, level);
        // The two functions report the top level differently, -1 here and 0 for the bare step. A
        // caller has to test for -1 before comparing with the experience at hand, or the raise
        // would look affordable.
        EXPECT_EQ(skill_raise_cost(SKILL_ALCHEMY, false), -1) << level;
        EXPECT_EQ(skill_step_cost(SKILL_ALCHEMY, level, SKILL_COST_STEP), 0) << level;
    }

    // The power floor: power 50 charges at least the step from 32 to 33.
    set_skill(SKILL_SWORDSMANSHIP, 0, 0);
    set_skill(SKILL_JOUSTING, 0, 0);
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, false), 1);
    player->power = 50;
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, false), 60);
    player->power = 9;
    // At power 9 the floor no longer lifts the price of the first step. Power stays at 9 for the
    // practice checks that follow.
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, false), 1);

    // The practice surcharge for a skill raised far past its practice.
    set_skill(SKILL_SWORDSMANSHIP, 20, 20);
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, false), 14);
    // The flag adds the surcharge, here 58 - 14 = 44. Once practice reaches the level, the same
    // call falls back to 14.
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, true), 58);
    player->skills[SKILL_SWORDSMANSHIP].practice = power_level_table[16];  // k 4 + 16 reaches 20
    EXPECT_EQ(skill_raise_cost(SKILL_SWORDSMANSHIP, true), 14);
    set_skill(SKILL_STEALTH, 20, 20);  // no surcharge for Stealth
    EXPECT_EQ(skill_raise_cost(SKILL_STEALTH, true), skill_raise_cost(SKILL_STEALTH, false));
}

TEST_F(SkillCostTest, DiscountNeverPassesNineTenths) {
    set_skill(SKILL_SWORDSMANSHIP, 50, 50);
    set_skill(SKILL_JOUSTING, 0, 80);
    // The cost is adjusted in place. Taking off 260 would make it negative, so the cut stops at 90
    // and leaves 10.
    int32_t v = 100;  // Jousting would take 260 off
    related_skill_costs(SKILL_SWORDSMANSHIP, &v, SKILL_COST_STEP);
    EXPECT_EQ(v, 10);
    // The three own rows take the skill's own cost: Stealth below Burglary.
    set_skill(SKILL_STEALTH, 10, 10);
    set_skill(SKILL_BURGLARY, 0, 30);
    // Starting from 1000 keeps the cut clear of the nine-tenths limit, so its exact size shows: a
    // third of Stealth's step at level 10, granted because Burglary's max of 30 is higher.
    v = 1000;
    related_skill_costs(SKILL_STEALTH, &v, SKILL_COST_STEP);
    EXPECT_EQ(v, 1000 - skill_step_cost(SKILL_STEALTH, 10, SKILL_COST_STEP) / 3);
}

TEST_F(SkillCostTest, PowerLevel) {
    EXPECT_EQ(character_power(), 0);
    // With no skills the total is 0, yet the level must come out as 1, the lowest.
    recompute_power_level();
    EXPECT_EQ(player->power, 1);
    set_skill(SKILL_SWORDSMANSHIP, 100, 100);
    set_skill(SKILL_SPELLCASTING, 100, 100);
    // (12 + 16) x 2,850,000 / 60
    EXPECT_EQ(character_power(), 1330000);
    recompute_power_level();
    EXPECT_EQ(player->power, 87);  // 1,225,000 <= 1,330,000 < 1,337,500
    // Adding the 10,000 unspent to 1,330,000 gives 1,340,000, which passes the 1,337,500 bound and
    // reaches level 88.
    player->unspent_exp = 10000;
    EXPECT_EQ(power_level_if_spent(), 88);
    player->unspent_exp = 0;
    player->power = 95;
    EXPECT_EQ(power_level_if_spent(), 95);  // never below the current level
}

TEST_F(SkillCostTest, StepSkill) {
    // Only the sign of the amount counts: 5 raises the skill by one level. As cur stood at its
    // max, max rises with it.
    EXPECT_TRUE(step_skill(SKILL_THROWING, 5, false));
    EXPECT_EQ(player->skills[SKILL_THROWING].cur, 1);
    EXPECT_EQ(player->skills[SKILL_THROWING].max, 1);
    // The step itself only sets flags; the spell update and the title redraw are left for a later
    // pass.
    EXPECT_NE(player->pending_update & pending_update.spells, 0u);
    EXPECT_NE(player->pending_redraw & pending_redraw.title, 0u);

    // A drained skill rises without moving its max.
    set_skill(SKILL_THROWING, 3, 6);
    EXPECT_TRUE(step_skill(SKILL_THROWING, 1, true));
    EXPECT_EQ(player->skills[SKILL_THROWING].cur, 4);
    EXPECT_EQ(player->skills[SKILL_THROWING].max, 6);

    // Again a single step, from 4 to 3 despite the -7. With the flag false the loss is a drain, so
    // max stays at 6; with true, below, max drops as well.
    EXPECT_TRUE(step_skill(SKILL_THROWING, -7, false));
    EXPECT_EQ(player->skills[SKILL_THROWING].cur, 3);
    EXPECT_EQ(player->skills[SKILL_THROWING].max, 6);
    EXPECT_TRUE(step_skill(SKILL_THROWING, -1, true));
    EXPECT_EQ(player->skills[SKILL_THROWING].max, 5);

    set_skill(SKILL_THROWING, 0, 2);
    // The result tells whether anything changed. At cur 0 a plain loss has nothing to take, while
    // a lasting one can still lower max from 2 to 1.
    EXPECT_FALSE(step_skill(SKILL_THROWING, -1, false));
    EXPECT_TRUE(step_skill(SKILL_THROWING, -1, true));
    EXPECT_EQ(player->skills[SKILL_THROWING].max, 1);
    set_skill(SKILL_THROWING, 0, 0);
    EXPECT_FALSE(step_skill(SKILL_THROWING, -1, true));
    EXPECT_FALSE(step_skill(SKILL_THROWING, 0, true));

    set_skill(SKILL_THROWING, 100, 100);
    EXPECT_FALSE(step_skill(SKILL_THROWING, 1, true));
    EXPECT_EQ(player->skills[SKILL_THROWING].cur, 100);
    EXPECT_FALSE(step_skill(-1, 1, true));
}

TEST_F(SkillCostTest, RandomTraining) {
    // With nothing learnt there is nothing to draw: the budget is refunded.
    player->unspent_exp = 7;
    EXPECT_TRUE(train_random_skills(500));
    EXPECT_EQ(player->unspent_exp, 507);

    // Only skills with a max are drawn, and what is spent is not refunded.
    *player = player_record{};
    set_skill(SKILL_ARCHERY_BOWS, 10, 10);
    // The price is read before training, surcharge included, so the budget covers exactly one step
    // and nothing is left to refund.
    const int32_t one_step = skill_raise_cost(SKILL_ARCHERY_BOWS, true);
    EXPECT_TRUE(train_random_skills(one_step));  // a skill rose, nothing is left
    EXPECT_EQ(player->skills[SKILL_ARCHERY_BOWS].cur, 11);
    EXPECT_EQ(player->unspent_exp, 0);
    EXPECT_NE(row_text(0).find("You feel your ability to use bows improving."), std::string::npos);

    *player = player_record{};
    // A fixed seed makes the draws repeatable.
    rng_seed_table(42);
    load_keys(std::string(200, 'x'));  // answers every "(+)" of the messages
    set_skill(SKILL_ARCHERY_BOWS, 10, 10);
    const int32_t budget = 1000;
    train_random_skills(budget);
    int32_t spent = 0;
    // Prices each gained level again to find what training must have spent. skill_raise_cost reads
    // the global record, so the level is patched in and the record restored after each price.
    for (int level = 10; level < player->skills[SKILL_ARCHERY_BOWS].cur; level++) {
        player_record saved = *player;
        // Both fields are set, since a cur below max would be priced as a drained skill at a third
        // of the step.
        player->skills[SKILL_ARCHERY_BOWS].cur = player->skills[SKILL_ARCHERY_BOWS].max = static_cast<uint16_t>(level);
        spent += skill_raise_cost(SKILL_ARCHERY_BOWS, true);
        *player = saved;
    }
    // Without a gain, spent would be 0 and a plain refund would satisfy the next check as well.
    EXPECT_GT(player->skills[SKILL_ARCHERY_BOWS].cur, 10);
    EXPECT_EQ(player->unspent_exp, budget - spent);
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) {
        if (s != SKILL_ARCHERY_BOWS) {
            EXPECT_EQ(player->skills[s].max, 0) << s;
        }
    }

    // A mastered skill (cost -1) is never bought, so the budget cannot grow.
    *player = player_record{};
    set_skill(SKILL_ALCHEMY, 100, 100);
    EXPECT_TRUE(train_random_skills(40));
    EXPECT_EQ(player->unspent_exp, 40);
    EXPECT_EQ(player->skills[SKILL_ALCHEMY].cur, 100);
}

// Runs without the fixture, so it has to put back the parts of the shared player record that it
// changes.
TEST(SkillBlend, ScalesByTheLevelWithTheOathAndGuildRules) {
    const auto saved = player->skills;
    const uint8_t saved_oath = player->oath;
    player->oath = 0;
    // Only cur is set, as the blend depends on the level in use and not on max.
    player->skills[SKILL_SWORDSMANSHIP].cur = 37;
    player->skills[SKILL_MAGICAL_DEVICE].cur = 31;
    player->skills[SKILL_BURGLARY].cur = 60;
    struct { int skill, low, high, want; uint8_t oath; } cases[] = {
        {SKILL_SWORDSMANSHIP, 0, 100, 37, 0},
        {SKILL_SWORDSMANSHIP, 10, 60, 10 + (37 * 50 + 50) / 100, 0},
        {SKILL_SWORDSMANSHIP, 50, 150, 87, 0},
        {SKILL_SWORDSMANSHIP, 60, 60, 60, 0},   // no range gives low
        {SKILL_SWORDSMANSHIP, 60, 10, 60, 0},
        {SKILL_MAGICAL_DEVICE, 0, 100, 31, 0},
        {SKILL_MAGICAL_DEVICE, 0, 100, 16, oath_flags.iron},
        {SKILL_BURGLARY, 0, 100, 40, 0},
        {SKILL_BURGLARY, 0, 100, 60, oath_flags.burglars_guild},
        {36, 0, 100, 0, 0},                     // beyond the skill slots
    };
    for (auto c : cases) {
        player->oath = c.oath;
        EXPECT_EQ(skill_blend(c.skill, c.low, c.high), c.want) << c.skill << " " << c.low << ".." << c.high;
    }
    // The checks above are EXPECT, not ASSERT, so a failing case doesn't return early and skip
    // this restore.
    player->skills = saved;
    player->oath = saved_oath;
}
