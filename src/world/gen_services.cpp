/*
 * Routes the object, monster, map and player calls of level generation through one table of
 * function pointers. A wrapper tests its pointer before the call, so builders run with any part of
 * the table unset and read a refusal as nothing placed. install_generation_services fills the
 * table, directly where a routine already has the hook's signature and through the small adapters
 * in the unnamed namespace where the signature or the meaning of the result differs. Installation
 * has to come before the first build that should place real things.
 */
#include "world/gen_services.h"

#include <algorithm>

#include "core/random.h"
#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "monsters/race_choice.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "player/perception.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/map_panels.h"
#include "world/sense_tally.h"
#include "world/targets.h"

// All pointers start null by constant initialization, so a wrapper called during start-up takes
// its fallback instead of a wild jump.
generation_service_hooks generation_services;

bool gen_put_random_object(int y, int x) {
    return generation_services.put_random_object_at && generation_services.put_random_object_at(y, x, false, false, false);
}
bool gen_put_object(int y, int x, bool good, bool great) {
    return generation_services.put_random_object_at && generation_services.put_random_object_at(y, x, good, great, false);
}
bool gen_put_typed_object(int y, int x, int tval, bool good, bool great) {
    if (!generation_services.put_random_object_at) return false;
    // The wanted type travels beside the call, not in it: it is set first, the placement runs with
    // typed true, and it goes back to 0 whether or not something was made. Without that reset this
    // type would still be in force after the return.
    if (generation_services.set_required_object_type) generation_services.set_required_object_type(tval);
    const bool made = generation_services.put_random_object_at(y, x, good, great, true);
    if (generation_services.set_required_object_type) generation_services.set_required_object_type(0);
    return made;
}
bool gen_put_gold(int y, int x) { return generation_services.put_gold_at && generation_services.put_gold_at(y, x); }
bool gen_put_boulder(int y, int x, int depth) {
    return generation_services.put_boulder_at && generation_services.put_boulder_at(y, x, depth);
}
bool gen_put_mushroom(int y, int x) {
    return generation_services.put_mushroom_at && generation_services.put_mushroom_at(y, x);
}
bool gen_spawn_monster(int y, int x, int race, bool asleep, bool companions) {
    // Race 0 is no race at all.
    if (race <= 0) return false;
    return generation_services.spawn_monster && generation_services.spawn_monster(y, x, race, asleep, companions);
}
bool gen_spawn_random_monster_at(int y, int x, bool asleep, bool companions) {
    return generation_services.spawn_random_monster_at &&
           generation_services.spawn_random_monster_at(y, x, asleep, companions);
}
bool gen_spawn_random_monster_away(int min_distance, bool asleep) {
    return generation_services.spawn_random_monster_away &&
           generation_services.spawn_random_monster_away(min_distance, asleep);
}
bool gen_monster_can_occupy(int race, int y, int x) {
    // Both permissions are refused here, so neither an occupied grid nor killing through walls is
    // allowed for.
    return generation_services.monster_can_occupy && generation_services.monster_can_occupy(race, y, x, false, false);
}
bool gen_place_player(int y, int x) {
    if (generation_services.place_player_at) return generation_services.place_player_at(y, x);
    // Without a hook a refusal leaves the player's position unchanged. On success -1 marks the
    // player's grid, but a mark on a former grid stays, so occupants should be cleared before
    // placing.
    if (!grid_in_level(y, x) || cave_monster_index[y][x] != 0) return false;
    player->pos_y = static_cast<int16_t>(y);
    player->pos_x = static_cast<int16_t>(x);
    cave_monster_index[y][x] = -1;
    return true;
}
int gen_pick_monster_race(int level) {
    return generation_services.pick_monster_race ? generation_services.pick_monster_race(level) : 0;
}
int gen_monster_list_size() {
    return generation_services.monster_list_size ? generation_services.monster_list_size() : 1;
}
void gen_set_race_filter(bool (*filter)(int race)) {
    if (generation_services.set_race_filter) generation_services.set_race_filter(filter);
}
void gen_clear_monster_list() {
    if (generation_services.clear_monster_list) {
        generation_services.clear_monster_list();
        return;
    }
    // No monster list yet: only the player can stand anywhere.
    for (int y = 0; y < LEVEL_MAX_ROWS; y++)
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) cave_monster_index[y][x] = 0;
}

