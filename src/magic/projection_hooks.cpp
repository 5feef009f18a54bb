/*
 * Holds the pointers through which projection code reaches damage, movement and player-effect
 * routines, and gives them their starting values. Small adapters in the unnamed namespace fit
 * routines to the hook signatures. Several hooks start null, so a caller must test those before
 * calling through them. The pointers are shared mutable state: start-up code or a test assigns
 * them, and reset_projection_hooks overwrites all such assignments at once.
 */
#include "magic/projection_hooks.h"

#include <algorithm>

#include "ui/messages.h"
#include "magic/player_effects.h"
#include "state/monster_data.h"
#include "state/monster_list.h"
#include "monsters/monster_names.h"
#include "game/movement.h"
#include "world/monster_traps.h"
#include "state/play_state.h"
#include "objects/pack.h"
#include "player/dodging.h"
#include "player/experience.h"
#include "state/player_record.h"

#include "monsters/monster_damage.h"

namespace {

// The hook carries three arguments but report_monster_pain takes a fourth, filled here with
// nullptr.
void real_monster_pain(int monster, int damage, bool fled) { report_monster_pain(monster, damage, fled, nullptr); }


// Folds four damage routines into one hook by switching on the element, so 2 ends in
// fire_damage_player. The second argument passed on is always 0. A number outside 0 to 3 does no
// damage and drops the message.
void element_attack(int element, int amount, const char* message, const char* cause) {
    switch (element) {
        case 0: acid_damage_player(amount, 0, message, cause); break;
        case 1: shock_damage_player(amount, 0, message, cause); break;
        case 2: fire_damage_player(amount, 0, message, cause); break;
        case 3: cold_damage_player(amount, 0, message, cause); break;
        default: break;
    }
}

int real_dodge_value(int scale) { return dodge_skill_value(scale); }

// The result is true whatever happens to the object, so a caller cannot learn from it where the
// object ended up.
bool hand_fetched_object(const object_entry* o) {
    hand_object_to_player(o);
    return true;
}

}  // namespace

bool (*projection_damage_monster_hook)(int, int, int, bool*, const char*) = damage_monster;
void (*projection_monster_pain_hook)(int, int, bool) = real_monster_pain;
// This one points at data, not a routine: writes through it land directly in the shared
// pending_noise until it is aimed elsewhere.
int32_t* projection_pending_noise = &pending_noise;
int (*projection_dodge_value_hook)(int) = real_dodge_value;
void (*projection_element_damage_hook)(int, int, const char*, const char*) = element_attack;
void (*projection_random_teleport_hook)(int, int, int) = nullptr;
void (*projection_teleport_to_hook)(int, int, int) = nullptr;
void (*projection_thrust_away_hook)(int, int, int, int) = nullptr;
void (*projection_nexus_scramble_hook)(int, int, int) = nullptr;
void (*projection_blink_monster_hook)(int, int, int) = nullptr;
void (*projection_decrease_stat_hook)(int, int, const char*) = nullptr;
void (*projection_lose_memories_hook)(const char*) = nullptr;
void (*projection_disenchant_hook)(int) = nullptr;
void (*projection_disease_hook)(int) = nullptr;
int (*projection_damage_carried_hook)(bool (*)(const object_entry&), int, int) = nullptr;
bool (*projection_disarm_grid_hook)(int, int, int) = magic_disarm_grid;
bool (*projection_trap_scroll_hook)(object_entry*, int, int) = nullptr;
bool (*projection_trap_device_hook)(object_entry*, int, int, int) = nullptr;
bool (*projection_hand_object_hook)(const object_entry*) = hand_fetched_object;
void (*projection_jam_door_hook)(int, int) = jam_door;

// Keep this list in step with the initialisers above; a hook left out here would carry one test's
// double into the next. Routines installed at start-up are cleared too, so movement and player
// effects stay off until assigned again.
void reset_projection_hooks() {
    projection_damage_monster_hook = damage_monster;
    // Differs from the initial value real_monster_pain, so a reset does not restore the state at
    // program start.
    projection_monster_pain_hook = nullptr;  // the engine's tests count messages without pain texts
    projection_pending_noise = &pending_noise;
    projection_dodge_value_hook = real_dodge_value;
    projection_element_damage_hook = element_attack;
    projection_random_teleport_hook = nullptr;
    projection_teleport_to_hook = nullptr;
    projection_thrust_away_hook = nullptr;
    projection_nexus_scramble_hook = nullptr;
    projection_blink_monster_hook = nullptr;
    projection_decrease_stat_hook = nullptr;
    projection_lose_memories_hook = nullptr;
    projection_disenchant_hook = nullptr;
    projection_disease_hook = nullptr;
    projection_damage_carried_hook = nullptr;
    projection_disarm_grid_hook = magic_disarm_grid;
    projection_trap_scroll_hook = nullptr;
    projection_trap_device_hook = nullptr;
    projection_hand_object_hook = hand_fetched_object;
    projection_jam_door_hook = jam_door;
}
