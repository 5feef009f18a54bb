/*
 * Draws the lists of pack, equipment and floor objects, and words what each inventory slot is used
 * for. The overlays (show_pack_list, show_equip_list, show_floor_list) first fill an array of
 * list_row and track the longest name, and only then call draw_rows, because the width of every
 * row depends on that length. The sub-window views draw slot by slot at fixed columns. Both ways
 * compose a line in row_cells before writing it, and both read the shared inventory, the options
 * and item_passes_tester.
 */
#include "objects/object_lists.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/numeric.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "state/object_visuals.h"
#include "objects/pack.h"
#include "state/char_tables.h"
#include "state/player_record.h"

namespace {

constexpr int COLOUR_WHITE = 1;
constexpr int COLOUR_SLATE = 2;
constexpr int COLOUR_BLUE = 6;
constexpr int COLOUR_LIGHT_SLATE = 9;
constexpr int COLOUR_LIGHT_BLUE = 14;
constexpr int NAME_SIZE = 256;
constexpr int MAX_ROWS = 24;

// A kind index of 0 marks an empty slot.
bool live(const object_entry& o) { return o.k_idx != 0; }

bool too_heavy(int slot)
{
    const object_entry& o = inventory[slot];
    if (!live(o)) return false;
    const int index = std::clamp<int>(player->stat_table_index[STAT_STR], 0, STAT_TABLE_SIZE - 1);
    // The table is in whole pounds and the weight in tenths, and the division drops the fraction:
    // with a limit of 15, a weight of 159 is still fine and 160 is too heavy.
    return stat_adj_weapon_weight[index] < o.weight / 10;
}

bool holds_essences()
{
    for (uint8_t n : player->essences) {
        if (n) return true;
    }
    return false;
}

int screen_width()
{
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return w;
}

int screen_height()
{
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return h;
}

// The mask keeps the index between 0 and 127.
uint8_t type_colour(const object_entry& o) { return tval_colors[o.tval & 127]; }

// The label shows how much is known of the object, with the strongest knowledge tested first:
// fully known, then identified or of a kind the player is aware of, then neither.
uint8_t label_colour(const object_entry& o)
{
    if (o.knowledge & object_knowledge.fully_known) return COLOUR_LIGHT_BLUE;
    const object_kind* k = object_kind_of(o);
    if (object_is_known(o) || (k && (k->memory & object_memory.aware))) return COLOUR_WHITE;
    return COLOUR_LIGHT_SLATE;
}

// "%3d.%1d" of a weight in tenths of a pound, in the unit the options ask for.
int32_t shown_weight(const object_entry& o)
{
    // This is the weight of the whole stack: 40 pieces of 5 tenths give 200, shown as 20.0 lb.
    const int32_t total = static_cast<int32_t>(o.weight) * o.quantity;
    return option_on(option_id::use_metric) ? tenths_pounds_to_kilograms(total) : total;
}

void weight_text(char* buffer, size_t size, int32_t tenths)
{
    format_bounded(buffer, size, option_on(option_id::use_metric) ? "%3d.%1d kg" : "%3d.%1d lb",
                   static_cast<int>(tenths / 10), static_cast<int>(tenths % 10));
}

// One row of an overlay.
struct list_row {
    char label;              // 0: a blank row
    uint8_t label_colour;
    char name[NAME_SIZE];
    uint8_t name_colour;
    const char* slot_text;   // equipment labels, or null
    int32_t weight;          // -1: none
};

// A row is composed in full and then written in runs of one colour, so that
// drawing an unchanged list again changes no cell.
struct row_cells {
    char chars[NAME_SIZE];
    uint8_t colours[NAME_SIZE];
    int length = 0;
    // Resets the whole row for reuse. The length stops at NAME_SIZE - 1 so that a run covering the
    // full row still leaves room for its terminator in write.
    void clear(int n) {
        length = std::clamp(n, 0, NAME_SIZE - 1);
        std::memset(chars, ' ', sizeof chars);
        std::memset(colours, COLOUR_WHITE, sizeof colours);
    }
    // Text is clipped at both ends of the row, and a later call overwrites an earlier one, so the
    // order of calls decides what stays visible where fields overlap.
    void put(int at, uint8_t colour, const char* text) {
        for (int i = 0; text[i] && at + i < length; i++) {
            if (at + i < 0) continue;
            chars[at + i] = text[i];
            colours[at + i] = colour;
        }
    }
    // Blanks are written too, so every cell up to length is replaced and nothing of an earlier,
    // longer row shows through.
    void write(int row, int column) const {
        char run[NAME_SIZE];
        for (int i = 0; i < length;) {
            int j = i;
            while (j < length && colours[j] == colours[i]) {
                run[j - i] = chars[j];
                j++;
            }
            run[j - i] = '\0';
            put_text_colored(colours[i], run, row, column + i);
            i = j;
        }
    }
};

void draw_rows(const list_row* rows, int n, int width, bool closing_blank)
{
    const int sw = screen_width();
    // Wider screens move the list to the right: 100 columns give (200 - 160) / 3 = 13, while up to
    // 81 columns it starts at 0.
    const int col = sw > 81 ? std::max(0, (2 * sw - 160) / 3) : 0;
    const int blank_col = std::max(col - 1, 0);
    // One blank cell is kept to the left of the labels when there is room for it, so offset is 1,
    // or 0 when the list starts in column 0.
    const int offset = col - blank_col;
    const bool weights = option_on(option_id::show_weights);
    row_cells cells;
    int row = 1;
    for (int i = 0; i < n; i++, row++) {
        const list_row& r = rows[i];
        // The row takes one cell more than width for that left margin, but never reaches past the
        // right edge of the screen.
        cells.clear(std::min(width + 1, sw - blank_col));
        if (r.label) {
            char label[4];
            format_bounded(label, sizeof label, "%c)", r.label);
            cells.put(offset, r.label_colour, label);
            int name_col = offset + 3;
            if (r.slot_text) {
                char slot[32];
                format_bounded(slot, sizeof slot, "%-14s: ", r.slot_text);
                cells.put(offset + 3, COLOUR_WHITE, slot);
                // The label and its gap take 3 cells and the slot text 16, 14 padded plus ": ", so
                // the name starts at 19.
                name_col = offset + 19;
            }
            if (r.name[0]) cells.put(name_col, r.name_colour, r.name);
            if (weights && r.weight >= 0) {
                char w[24];
                weight_text(w, sizeof w, r.weight);
                // The weight text normally has 8 characters, as in " 12.5 lb", which leaves one
                // blank at the end of its 9 columns. It is put last and so covers the tail of a
                // name that reaches this far.
                cells.put(offset + width - 9, COLOUR_WHITE, w);
            }
        }
        cells.write(row, blank_col);
    }
    // The blank row sets the list off from what is below it, and is left out when it would fall on
    // the last screen line.
    if (closing_blank && n > 0 && row < screen_height() - 1) {
        cells.clear(std::min(width + 1, sw - blank_col));
        cells.write(row, blank_col);
    }
}

void fill_name(list_row& r, const object_entry& o, int detail, int cut)
{
    format_object_name(r.name, sizeof r.name, &o, 1, detail);
    // The cut is worked out from the screen width and can go below zero on a very narrow one, so
    // it is clamped before it is used as an index.
    const int limit = std::clamp(cut, 0, NAME_SIZE - 1);
    if (static_cast<int>(std::strlen(r.name)) > limit) r.name[limit] = '\0';
}

}  // namespace

