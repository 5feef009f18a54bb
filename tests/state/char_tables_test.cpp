/*
 * Checks the constant tables behind a character's rules: energy, power levels, learning rates,
 * blows, deadliness, stat adjustments, magic realms and row labels. Most tests pin a few exact
 * values and then walk the table for a general rule, such as neighbours that never step the wrong
 * way, so a mistyped entry between the pinned ones is caught as well. The tests only read the
 * tables and share no state, so they can run in any order. Loop bounds mostly come from the
 * tables' own size constants and follow a change of size.
 */
#include "state/char_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(CharTables, EnergyBySpeed) {
    // The samples sit on both sides of steps in the table, such as 69 and 70. From 109 to 136 they
    // equal speed - 100, and near the top they flatten out at 49.
    struct { int speed, energy; } cases[] = {
        {0, 1},    {69, 1},   {70, 2},   {99, 4},   {100, 5},  {109, 9},  {110, 10},
        {120, 20}, {130, 30}, {135, 35}, {136, 36}, {179, 48}, {180, 49}, {199, 49},
    };
    for (auto c : cases) EXPECT_EQ(player_energy_table[c.speed], c.energy) << "speed " << c.speed;
    // A speed that gained nothing would never act again; faster never gains less.
    for (int s = 0; s < ENERGY_TABLE_SIZE; s++) {
        EXPECT_GE(player_energy_table[s], 1) << "speed " << s;
        if (s > 0) {
            EXPECT_GE(player_energy_table[s], player_energy_table[s - 1]) << "speed " << s;
        }
    }
}

TEST(CharTables, PowerLevelThresholds) {
    EXPECT_EQ(power_level_table[0], 0);
    EXPECT_EQ(power_level_table[2], 10);
    EXPECT_EQ(power_level_table[100], 2850000);
    // Strictly greater, because two equal thresholds would leave a level that covers no values.
    for (int i = 1; i < POWER_LEVEL_ROWS; i++) EXPECT_GT(power_level_table[i], power_level_table[i - 1]) << i;
}

TEST(CharTables, RaceSkillRates) {
    // Column numbers of the rate table, so they must change if the order of the races does.
    constexpr int half_troll = 6, giant = 10, human = 0, dunadan = 7;
    EXPECT_EQ(race_skill_rate(SKILL_DODGING, half_troll), 20);
    EXPECT_EQ(race_skill_rate(SKILL_WRESTLING, half_troll), 9);
    EXPECT_EQ(race_skill_rate(SKILL_WRESTLING, giant), 7);
    // The table is flat, with one row of RACE_RATE_COLUMNS entries for each skill. This reads the
    // same cell as the lookup above and so checks its index arithmetic.
    EXPECT_EQ(race_skill_rates[SKILL_WRESTLING * RACE_RATE_COLUMNS + giant], 7);
    for (int skill = 0; skill < SKILL_TABLE_ROWS; skill++) {
        // Humans and Dunadan learn everything at the normal rate, as do all races the unused skills.
        EXPECT_EQ(race_skill_rate(skill, human), NORMAL_LEARNING_RATE) << skill;
        EXPECT_EQ(race_skill_rate(skill, dunadan), NORMAL_LEARNING_RATE) << skill;
        for (int race = 0; race < RACE_RATE_COLUMNS; race++) {
            uint8_t r = race_skill_rate(skill, race);
            EXPECT_GE(r, 7);
            EXPECT_LE(r, 20);
            // Rows from DEFINED_SKILL_COUNT on belong to no skill yet, but must still hold a
            // usable rate.
            if (skill >= DEFINED_SKILL_COUNT) {
                EXPECT_EQ(r, NORMAL_LEARNING_RATE);
            }
        }
    }
    // Out-of-range indexes must not read past the table.
    EXPECT_EQ(race_skill_rate(-1, 0), NORMAL_LEARNING_RATE);
    // The row count itself is the first index past the end, the value an off-by-one check would
    // let through.
    EXPECT_EQ(race_skill_rate(SKILL_TABLE_ROWS, 0), NORMAL_LEARNING_RATE);
    EXPECT_EQ(race_skill_rate(0, RACE_RATE_COLUMNS), NORMAL_LEARNING_RATE);
    EXPECT_EQ(race_skill_rate(0, -1), NORMAL_LEARNING_RATE);
}

TEST(CharTables, BlowsGrowWithStrengthAndDexterity) {
    EXPECT_EQ(blows_table[0][0], 2);
    EXPECT_EQ(blows_table[11][11], 6);
    // Comparing each cell with the one above and the one to its left is enough to order the whole
    // table. Together with the two corners, it keeps every entry between 2 and 6.
    for (int row = 0; row < BLOWS_TABLE_SIZE; row++)
        for (int col = 0; col < BLOWS_TABLE_SIZE; col++) {
            if (row > 0) {
                EXPECT_GE(blows_table[row][col], blows_table[row - 1][col]) << row << "," << col;
            }
            if (col > 0) {
                EXPECT_GE(blows_table[row][col], blows_table[row][col - 1]) << row << "," << col;
            }
        }
}

TEST(CharTables, DeadlinessRisesToItsCap) {
    EXPECT_EQ(deadliness_percent_table[0], 0);
    EXPECT_EQ(deadliness_percent_table[101], 255);
    // With 255 at both 101 and 150 and no step down allowed, everything between them is 255 too.
    EXPECT_EQ(deadliness_percent_table[150], 255);
    for (int i = 1; i < DEADLINESS_TABLE_SIZE; i++)
        EXPECT_GE(deadliness_percent_table[i], deadliness_percent_table[i - 1]) << i;
}