// There is no bounds test; the caller must pass a grid inside the arrays.
bool gen_grid_occupied(int y, int x) { return grid_pile_index[y][x] != 0 || cave_monster_index[y][x] != 0; }


bool gen_perception_chance(int base, int bonus) {
    return generation_services.perception_chance && generation_services.perception_chance(base, bonus) != 0;
}
void gen_tally_sensed_things(int kind) {
    if (generation_services.tally_sensed_things) generation_services.tally_sensed_things(kind);
}

namespace {

// Success is judged by the grid and not by the routine: if the pile index was 0 and is 7
// afterwards, something landed here. Nothing made, or an object that came down on another grid,
// leaves the index as it was and gives false. Outside the level the routine is still called, but
// the answer is false.
bool real_put_object(int y, int x, bool good, bool great, bool typed) {
    const int16_t before = grid_in_level(y, x) ? grid_pile_index[y][x] : 0;
    put_random_object_at(y, x, good, great, typed);
    return grid_in_level(y, x) && grid_pile_index[y][x] != before;
}
bool real_put_gold(int y, int x) {
    const int16_t before = grid_in_level(y, x) ? grid_pile_index[y][x] : 0;
    put_gold_at(y, x);
    return grid_in_level(y, x) && grid_pile_index[y][x] != before;
}
bool real_put_boulder(int y, int x, int depth) {
    const int16_t before = grid_in_level(y, x) ? grid_pile_index[y][x] : 0;
    put_boulder_at(y, x, depth);
    return grid_in_level(y, x) && grid_pile_index[y][x] != before;
}
// The cast keeps the low eight bits, so a type must lie in 0 to 255; 256 would turn into 0, which
// means no required type.
void real_required_type(int t) { required_object_type = static_cast<uint8_t>(t); }
int real_monster_list_size() { return monster_list_size; }
void real_set_race_filter(bool (*filter)(int race)) {
    // The new filter has to be stored before the two calls below, so that the recomputation works
    // with it and not with the old one.
    race_alloc_filter = filter;
    // No race choice computed under the old filter may survive.
    invalidate_race_alloc_cache();
    apply_monster_filter();
}
int real_perception(int base, int bonus) { return perception_chance(base, bonus) ? 1 : 0; }
int real_skill_blend(int skill, int low, int high) { return skill_blend(skill, low, high); }

}  // namespace

// Overwrites every hook, so a test that wants its own routine must set it after this call.
void install_generation_services() {
    generation_service_hooks& h = generation_services;
    h.put_random_object_at = real_put_object;
    h.set_required_object_type = real_required_type;
    h.put_gold_at = real_put_gold;
    h.put_boulder_at = real_put_boulder;
    h.put_mushroom_at = put_mushroom_at;
    h.clear_monster_list = clear_monster_list;
    h.spawn_monster = spawn_monster;
    h.spawn_random_monster_at = spawn_random_monster_at;
    h.spawn_random_monster_away = spawn_random_monster_away;
    h.monster_can_occupy = monster_can_occupy;
    h.place_player_at = place_player_at;
    h.pick_monster_race = pick_monster_race;
    h.monster_list_size = real_monster_list_size;
    h.set_race_filter = real_set_race_filter;
    h.perception_chance = real_perception;
    h.tally_sensed_things = tally_sensed_things;
    h.set_level_daylight = set_level_daylight;
    h.keep_player_in_view = keep_player_in_view;
    h.choose_monster_target = choose_monster_target;
    h.track_monster_health = track_monster_health;
    h.skill_blend = real_skill_blend;
}
