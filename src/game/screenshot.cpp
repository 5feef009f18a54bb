/*
 * Turns what the game windows show into a text, forum or HTML document and saves it under the user
 * directory. Cells are read back from the windows, not from the game's map, so the command sets
 * the looks to their defaults, redraws, collects the text and then puts the player's looks back.
 * The tagged forms share one writer that tracks the colour in force; plain text has its own.
 * take_look_snapshot and restore_look_snapshot belong together, the second freeing what the first
 * allocated.
 */
#include "game/screenshot.h"
#include "state/play_state.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "core/lib_paths.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "game/interface_commands.h"
#include "state/options.h"
#include "game/visuals_menu.h"
#include "state/projection_looks.h"
#include "state/object_visuals.h"
#include "platform/codepage.h"
#include "platform/colors.h"
#include "state/player_record.h"
#include "state/glyphs.h"
#include "world/map_draw.h"
#include "state/traps.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr int HELP_SCREENSHOT = 26;
constexpr int NAME_FIELD = 80;
constexpr int MAP_COLUMN = 13;  // the map's first column on the main screen

// What a cell shows, as written to a file.
char32_t file_character(uint8_t code) {
    if (code == 0) return ' ';
    const char32_t u = cp437_to_unicode(code);
    // Unless the option lets other characters through, they are replaced: a u with umlaut, 252, is
    // looked up at 252 - 128 = 124, and anything from 256 up, such as the full block, becomes '?'.
    if (u < 128 || option_on(option_id::xchars_to_file)) return u;
    if (u < 256) {
        const uint8_t plain = ascii_fallback_table[u - 128];
        return plain ? plain : U'?';
    }
    return U'?';
}

// The screen being written: the main window, or the combined page of the
// main window and the map window.
struct screen_page {
    term_window* main = nullptr;
    term_window* map = nullptr;  // set for the combined page
    int width = 0;
    int height = 0;
};

screen_page current_page() {
    screen_page page;
    page.main = terminal_windows[0];
    if (!page.main) return page;
    page.width = page.main->width;
    page.height = page.main->height;
    term_window* map = terminal_windows[1];
    if (map_in_map_window && map && map->initialised) {
        page.map = map;
        // The map lies right of the main window's first 13 columns, with one line of the main
        // window above it and one below: a map of 100 by 40 needs 113 by 42. A main window larger
        // than that sets the size instead.
        page.width = std::max(map->width + MAP_COLUMN, static_cast<int>(page.main->width));
        page.height = std::max(map->height + 2, static_cast<int>(page.main->height));
    }
    return page;
}

