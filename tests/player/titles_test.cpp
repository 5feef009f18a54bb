/*
 * Checks which title the game picks for a character, and which word and colour it gives for fame.
 * The tests write skills, power, sex and mode fields straight into the global player record, call
 * the title or fame code, and compare the text that comes back. Several also check title_group,
 * which an ordinary title lookup leaves in the record as a side effect. The fixture resets the
 * record before each test, so tests do not depend on their order, but within a test the settings
 * pile up from step to step.
 */
#include "player/titles.h"

#include <gtest/gtest.h>

#include <string>

#include "state/player_record.h"
#include "player/skills.h"

namespace {

class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        *player = player_record{};
        // Sex 1 takes the part of a table entry before the slash, as in Lord; the tests that want
        // Lady set it to 0.
        player->sex = 1;
    }
    // Current and maximum level are set alike, so a result does not depend on which of the two the
    // title code reads.
    static void set_skill(int s, int level) {
        player->skills[s].cur = static_cast<uint16_t>(level);
        player->skills[s].max = static_cast<uint16_t>(level);
    }
    // The default width of 99 is wider than the titles expected here, so nothing is shortened
    // unless a test passes a smaller one.
    static std::string title(int width = 99, bool special = false, bool quote = true) {
        return choose_player_title(width, special, quote);
    }
};

}  // namespace

TEST_F(TitleTest, TablesHaveTheListedSizes) {
    // Entry 0 is a filler, since the loop starts at 1. Numbers left off the end would count as 0,
    // so a new group needs its size added here.
    const int sizes[TITLE_GROUP_COUNT] = {0,  12, 11, 11, 11, 10, 11, 12, 10, 10, 10, 10, 10, 10, 10, 10,
                                          9,  9,  8,  8,  9,  8,  10, 10, 10, 10, 10, 11, 11, 10, 11};
    for (int g = 1; g < TITLE_GROUP_COUNT; g++) {
        EXPECT_EQ(title_table_sizes[g], sizes[g]) << g;
        // A null entry ends the test at once, while a wrong size above is reported and the loop
        // goes on.
        for (int i = 0; i < title_table_sizes[g]; i++) ASSERT_NE(title_tables[g][i], nullptr) << g;
    }
}

TEST_F(TitleTest, SwordsmanFromRookieToLord) {
    // With no skill at all there is no group to draw from: the fallback text comes back without
    // quotation marks, though quote is on.
    EXPECT_EQ(title(), "Adventurer");
    EXPECT_EQ(player->title_group, 0);

    set_skill(SKILL_SWORDSMANSHIP, 1);
    player->power = 1;
    // Quoting is on here too, yet this entry comes back bare; only some entries take the marks.
    EXPECT_EQ(title(), "Rookie");
    EXPECT_EQ(player->title_group, 12);

    set_skill(SKILL_SWORDSMANSHIP, 100);
    player->power = 100;
    EXPECT_EQ(title(99, false, true), "\"Lord of the Blade\"");
    EXPECT_EQ(title(99, false, false), "Lord of the Blade");
    // The full title has 17 characters and does not fit in 13, so the short form of 10 is
    // returned. Asking for special titles changes nothing while neither wizard_mode nor winner is
    // set.
    EXPECT_EQ(title(13, true, false), "Lord-Blade");
    player->sex = 0;
    EXPECT_EQ(title(99, false, true), "\"Lady of the Blade\"");
    EXPECT_EQ(title(13, true, false), "Lady-Blade");
}

TEST_F(TitleTest, SpecialTitlesOnlyWhenAskedFor) {
    set_skill(SKILL_SWORDSMANSHIP, 1);
    player->power = 1;
    player->wizard_mode = 1;
    player->winner = 1;
    // A marker that differs from the 12 this skill would give, so finding it unchanged shows that
    // the call did not write the group.
    player->title_group = 7;
    // Both flags are set, so this also fixes their order: wizard comes before winner.
    EXPECT_EQ(title(13, true, false), "[=-WIZARD-=]");
    EXPECT_EQ(player->title_group, 7);  // special titles leave the group alone
    EXPECT_EQ(title(99, false, true), "Rookie");
    player->wizard_mode = 0;
    EXPECT_EQ(title(13, true, false), "***WINNER***");
}

