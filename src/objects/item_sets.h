#pragma once
// Item sets: artifacts that, worn together, get extra bonuses and properties.

#include <array>
#include <cstddef>
#include <cstdint>

// One piece of a set: an artifact and what the set adds to it.
struct item_set_piece {
    uint8_t artifact;
    int16_t to_skill;
    int16_t to_deadliness;
    int16_t to_armor;
    int16_t base_armor;
    uint8_t dice_count;
    uint8_t dice_sides;
    int16_t pval1;
    int16_t pval2;
    int16_t pval3;
    uint32_t pval1_flags;
    uint32_t pval2_flags;
    uint32_t pval3_flags;
    uint32_t flags1;
    uint32_t flags2;
    uint32_t flags3;
};

constexpr int ITEM_SET_PIECES = 2;
struct item_set {
    const char* name;
    uint8_t piece_count;
    const char* description;  // shown by the object information screen
    std::array<item_set_piece, ITEM_SET_PIECES> pieces;
};

// Set 0 is a placeholder without pieces.
constexpr int ITEM_SET_COUNT = 10;
extern const std::array<item_set, ITEM_SET_COUNT> item_set_table;

// Start-up: gives every artifact that is a piece of a set its set number.
void fill_artifact_item_sets();

// Every piece of the set is worn.
bool set_fully_worn(int set);
// Applies the bonuses to every worn piece not yet boosted; "The %s set is
// complete!" when any was.
void grant_set_bonuses(int set);
// Puts every worn piece back to its artifact's values and removes the added
// bits; returns, in the caller's buffer, "The %s set is no longer complete."
// when a bonus was removed, else the empty text.
const char* revoke_set_bonuses(int set, char* buffer, size_t size);
// Grants every fully worn set (after loading a game).
void refresh_worn_sets();
