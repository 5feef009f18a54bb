#pragma once
// The limits file: the sizes of every data array and level list.

#include <cstdint>

// One record, 32 bytes in the cache. The letter of each field's "M:" line
// is given beside it.
struct size_limits_record {
    uint32_t text_bytes = 0;      // T: text buffer of every data file
    uint32_t name_bytes = 0;      // N: name buffer of every data file
    uint16_t features = 0;        // F
    uint16_t object_kinds = 0;    // K
    uint16_t artifacts = 0;       // A (random artifacts from 210 up)
    uint16_t ego_items = 0;       // E
    uint16_t monster_races = 0;   // R
    uint16_t vaults = 0;          // V
    uint16_t quests = 0;          // Q
    uint16_t effects = 0;         // X: lingering-effect slots
    uint16_t traps = 0;           // x: trap slots
    uint16_t objects = 0;         // O: level object slots
    uint16_t monsters = 0;        // M: level monster slots
    uint16_t flavors = 0;         // L
};

constexpr uint16_t LIMITS_RECORD_SIZE = 32;

// Bounds the field widths of the other records impose on the limits.
constexpr uint16_t LIMITS_MAX_FEATURES = 256;      // cave_feat and mimic are 8-bit
constexpr uint16_t LIMITS_MAX_EGO_ITEMS = 256;     // ego_idx is 8-bit
constexpr uint16_t LIMITS_FIRST_RANDOM_ARTIFACT = 210;
constexpr uint16_t LIMITS_MAX_ARTIFACTS = 256;     // artifact_idx is 8-bit
constexpr uint16_t LIMITS_MAX_EFFECTS = 256;       // effect grids hold 8 bits
constexpr uint16_t LIMITS_MIN_MONSTER_RACES = 769; // the final foes are 767 and 768
// Object slots, kinds and flavors are named by 16-bit signed indices (a floor
// object also by its negated slot); slot 0 of the list is never used.
constexpr uint16_t LIMITS_MAX_INDEXED = 32767;
constexpr uint16_t LIMITS_MIN_OBJECTS = 2;

// The limits in force, copied from the limits file once it is loaded.
extern size_limits_record size_limits;