TEST_F(TitleTest, KarateClimbsThroughItsTable) {
    // Level (combat + power) / 2 picks entry (8 x level + 25) / 100.
    struct row {
        int karate;
        int power;
        const char* expected;
    } rows[] = {
        {2, 1, "Initiate"}, {14, 12, "Boxer"}, {40, 40, "Master"}, {50, 50, "Karateka"}, {60, 60, "Iron Fist"},
        {80, 80, "Black Belt"}, {100, 90, "Lightning Blow"}, {100, 100, "Hands of Death"},
    };
    // For example, karate 14 and power 12 give level 13, and (104 + 25) / 100 = 1 is the second
    // entry. Level 100 gives 825 / 100 = 8, the last of the nine.
    for (const row& r : rows) {
        set_skill(SKILL_KARATE, r.karate);
        player->power = static_cast<uint8_t>(r.power);
        EXPECT_EQ(title(99, false, false), r.expected) << r.karate;
        EXPECT_EQ(player->title_group, 20);
    }
    set_skill(SKILL_WRESTLING, 100);  // level with karate: still the karate table
    EXPECT_EQ(title(99, false, false), "Hands of Death");
    EXPECT_EQ(player->title_group, 20);
    // Once karate falls below wrestling, the wrestling table takes over.
    set_skill(SKILL_KARATE, 90);
    EXPECT_EQ(title(99, false, true), "\"Gripping Death\"");
    EXPECT_EQ(player->title_group, 19);
}

TEST_F(TitleTest, RuleGroups) {
    struct skill_level {
        int skill;
        int level;
    };
    struct row {
        const char* what;
        uint8_t realm;
        uint8_t oath;
        // Skills not named here stay at 0, because the loop clears the record for each row.
        std::initializer_list<skill_level> skills;
        int group;
    } rows[] = {
        {"burglar-mage", 1, 0, {{SKILL_BURGLARY, 60}, {SKILL_SPELLCASTING, 50}, {SKILL_WIZARDRY, 40}}, 27},
        {"plain burglar", 0, 0, {{SKILL_BURGLARY, 60}}, 3},
        {"burglar-warrior", 0, 0, {{SKILL_BURGLARY, 70}, {SKILL_SWORDSMANSHIP, 60}}, 2},
        {"burglar-wrestler", 0, 0, {{SKILL_BURGLARY, 70}, {SKILL_WRESTLING, 60}}, 1},
        {"sorcerer", 1, 0, {{SKILL_SPELLCASTING, 60}, {SKILL_WIZARDRY, 60}}, 4},
        {"priest", 2, 0, {{SKILL_SPELLCASTING, 60}, {SKILL_HOLY_ALLIANCE, 60}}, 6},
        {"warrior-mage", 1, 0, {{SKILL_SWORDSMANSHIP, 60}, {SKILL_WIZARDRY, 60}}, 5},
        {"paladin", 2, 0, {{SKILL_SWORDSMANSHIP, 60}, {SKILL_HOLY_ALLIANCE, 40}}, 7},
        {"polearms", 0, 0, {{SKILL_JOUSTING, 60}}, 13},
        {"blunt", 0, 0, {{SKILL_CLUBBING, 60}}, 14},
        {"mixed melee", 0, 0, {{SKILL_CLUBBING, 60}, {SKILL_SWORDSMANSHIP, 60}}, 22},
        {"bowman", 0, 0, {{SKILL_ARCHERY_BOWS, 60}}, 17},
        {"slinger", 0, 0, {{SKILL_ARCHERY_SLINGS, 60}}, 18},
        {"ranger", 3, 0, {{SKILL_ARCHERY_BOWS, 60}, {SKILL_ARCHERY_XBOWS, 50}}, 15},
        {"thrower", 0, 0, {{SKILL_THROWING, 60}}, 21},
        {"device user", 0, 0, {{SKILL_MAGICAL_DEVICE, 60}}, 23},
        {"smith", 0, 0, {{SKILL_ARMOR_FORGING, 60}, {SKILL_ALCHEMY, 30}}, 24},
        {"alchemist", 0, 0, {{SKILL_ALCHEMY, 60}}, 25},
        {"infuser", 0, 0, {{SKILL_MAGICAL_INFUSION, 60}}, 26},
        {"dodger only", 0, 0, {{SKILL_DODGING, 60}}, 0},
    };
    for (const row& r : rows) {
        *player = player_record{};
        player->sex = 1;
        player->realm = r.realm;
        player->oath = r.oath;
        player->power = 30;
        for (const skill_level& s : r.skills) set_skill(s.skill, s.level);
        // The group is what the row checks; the title itself only goes into the failure message,
        // except for group 0, where the text is known as well.
        const std::string t = title(99, false, true);
        EXPECT_EQ(player->title_group, r.group) << r.what << ": " << t;
        if (r.group == 0) {
            EXPECT_EQ(t, "Adventurer") << r.what;
        }
    }
}