// Reads a cell of a window; outside it, a blank.
void window_cell(term_window* t, int x, int y, uint8_t* colour, uint8_t* ch) {
    *colour = COLOR_WHITE;
    *ch = ' ';
    if (!t || x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    // The cell is read from the active terminal, so the window is made active for the read and the
    // former one put back.
    term_window* before = current_terminal;
    terminal_activate(t);
    if (terminal_read_cell(x, y, colour, ch) != 0) {
        *colour = COLOR_WHITE;
        *ch = ' ';
    }
    terminal_activate(before);
}

// On the combined page the first 13 columns, the top line and the last line come from the main
// window, the rest from the map shifted by 13 and 1: page cell (20, 5) is map cell (7, 4). The
// page's last line is the main window's own last line, however tall the page is.
void page_cell(const screen_page& page, int x, int y, uint8_t* colour, uint8_t* ch) {
    if (!page.map) {
        window_cell(page.main, x, y, colour, ch);
    } else if (y > 0 && y < page.height - 1 && x >= MAP_COLUMN) {
        window_cell(page.map, x - MAP_COLUMN, y - 1, colour, ch);
    } else {
        window_cell(page.main, x, y == page.height - 1 ? page.main->height - 1 : y, colour, ch);
    }
}

// The colour the screen shows for a cell: rich colours as their basic
// colour, and one whose basic colour was never chosen as White.
int shown_colour(int colour) {
    const int basic = basic_color_of(colour);
    return basic < BASIC_COLOR_COUNT ? basic : COLOR_WHITE;
}

// The colour must be an index into color_table, as shown_colour returns; the format takes red,
// green and blue in that order.
void append_colour(std::string& out, const char* fmt, int colour) {
    const color_entry& e = color_table[static_cast<size_t>(colour)];
    char tag[64];
    format_bounded(tag, sizeof tag, fmt, int{e.red}, int{e.green}, int{e.blue});
    out += tag;
}

void write_tagged(std::string& out, const screen_page& page, int form) {
    const bool forum = form == SCREENSHOT_FORUM;
    const char* open = forum ? "[color=\"#%02X%02X%02X\"]" : "<font color=\"#%02X%02X%02X\">";
    const char* swap = forum ? "[/color][color=\"#%02X%02X%02X\"]" : "</font><font color=\"#%02X%02X%02X\">";
    const char* close = forum ? "[/color]" : "</font>";
    int current = COLOR_WHITE;
    for (int y = 0; y < page.height; y++) {
        for (int x = 0; x < page.width; x++) {
            uint8_t a = 0, code = 0;
            page_cell(page, x, y, &a, &code);
            const char32_t c = file_character(code);
            const int colour = shown_colour(a);
            // A tag is written when the colour changes on a visible character; blanks keep the
            // colour in force, which saves tags. White, red, green, white gives an opening tag, a
            // swap and a closing tag, so at most one tag is open inside the caller's.
            if (colour != current && c != U' ') {
                if (current == COLOR_WHITE) append_colour(out, open, colour);
                else if (colour == COLOR_WHITE) out += close;
                else append_colour(out, swap, colour);
                current = colour;
            }
            if (forum) append_utf8(out, c);
            else write_html_char(out, c);
        }
        out += '\n';
    }
    // Closes up to two tags: the caller's white one and, when the last text was coloured, the one
    // opened here.
    out += close;
    if (current != COLOR_WHITE) out += close;
}

void write_plain(std::string& out, const screen_page& page) {
    for (int y = 0; y < page.height; y++) {
        for (int x = 0; x < page.width; x++) {
            uint8_t a = 0, code = 0;
            page_cell(page, x, y, &a, &code);
            append_utf8(out, file_character(code));
        }
        out += '\n';
    }
    out += '\n';
}

// The changeable looks of one terrain feature. Of its flags just the torch one is kept, so that
// restoring leaves the rest alone.
struct feature_look {
    uint8_t attr, chr, torch_attr, torch_char, dim_attr, dim_char;
    bool torch_only;
};

}  // namespace

// The lists are copied by position: entry i belongs to entry i of the game's list, so those lists
// must keep their order until the snapshot is restored.
struct look_snapshot {
    std::vector<feature_look> features;
    std::vector<glyph_pair> kinds, races, flavors;
    std::array<std::array<glyph_pair, LOOK_SHAPE_COUNT>, PROJECTION_LOOK_ROWS> projections{};
    std::array<glyph_pair, TRAP_KIND_COUNT> traps{};
    std::array<std::array<glyph_pair, PLAYER_GLYPH_GROUPS>, RACE_COUNT> players{};
    std::array<glyph_pair, SPECIAL_GLYPH_COUNT> specials{};
    std::array<uint8_t, TVAL_COLOR_COUNT> tval_colours{};
};

// The caller owns the result and hands it to restore_look_snapshot, which deletes it. A list that
// is null leaves its vector empty, and restoring then skips it.
look_snapshot* take_look_snapshot() {
    auto* s = new look_snapshot;
    if (feature_list)
        for (int i = 0; i < size_limits.features; i++) {
            const feature_type& f = feature_list[i];
            s->features.push_back({f.attr, f.char_, f.torch_attr, f.torch_char, f.dim_attr, f.dim_char,
                                   (f.flags & TF_TORCH_ONLY) != 0});
        }
    if (object_kind_list)
        for (int i = 0; i < size_limits.object_kinds; i++)
            s->kinds.push_back({object_kind_list[i].attr, object_kind_list[i].char_});
    if (monster_kind_list)
        for (int i = 0; i < size_limits.monster_races; i++)
            s->races.push_back({monster_kind_list[i].attr, monster_kind_list[i].char_});
    if (flavor_list)
        for (int i = 0; i < size_limits.flavors; i++) s->flavors.push_back({flavor_list[i].attr, flavor_list[i].char_});
    s->projections = projection_graphics;
    for (int i = 0; i < TRAP_KIND_COUNT; i++) s->traps[i] = {trap_kind[i].attr, trap_kind[i].chr};
    s->players = player_glyphs;
    s->specials = special_glyphs;
    s->tval_colours = tval_colors;
    return s;
}

