#pragma once
// Monster themes: a one-character code turned into a race filter for the
// monster allocator, with a display name.

#include <cstdint>

struct active_monster_theme {
    char symbols[11] = {};      // empty: any symbol
    uint8_t colours[4] = {};    // all 0: any colour
    uint32_t kind_mask = 0;     // monster_kind.kind_flags bits; 0 no test
    uint32_t innate_mask = 0;   // an exact monster_kind.innate_spells value; 0 no test
    bool uniques_allowed = false;
    bool installed = false;     // the filter is the race filter now
};
extern active_monster_theme monster_theme;

constexpr int MONSTER_SYMBOL_NAME_COUNT = 49;
extern const char* const monster_symbol_names[MONSTER_SYMBOL_NAME_COUNT];

// Sets the theme of code (0 clears it and gives "misc"); the name, valid
// until the next call, or null when code '*' found no race. ordered is set
// for themes arranged by level (a few codes leave it alone).
const char* set_monster_theme(int code, int depth, bool* ordered, bool uniques_allowed);
bool monster_theme_filter(int race);

// A template's monster symbol alone, uniques allowed; 'd' and 'D' admit any
// dragon, '&' and 'I' any demon.
void set_symbol_theme(int symbol);