const char* describe_slot_short(int slot)
{
    switch (slot) {
    case 24: return too_heavy(24) ? "Just lifting" : "Wielding";
    case 25: return too_heavy(25) ? "Just holding" : "Shooting";
    case 26: return "On left hand";
    case 27: return "On right hand";
    case 28: return "Around neck";
    case 29: return "Light source";
    case 30: return "On body";
    case 31: return "About body";
    // This slot serves either a second weapon or a shield, so the wording depends on what is in
    // it; an empty slot is worded as for a shield.
    case 32: {
        const int t = inventory[32].tval;
        if (live(inventory[32]) && ((t >= 20 && t <= 23) || (t >= 25 && t <= 27))) return "Second weapon";
        return player->shield_on_back ? "On back" : "On arm";
    }
    case 33: return "On head";
    case 34: return "On hands";
    case 35: return "On feet";
    default: break;
    }
    if (slot >= inventory_slot.quiver_first && slot <= inventory_slot.quiver_last) return "In quiver";
    return "In pack";
}

const char* describe_slot_use(int slot)
{
    // The values -1 and -2 are not inventory slots; they stand for the acts of firing and
    // throwing.
    switch (slot) {
    case -1: return "firing";
    case -2: return "throwing";
    case 24: return too_heavy(24) ? "just lifting" : "attacking monsters with";
    case 25: return too_heavy(25) ? "just holding" : "shooting missiles with";
    case 26: return "wearing on your left hand";
    case 27: return "wearing on your right hand";
    case 28: return "wearing around your neck";
    case 29: return "using to light the way";
    case 30: return "wearing on your body";
    case 31: return "wearing on your back";
    case 32:
        if (!live(inventory[32]) || inventory[32].tval != tval.shield) return "also attacking with";
        return player->shield_on_back ? "carrying on your back" : "wearing on your arm";
    case 33: return "wearing on your head";
    case 34: return "wearing on your hands";
    case 35: return "wearing on your feet";
    default: break;
    }
    if (slot >= inventory_slot.quiver_first && slot <= inventory_slot.quiver_last) return "carrying in your quiver";
    return "carrying in your pack";
}

