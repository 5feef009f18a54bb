// The screen display options: three tabs for the sub-windows' contents, the
// screen layout and the rows of the left panel.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "game/option_menus.h"
#include "state/options.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/side_panel.h"
#include "state/window_flags.h"
#include "world/map_draw.h"
#include "world/map_panels.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_SLATE = 2;
constexpr uint8_t COLOR_LIGHT_SLATE = 9;
constexpr uint8_t COLOR_YELLOW = 11;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr char KEY_ESCAPE = 27;
constexpr int TAB_COUNT = 3;
constexpr int FIRST_SUBWINDOW = 2;
// Lower bound of clear_y and clear_x, for the '-' key as well as for the limits worked out in
// layout_tab.
constexpr int CLEAR_LEAST = 2;

enum class tab_result { escape, previous, next };

tab_result tab_key(char k) {
    if (k == '<') return tab_result::previous;
    return tab_result::next;
}

bool tab_switch_key(char k) { return k == '<' || k == '>' || k == '\t'; }

void show_help(const char* link) {
    // The link is a file name and a tag joined by '#'. Afterwards a cleared screen is enough,
    // since the tab loops redraw everything at their top.
    view_text_file(link, nullptr, 0, HELP_MODE_FIND_TAG);
    terminal_clear();
}

int window_width() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    // The offset counts twice, for the left and the right margin: 100 columns with an offset of 10
    // leave 80. Without a terminal nothing is taken off.
    return w - (current_terminal ? 2 * current_terminal->offset_col : 0);
}

// ---- Windows ----

tab_result windows_tab(bool* changed) {
    // Maps a row of the table to a bit number, leaving out bits without a name. If bits 0 and 3
    // alone were named, row 1 would stand for bit 3 and its mask would be 8.
    std::array<int, WINDOW_FLAG_BITS> flags{};
    int flag_count = 0;
    for (int bit = 0; bit < WINDOW_FLAG_BITS; bit++)
        if (window_flag_is_named(bit)) flags[flag_count++] = bit;
    // A copy to compare with at the end, so that a flag set and then taken back counts as no
    // change.
    const auto before = std::to_array(player_settings.window_flags);
    int column = FIRST_SUBWINDOW;
    int row = 0;
    tab_result result = tab_result::escape;
    for (;;) {
        terminal_clear();
        draw_options_tab_header(0, 0);
        put_text("Window flags (<dir> to move, 't' to toggle, or ESC)", 1, 0);
        for (int w = FIRST_SUBWINDOW; w < SETTINGS_WINDOW_COUNT; w++) {
            const int k = w - FIRST_SUBWINDOW;
            char head[8];
            format_bounded(head, sizeof head, "Win-%d", k + 1);
            // The headings alternate between two lines, as "Win-1" is five characters wide and the
            // columns are five apart; on one line they would run together.
            put_text_colored(w == column ? COLOR_LIGHT_BLUE : COLOR_WHITE, head, 2 + (k % 2), 25 + 5 * k - 2);
        }
        for (int i = 0; i < flag_count; i++) {
            const uint8_t colour = i == row ? COLOR_LIGHT_BLUE : COLOR_WHITE;
            // Cut before the first window's column.
            char name[32];
            format_bounded(name, sizeof name, "%-24.24s", window_flag_names[flags[i]]);
            put_text_colored(colour, name, 5 + i, 0);
            for (int w = FIRST_SUBWINDOW; w < SETTINGS_WINDOW_COUNT; w++) {
                const bool set = player_settings.window_flags[w] & (1u << flags[i]);
                put_text_colored(w == column && i == row ? COLOR_LIGHT_BLUE : COLOR_WHITE, set ? "X" : ".", 5 + i,
                                 25 + 5 * (w - FIRST_SUBWINDOW));
            }
        }
        set_cursor_position(5 + row, 25 + 5 * (column - FIRST_SUBWINDOW));
        char k = static_cast<char>(read_key(0));
        bool shifted = false;
        map_direction_key(&k, DIRECTION_ORTHOGONAL_LETTERS, &shifted);
        if (k == KEY_ESCAPE) break;
        if (tab_switch_key(k)) {
            result = tab_key(k);
            break;
        }
        const int windows = SETTINGS_WINDOW_COUNT - FIRST_SUBWINDOW;
        if (k == '4' || k == '6') {
            // Left is a step of windows - 1 instead of -1, which keeps the remainder from going
            // negative. With six columns, '4' on the first gives (0 + 5) % 6 = 5, the last.
            const int step = k == '4' ? windows - 1 : 1;
            column = FIRST_SUBWINDOW + (column - FIRST_SUBWINDOW + step) % windows;
        } else if (k == '8' || k == '2') {
            if (flag_count > 0) row = (row + (k == '8' ? flag_count - 1 : 1)) % flag_count;
        } else if (k == '?') {
            show_help("options.txt#window flags:");
        } else if (column < FIRST_SUBWINDOW) {
            bell_with_message("Cannot set main window flags!");
        } else if (flag_count > 0) {
            const uint32_t bit = 1u << flags[row];
            uint32_t& set = player_settings.window_flags[column];
            // A window holds one flag at a time: the chosen bit replaces whatever was set, and
            // choosing it again when it stands alone clears the window's flags.
            set = set == bit ? 0 : bit;
        }
    }
    bool any = false;
    // Changed windows are wiped, so that old content does not stay behind, and their new flags are
    // marked as pending. A window whose flags are now 0 is merely wiped.
    for (int w = FIRST_SUBWINDOW; w < SETTINGS_WINDOW_COUNT; w++) {
        if (player_settings.window_flags[w] == before[w]) continue;
        any = true;
        *changed = true;
        term_window* t = terminal_windows[w];
        if (!t || !t->initialised) continue;
        terminal_activate(t);
        terminal_clear();
        terminal_refresh();
        player->pending_window |= player_settings.window_flags[w];
    }
    if (any) {
        // The loop above can leave a sub-window active; drawing has to go back to the main window
        // before anything else is written.
        if (terminal_windows[0]) terminal_activate(terminal_windows[0]);
        refresh_subwindows();
    }
    return result;
}

