/*
 * Draws the list of fully visible, undisguised monsters, one line per race, and can place the
 * nearby objects beside or below it. A first pass over the monster slots counts each race; a
 * second walks the counts in race order and prints symbol, name and number. The row and column
 * advance as lines are printed, and their final values decide where the objects go. The counts
 * live in a shared buffer reset on each call, so two calls must not overlap.
 */
#include "monsters/visible_list.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/format.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/monster_list.h"
#include "objects/nearby_objects.h"
#include "state/player_record.h"

namespace {

constexpr uint8_t WHITE = 1, SLATE = 2, RED = 4, LIGHT_PURPLE = 10, LIGHT_RED = 12, LIGHT_BLUE = 14;
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");

// Kept between calls, so that drawing the list allocates nothing.
std::vector<uint16_t> race_counts;

uint8_t colour_of(int race) {
    const bool unique = (monster_kind_list[race].gen_flags & UNIQUE) != 0;
    const monster_memory& l = monster_memory_list[race];
    // A recorded death outranks the rest, so a unique with one shows red, not purple.
    if (l.deaths) return unique ? RED : LIGHT_RED;
    if (unique) return LIGHT_PURPLE;
    return l.sightings < 2 ? LIGHT_BLUE : WHITE;
}

}  // namespace

void show_visible_monsters(int row, int col, bool with_objects) {
    int width = 0, height = 0;
    terminal_get_size(&width, &height);
    if (height < 2 || width < 3) return;
    if (row == 0 && col == 0) {
        terminal_clear();
        if (player->counter_hallucinating) {
            put_text_colored(LIGHT_PURPLE, "You can't believe what you are seeing!  It's like a dream!", 0, 0);
            terminal_refresh();
            return;
        }
    }
    const int w = subwindow_column_width(width);
    // With either list missing this is 0, so every monster is skipped and neither list is read.
    const int races = monster_kind_list && monster_memory_list ? size_limits.monster_races : 0;
    race_counts.resize(static_cast<size_t>(std::max(races, 0)));
    std::fill(race_counts.begin(), race_counts.end(), 0);
    int total = 0;
    for (int i = 1; monster_list && i < monster_list_size; i++) {
        const dungeon_monster& m = monster_list[i];
        if (m.race <= 0 || m.race >= races || m.visibility != 2 || (m.status & monster_status.disguised)) continue;
        uint16_t& n = race_counts[static_cast<size_t>(m.race)];
        // The count stops at 65535 instead of wrapping to 0, which would drop the race from the
        // list.
        if (n < UINT16_MAX) n++;
        total++;
    }

    if (total == 0) {
        put_line_colored(SLATE, "You see no monsters.", row, col);
    } else {
        char text[128];
        format_bounded(text, sizeof text, "You can see %d monster%s:", total, total == 1 ? "" : "s");
        put_line(text, row, col);
        for (int race = 1; race < races; race++) {
            const int n = race_counts[static_cast<size_t>(race)];
            if (!n) continue;
            // A full column continues at row 1 of the next one.
            if (++row >= height) {
                col += w;
                row = 1;
            }
            // Races that no longer fit are left out, though the heading still counts them.
            if (col >= width - w / 2) break;
            const monster_kind& r = monster_kind_list[race];
            const char* name = monster_kind_names ? monster_kind_names + r.name : "";
            if (n == 1) format_bounded(text, sizeof text, "%s", name);
            else format_bounded(text, sizeof text, "%s (x%d)", name, n);
            // Cuts the name to its column: at width 26, 23 characters start two columns in and
            // leave one blank. The clamp keeps the index inside the buffer.
            text[std::clamp(w - 3, 0, static_cast<int>(sizeof text) - 1)] = '\0';
            terminal_put_char(col, row, r.attr, r.char_);
            put_line_colored(colour_of(race), text, row, col + 2);
        }
    }
    if (!with_objects) return;
    int at_row = 0, at_col = w;
    // Objects go beside a list still in the first column if there is room: width 26 needs a window
    // over 39. Otherwise they go below it when more than six rows remain, else in the next column.
    if (!(col == 0 && w * 3 / 2 < width)) {
        if (row + 6 < height) {
            at_row = row + 4;
            at_col = col;
        } else {
            at_col = col + w;
        }
    }
    if (at_col < width - w / 2) show_nearby_objects(at_row, at_col, false);
}
