/*
 * Fills the table of hooks through which level generation reaches the object, monster and map
 * routines. Routines with a matching signature are assigned directly, and the others go through
 * small adapters. It has to run before a level is generated through these hooks; game_data_init
 * calls it.
 */
#include "game/generation_wiring.h"

#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "monsters/race_choice.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "player/perception.h"
#include "player/skills.h"
#include "world/gen_services.h"
#include "world/level_mapping.h"
#include "world/map_panels.h"
#include "world/sense_tally.h"
#include "world/targets.h"

void install_generation_services() {
    generation_service_hooks& g = generation_services;
    // The routine's outcome is not looked at: this hook, like the gold and boulder ones, answers
    // true after the call.
    g.put_random_object_at = [](int y, int x, bool good, bool great, bool typed) {
        put_random_object_at(y, x, good, great, typed);
        return true;
    };
    g.set_required_object_type = [](int type) { required_object_type = static_cast<uint8_t>(type); };
    g.put_gold_at = [](int y, int x) {
        put_gold_at(y, x);
        return true;
    };
    g.put_boulder_at = [](int y, int x, int depth) {
        put_boulder_at(y, x, depth);
        return true;
    };
    g.put_mushroom_at = put_mushroom_at;
    g.clear_monster_list = clear_monster_list;
    g.spawn_monster = spawn_monster;
    g.spawn_random_monster_at = spawn_random_monster_at;
    g.spawn_random_monster_away = spawn_random_monster_away;
    g.monster_can_occupy = monster_can_occupy;
    g.place_player_at = place_player_at;
    g.pick_monster_race = pick_monster_race;
    g.monster_list_size = []() { return static_cast<int>(monster_list_size); };
    // Storing the filter is not enough; it takes effect through apply_monster_filter, so the two
    // stay together.
    g.set_race_filter = [](bool (*filter)(int race)) {
        race_alloc_filter = filter;
        apply_monster_filter();
    };
    // The hook answers with an int, so the result is turned into exactly 1 or 0.
    g.perception_chance = [](int base, int bonus) { return perception_chance(base, bonus) ? 1 : 0; };
    g.tally_sensed_things = tally_sensed_things;
    g.set_level_daylight = set_level_daylight;
    g.keep_player_in_view = keep_player_in_view;
    g.choose_monster_target = choose_monster_target;
    g.track_monster_health = track_monster_health;
    g.skill_blend = [](int skill, int low, int high) { return static_cast<int>(skill_blend(skill, low, high)); };
}
