#include "player/skills.h"
#include "player/player_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Skills, TableRows) {
    std::set<std::string> names;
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
    EXPECT_EQ(SKILL_MAGICAL_INFUSION + 1, DEFINED_SKILL_COUNT);
}

TEST(SkillBlend, ScalesByTheLevelWithTheOathAndGuildRules) {
    const auto saved = player->skills;
    const uint8_t saved_oath = player->oath;
    player->oath = 0;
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
    player->skills = saved;
    player->oath = saved_oath;
}