void show_pack_list()
{
    const bool weights = option_on(option_id::show_weights);
    // 4 columns go to the label and margin and 9 to the weight: on 80 columns with weights shown,
    // names are cut at 67 characters.
    const int cut = screen_width() - 4 - (weights ? 9 : 0);
    // The list runs to the last filled slot, so trailing empty slots are left out.
    int last = -1;
    for (int s = 0; s <= inventory_slot.overflow; s++) {
        if (live(inventory[s])) last = s;
    }
    // The array is static and keeps the rows of the last call, so each row is reset before it is
    // filled.
    static list_row rows[MAX_ROWS + 12];
    int n = 0, longest = 0;
    for (int s = 0; s <= last; s++) {
        const object_entry& o = inventory[s];
        if (!item_passes_tester(o)) continue;
        list_row& r = rows[n++];
        r = list_row{};
        // The letter comes from the slot and not from the row, so objects keep their letters when
        // the tester hides others.
        r.label = slot_label(s);
        r.label_colour = label_colour(o);
        fill_name(r, o, 3, cut);
        r.name_colour = type_colour(o);
        r.weight = live(o) ? shown_weight(o) : -1;
        longest = std::max(longest, static_cast<int>(std::strlen(r.name)));
    }
    const int q = player->quiver_pack_slots;
    // The quiver's rows stand for the last q pack slots. They are shown only in an unfiltered
    // list, and only when the rows above have not already run into those slots.
    if (item_filter_show_all && q > 0 && n <= PACK_SLOT_COUNT - q) {
        // The separating blank row needs at least one free slot between the pack and the quiver.
        if (n <= PACK_SLOT_COUNT - 1 - q) rows[n++] = list_row{};
        int load = quiver_total_load();
        for (int s = PACK_SLOT_COUNT - q; s < PACK_SLOT_COUNT && n < MAX_ROWS + 12; s++) {
            list_row& r = rows[n++];
            r = list_row{};
            r.label = slot_label(s);
            r.label_colour = COLOUR_WHITE;
            // Full slots come first and the remainder last: a load of two full slots and 5 more,
            // spread over three slots, shows two full counts and then 5.
            const int shown = std::min(load, QUIVER_LOAD_PER_SLOT);
            load -= shown;
            format_bounded(r.name, sizeof r.name, "(Ready Ammunition) [%d]", shown);
            r.name_colour = COLOUR_BLUE;
            r.weight = -1;
            longest = std::max(longest, static_cast<int>(std::strlen(r.name)));
        }
    }
    const int width = std::max(29, longest + 4 + (weights ? 9 : 0));
    draw_rows(rows, n, width, true);
}

