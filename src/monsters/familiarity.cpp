/*
 * Compares a race's total kills with a threshold built from its level, its uniqueness and one
 * player skill; the two public tests differ just in the skill they pass.
 */
#include "monsters/familiarity.h"

#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/monster_list.h"
#include "player/skills.h"

static constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");

// Kills needed shrink with the race's level and grow by how far the race
// is above the player's lore.
static bool familiar_by_skill(int race, const monster_memory& memory, int skill) {
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return false;
    const monster_kind& r = monster_kind_list[race];
    int needed = (r.gen_flags & UNIQUE) ? 250 : 500;
    const int lore = skill_blend(skill, 0, 150);
    if (r.level > lore) needed += r.level - lore;
    // For a level 30 race that is not unique and a lore of 20, needed is 500 + 10 = 510, divided
    // by 50, about 10 kills to exceed. The added 20 keeps the divisor above zero at level 0.
    return memory.total_kills > divide_random_round(needed, r.level + 20);
}

bool familiar_with_race(int race, const monster_memory& memory) {
    return familiar_by_skill(race, memory, SKILL_NATURE_LORE);
}

bool familiar_with_race_magic(int race, const monster_memory& memory) {
    return familiar_by_skill(race, memory, SKILL_WIZARDRY);
}