TEST(CharTables, StatTablesRunOneWay) {
    // falls marks the tables in which a better stat gives a smaller number, prices and spell
    // failure.
    struct stat_table { const char* name; const std::array<uint8_t, STAT_TABLE_SIZE>* t; bool falls; };
    const stat_table tables[] = {
        {"blows_dex", &stat_adj_blows_dex, false},       {"blows_str", &stat_adj_blows_str, false},
        {"martial_arts", &stat_adj_martial_arts, false}, {"hitpoints", &stat_adj_hitpoints, false},
        {"recovery", &stat_adj_recovery, false},         {"digging", &stat_adj_digging, false},
        {"weapon_weight", &stat_adj_weapon_weight, false}, {"carry_weight", &stat_adj_carry_weight, false},
        {"to_hit", &stat_adj_to_hit, false},             {"deadliness", &stat_adj_deadliness, false},
        {"armour", &stat_adj_armour, false},             {"disarm", &stat_adj_disarm, false},
        {"save", &stat_adj_save, false},                 {"device", &stat_adj_device, false},
        {"prices", &stat_adj_prices, true},              {"spell_fail", &stat_adj_spell_fail, true},
        {"mana", &stat_adj_mana, false},
    };
    // Dropping a row from the list by mistake stops the build instead of silently leaving a table
    // unchecked.
    static_assert(std::size(tables) == 17);
    for (const stat_table& st : tables)
        for (int i = 1; i < STAT_TABLE_SIZE; i++) {
            if (st.falls) {
                EXPECT_LE((*st.t)[i], (*st.t)[i - 1]) << st.name << " " << i;
            } else {
                EXPECT_GE((*st.t)[i], (*st.t)[i - 1]) << st.name << " " << i;
            }
        }
    // The biased tables give no bonus for average stats.
    for (const auto* t : {&stat_adj_to_hit, &stat_adj_deadliness, &stat_adj_armour, &stat_adj_device,
                          &stat_adj_hitpoints})
        EXPECT_EQ((*t)[7], STAT_BONUS_BIAS);
    // The entries are unsigned, so a penalty is stored as a value below the bias. The subtraction
    // is done in int and can give -15.
    EXPECT_EQ(stat_adj_to_hit[0] - STAT_BONUS_BIAS, -15);
    // The loop above showed that this table never rises, so its first entry is also its highest.
    EXPECT_EQ(stat_adj_prices[0], 140);
    // Its entries choose a column of the blows table.
    for (uint8_t col : stat_adj_blows_dex) EXPECT_LT(col, BLOWS_TABLE_SIZE);
}

TEST(CharTables, RealmHeaders) {
    EXPECT_STREQ(realm_table[0].name, "Warrior");
    EXPECT_EQ(realm_table[0].spell_count, 0);
    for (const spell_record& s : realm_table[0].spells) EXPECT_EQ(s.level, 99);
    const char* names[] = {"Warrior", "Wizard", "Priest", "Druid", "Necromancer"};
    // Kept outside the loop, so spell numbers must be unique across all four realms and not just
    // within one.
    std::set<int> numbers;
    for (int realm = 1; realm < REALM_COUNT; realm++) {
        const magic_realm_table& r = realm_table[realm];
        EXPECT_STREQ(r.name, names[realm]);
        EXPECT_EQ(r.book_tval, 89 + realm);
        // The casting skills must follow one another in realm order: realm 1 uses SKILL_WIZARDRY
        // itself and realm 4 the third after it.
        EXPECT_EQ(r.casting_skill, SKILL_WIZARDRY + realm - 1);
        EXPECT_EQ(r.stat, realm == 1 || realm == 4 ? 1 : 2);
        EXPECT_EQ(r.armour_weight_limit, realm == 2 ? 300 : 250);
        // The Wizard has 53 spells, yet his books also end at 54, which leaves one empty slot
        // after the last spell.
        EXPECT_EQ(r.spell_count, realm == 1 ? 53 : 54);
        // Seven books that cover the spells from index 0 without gaps.
        EXPECT_EQ(r.book_start[0], 0);
        EXPECT_EQ(r.book_start[7], 54);
        for (int b = 1; b < REALM_BOOK_STARTS; b++) EXPECT_GE(r.book_start[b], r.book_start[b - 1]);
        for (const spell_record& s : r.spells) {
            EXPECT_NE(s.name, nullptr);
            EXPECT_TRUE(numbers.insert(s.number).second) << "spell number " << int(s.number) << " twice";
        }
    }
}

TEST(CharTables, LabelAlphabets) {
    // Built from iterators, because the arrays need not end in a zero character.
    auto text = [](const auto& a) { return std::string(a.begin(), a.end()); };
    std::string shorter = text(label_alphabet), longer = text(label_alphabet_long);
    // A label must lead back to exactly one row.
    EXPECT_EQ(std::set<char>(shorter.begin(), shorter.end()).size(), shorter.size());
    EXPECT_EQ(std::set<char>(longer.begin(), longer.end()).size(), longer.size());
    EXPECT_EQ(shorter.substr(0, 26), "abcdefghijklmnopqrstuvwxyz");
    // 26 letters and 31 punctuation marks come first, so the digits start at 57 and the short
    // alphabet has 67 labels.
    EXPECT_EQ(shorter.substr(57), "0123456789");
    EXPECT_EQ(longer, shorter.substr(0, 26) + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + shorter.substr(26));
    // ispunct is undefined for negative values, and a plain char may be signed, hence the cast.
    for (char c : shorter.substr(26, 31)) EXPECT_TRUE(ispunct(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(text(hex_digits), "0123456789ABCDEF");
}
