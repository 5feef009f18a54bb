#pragma once
// The character's title, chosen from the skills raised most, and the fame word.

#include <cstdint>

constexpr int TITLE_GROUP_COUNT = 31;  // group 0 is the plain "Adventurer"

// The title for the current character, at most width characters where it
// can be shortened; with special, wizard mode and a won game have their own.
// Stores the group in player->title_group (special titles leave it alone).
// The text lives in the formatter's shared buffer.
const char* choose_player_title(int width, bool special, bool quote);

// Picks entry ((count - 1) x level + 25) / 100 of the table and shapes it: the
// male or female form, " of " compacted when too wide, '#' quoted or dropped.
const char* pick_title(int level, const char* const* table, int count, bool quote, int width);

// The titles of group 1..30 (row 0 is empty) and their counts.
extern const char* const* const title_tables[TITLE_GROUP_COUNT];
extern const int title_table_sizes[TITLE_GROUP_COUNT];

// The fame word and its colour.
void fame_description(uint8_t* colour, const char** text);
