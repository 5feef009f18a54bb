#pragma once
// Routines the play loop calls whose real bodies belong to modules not built
// yet. Each keeps the name and arguments the finished routine will have; the
// definitions in play_stand_ins.cpp are marked with what each one lacks.

#include <cstdint>

// Walking, running and picking up.
#include "game/movement.h"
#include "game/pickup.h"
#include "game/running.h"

// Timed states, food and luck.
bool set_timed_state(int16_t* counter, int value, const char* on_text, const char* off_text);
bool change_blindness(int value, const char* text = nullptr);
bool change_confusion(int value);
bool change_hallucination(int value);
bool change_poison(int value);
bool change_disease(int value, const char* text = nullptr);
bool change_fear(int value);
bool change_paralysis(int value);
bool change_haste(int value);
bool change_slowness(int value);
bool change_mystic_shield(int value, const char* text = nullptr);
bool change_steelskin(int value, const char* text = nullptr);
bool change_blessing(int value, const char* text = nullptr);
bool change_holy_aura(int value);
bool change_boldness(int value);
bool change_heroism(int value);
bool change_berserk(int value);
bool change_necro_rage(int value);
bool change_evil_protection(int value);
bool change_protection(int value);
bool change_eye_sensitivity(int value);
bool change_evil_awareness(int value);
bool change_telepathy(int value);
bool change_infravision(int value);
bool change_invisibility(int value, int power);
bool change_robustness(int value);
bool change_clear_mind(int value);
bool change_vitality(int value);
bool change_mania(int value);
bool change_damage_resistance(int value);
bool change_acid_resistance(int value);
bool change_electricity_resistance(int value);
bool change_fire_resistance(int value);
bool change_cold_resistance(int value);
bool change_poison_resistance(int value);
bool change_ethereal_resistance(int value);
bool change_charged_air(int value);
bool change_random_blinking(int value, const char* text, int power);
bool change_foe_jitter(int value, const char* text = nullptr);
bool change_evasion_field(int value);
bool change_frost_aura(int value);
bool change_fire_aura(int value);
bool change_mind_strength(int value);
bool change_anti_summoning(int value);
bool change_divine_anger(int value);
bool change_self_knowledge(int value, const char* text = nullptr);
bool change_decorporeal(int value);
bool change_troll_form(int value);
bool change_dragon_form(int value);
bool change_stun(int value);
bool change_cuts(int value);
bool change_food(int value);
bool change_bad_luck(int value, const char* text = nullptr);
bool set_poison_cloud_level(int level, int turns);
bool set_chaos_cast_level(int level, int turns);

// Damage and drained skills. damage_player is true when the character died.
bool damage_player(int amount, const char* message, const char* cause);
void drain_skills(int amount, bool permanent);

// Monsters and lingering effects.
void monster_take_turn(int index);
void process_effects();
void random_teleport_player(int distance, int strength);
bool attack_monster_at(int y, int x);

// Stores, quests, artifacts and the second half of world processing.
void replace_store_owner(int store);
void tick_quest_deadline(int mode);
void top_up_quest_monsters();
void build_random_artifacts();
// Writes a quest's sentence for the dungeon level in the given mode; false
// when no quest lies there.
bool quest_task_text(int level, int mode, char* out, int size);
void process_world_second_half();

// The pending-work stages and the regeneration rates, for the callers here.
#include "player/pending_updates.h"
#include "player/vitals.h"
