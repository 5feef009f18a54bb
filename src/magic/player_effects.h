#pragma once
// Effects that change the player directly: healing by share and mana, the
// stats, the four element attacks, disenchantment, charge draining,
// disease, lost memories, the evil curse, charged air and stepping through
// walls. Stat numbers outside 0..5 change nothing.

#include <array>
#include <cstdint>

// Healing by a share of the maximum (at least minimum); only below it.
bool heal_player_percent(int percent, int32_t minimum);
int32_t percent_of_max_hp(int percent, int32_t minimum);
// False when mana is full; message null for the default texts.
bool restore_mana(int32_t amount, const char* message);

extern const std::array<const char*, 6> stat_loss_adjectives;
extern const std::array<const char*, 6> stat_gain_messages;
extern const std::array<const char*, 6> stat_permanent_loss_messages;

bool raise_stat_value(int stat, int steps);
bool restore_stat(int stat);
bool increase_stat(int stat, int steps, const char* message);
bool lower_stat_value(int stat, int steps, bool permanent);
// True when something happened (a loss, or a sustain that held).
bool decrease_stat(int stat, int steps, bool permanent, const char* loss_message, const char* sustain_message);
bool restore_stat_msg(int stat, const char* message);
bool restore_all_stats();
void scramble_stats(int swaps);

// The element attacks; the last three arguments go to damage_player.
void acid_damage_player(int32_t damage, int message_type, const char* hit_message, const char* cause);
void shock_damage_player(int32_t damage, int message_type, const char* hit_message, const char* cause);
void fire_damage_player(int32_t damage, int message_type, const char* hit_message, const char* cause);
void cold_damage_player(int32_t damage, int message_type, const char* hit_message, const char* cause);

// True when an item was affected or resisted.
bool magical_disenchant(int power);
// The energy drained.
int drain_pack_charges(int power);
// power in and out: what remains of it after the player's resistance.
void disease_player(int* power);
bool lose_memories(const char* message);
void evil_curse(int power);
void toggle_charged_air();
// True when the turn is used.
bool phase_through_wall(int direction, bool need_wall);

// Guardian kinds of guardian_item_absorbs.
constexpr int GUARDIAN_ACID = 1;
constexpr int GUARDIAN_ELEC = 2;
constexpr int GUARDIAN_FIRE = 3;
constexpr int GUARDIAN_COLD = 4;
constexpr int GUARDIAN_DISENCHANT = 5;
constexpr int GUARDIAN_CHARGE_DRAIN = 6;
// A carried guardian absorbing an attack of its kind (guardian_item_absorbs)
// and cursing worn equipment (curse_equipment); start-up points them at the
// real routines; unset, no guardian guards and nothing is cursed.
extern bool (*guardian_item_absorbs_hook)(int kind, int chance);
extern void (*curse_equipment_hook)(int power);
