#pragma once
// Terrain features of the map, read from the "terrain" data file.

#include <array>
#include <cstdint>

// One terrain feature; 24 bytes in the cache.
struct feature_type {
    uint16_t name = 0;        // offset in feature_names
    uint32_t text = 0;        // offset in feature_texts
    uint8_t mimic = 0;        // the feature whose look this one takes
    uint8_t priority = 0;     // weight on the reduced-scale map
    uint32_t flags = 0;       // terrain_flag bits
    uint8_t default_attr = 0;
    uint8_t default_char = 0;
    uint8_t attr = 0;         // the looks in use (pref files)
    uint8_t char_ = 0;
    uint8_t torch_attr = 0;
    uint8_t torch_char = 0;
    uint8_t dim_attr = 0;
    uint8_t dim_char = 0;
};

constexpr uint16_t FEATURE_RECORD_SIZE = 24;

// Terrain flag bits; a bit's number is its name's position in terrain_flag_names.
enum terrain_flag : uint32_t {
    TF_LOS = 1u << 0,
    TF_PROJECT = 1u << 1,
    TF_PASSABLE = 1u << 2,
    TF_INTERESTING = 1u << 3,
    TF_PERMANENT = 1u << 4,
    TF_NO_SCENT = 1u << 5,
    TF_OBJECT = 1u << 6,
    TF_TRAP = 1u << 7,
    TF_TORCH_ONLY = 1u << 8,  // "XXX9": never set by the data file, only by pref files
    TF_FLOOR = 1u << 16,
    TF_WALL = 1u << 17,
    TF_ROCK = 1u << 18,
    TF_GRANITE = 1u << 19,
    TF_DOOR_ANY = 1u << 20,
    TF_DOOR_CLOSED = 1u << 21,
    TF_SHOP = 1u << 22,
};

// The flag names of the data file, by bit number.
inline constexpr std::array<const char*, 32> terrain_flag_names = {
    "TF_LOS",  "TF_PROJECT", "TF_PASSABLE", "TF_INTERESTING", "TF_PERMANENT", "TF_NO_SCENT",    "TF_OBJECT", "TF_TRAP",
    "XXX9",    "XX10",       "XX11",        "XX12",           "XX13",         "XX14",           "XX15",      "XX16",
    "TF_FLOOR", "TF_WALL",   "TF_ROCK",     "TF_GRANITE",     "TF_DOOR_ANY",  "TF_DOOR_CLOSED", "TF_SHOP",   "XX24",
    "XX25",    "XX26",       "XX27",        "XX28",           "XX29",         "XX30",           "XX31",      "XX32",
};

// The features the code names by number.
struct feature_indices {
    uint8_t unknown = 0;
    uint8_t floor = 1;
    uint8_t up_shaft = 4;
    uint8_t down_shaft = 5;
    uint8_t open_door = 6;
    uint8_t broken_door = 7;
    uint8_t up_staircase = 8;
    uint8_t down_staircase = 9;
    uint8_t lava = 10;
    uint8_t water = 11;
    uint8_t trees = 12;
    uint8_t closed_door = 32;
    uint8_t locked_door = 33;      // 33..39, lock power = index - 32
    uint8_t jammed_door = 40;      // 40..47, level = (index - 32) mod 8
    uint8_t last_jammed_door = 47;
    uint8_t secret_door = 48;
    uint8_t rubble = 49;
    uint8_t magma = 50;
    uint8_t quartz = 51;
    uint8_t magma_hidden_treasure = 52;
    uint8_t quartz_hidden_treasure = 53;
    uint8_t magma_treasure = 54;
    uint8_t quartz_treasure = 55;
    uint8_t granite = 56;
    uint8_t inner_wall = 57;
    uint8_t outer_wall = 58;
    uint8_t solid_wall = 59;
    uint8_t building_wall = 60;
    uint8_t template_permanent_wall = 61;
    uint8_t permanent_wall = 63;
    uint8_t pillar = 64;
    uint8_t golden_pillar = 65;
    uint8_t shop_entrance = 84;    // 84..92, store = index - 84
    uint8_t inn_entrance = 92;
    uint8_t first_wall_like = 50;  // walls, veins and pillars lie at 50 and above
};
inline constexpr feature_indices feat{};

// The loaded features: size_limits.features records (record 0 is the
// unknown grid), with their name and text buffers.
extern feature_type* feature_list;
extern char* feature_names;
extern char* feature_texts;