void restore_look_snapshot(look_snapshot* s) {
    if (!s) return;
    // The lists are those the snapshot was taken of: nothing in between reloads them.
    for (size_t i = 0; feature_list && i < s->features.size(); i++) {
        feature_type& f = feature_list[i];
        const feature_look& l = s->features[i];
        f.attr = l.attr;
        f.char_ = l.chr;
        f.torch_attr = l.torch_attr;
        f.torch_char = l.torch_char;
        f.dim_attr = l.dim_attr;
        f.dim_char = l.dim_char;
        f.flags = l.torch_only ? (f.flags | TF_TORCH_ONLY) : (f.flags & ~TF_TORCH_ONLY);
    }
    for (size_t i = 0; object_kind_list && i < s->kinds.size(); i++) {
        object_kind_list[i].attr = s->kinds[i].attr;
        object_kind_list[i].char_ = s->kinds[i].chr;
    }
    for (size_t i = 0; monster_kind_list && i < s->races.size(); i++) {
        monster_kind_list[i].attr = s->races[i].attr;
        monster_kind_list[i].char_ = s->races[i].chr;
    }
    for (size_t i = 0; flavor_list && i < s->flavors.size(); i++) {
        flavor_list[i].attr = s->flavors[i].attr;
        flavor_list[i].char_ = s->flavors[i].chr;
    }
    projection_graphics = s->projections;
    for (int i = 0; i < TRAP_KIND_COUNT; i++) {
        trap_kind[i].attr = s->traps[i].attr;
        trap_kind[i].chr = s->traps[i].chr;
    }
    player_glyphs = s->players;
    special_glyphs = s->specials;
    tval_colors = s->tval_colours;
    delete s;
}

// Escapes the characters to which HTML gives a meaning and writes those above 127 as numeric
// references, so the output is ASCII: the full block, U+2588, becomes a reference to 9608.
void write_html_char(std::string& out, char32_t c) {
    switch (c) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    default: break;
    }
    if (c > 127) {
        char ref[16];
        format_bounded(ref, sizeof ref, "&#%u;", static_cast<unsigned>(c));
        out += ref;
        return;
    }
    out += static_cast<char>(c);
}

// Writes the current terminal alone, whichever window that is, without the map beside it. The
// closing tag at the end belongs to a colour tag the caller must have opened.
void write_colored_screen_text(std::string& out, int form) {
    screen_page page;
    page.main = current_terminal;
    if (!page.main) return;
    page.width = page.main->width;
    page.height = page.main->height;
    write_tagged(out, page, form);
}

// Returns an empty string when there is no main window. The title is used by the HTML form alone,
// and null gives an empty one.
std::string screenshot_text(int form, const char* title) {
    const screen_page page = current_page();
    std::string out;
    if (!page.main) return out;
    if (form == SCREENSHOT_TEXT) {
        write_plain(out, page);
        return out;
    }
    if (form == SCREENSHOT_FORUM) {
        out += "[code][tt][bc=black][color=white]\n";
        write_tagged(out, page, form);
        out += "[/bc][/tt][/code]\n";
        return out;
    }
    char generator[96];
    format_bounded(generator, sizeof generator, "<meta name=\"generator\" Content=\"%s %d.%d.%d\">\n", "Quelmire", 1, 0,
                   0);
    out += "<html>\n<head>\n";
    out += generator;
    // The name is the player's: it may hold '<' or '&'.
    out += "<title>";
    std::string name;
    // The cast keeps a byte above 127 positive; as a signed char, 0xE9 would turn into a huge
    // character number instead of 233.
    for (const char* p = title ? title : ""; *p; p++) write_html_char(name, static_cast<uint8_t>(*p));
    out += name;
    out += "</title>\n</head>\n\n<body bgcolor=\"#000000\"><font color=\"#FFFFFF\">\n<pre><tt>\n";
    write_tagged(out, page, form);
    out += "</tt></pre>\n</body>\n</html>\n";
    return out;
}

