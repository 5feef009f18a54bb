#pragma once
// Constant tables of the character rules: learning rates of the races, the
// experience table, energy by speed, blows, deadliness, the stat adjustment
// tables, the magic realms and the label alphabets. Never written.

#include <array>
#include <cstdint>

#include "state/skills.h"

constexpr int RACE_RATE_COLUMNS = 11;   // one learning rate per race, in race order
constexpr uint8_t NORMAL_LEARNING_RATE = 10;
constexpr int POWER_LEVEL_ROWS = 101;   // skill and power levels 0..100
constexpr int ENERGY_TABLE_SIZE = 200;  // speeds 0..199
constexpr int BLOWS_TABLE_SIZE = 12;
constexpr int DEADLINESS_TABLE_SIZE = 151;  // bonuses 0..150; larger ones count as 150
constexpr int STAT_TABLE_SIZE = 38;     // stat table indexes 0..37
constexpr uint8_t STAT_BONUS_BIAS = 128;  // biased tables store bonus + 128

// Entry (skill, race) at skill * RACE_RATE_COLUMNS + race; 10 is normal, higher is dearer.
extern const std::array<uint8_t, SKILL_TABLE_ROWS * RACE_RATE_COLUMNS> race_skill_rates;
// The rate of one race for one skill; the normal rate outside the table.
uint8_t race_skill_rate(int skill, int race);

// Cumulative experience of a skill level, and the threshold of each power level.
extern const std::array<int32_t, POWER_LEVEL_ROWS> power_level_table;

// Energy gained per game turn, indexed by speed (110 is normal and gives 10).
extern const std::array<uint8_t, ENERGY_TABLE_SIZE> player_energy_table;

// Blows per round: [strength row][dexterity column].
extern const std::array<std::array<uint8_t, BLOWS_TABLE_SIZE>, BLOWS_TABLE_SIZE> blows_table;

// Percentage by which damage grows for a deadliness bonus.
extern const std::array<uint8_t, DEADLINESS_TABLE_SIZE> deadliness_percent_table;

// Stat adjustment tables, indexed by a stat's table index. Those marked
// biased hold the bonus plus STAT_BONUS_BIAS.
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_blows_dex;      // column of blows_table
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_blows_str;      // strength factor of the blows row
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_martial_arts;
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_hitpoints;      // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_recovery;
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_digging;
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_weapon_weight;  // pounds
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_carry_weight;
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_to_hit;         // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_deadliness;     // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_armour;         // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_disarm;         // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_save;           // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_device;         // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_prices;         // percent
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_spell_fail;     // biased
extern const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_mana;

constexpr int REALM_COUNT = 5;          // row 0 is the Warrior, who has no realm
constexpr int REALM_SPELL_SLOTS = 64;
constexpr int REALM_BOOK_STARTS = 11;

struct spell_record {
    uint8_t number;          // unique over all realms: index + 64 * (realm - 1)
    uint8_t level;           // level needed to cast; 255 in empty slots, 99 in row 0
    uint8_t mana;            // 255: computed by the spell itself
    uint8_t fail;            // base failure percentage
    uint8_t first_cast_exp;  // experience factor of the first successful cast
    const char* name;        // empty (never null) in empty slots
};

struct magic_realm_table {
    const char* name;
    uint8_t book_tval;             // object type of the realm's books; 0 for none
    uint8_t stat;                  // spell stat
    uint8_t casting_skill;         // skill_number of the realm's magic
    int16_t armour_weight_limit;   // heavier armour hampers casting
    uint8_t spell_count;
    uint8_t book_start[REALM_BOOK_STARTS];  // book i: spells book_start[i] .. book_start[i+1]-1
    spell_record spells[REALM_SPELL_SLOTS];
};

// Indexed by player_record.realm.
extern const std::array<magic_realm_table, REALM_COUNT> realm_table;

constexpr int LABEL_ALPHABET_SIZE = 67;
constexpr int LABEL_ALPHABET_LONG_SIZE = 93;
constexpr int HEX_DIGIT_COUNT = 16;

// Labels of list and skill rows: a-z, 31 punctuation marks, 0-9 (no terminator).
extern const std::array<char, LABEL_ALPHABET_SIZE> label_alphabet;
// The same with A-Z after a-z.
extern const std::array<char, LABEL_ALPHABET_LONG_SIZE> label_alphabet_long;
// "0123456789ABCDEF" without a terminator.
extern const std::array<char, HEX_DIGIT_COUNT> hex_digits;
