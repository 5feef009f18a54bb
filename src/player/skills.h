#pragma once
// Skill arithmetic: blends, costs, the power level and raising skills.

#include "state/skills.h"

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
