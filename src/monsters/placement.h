#pragma once
// Placing monsters: one monster, groups, escorts, random placement, summoning
// by kind, breeding and fear, and where a race may stand.

#include <cstdint>

struct dungeon_monster;

// Values of summon_kind_current.
struct summon_kind_values {
    int monster = 0;
    int kin = 1;
    int beetle = 10;
    int ant = 11;
    int spider = 12;
    int hound = 13;
    int animal = 14;
    int bert_bill_tom = 15;
    int demon = 16;
    int undead = 17;
    int dragon = 18;
    int hi_demon = 20;
    int hi_undead = 21;
    int hi_dragon = 22;
    int angel = 28;
    int orc = 29;
    int wraith = 31;
    int unique = 32;
    int symbol_E = 33;
    int symbol_v = 34;
    int symbol_H = 35;
    int symbol_B = 36;
    int thief = 38;
    int one_race = 40;
};
inline constexpr summon_kind_values summon_kind{};

// The leader whose escort is being chosen.
extern int16_t escort_leader_race;
// The summoning in progress, its kin symbol and its one race.
extern int32_t summon_kind_current;
extern uint8_t summon_kin_char;
extern int16_t summon_kind_race;

// Whether a monster of the race may stand on the grid.
bool monster_can_occupy(int race, int y, int x, bool allow_occupied, bool allow_wall_kill);

// One monster of the race; true when placed.
bool spawn_single_monster(int y, int x, int race, bool asleep);
// More monsters of the race around (y, x), where the first one stands.
bool spawn_monster_group(int y, int x, int race, bool asleep, int wanted);
// The race filter of escorts (reads escort_leader_race).
bool escort_race_filter(int race);
// The monster and, with companions, its group and escort; true when the
// monster itself was placed.
bool spawn_monster(int y, int x, int race, bool asleep, bool companions);
// A race suited to the open space around the grid, placed there.
bool spawn_random_monster_at(int y, int x, bool asleep, bool companions);
// A race for monster_level on a random grid farther than min_distance from
// the player (0: any); false when no grid is found in a bounded search.
bool spawn_random_monster_away(int min_distance, bool asleep);
// The race filter of summons (reads summon_kind_current, summon_kin_char and summon_kind_race).
bool summon_kind_filter(int race);
// Up to count monsters of the kind, awake, near the grid; how many arrived.
int summon_monsters(int y, int x, bool scatter, int level, int kind, int count);
// Sets the fear timer, forgets the target grid; afraid only with time and flag.
void set_monster_fear(dungeon_monster* m, int time, bool afraid);
// The monster multiplies into a free neighbouring grid; true when placed.
bool breed_monster(int index);
