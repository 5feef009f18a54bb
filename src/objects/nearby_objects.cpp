/*
 * Lists the noticed objects in the player's view inside a sub-window, optionally followed by the
 * visible monsters. show_nearby_objects filters object_list into a local vector with finished
 * names, sorts it through the shared sort hooks, then draws symbol and name row by row, wrapping
 * into further columns. Entries keep their object_list index so the symbol can still be looked up
 * after sorting. The row and column reached by the drawing decide where the monster list goes.
 */
#include "objects/nearby_objects.h"

#include <cstdint>
#include <vector>

#include "core/format.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "monsters/visible_list.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "state/object_visuals.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"

namespace {

constexpr uint8_t COLOUR_WHITE = 1;
constexpr uint8_t COLOUR_SLATE = 2;
constexpr uint8_t COLOUR_LIGHT_PURPLE = 10;
constexpr int NAME_SIZE = 256;

struct listed_object {
    uint8_t type;
    char name[NAME_SIZE];
    uint16_t index;
};

// Higher type values come first. Equal types count as already in order, so they give the sort no
// reason to swap.
bool listed_before(void* u, void*, int a, int b) {
    const listed_object* e = static_cast<const listed_object*>(u);
    return e[a].type >= e[b].type;
}

void swap_listed(void* u, void*, int a, int b) {
    listed_object* e = static_cast<listed_object*>(u);
    const listed_object t = e[a];
    e[a] = e[b];
    e[b] = t;
}

// The map symbol: the flavor's look, but an aware scroll shows its kind's.
void symbol_of(const object_kind& k, uint8_t* attr, uint8_t* ch) {
    const bool aware_scroll = k.tval == tval.scroll && (k.memory & object_memory.aware);
    if (k.flavor > 0 && flavor_list && k.flavor < size_limits.flavors && !aware_scroll) {
        *attr = flavor_list[k.flavor].attr;
        *ch = flavor_list[k.flavor].char_;
    } else {
        *attr = k.attr;
        *ch = k.char_;
    }
}

// Row or column 0 means the object has no place on the map, as with worn gear, whose coordinates
// wield_command zeroes.
bool in_view(const object_entry& o) {
    if (o.grid_y == 0 || o.grid_x == 0 || !cave_info) return false;
    if (o.grid_y >= level_height || o.grid_x >= level_width) return false;
    return (cave_info[o.grid_y][o.grid_x] & cave_flags.in_view) != 0;
}

}  // namespace

int subwindow_column_width(int width) {
    // Adding 20 rounds to the nearest number of 40-wide columns: width 80 gives two of 40, 100
    // gives three of 33, 59 gives one of 59.
    const int columns = (width + 20) / 40;
    return columns > 0 ? width / columns : width;
}

void show_nearby_objects(int row, int column, bool follow_with_monsters) {
    int width = 0, height = 0;
    if (terminal_get_size(&width, &height) != 0 || height < 2 || width < 3) return;
    if (row == 0 && column == 0) {
        // Erased row by row, not cleared: a refresh then sends only the
        // cells that really changed, and none when nothing did.
        for (int y = 0; y < height; y++) terminal_erase(0, y, width);
        if (player->counter_hallucinating) {
            put_text_colored(COLOUR_LIGHT_PURPLE, "You can't believe what you are seeing!  It's like a dream!", 0, 0);
            terminal_refresh();
            return;
        }
    }
    const int cw = subwindow_column_width(width);
    // The symbol and a gap take two cells and one stays blank before the next column, so a 40-wide
    // column leaves 37 for the name.
    const int name_room = cw - 3 > 0 ? cw - 3 : 0;

    std::vector<listed_object> list;
    if (object_list && object_list_size > 1) list.reserve(static_cast<size_t>(object_list_size));
    for (int i = 1; object_list && i < object_list_size; i++) {
        const object_entry& o = object_list[i];
        if (o.k_idx == 0 || !object_kind_of(o) || o.holder != 0 || !o.noticed || !in_view(o)) continue;
        listed_object& e = list.emplace_back();
        e.type = o.tval;
        e.index = static_cast<uint16_t>(i);
        name_flavor_override = -1;
        format_object_name(e.name, sizeof e.name, &o, 0, 1);
        e.name[name_room < NAME_SIZE ? name_room : NAME_SIZE - 1] = '\0';
    }

    if (list.empty()) {
        put_text_colored(COLOUR_SLATE, "You see no nearby objects.", row, column);
    } else {
        const int count = static_cast<int>(list.size());
        char header[64];
        format_bounded(header, sizeof header, "You can see %d nearby object%s:", count, count > 1 ? "s" : "");
        put_line_colored(COLOUR_WHITE, header, row, column);
        sort_compare_hook = listed_before;
        sort_swap_hook = swap_listed;
        sort_with_hooks(list.data(), nullptr, count);
        for (const listed_object& e : list) {
            row++;
            if (row >= height) {
                row = 1;
                column += cw;
            }
            // The half-column margin rejects the sliver left by integer division: at width 100
            // columns start at 0, 33 and 66, while 99 fails against the limit of 84.
            if (column >= width - cw / 2) break;
            const object_kind& k = object_kind_list[object_list[e.index].k_idx];
            uint8_t attr = 0, ch = 0;
            symbol_of(k, &attr, &ch);
            terminal_put_char(column, row, attr, ch);
            put_line_colored(tval_colors[e.type & (TVAL_COLOR_COUNT - 1)], e.name, row, column + 2);
        }
    }

    if (!follow_with_monsters) return;
    int monster_row = 0, monster_column = column + cw;
    // Monsters go beside a list that stayed in the first column, else four rows below its end if
    // there is height, else into the next column. The last test drops them when that column would
    // not fit.
    if (column == 0 && cw * 3 / 2 < width) {
        monster_column = cw;
    } else if (row + 6 < height) {
        monster_row = row + 4;
        monster_column = column;
    }
    if (monster_column < width - cw / 2) show_visible_monsters(monster_row, monster_column, false);
}
