#pragma once
// The lingering spell effects of the level: the record, its flags and kinds,
// and the list of slots.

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

// Frees every slot and forgets every listed grid (a new level).
void wipe_effect_list();
