#pragma once
// Looks that belong to no data record: the special glyphs and the player's
// symbol by race and specialty group. Pref files ("I:" and "B:" lines) fill them.

#include <array>
#include <cstdint>

#include "state/races.h"

// One look on the map: a colour index and a screen character.
struct glyph_pair {
    uint8_t attr;
    uint8_t chr;
};

constexpr int SPECIAL_GLYPH_COUNT = 7;
constexpr int SPECIAL_GLYPH_SENSED_MONSTER = 2;  // a monster that is sensed but not seen
constexpr int PLAYER_GLYPH_GROUPS = 31;          // specialty groups 0..30 (player_record.title_group)

extern std::array<glyph_pair, SPECIAL_GLYPH_COUNT> special_glyphs;
// [race][specialty group]; used when monster race 0 has no look of its own.
extern std::array<std::array<glyph_pair, PLAYER_GLYPH_GROUPS>, RACE_COUNT> player_glyphs;
