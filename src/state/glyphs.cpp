#include "state/glyphs.h"

static_assert(RACE_COUNT == 11, "player_glyphs has one row per race");

// Both start empty; the basic pref file gives them their looks.
std::array<glyph_pair, SPECIAL_GLYPH_COUNT> special_glyphs{};
std::array<std::array<glyph_pair, PLAYER_GLYPH_GROUPS>, RACE_COUNT> player_glyphs{};
