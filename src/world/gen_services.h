#pragma once
// The object and monster services level generation calls, reached through
// hooks until those modules are in place, and the level-building globals
// they share.

#include <cstdint>

// The start-up installs the real routines (install_generation_services);
// tests may put their own. Every hook left unset answers "nothing placed";
// the player's placement then writes the position and the grid's occupant
// directly, and clearing the monster list empties every grid's occupant.
struct generation_service_hooks {
    bool (*put_random_object_at)(int y, int x, bool good, bool great, bool typed) = nullptr;
    // Sets required_object_type for the typed placements (0 clears it).
    void (*set_required_object_type)(int tval) = nullptr;
    bool (*put_gold_at)(int y, int x) = nullptr;
    bool (*put_boulder_at)(int y, int x, int depth) = nullptr;
    bool (*put_mushroom_at)(int y, int x) = nullptr;
    void (*clear_monster_list)() = nullptr;
    bool (*spawn_monster)(int y, int x, int race, bool asleep, bool companions) = nullptr;
    bool (*spawn_random_monster_at)(int y, int x, bool asleep, bool companions) = nullptr;
    bool (*spawn_random_monster_away)(int min_distance, bool asleep) = nullptr;
    bool (*monster_can_occupy)(int race, int y, int x, bool allow_occupied, bool allow_wall_kill) = nullptr;
    bool (*place_player_at)(int y, int x) = nullptr;
    int16_t (*pick_monster_race)(int level) = nullptr;
    // The monster list's high-water mark; unset, 1 (an empty list).
    int (*monster_list_size)() = nullptr;
    // Installs the race filter (null: none) and recomputes the allocation.
    void (*set_race_filter)(bool (*filter)(int race)) = nullptr;
    int (*perception_chance)(int base, int bonus) = nullptr;
    // Map and tracking services of the map code.
    void (*tally_sensed_things)(int kind) = nullptr;
    void (*set_level_daylight)(bool day) = nullptr;
    bool (*keep_player_in_view)(int direction, bool locating) = nullptr;
    void (*choose_monster_target)(int monster) = nullptr;
    void (*track_monster_health)(int monster) = nullptr;
    int (*skill_blend)(int skill, int low, int high) = nullptr;
};
extern generation_service_hooks generation_services;

// Through the hooks (false / 0 / nothing while unset).
bool gen_put_random_object(int y, int x);
bool gen_put_object(int y, int x, bool good, bool great);
// An object of one type (tval) with good or great magic.
bool gen_put_typed_object(int y, int x, int tval, bool good, bool great);
bool gen_put_gold(int y, int x);
bool gen_put_boulder(int y, int x, int depth);
bool gen_put_mushroom(int y, int x);
bool gen_spawn_monster(int y, int x, int race, bool asleep, bool companions);
bool gen_spawn_random_monster_at(int y, int x, bool asleep, bool companions);
bool gen_spawn_random_monster_away(int min_distance, bool asleep);
bool gen_monster_can_occupy(int race, int y, int x);
bool gen_place_player(int y, int x);
int gen_pick_monster_race(int level);
int gen_monster_list_size();
void gen_set_race_filter(bool (*filter)(int race));
void gen_clear_monster_list();
bool gen_perception_chance(int base, int bonus);
void gen_tally_sensed_things(int kind);
// The grid holds an object or a monster (the player counts as one).
bool gen_grid_occupied(int y, int x);

// Points every hook at the object, monster, map and skill routines.
void install_generation_services();
