#pragma once
// The colour table every part of the game names its colours by, and the
// lookups that turn colour letters and rich colours into displayable ones.

#include <array>
#include <cstdint>

constexpr int COLOR_TABLE_ROWS = 128;
constexpr int COLOR_NAME_SIZE = 33;  // 32 characters and the terminator
constexpr int BASIC_COLOR_COUNT = 16;

struct color_entry {
    uint8_t letter;               // 0 marks an empty row
    char name[COLOR_NAME_SIZE];
    uint16_t basic_color;         // shown in its place on a 16-colour screen
    uint8_t extra;                // kept and saved; the DOS display ignores it
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

extern std::array<color_entry, COLOR_TABLE_ROWS> color_table;
// How many colours the display shows directly; higher ones use basic_color.
extern int color_count;

// Puts the table and color_count back to their start-up state.
void reset_color_table();

// A colour letter of data and pref files to a colour index: codes of 128 or
// more come back unchanged (negative), 0 and ' ' give 0, unknown letters 1.
int8_t color_letter_to_index(uint8_t c);
// c itself when shown directly, else the low byte of its basic colour.
// Indexes outside the table give White.
uint8_t basic_color_of(int c);
// The basic colour of row c, choosing (and storing) the nearest of 1..15 by
// red, green and blue when the row has none yet. Outside the table: White.
uint8_t nearest_basic_color(int c);