void show_equip_list()
{
    const bool weights = option_on(option_id::show_weights);
    const bool labels = option_on(option_id::show_labels);
    // The slot text takes another 16 columns: on 80 columns with weights and labels both shown, 51
    // are left for the name.
    const int cut = screen_width() - 4 - (weights ? 9 : 0) - (labels ? 16 : 0);
    static list_row rows[MAX_ROWS];
    int n = 0, longest = 0;
    for (int s = inventory_slot.weapon; s <= inventory_slot.quiver_last; s++) {
        const object_entry& o = inventory[s];
        // Empty quiver slots give no row, while empty equipment slots stay in the list if the
        // tester lets them through.
        if (s >= inventory_slot.quiver_first && !live(o)) continue;
        // With no essences held, a pouch that gets this far leaves a blank row. It comes before
        // the tester is asked, so the gap is there in filtered lists too.
        if (s == inventory_slot.pouch && !holds_essences()) {
            rows[n++] = list_row{};
            continue;
        }
        if (!item_passes_tester(o)) continue;
        list_row& r = rows[n++];
        r = list_row{};
        r.label = slot_label(s);
        r.label_colour = label_colour(o);
        fill_name(r, o, 3, cut);
        r.name_colour = type_colour(o);
        r.slot_text = labels ? describe_slot_short(s) : nullptr;
        r.weight = live(o) ? shown_weight(o) : -1;
        longest = std::max(longest, static_cast<int>(std::strlen(r.name)));
    }
    const int width = std::max(29, longest + 5 + (labels ? 16 : 0) + (weights ? 9 : 0));
    draw_rows(rows, n, width, true);
}

void show_floor_list(const int16_t* list, int count, bool include_gold, bool dark)
{
    const bool weights = option_on(option_id::show_weights);
    const int cut = screen_width() - 4 - (weights ? 9 : 0);
    static list_row rows[FLOOR_LIST_MAX];
    int n = 0, longest = 0;
    for (int i = 0; list && i < count && n < FLOOR_LIST_MAX; i++) {
        // Indexes outside the object list, 0 included, are passed over without using up a letter.
        if (!object_list || list[i] <= 0 || list[i] >= object_list_size) continue;
        const object_entry& o = object_list[list[i]];
        if (!live(o)) continue;
        const bool gold = o.tval == tval.gold;
        // With include_gold set, gold is listed without asking the tester; otherwise it has to
        // pass like any other object.
        if (!(gold && include_gold) && !item_passes_tester(o)) continue;
        list_row& r = rows[n];
        r = list_row{};
        // Letters follow the rows shown, not the positions in list: if the second of three objects
        // is filtered out, the third gets 'b'.
        r.label = static_cast<char>('a' + n);
        r.label_colour = COLOUR_WHITE;
        // In the dark the name is asked for at detail 0 and drawn in one colour, so the row does
        // not give away the type by its colour.
        fill_name(r, o, dark ? 0 : 3, cut);
        r.name_colour = dark ? COLOUR_SLATE : type_colour(o);
        r.weight = shown_weight(o);
        longest = std::max(longest, static_cast<int>(std::strlen(r.name)));
        n++;
    }
    const int width = std::max(29, longest + 5 + (weights ? 14 : 0));
    draw_rows(rows, n, width, n >= 1 && n <= 22);
}

