#pragma once
// The object properties by number, with the essence that pays for each when
// forging and the limits of the bonus properties.
//
// Property numbers: 0..31 the pval properties (bits of object_pval_flags),
// 32..63, 64..95 and 96..127 the bits of flag words 1, 2 and 3; property n is
// bit n mod 32 of its word.

#include <array>
#include <cstdint>

// The kinds of essence by essence_type value (the names of essence_names).
enum essence_kind : uint8_t {
    ESSENCE_ACID = 0,
    ESSENCE_ELEC = 1,
    ESSENCE_FIRE = 2,
    ESSENCE_COLD = 3,
    ESSENCE_POISON = 4,
    ESSENCE_LIGHT = 5,
    ESSENCE_DARK = 6,
    ESSENCE_CONFUSION = 7,
    ESSENCE_FORCE = 8,
    ESSENCE_NEXUS = 9,
    ESSENCE_NETHER = 10,
    ESSENCE_CHAOS = 11,
    ESSENCE_TIME = 12,
    ESSENCE_MAGIC = 13,
    ESSENCE_LIFE = 14,
    ESSENCE_DEATH = 15,
    ESSENCE_KNOWLEDGE = 16,
    ESSENCE_SHIELD = 17,
    ESSENCE_BLESSING = 18,
};

constexpr int OBJECT_PROPERTY_COUNT = 128;
constexpr int PVAL_PROPERTY_COUNT = 32;

struct object_flag_info_row {
    uint8_t essence;        // the essence that pays for the property
    uint8_t cost;           // essences required (for pval properties, per bonus); 0: not forged
    int16_t essence_yield;  // how strongly an object with it draws its essence when a level is built
    const char* name;
};
extern const std::array<object_flag_info_row, OBJECT_PROPERTY_COUNT> object_flag_info;

// The smallest and largest bonus a forged pval property may have.
struct pval_limit {
    uint8_t base;
    uint8_t top;
};
extern const std::array<pval_limit, PVAL_PROPERTY_COUNT> pval_limits;

// The flag word (0 the pval flags, 1..3 flags1..flags3) and bit of a property.
constexpr int property_word(int n) { return n / 32; }
constexpr uint32_t property_bit(int n) { return uint32_t{1} << (n % 32); }
