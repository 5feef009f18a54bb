#pragma once
// Experience and practice, drained and restored skills, and the one routine
// through which every hurt reaches the character.

#include <cstdint>

constexpr int32_t UNSPENT_EXP_MAX = 99999999;
constexpr int DEATH_CAUSE_LENGTH = 79;  // kept characters of a cause of death

// Practice gained per point of experience in a skill, before the race's rate.
int skill_practice_weight(int skill);

// Adds practice to a skill (0..35; others get none): amount x weight / rate.
void add_skill_practice(int32_t amount, int skill);
// Adds unspent experience and practice in the skill (any skill outside 0..35,
// such as -1, gives no practice), then clamps the experience.
void award_experience(int32_t amount, int skill);
// Keeps unspent experience within 0..UNSPENT_EXP_MAX and redraws it.
void clamp_experience();

// Takes levels away from random skills in proportion to amount (at most a
// third of the character's power); permanent lowers the maxima too.
void drain_skills(int32_t amount, bool permanent);
// Raises every drained skill back to its maximum; false when none was drained.
bool restore_drained_skills();

// Hurts the character: message_type 0 picks the type by severity. True when
// the character is dead after the call (or already was, or is leaving the
// level). cause is kept as the cause of death.
bool damage_player(int32_t damage, int message_type, const char* hit_message, const char* cause);
// The same with the type picked by severity.
inline bool damage_player(int32_t damage, const char* hit_message, const char* cause)
{
    return damage_player(damage, 0, hit_message, cause);
}
