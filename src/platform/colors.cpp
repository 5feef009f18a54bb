/*
 * Builds the colour table from 16 fixed colours and answers lookups on it by letter or index. The
 * table and color_count are shared, changeable state, so answers follow their current contents.
 * Rows from color_count up are shown through their basic_color, which nearest_basic_color fills in
 * on demand.
 */
#include "platform/colors.h"

#include <cstring>

struct initial_color {
    char letter;
    const char* name;
    uint8_t red, green, blue;
};

// The position here is the colour's index, so reordering rows would change what stored indexes
// mean.
static constexpr std::array<initial_color, BASIC_COLOR_COUNT> initial_colors = {{
    {'d', "Dark", 0, 0, 0},
    {'w', "White", 255, 255, 255},
    {'s', "Slate", 144, 144, 144},
    {'o', "Orange", 255, 128, 0},
    {'r', "Red", 192, 0, 0},
    {'g', "Green", 0, 128, 0},
    {'b', "Blue", 0, 0, 224},
    {'u', "Umber", 144, 64, 0},
    {'D', "Light Dark", 96, 96, 96},
    {'W', "Light Slate", 192, 192, 192},
    {'v', "Light Purple", 255, 0, 255},
    {'y', "Yellow", 255, 255, 0},
    {'R', "Light Red", 255, 48, 48},
    {'G', "Light Green", 0, 240, 0},
    {'B', "Light Blue", 0, 240, 240},
    {'U', "Light Umber", 192, 128, 64},
}};
static_assert(initial_colors.size() == BASIC_COLOR_COUNT);

static constexpr uint8_t WHITE = 1;

static std::array<color_entry, COLOR_TABLE_ROWS> make_initial_table() {
    std::array<color_entry, COLOR_TABLE_ROWS> t{};
    for (int i = 0; i < COLOR_TABLE_ROWS; i++) {
        color_entry& e = t[i];
        std::memset(&e, 0, sizeof e);
        // Empty rows still point at themselves; drawing turns an unset one white.
        e.basic_color = static_cast<uint16_t>(i);
        if (i < BASIC_COLOR_COUNT) {
            const initial_color& c = initial_colors[i];
            e.letter = static_cast<uint8_t>(c.letter);
            std::memcpy(e.name, c.name, std::strlen(c.name) + 1);
            e.red = c.red;
            e.green = c.green;
            e.blue = c.blue;
        }
    }
    return t;
}

static bool in_table(int c) { return c >= 0 && c < COLOR_TABLE_ROWS; }

std::array<color_entry, COLOR_TABLE_ROWS> color_table = make_initial_table();
int color_count = BASIC_COLOR_COUNT;

void reset_color_table() {
    color_table = make_initial_table();
    color_count = BASIC_COLOR_COUNT;
}

int8_t color_letter_to_index(uint8_t c) {
    if (c >= 128) return static_cast<int8_t>(c);
    // Must come before the search: empty rows have letter 0, so code 0 would otherwise match row
    // 16 of the initial table.
    if (c == 0 || c == ' ') return 0;
    for (int i = 0; i < COLOR_TABLE_ROWS; i++) {
        if (color_table[i].letter != c) continue;
        if (i < color_count) return static_cast<int8_t>(i);
        // The mask keeps the result within 0..127, so it cannot be mistaken for the negative codes
        // returned above.
        return static_cast<int8_t>(color_table[i].basic_color & 0x7F);
    }
    return WHITE;
}

uint8_t basic_color_of(int c) {
    if (!in_table(c)) return WHITE;
    if (c < color_count) return static_cast<uint8_t>(c);
    // Nothing is computed here: an untouched row 20 gives 20 until nearest_basic_color has stored
    // a choice.
    return static_cast<uint8_t>(color_table[c].basic_color & 0xFF);
}

uint8_t nearest_basic_color(int c) {
    if (!in_table(c)) return WHITE;
    color_entry& row = color_table[c];
    // A value below 16 counts as already chosen, so changing the row's red, green or blue
    // afterwards does not trigger a new search.
    if (row.basic_color < BASIC_COLOR_COUNT) return static_cast<uint8_t>(row.basic_color);

    // Dark (0) is never chosen: a rich colour must stay visible on black.
    int best = WHITE;
    long best_distance = -1;
    for (int i = 1; i < BASIC_COLOR_COUNT; i++) {
        const color_entry& b = color_table[i];
        long dr = static_cast<long>(row.red) - b.red;
        long dg = static_cast<long>(row.green) - b.green;
        long db = static_cast<long>(row.blue) - b.blue;
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lower index on a tie. For 100, 100, 100 the initial
        // table gives row 8 (96, 96, 96) at distance 48.
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    row.basic_color = static_cast<uint16_t>(best);
    return static_cast<uint8_t>(best);
}
