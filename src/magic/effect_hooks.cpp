/*
 * Fits the routines that move creatures and harm the player or objects to the hooks other modules
 * call. Small adaptors turn ints into bools, reorder arguments, fill in values their caller does
 * not choose and keep or drop results. install_effect_routine_hooks stores these adaptors, or the
 * routine itself where none is needed, so a later call runs from hook to adaptor to routine. The
 * hooks are the only state involved.
 */
#include "magic/effect_hooks.h"

#include "objects/chests.h"
#include "game/melee_hooks.h"
#include "magic/carried_harm.h"
#include "magic/destruction.h"
#include "magic/displacement.h"
#include "magic/monsters_in_view.h"
#include "magic/object_senses.h"
#include "magic/objects_going_off.h"
#include "objects/floor_drops.h"
#include "magic/player_effects.h"
#include "magic/projection_hooks.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_melee.h"
#include "player/combat_rolls.h"
#include "world/monster_traps.h"
#include "world/trap_trigger.h"

namespace {

// Here 0 is acid, 1 electricity, 2 fire and 3 cold; callers of the projection, blow and melee
// hooks must use this order. Another number does no damage.
void element_by_number(int element, int amount, const char* message, const char* cause) {
    switch (element) {
        case 0: acid_damage_player(amount, 0, message, cause); break;
        case 1: shock_damage_player(amount, 0, message, cause); break;
        case 2: fire_damage_player(amount, 0, message, cause); break;
        case 3: cold_damage_player(amount, 0, message, cause); break;
        default: break;
    }
}

void blow_element(int element, int amount, const char* cause) { element_by_number(element, amount, nullptr, cause); }

// The traps number the elements their own way.
void trap_element(int element, int amount, const char* message, const char* cause) {
    // Matched by name instead of going through element_by_number, whose fixed order could turn one
    // element into another. A value outside the four does nothing.
    switch (element) {
        case TRAP_ELEMENT_ELECTRICITY: shock_damage_player(amount, 0, message, cause); break;
        case TRAP_ELEMENT_COLD: cold_damage_player(amount, 0, message, cause); break;
        case TRAP_ELEMENT_FIRE: fire_damage_player(amount, 0, message, cause); break;
        case TRAP_ELEMENT_ACID: acid_damage_player(amount, 0, message, cause); break;
        default: break;
    }
}

void random_teleport(int distance, int safe, int need_los) { random_teleport_player(distance, safe != 0, need_los != 0); }
// Spread 0 starts the search for a landing grid at the given position itself, and vaults are
// allowed; only the mode is left to the caller.
void teleport_to_caster(int y, int x, int mode) { teleport_to(y, x, 0, true, mode); }
void blink_monster(int monster, int distance, int need_los) { blink_monster_away(monster, distance, need_los != 0); }
void stat_loss(int stat, int steps, const char* message) { decrease_stat(stat, steps, false, message, nullptr); }
void blow_stat_loss(int stat, const char* message, const char* sustained) {
    decrease_stat(stat, 1, false, message, sustained);
}
void chest_stat_loss(int stat, int steps, bool permanent, const char* message, const char* sustained) {
    decrease_stat(stat, steps, permanent, message, sustained);
}
void trap_stat_loss(int stat, int steps, bool permanent) { lower_stat_value(stat, steps, permanent); }
void disenchant(int power) { magical_disenchant(power); }
// disease_player takes its power by pointer. It gets the address of the local copy here, so
// whatever it writes back is dropped.
void disease(int power) { disease_player(&power); }
// The same call, but the value as disease_player leaves it is handed back, so the trap sees any
// change.
int trap_disease(int damage) {
    disease_player(&damage);
    return damage;
}
void forget(const char* message) { lose_memories(message); }
void trap_forget() { lose_memories(nullptr); }
void trap_drain(int power) { drain_pack_charges(power); }
// Default arguments do not travel through a hook, so both false values are written out: neither a
// safe landing nor line of sight is asked for.
void trap_teleport(int distance) { random_teleport_player(distance, false, false); }
// The objects that go off: the trap's load is the player's trap (-2), a
// floor object under a Mana projection nobody's (0).
bool trap_scroll(int y, int x, const object_entry* scroll) { return trap_scroll_effect(-2, y, x, scroll) != 0; }
void trap_potion(int y, int x, const object_entry* potion) { potion_smash_effect(-2, y, x, potion); }
void trap_mushroom(int y, int x, const object_entry* food) { mushroom_burst_effect(-2, y, x, food); }
void trap_device(int power, int y, int x, object_entry* device) { trap_device_effect(-2, power, y, x, device); }
// Only a result of exactly 1 counts here, while trap_scroll accepts anything but 0: a 2 would be
// true there and false here.
bool floor_scroll(object_entry* scroll, int y, int x) { return trap_scroll_effect(0, y, x, scroll) == 1; }
// The hook passes the power last and the routine takes it before the grid; all three are ints, so
// a swapped order would still compile.
bool floor_device(object_entry* device, int y, int x, int power) { return trap_device_effect(0, power, y, x, device); }

// thrust_away wants a grid, so the monster's position is looked up from its slot; an empty result
// pushes nothing. The -1 makes the player the one who pushes.
void player_pushes(int monster, int distance) {
    const dungeon_monster* m = monster_at_slot(monster);
    if (m) thrust_away(-1, m->y, m->x, distance);
}

void scare_in_view(int power) { scare_monsters_in_view(power); }
void trap_wreck(int y, int x, int power) { wreck_area(y, x, power); }

}  // namespace

