#pragma once
// Lingering spell effects: clouds, the cloud of death, advancing walls and
// dancing fires that act on their own each game turn, and the list of grids
// they currently cover.

#include <cstdint>

struct effect_record {
    uint8_t kind = 0;        // 0 free; 4 lingering cloud, 6 cloud of death, 8 advancing wall, 9 dancing fire
    uint8_t projection = 0;  // projection kind of its strikes
    uint8_t y = 0;
    uint8_t x = 0;
    int16_t target_y = 0;
    int16_t target_x = 0;
    int8_t countdown = 0;    // game turns to the next activation
    int8_t interval = 0;
    uint8_t age = 0;         // activations so far; 250 ends it early
    uint8_t lifetime = 0;
    int16_t power = 0;
    int16_t radius = 0;
    uint8_t source = 0;      // effect_source_code of its strikes, 0 unchanged; not saved
    uint16_t flags = 0;      // effect_flags
};

struct effect_flag_bits {
    uint16_t strikes_player = 0x1;
    uint16_t evil_only = 0x2;
    uint16_t player_is_caster = 0x4;
    uint16_t redraw_in_view = 0x8;
    uint16_t started = 0x8000;
};
inline constexpr effect_flag_bits effect_flags{};

constexpr int EFFECT_LINGERING_CLOUD = 4;
constexpr int EFFECT_CLOUD_OF_DEATH = 6;
constexpr int EFFECT_ADVANCING_WALL = 8;
constexpr int EFFECT_DANCING_FIRE = 9;
constexpr int EFFECT_AGE_ENDED = 250;
// Entries of effect_grid_list in use at most (the list has room for one more).
constexpr int EFFECT_GRID_LIMIT = 1499;

// size_limits.effects slots; null until allocated.
extern effect_record* effect_list;
extern int16_t effect_grid_count;

// Allocates the slots zero-filled (freeing earlier ones); the grid list is
// emptied.
void allocate_effect_list();
void free_effect_list();
// Frees every slot and forgets every listed grid (a new level).
void wipe_effect_list();

// The first free slot, cleared; -1 when none.
int effect_alloc_slot();
// The effect listed last on the grid, or -1 (which clears the grid's mark).
int effect_at_grid(int y, int x);
// That effect's projection kind, or -1.
int effect_type_at_grid(int y, int x);
// One strike of the effect on the grid: 1 struck, 0 its terrain stops projections.
int effect_strike_grid(int effect, int y, int x);
// One game turn of every effect.
void process_effects();

// Points the map's and the monster module's effect hooks at the routines above.
void install_effect_hooks();