// ---- Layout ----

struct layout_row {
    const char* name;
    const char* description;
};
// The order is fixed by the code that uses the index: rows 0 and 1 are the yes/no options, row 2
// is clear_y and row 3 clear_x. explain_layout_row and the keys in layout_tab rely on it.
constexpr layout_row layout_rows[] = {
    {"more_tall_display", "Show more things (like text) in tall display"},
    {"map_display_precise_fit", "Show the largest map the screen will allow"},
    {"clear_y", "Minimum vertical view distance"},
    {"clear_x", "Minimum horizontal view distance"},
};
constexpr int LAYOUT_ROW_COUNT = 4;

void explain_layout_row(int row, int max_y, int max_x) {
    char text[1024];
    switch (row) {
    case 0:
        copy_bounded(text,
                     "Various interfaces, such as stores, lists, and help, appear in the tall (46+ row) display.  "
                     "This option is most helpful to those with large screens.",
                     sizeof text);
        break;
    case 1:
        format_bounded(text, sizeof text,
                       "The dungeon is laid out in %dx%d blocks; detection and panel shifting work the same way.  "
                       "If you choose to make the map fit precisely, you may (depending on your screen size) see "
                       "more of the dungeon, but you may also notice a slightly less clean appearance and find it "
                       "less easy to keep track of detected areas.",
                       11, 11);
        break;
    case 2:
        format_bounded(text, sizeof text,
                       "The maximum vertical view for the way you have currently set up the screen is %d.\n\n     "
                       "The traditional vertical view is 2.  If you can display at least %d map rows, about three "
                       "or four below the maximum works well.  If you set the view to the maximum, the map will "
                       "center around the player every move.",
                       max_y, 33);
        break;
    default:
        format_bounded(text, sizeof text,
                       "The maximum horizontal view for the way you have currently set up the screen is %d.\n\n     "
                       "The traditional horizontal view is 4.  If you can display at least %d map columns, about "
                       "three or four below the maximum works well.  If you set the view to the maximum, the map "
                       "will center around the player every move.",
                       max_x, 44);
        break;
    }
    set_cursor_position(10, 9);
    wrap_text_indented(text, 5, window_width() - 5);
}