namespace {

// The weight field of the sub-window views.
void window_weight(row_cells& cells, const object_entry& o, int w)
{
    if (w < 75 || !option_on(option_id::show_weights) || o.weight == 0) return;
    // From 80 columns on the field is 9 wide and has room for the unit; below that it shrinks with
    // the window, down from 8 at 79 columns.
    const int field = w >= 80 ? 9 : w - 71;
    int32_t total = shown_weight(o);
    if (field >= 6) {
        // The cap keeps the text at five characters: 9999 tenths print as "999.9", and in the
        // narrower fields 999 prints as " 99.9".
        total = std::min<int32_t>(total, 9999);
    } else {
        total = std::min<int32_t>(total, 999);
    }
    char text[24];
    format_bounded(text, sizeof text, "%3d.%1d", static_cast<int>(total / 10), static_cast<int>(total % 10));
    if (field == 9) std::strcat(text, option_on(option_id::use_metric) ? " kg" : " lb");
    cells.put(w - field, COLOUR_WHITE, text);
}

// One object row of a sub-window: label, name, then what the caller adds.
void window_object_row(row_cells& cells, int slot, int w)
{
    const object_entry& o = inventory[slot];
    cells.clear(w);
    // Only the letter depends on the tester. The name is drawn either way, so the window goes on
    // showing everything while a command narrows the choice, and the letters mark what fits.
    if (item_passes_tester(o)) {
        char label[4];
        format_bounded(label, sizeof label, "%c) ", slot_label(slot));
        cells.put(0, COLOUR_WHITE, label);
    }
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, &o, 1, 3);
    cells.put(3, type_colour(o), name);
}

}  // namespace

void refresh_pack_window()
{
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    int last = -1;
    for (int s = 0; s <= inventory_slot.overflow; s++) {
        if (live(inventory[s])) last = s;
    }
    row_cells cells;
    // The row number is the slot number, so gaps in the pack stay visible, and the loop stops at
    // the bottom of the window.
    for (int s = 0; s <= last && s < h; s++) {
        window_object_row(cells, s, w);
        if (live(inventory[s])) window_weight(cells, inventory[s], w);
        cells.write(s, 0);
    }
    // Removes the rows left over from a longer pack; with an empty pack last is -1 and the whole
    // window is cleared.
    clear_rows_from(last + 1);
}

void refresh_equip_window()
{
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    const bool essences = holds_essences();
    row_cells cells;
    for (int s = inventory_slot.weapon; s <= inventory_slot.quiver_last; s++) {
        // Each slot has its own fixed row, which is why a slot that is not drawn is cleared below
        // and not skipped.
        const int row = s - inventory_slot.weapon;
        if (row >= h) break;
        const object_entry& o = inventory[s];
        // The slots up to the feet are drawn even when empty, the pouch only with essences in it,
        // and the others only when filled.
        const bool drawn = s <= inventory_slot.feet || (s == inventory_slot.pouch ? essences : live(o));
        if (!drawn) {
            clear_row(row);
            continue;
        }
        window_object_row(cells, s, w);
        // The slot text is put after the name and covers the part of a long name that runs past
        // column 61.
        if (option_on(option_id::show_labels) && w >= 70) {
            cells.put(61, COLOUR_WHITE, "<--");
            cells.put(65, COLOUR_WHITE, describe_slot_short(s));
        }
        if (live(o)) window_weight(cells, o, w);
        cells.write(row, 0);
    }
    clear_rows_from(INVENTORY_SIZE - inventory_slot.weapon);
}

void toggle_inven_equip_windows()
{
    const uint32_t inven = pending_window.inventory, equip = pending_window.equipment;
    // Window 0 is left alone, and the index must stay within both the window array and the saved
    // settings.
    for (int i = 1; i < TERMINAL_WINDOW_COUNT && i < SETTINGS_WINDOW_COUNT; i++) {
        const term_window* t = terminal_windows[i];
        if (!t || !t->active) continue;
        uint32_t& flags = player_settings.window_flags[i];
        // The else below matters: two separate tests would turn a window just switched to the
        // equipment straight back. A window with both flags set ends up with the equipment only.
        if (flags & inven) {
            flags = (flags & ~inven) | equip;
            // The new view is also marked as pending, since changing the window's flags draws
            // nothing by itself.
            player->pending_window |= equip;
        } else if (flags & equip) {
            flags = (flags & ~equip) | inven;
            player->pending_window |= inven;
        }
    }
}