namespace {

// Every look to its default, as the data files give them.
void default_looks() {
    if (feature_list)
        for (int i = 0; i < size_limits.features; i++) {
            feature_type& f = feature_list[i];
            f.attr = f.torch_attr = f.dim_attr = f.default_attr;
            f.char_ = f.torch_char = f.dim_char = f.default_char;
        }
    if (object_kind_list)
        for (int i = 0; i < size_limits.object_kinds; i++) {
            object_kind_list[i].attr = object_kind_list[i].default_attr;
            object_kind_list[i].char_ = object_kind_list[i].default_char;
        }
    if (monster_kind_list)
        for (int i = 0; i < size_limits.monster_races; i++) {
            monster_kind_list[i].attr = monster_kind_list[i].default_attr;
            monster_kind_list[i].char_ = monster_kind_list[i].default_char;
        }
    if (flavor_list)
        for (int i = 0; i < size_limits.flavors; i++) {
            flavor_list[i].attr = flavor_list[i].default_attr;
            flavor_list[i].char_ = flavor_list[i].default_char;
        }
}

// The form chosen, or -1 when the player escaped.
int choose_form() {
    for (;;) {
        char key = 0;
        if (!prompt_for_key("Choose a screenshot:  ('t' for text, 'f' for forum, 'h' for html, '?' for help):", &key))
            return -1;
        switch (key) {
        case 't':
        case 'T': return SCREENSHOT_TEXT;
        case 'f':
        case 'F': return SCREENSHOT_FORUM;
        case 'h':
        case 'H': return SCREENSHOT_HTML;
        case '?':
            push_screen(false);
            player->help_context = HELP_SCREENSHOT;
            show_context_help();
            pop_screen();
            break;
        default: break;
        }
    }
}

}  // namespace

void screenshot_command() {
    const int form = choose_form();
    if (form < 0) return;
    // Indexed by the form, so SCREENSHOT_TEXT, SCREENSHOT_FORUM and SCREENSHOT_HTML have to be 0,
    // 1 and 2.
    static constexpr const char* default_names[] = {"dump.txt", "dump-vB.txt", "dump.html"};
    char name[NAME_FIELD + 1];
    copy_bounded(name, default_names[form], sizeof name);
    set_cursor_position(0, 0);
    if (!prompt_for_text("Save screenshot as:", name, NAME_FIELD)) return;

    // Written as the player's looks were, then set aside so that nothing a
    // failed write or a stale file does can lose them.
    for (const char k : {'6', '7', '8', '9', '0'}) visuals_menu(k);
    // Has to come before default_looks, which overwrites the looks to be kept.
    look_snapshot* saved = take_look_snapshot();
    default_looks();
    load_pref_file("font-xxx.prf");
    // Without this the windows would still hold the characters drawn with the player's looks.
    redraw_everything();
    push_screen(false);

    char path[1024];
    bool written = false;
    // A missing user directory or a path that cannot be joined leaves written false. The path is
    // then filled in for the failure message, with the bare name as a last resort.
    if (lib_dir_user && join_path_checked(path, sizeof path, lib_dir_user, name) == 0) {
        const std::string text = screenshot_text(form, name);
        written = file_replace_contents(path, text.data(), text.size(), 0644) == 0;
    } else if (join_path(path, sizeof path, lib_dir_user ? lib_dir_user : "", name) != 0) {
        copy_bounded(path, name, sizeof path);
    }

    // Done before the last redraw, so that the screen comes back in the player's looks whether or
    // not the file was written.
    restore_look_snapshot(saved);
    pop_screen();
    redraw_everything();
    if (written) message_printf("Screenshot saved in the \"lib/user\" directory as \"%s\".", name);
    else message_printf("Cannot write the '%s' file!", static_cast<const char*>(path));
}