tab_result layout_tab(bool* changed) {
    // The limits keep the player this far from the panel's edges; at least
    // the least allowed value, so that the range never turns over.
    const int max_y = std::max((map_view_rows - panel_step_down()) / 2, CLEAR_LEAST);
    // Worked out like the rows: 100 columns with a step of 50 leave (100 - 50) / 2 = 25. A map no
    // wider than its step would give 0 or less, hence the lower bound.
    const int max_x = std::max((map_view_cols - panel_step_across()) / 2, CLEAR_LEAST);
    if (clear_y > max_y) clear_y = static_cast<int16_t>(max_y);
    if (clear_x > max_x) clear_x = static_cast<int16_t>(max_x);
    int row = 0;
    tab_result result = tab_result::escape;
    for (;;) {
        terminal_clear();
        draw_options_tab_header(0, 1);
        put_text("Screen Layout (RET to advance, y/n to set, '+/-' to adjust number, or ESC) ", 1, 0);
        for (int i = 0; i < LAYOUT_ROW_COUNT; i++) {
            char line[128];
            if (i < 2) {
                const bool on = i == 0 ? more_tall_display : map_display_precise_fit;
                format_bounded(line, sizeof line, "%-46s: %s   (%s)", layout_rows[i].description, on ? "yes" : "no ",
                               layout_rows[i].name);
            } else {
                format_bounded(line, sizeof line, "%-46s: %2d    (%s)", layout_rows[i].description,
                               i == 2 ? clear_y : clear_x, layout_rows[i].name);
            }
            put_line_colored(i == row ? COLOR_LIGHT_BLUE : COLOR_WHITE, line, 2 + i, 0);
        }
        for (int r = 9; r <= 18; r++) clear_row(r);
        explain_layout_row(row, max_y, max_x);
        // Column 48 is where the value begins: 46 for the padded description and two for the colon
        // and space.
        set_cursor_position(2 + row, 48);
        const char k = static_cast<char>(read_key(0));
        if (k == KEY_ESCAPE) break;
        if (tab_switch_key(k)) {
            result = tab_key(k);
            break;
        }
        // Null on the yes/no rows, which makes '+' and '-' do nothing there; most then holds max_x
        // but is not read.
        int16_t* number = row == 2 ? &clear_y : row == 3 ? &clear_x : nullptr;
        const int most = row == 2 ? max_y : max_x;
        switch (k) {
        case '8':
        case 'k': row = (row + LAYOUT_ROW_COUNT - 1) % LAYOUT_ROW_COUNT; break;
        case '2':
        case ' ':
        case '\r':
        case '\n':
        case 'j': row = (row + 1) % LAYOUT_ROW_COUNT; break;
        case 'y':
        case 'Y':
        case '6':
        case 'l':
        case 'n':
        case 'N':
        case '4':
        case 'h': {
            // '6' and 'l' answer yes like 'y', '4' and 'h' no like 'n'. On a number row flag is
            // null, so the key just moves on to the next row.
            const uint8_t on = (k == 'y' || k == 'Y' || k == '6' || k == 'l') ? 1 : 0;
            uint8_t* flag = row == 0 ? &more_tall_display : row == 1 ? &map_display_precise_fit : nullptr;
            if (flag && *flag != on) {
                *flag = on;
                *changed = true;
            }
            row = (row + 1) % LAYOUT_ROW_COUNT;
            break;
        }
        case '-':
        case '_':
            if (number && *number > CLEAR_LEAST) {
                (*number)--;
                *changed = true;
            }
            break;
        case '=':
        case '+':
            if (number && *number < most) {
                (*number)++;
                *changed = true;
            }
            break;
        case '?': show_help("options.txt#screen layout:"); break;
        default: bell_with_message("Illegal command for Screen options!"); break;
        }
    }
    return result;
}

// ---- Left panel ----

bool kind_named(int kind) {
    // Kind 0 marks an empty slot. A slot with a kind out of range or without a name counts as
    // empty as well, and the range is tested before the name is looked up.
    return kind > 0 && kind < STATUS_ITEM_KIND_COUNT && status_row_kind_names[kind][0] != '\0';
}

// Blank lines and the closest monster's health may stand on several rows.
bool kind_single_use(int kind) { return kind != STATUS_ITEM_BLANK && kind != STATUS_ITEM_CLOSEST_HEALTH; }

// What the left panel tab keeps while it is open. The choices themselves are not copied: the keys
// edit status_row_kinds directly, so leaving with Escape does not undo them.
struct panel_state {
    std::array<int, STATUS_ITEM_KIND_COUNT> kinds{};  // the kinds offered, in order
    int kind_count = 0;
    int rows = 0;  // rows of the panel that may be set
    // Which side the keys act on: false the kinds offered, true the rows of the panel.
    bool right = false;
    int left_cursor = 0;
    int right_cursor = 0;
};

// Kinds that may repeat are never used up. Slots from s.rows on are not looked at.
bool kind_used(const panel_state& s, int kind) {
    if (!kind_single_use(kind)) return false;
    for (int i = 0; i < s.rows; i++)
        if (status_row_kinds[i] == kind) return true;
    return false;
}

