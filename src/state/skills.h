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

// A value between low and high by the skill's level in use (0 for a skill
// outside the table).
int16_t skill_blend(int skill, int low, int high);
// The same with the range widened or narrowed by the race's learning rate.
int16_t skill_blend_by_race(int skill, int low, int high);

// The melee skill for a weapon type (the barehanded style otherwise).
int melee_skill_for_weapon(int tval);
// The missile skill for a launcher type, -1 for anything else.
int missile_skill_for_launcher(int tval);

int32_t skill_step_cost(int skill, int level, int mode);
// Lowers *value when related skills stand higher (never by more than nine tenths).
void related_skill_costs(int skill, int32_t* value, int mode);
// The experience to raise the skill one level, rounded for display; -1 at 100.
int32_t skill_raise_cost(int skill, bool with_practice);

// The weighted sum of all skill investments.
int32_t character_power();
// Sets player->power from character_power.
void recompute_power_level();
// The power level once all unspent experience is spent (never below the current one).
int power_level_if_spent();

// Moves a skill one level up or down; true when it changed.
bool step_skill(int skill, int direction, bool also_max);

// Spends the budget on random skills, weighted by each skill's maximum
// squared; the remainder goes to unspent experience.
bool train_random_skills(int32_t budget);
