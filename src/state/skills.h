#pragma once
// The skills a character spends experience on, with their names,
// descriptions and cost factors.

#include <array>
#include <cstdint>

constexpr int SKILL_TABLE_ROWS = 36;     // slots kept per character; 27..35 are unused
constexpr int DEFINED_SKILL_COUNT = 27;

enum skill_number : uint8_t {
    SKILL_SWORDSMANSHIP = 0,
    SKILL_CLUBBING = 1,
    SKILL_JOUSTING = 2,
    SKILL_ARCHERY_XBOWS = 3,
    SKILL_ARCHERY_BOWS = 4,
    SKILL_ARCHERY_SLINGS = 5,
    SKILL_THROWING = 6,
    SKILL_WRESTLING = 7,
    SKILL_KARATE = 8,
    SKILL_SPELLCASTING = 9,
    SKILL_MAGICAL_POWER = 10,
    SKILL_WIZARDRY = 11,
    SKILL_HOLY_ALLIANCE = 12,
    SKILL_NATURE_LORE = 13,
    SKILL_BLOOD_DOMINION = 14,
    SKILL_MAGICAL_DEVICE = 15,
    SKILL_BURGLARY = 16,
    SKILL_PERCEPTION = 17,
    SKILL_STEALTH = 18,
    SKILL_DISARMING = 19,
    SKILL_DODGING = 20,
    SKILL_SPELL_RESISTANCE = 21,
    SKILL_WEAPONSMITHING = 22,
    SKILL_BOWMAKING = 23,
    SKILL_ARMOR_FORGING = 24,
    SKILL_ALCHEMY = 25,
    SKILL_MAGICAL_INFUSION = 26,
};

struct skill_record {
    const char* name;         // empty (never null) in the unused rows
    const char* description;
    int16_t cost;             // cost factor of the experience table; 0 in unused rows
};

// Indexed by skill_number; rows 27..35 are empty.
extern const std::array<skill_record, SKILL_TABLE_ROWS> skill_table;

// Experience modes of skill_step_cost and related_skill_costs.
constexpr int SKILL_COST_STEP = 1;   // the step from a level to the next
constexpr int SKILL_COST_VALUE = 2;  // the experience value of a level
// Any other mode counts level x cost.