// The next offered kind from the cursor in the step's direction that is not used.
void step_left_cursor(panel_state& s, int step) {
    // The tries are bounded, so with every kind used the cursor goes once round and ends where it
    // began. Adding kind_count keeps a step back from going negative: from 0 of 5, (0 - 1 + 5) % 5
    // = 4.
    for (int n = 0; n < s.kind_count; n++) {
        s.left_cursor = (s.left_cursor + step + s.kind_count) % s.kind_count;
        if (!kind_used(s, s.kinds[s.left_cursor])) return;
    }
}

// Moves the cursor off a kind that has just been placed, or was already on the panel when the tab
// opened; otherwise it stays.
void settle_left_cursor(panel_state& s) {
    if (s.kind_count > 0 && kind_used(s, s.kinds[s.left_cursor])) step_left_cursor(s, 1);
}

int first_empty_row(const panel_state& s) {
    for (int i = 0; i < s.rows; i++)
        if (!kind_named(status_row_kinds[i])) return i;
    return -1;
}

void draw_left_panel(const panel_state& s) {
    terminal_clear();
    draw_options_tab_header(0, 2);
    put_text("Left Panel (<dir> to move, Return to set/unset, +/- to swap, !, or ESC)", 1, 0);
    put_text("Available Displays", 2, 1);
    put_text("Displays Shown on Left Panel", 2, 41);
    put_text_colored(COLOR_LIGHT_SLATE, std::string(static_cast<size_t>(window_width()), '=').c_str(), 3, 0);
    // The divider has to reach the longer column, and the right one has an extra line below its
    // rows: 5 kinds and 10 rows take it from 4 to 14.
    const int last = 4 + std::max(s.kind_count, s.rows + 1);
    for (int r = 4; r < last; r++) put_text("|", r, 39);
    for (int i = 0; i < s.kind_count; i++) {
        const int kind = s.kinds[i];
        uint8_t colour = kind_used(s, kind) ? COLOR_SLATE : COLOR_WHITE;
        if (!s.right && i == s.left_cursor) colour = COLOR_LIGHT_BLUE;
        put_text_colored(colour, status_row_kind_names[kind], 4 + i, 1);
    }
    const int empty = first_empty_row(s);
    for (int i = 0; i < s.rows; i++) {
        const int kind = status_row_kinds[i];
        const bool cursor = s.right && i == s.right_cursor;
        const uint8_t colour = cursor ? COLOR_LIGHT_BLUE : COLOR_WHITE;
        if (kind_named(kind)) {
            put_text_colored(colour, status_row_kind_names[kind], 4 + i, 41);
        } else if (cursor) {
            put_text_colored(colour, " -----", 4 + i, 41);
        } else if (!s.right && i == empty) {
            // Shows where Return would put the kind under the left cursor. No mark appears when
            // the panel is full, as empty is then -1.
            put_text_colored(colour, "  (+)", 4 + i, 41);
        }
    }
    put_text(" - - - - - - - - - - - - -", 4 + s.rows, 41);
    if (s.right) {
        set_cursor_position(4 + s.right_cursor, 41);
    } else {
        set_cursor_position(4 + s.left_cursor, 1);
    }
}