TEST_F(TitleTest, PickTitleShapesTheEntry) {
    static const char* const table[] = {"Low One", "#Master of the Flux/#Mistress of the Flux", "Top/Tops"};
    // Scores below 0 stay on the first entry, and scores above 100 on the last.
    EXPECT_EQ(std::string(pick_title(-5, table, 3, false, 99)), "Low One");
    EXPECT_EQ(std::string(pick_title(0, table, 3, false, 99)), "Low One");
    // With three entries, (2 x 38 + 25) / 100 = 1 picks the middle one, in line with the formula
    // in the karate test.
    EXPECT_EQ(std::string(pick_title(38, table, 3, false, 99)), "Master of the Flux");
    EXPECT_EQ(std::string(pick_title(38, table, 3, true, 99)), "\"Master of the Flux\"");
    // Fits in its width plus the dropped mark: no compaction.
    EXPECT_EQ(std::string(pick_title(38, table, 3, false, 18)), "Master of the Flux");
    // The text has 18 characters, so one column less forces the short form.
    EXPECT_EQ(std::string(pick_title(38, table, 3, false, 17)), "Master-Flux");
    EXPECT_EQ(std::string(pick_title(101, table, 3, false, 99)), "Top");
    player->sex = 0;
    EXPECT_EQ(std::string(pick_title(500, table, 3, false, 99)), "Tops");
    // The width decides whether to shorten but does not cut: the result is 15 characters long with
    // its marks, though 10 were asked for.
    EXPECT_EQ(std::string(pick_title(38, table, 3, true, 10)), "\"Mistress-Flux\"");
}

TEST_F(TitleTest, FameBands) {
    // Most rows sit on the two sides of a change, such as -11 and -10 or 39 and 40. Word and
    // colour change at different points: 25 and 39 share a colour but not a word.
    struct row {
        int fame;
        const char* word;
        uint8_t colour;
    } rows[] = {
        {-21, "Reviled", 4},    {-20, "Despised", 3},  {-11, "Despised", 3},  {-10, "Scorned", 11},
        {-1, "Scorned", 11},    {0, "Unknown", 2},     {9, "Mentioned", 9},   {10, "Spoken of", 1},
        {25, "Respected", 13},  {39, "Praised", 13},   {40, "Well-known", 5}, {63, "Honored", 5},
        {64, "Storied", 14},    {87, "Far-famed", 14}, {99, "Legendary", 6},  {100, "Immortal", 16},
        {30000, "Immortal", 16},
    };
    for (const row& r : rows) {
        player->fame = static_cast<int16_t>(r.fame);
        // Both outputs are cleared for each row, so a value left from the row before cannot pass
        // the check.
        uint8_t colour = 0;
        const char* word = nullptr;
        fame_description(&colour, &word);
        EXPECT_STREQ(word, r.word) << r.fame;
        EXPECT_EQ(colour, r.colour) << r.fame;
    }
}
