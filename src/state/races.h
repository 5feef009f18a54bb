#pragma once
// The compiled-in player races and sexes.

#include <array>
#include <cstdint>

#include "state/player_record.h"

constexpr int RACE_COUNT = 11;
constexpr int SEX_COUNT = 2;
constexpr int RACE_SKILL_ADJ_COUNT = 8;
constexpr int RACE_FLAG_WORDS = 3;

// Order of race_record.skill_adj.
enum race_skill_adj_index : uint8_t {
    RACE_ADJ_DISARM = 0,
    RACE_ADJ_DEVICE = 1,
    RACE_ADJ_SAVE = 2,
    RACE_ADJ_STEALTH = 3,
    RACE_ADJ_PERCEPTION = 4,
    RACE_ADJ_MELEE = 5,
    RACE_ADJ_SHOOTING = 6,
    RACE_ADJ_THROWING = 7,
};

struct race_record {
    const char* name;  // may hold formatter escapes ("D['u]nadan")
    std::array<int16_t, STAT_COUNT> stat_adj;
    std::array<int16_t, RACE_SKILL_ADJ_COUNT> skill_adj;
    int16_t hit_die;
    int16_t base_age;
    int16_t age_mod;
    uint8_t male_height;  // inches
    uint8_t male_height_mod;
    int16_t male_weight;  // pounds
    int16_t male_weight_mod;
    uint8_t female_height;
    uint8_t female_height_mod;
    int16_t female_weight;
    int16_t female_weight_mod;
    int16_t infravision;
    // Intrinsic flags in the layout of object flag words 1, 2 and 3.
    std::array<uint32_t, RACE_FLAG_WORDS> flags;
};

struct sex_record {
    const char* name;
    const char* pronoun;
    const char* winner_title;
};

// Indexed by player_record.race.
extern const std::array<race_record, RACE_COUNT> race_table;
// Indexed by player_record.sex: 0 female, 1 male.
extern const std::array<sex_record, SEX_COUNT> sex_table;