tab_result left_panel_tab(bool* changed) {
    panel_state s;
    for (int kind = 1; kind < STATUS_ITEM_KIND_COUNT; kind++)
        if (kind_named(kind)) s.kinds[s.kind_count++] = kind;
    // The rows below the side panel, at most as many as there are slots.
    s.rows = std::min(status_row_count(), STATUS_ROW_KIND_SLOTS);
    settle_left_cursor(s);
    const bool rogue = option_on(option_id::rogue_like_commands);
    tab_result result = tab_result::escape;
    for (;;) {
        draw_left_panel(s);
        char k = static_cast<char>(read_key(0));
        if (k == KEY_ESCAPE) break;
        if (tab_switch_key(k)) {
            result = tab_key(k);
            break;
        }
        // Turned into digits before the switch, so with these keys in use 'h', 'j', 'k' and 'l' no
        // longer jump to a kind by its first letter.
        if (rogue) {
            if (k == 'h') k = '4';
            else if (k == 'l') k = '6';
            else if (k == 'k') k = '8';
            else if (k == 'j') k = '2';
        }
        switch (k) {
        case '4': s.right = false; break;
        case '6': s.right = true; break;
        case '8':
        case '2': {
            const int step = k == '8' ? -1 : 1;
            if (s.right) {
                if (s.rows > 0) s.right_cursor = (s.right_cursor + step + s.rows) % s.rows;
            } else {
                step_left_cursor(s, step);
            }
            break;
        }
        case '+':
        case '=':
        case '-': {
            if (!s.right || s.rows == 0) break;
            // '-' swaps with the row above and '+' with the one below, and the cursor goes along
            // with the moved row. At either end nothing happens, in contrast to the wrapping
            // cursor keys.
            const int other = s.right_cursor + (k == '-' ? -1 : 1);
            if (other < 0 || other >= s.rows) break;
            std::swap(status_row_kinds[s.right_cursor], status_row_kinds[other]);
            s.right_cursor = other;
            *changed = true;
            break;
        }
        case '!': {
            const auto before = status_row_kinds;
            int to = 0;
            // Closes the gaps and keeps the order: with kinds 5 and 7 named, 5, 0, 7, 0 becomes 5,
            // 7, 0, 0. The index to is never ahead of from, so no slot is overwritten before it is
            // read.
            for (int from = 0; from < s.rows; from++)
                if (kind_named(status_row_kinds[from])) status_row_kinds[to++] = status_row_kinds[from];
            for (int i = to; i < s.rows; i++) status_row_kinds[i] = 0;
            if (status_row_kinds != before) *changed = true;
            break;
        }
        case 'y':
        case 'n':
        case '\r':
        case '\n':
        case ' ':
        case 't':
            if (s.right) {
                if (s.rows > 0 && status_row_kinds[s.right_cursor] != 0) {
                    status_row_kinds[s.right_cursor] = 0;
                    *changed = true;
                }
                settle_left_cursor(s);
            } else if (s.kind_count > 0) {
                const int kind = s.kinds[s.left_cursor];
                const int row = first_empty_row(s);
                // With no empty row, or a kind already placed, the key does nothing.
                if (row >= 0 && !kind_used(s, kind)) {
                    status_row_kinds[row] = static_cast<uint8_t>(kind);
                    *changed = true;
                    settle_left_cursor(s);
                }
            }
            break;
        case '?': show_help("options.txt#Customized left panel rows :"); break;
        default: {
            const uint8_t c = static_cast<uint8_t>(k);
            // A letter jumps to the next unused kind whose name begins with it. 'y', 'n' and 't'
            // are taken by the cases above, but their capitals get here and match in lower case.
            if (!s.right && char_has_class(c, CHAR_UPPER | CHAR_LOWER) && s.kind_count > 0) {
                const uint8_t wanted = char_to_lower(c);
                // Starts one past the cursor and tries the cursor's own kind last, so repeating a
                // letter walks through the matches. Without a match the cursor stays and no bell
                // sounds.
                for (int n = 1; n <= s.kind_count; n++) {
                    const int i = (s.left_cursor + n) % s.kind_count;
                    const int kind = s.kinds[i];
                    if (kind_used(s, kind)) continue;
                    if (char_to_lower(static_cast<uint8_t>(status_row_kind_names[kind][0])) != wanted) continue;
                    s.left_cursor = i;
                    break;
                }
                break;
            }
            bell_with_message("Illegal command for Panel options!");
            break;
        }
        }
    }
    return result;
}

}  // namespace

// The order of the names must match the switch in screen_layout_options, since each tab passes its
// own number to have its name lit.
void draw_options_tab_header(int row, int tab) {
    static constexpr struct {
        const char* name;
        int column;
    } tabs[TAB_COUNT] = {{"Windows", 1}, {"Layout", 11}, {"Left Panel", 20}};
    clear_row(row);
    for (int i = 0; i < TAB_COUNT; i++)
        put_text_colored(i == tab ? COLOR_YELLOW : COLOR_SLATE, tabs[i].name, row, tabs[i].column);
    put_text("'<' for previous, '>' for next set of options", row, 33);
}

void screen_layout_options(bool* redraw, bool* recentre) {
    int tab = player->layout_options_tab > 1 ? 2 : player->layout_options_tab;
    bool changed = false;
    for (;;) {
        tab_result r = tab_result::escape;
        switch (tab) {
        case 0: r = windows_tab(&changed); break;
        case 1: r = layout_tab(&changed); break;
        default: r = left_panel_tab(&changed); break;
        }
        if (r == tab_result::escape) break;
        // Going back adds TAB_COUNT - 1 = 2: from tab 0 that gives 2, from tab 2 it gives (2 + 2)
        // % 3 = 1.
        tab = (tab + (r == tab_result::next ? 1 : TAB_COUNT - 1)) % TAB_COUNT;
    }
    // Stored on leaving, so that the menu opens at the same tab next time.
    player->layout_options_tab = static_cast<uint8_t>(tab);
    if (changed) {
        // Set to true or left alone, so the caller has to start them at false; either pointer may
        // be null.
        if (redraw) *redraw = true;
        if (recentre) *recentre = true;
    }
}