// Each hook is simply overwritten, so a second call changes nothing and the order of the lines is
// free. One routine may serve several hooks, as quake_area does.
void install_effect_routine_hooks() {
    projection_element_damage_hook = element_by_number;
    projection_random_teleport_hook = random_teleport;
    projection_teleport_to_hook = teleport_to_caster;
    projection_thrust_away_hook = thrust_away;
    projection_nexus_scramble_hook = nexus_scramble_player;
    projection_blink_monster_hook = blink_monster;
    projection_decrease_stat_hook = stat_loss;
    projection_lose_memories_hook = forget;
    projection_disenchant_hook = disenchant;
    projection_disease_hook = disease;

    random_blink_player_hook = random_blink_player;
    magical_disenchant_hook = disenchant;
    drain_pack_charges_hook = drain_pack_charges;
    disease_player_hook = disease;
    decrease_stat_hook = blow_stat_loss;
    element_damage_player_hook = blow_element;

    chest_decrease_stat_hook = chest_stat_loss;
    evil_curse_hook = evil_curse;

    trap_element_damage_player_hook = trap_element;
    trap_lower_stat_value_hook = trap_stat_loss;
    trap_disease_player_hook = trap_disease;
    trap_lose_memories_hook = trap_forget;
    trap_drain_pack_charges_hook = trap_drain;
    trap_scramble_stats_hook = scramble_stats;
    trap_random_teleport_player_hook = trap_teleport;

    melee_thrust_away_hook = player_pushes;
    melee_element_damage_hook = element_by_number;

    quake_area_hook = quake_area;
    trap_quake_area_hook = quake_area;
    trap_wreck_area_hook = trap_wreck;
    scare_monsters_in_view_hook = scare_in_view;

    projection_damage_carried_hook = damage_carried_objects;
    guardian_item_absorbs_hook = guardian_item_absorbs;
    curse_equipment_hook = curse_equipment;
    notice_object_on_use_hook = notice_object_on_use;
    potion_smash_hook = potion_smash_effect;
    mushroom_burst_hook = mushroom_burst_effect;
    trap_pack_devices_discharge_hook = pack_devices_discharge;
    trap_scroll_effect_hook = trap_scroll;
    trap_potion_smash_hook = trap_potion;
    trap_mushroom_burst_hook = trap_mushroom;
    trap_device_effect_hook = trap_device;
    projection_trap_scroll_hook = floor_scroll;
    projection_trap_device_hook = floor_device;
}
