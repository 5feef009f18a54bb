#pragma once
// How a projection travels and what it affects: the flag bits, the one-shot
// words a caller sets before one projection, the engine `cast_projection`
// and its stages.

#include <cstdint>

// Bits of a projection's flags word, e.g. `projection_flags.beam`.
struct projection_flag_bits {
    uint32_t beam = 0x1;
    uint32_t arc = 0x2;
    uint32_t ragged = 0x4;
    uint32_t explode = 0x40;
    uint32_t hits_wall = 0x80;
    uint32_t through_walls = 0x100;
    uint32_t affect_grids = 0x800;
    uint32_t affect_objects = 0x1000;
    uint32_t affect_monsters = 0x2000;
    uint32_t affect_player = 0x4000;
    uint32_t hidden = 0x40000;
    uint32_t keep_blast_drawn = 0x80000;
    uint32_t no_path_drawing = 0x100000;
    uint32_t stop_at_creature = 0x200000;
    uint32_t jump_to_target = 0x400000;
    uint32_t pass_target = 0x800000;
    uint32_t avoid_creatures = 0x1000000;
    uint32_t path_bend_check = 0x2000000;
};
inline constexpr projection_flag_bits projection_flags{};

constexpr int PROJECTION_MAX_RADIUS = 20;
// A projection covers at most this many grids: a blast stops adding grids
// once its list is full, leaving out the rest of its rows.
constexpr int PROJECTION_GRID_LIST_SIZE = 255;

// One covered grid: row, column and distance from the blast centre.
struct projection_grid {
    uint8_t y;
    uint8_t x;
    uint8_t distance;
};

// One-shot words of the next projection (besides player_record's
// projection_state, projection_flags_removed and projection_race_filter):
// a race the projection leaves unharmed, and the guard of object- and
// trap-borne effects against starting inside another (set to 1 after every
// projection).
extern int16_t projection_immune_race;
extern uint8_t effect_reentry_ready;

// The monster stage's counters of the last finished monster stage: monsters
// reached, the grid of the last one, unseen deaths within earshot.
extern int32_t projection_monsters_hit;
extern int32_t projection_hit_y;
extern int32_t projection_hit_x;
extern int32_t projection_scream_count;

// Fires one projection; true when the player noticed anything. caster:
// negative the player, 0 nobody, positive a monster index. Only the low byte
// of source_diameter counts (tenths of a grid).
bool cast_projection(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage,
                     int kind, uint32_t flags, int arc_degrees, int source_diameter);

// Receives each call's final covered-grid list and its damage by distance
// (21 entries); unset in the game (tests and the demo watch through it).
extern void (*projection_observer_hook)(const projection_grid* grids, int count, const int32_t* damage_by_distance);

// The stages, each for one covered grid with the damage at its distance.
bool projection_hits_objects(int caster, int y, int x, int damage, int kind);
bool projection_hits_monster(int caster, int y, int x, int damage, int kind, uint32_t flags);
bool projection_changes_terrain(int caster, int y, int x, int damage, int kind, uint32_t flags);

// Marks the grid now being handled for the terrain stage of the running
// projection (no running projection: nothing).
void mark_projection_grid();
// The running projection's copy of the race filter and immune race (0 none).
uint32_t running_projection_race_filter();
int running_projection_immune_race();
// The running projection's monster-stage counters, for the stage itself.
struct projection_counters {
    int32_t monsters_hit = 0;
    int32_t hit_y = 0;
    int32_t hit_x = 0;
    int32_t scream_count = 0;
};
projection_counters* running_projection_counters();

// The player's dodge of a monster's bolt; on a dodge the target moves to the
// point reflected through it.
bool player_sidesteps_bolt(int monster, int source_y, int source_x, int* target_y, int* target_x);

// Saving throw of a monster against effect 1 slow, 2 confuse, 3 stun,
// 4 frighten, 5 turn, 6 sleep, 7 polymorph; options 1 learn the blocking
// flag, 2 write the refusal into the note.
bool monster_effect_takes_hold(int effect, int monster, int power, char* note, int note_size, int options);
