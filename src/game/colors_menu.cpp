/*
 * Shows the colour table as a grid of cells and lets the player edit, load and save it.
 * colors_menu loops over the choices until Escape, and modify_colours keeps one selected cell that
 * its keys move or change. Edits go straight into color_table, and colour_changed then tells the
 * terminal and redraws what the change touches. Nothing reaches the disk until
 * save_color_redefinitions writes the table to the user's preference file.
 */
#include "game/colors_menu.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "core/lib_paths.h"
#include "game/interface_commands.h"
#include "game/option_menus.h"
#include "platform/colors.h"
#include "state/player_record.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr char KEY_ESCAPE = 27;
constexpr int HELP_COLORS = 9;
// One byte of the name field is kept for the terminating null.
constexpr int NAME_LIMIT = COLOR_NAME_SIZE - 1;  // 32

// The extra value counts too, so an entry with only that set is not black and is still saved.
bool black(const color_entry& e) { return e.extra == 0 && e.red == 0 && e.green == 0 && e.blue == 0; }
// Cells fill columns of 16 from row 6 down: colour 35 is in the third column, at column 2 + 5 * 2
// = 12 and row 6 + 3 = 9.
int cell_column(int c) { return 2 + 5 * (c / 16); }
int cell_row(int c) { return 6 + c % 16; }
// Bounds color_count to the table, so that the cells drawn and selected always have an entry
// behind them.
int shown_count() { return std::clamp(color_count, 0, COLOR_TABLE_ROWS); }

// With red, green and blue all 0 a sample in its own colour could not be seen on a black screen,
// so white dots stand in for it.
void draw_cell(int c) {
    const color_entry& e = color_table[static_cast<size_t>(c)];
    if (e.red || e.green || e.blue)
        put_text_colored(color_letter_to_index(e.letter), "###", cell_row(c), cell_column(c));
    else
        put_text_colored(COLOR_WHITE, "...", cell_row(c), cell_column(c));
}

// The marks sit just outside the three characters of the cell. With columns 5 apart, the right
// mark of one cell and the left mark of the next don't meet: 5 and 6 for the first two columns.
// terminal_put_char takes the column first, while put_text takes the row first.
void draw_markers(int c, bool on) {
    terminal_put_char(cell_column(c) - 1, cell_row(c), COLOR_WHITE, on ? '>' : ' ');
    terminal_put_char(cell_column(c) + 3, cell_row(c), COLOR_WHITE, on ? '<' : ' ');
}

void show_name(int c) {
    const color_entry& e = color_table[static_cast<size_t>(c)];
    char text[96];
    // An entry without a letter prints a space, since a null character would end the text early.
    format_bounded(text, sizeof text, "Color = %d:  %c : %s", c, static_cast<char>(e.letter ? e.letter : ' '),
                   static_cast<const char*>(e.name));
    char padded[96];
    // Padding to 40 characters wipes out the rest of a longer name shown before.
    format_bounded(padded, sizeof padded, "%-40s", static_cast<const char*>(text));
    put_text(padded, 2, 0);
}

void show_values(int c) {
    const color_entry& e = color_table[static_cast<size_t>(c)];
    char text[96];
    format_bounded(text, sizeof text, "K = %d / R,G,B = %d, %d, %d", int{e.extra}, int{e.red}, int{e.green},
                   int{e.blue});
    char padded[96];
    // Padded for the same reason: "255" may give way to "0".
    format_bounded(padded, sizeof padded, "%-40s", static_cast<const char*>(text));
    put_text(padded, 4, 0);
}

void draw_modify_screen(int c) {
    terminal_clear();
    const int n = shown_count();
    for (int i = 0; i < n; i++) draw_cell(i);
    static constexpr struct {
        int row;
        const char* text;
    } help[] = {
        {2, "Commands:"},
        {4, "ESC: Return    ?: Help"},
        {5, "Arrows: Move to color"},
        {6, "n: Rename color"},
        {7, "i: Assign color an index character"},
        {8, "k,K: Incr,Decr extra value"},
        {9, "r,R: Incr,Decr red value"},
        {10, "g,G: Incr,Decr green value"},
        {11, "b,B: Incr,Decr blue value"},
        {12, "c: Copy from color"},
        {13, "v: Set specific values"},
        {15, "First column: base colors"},
        {16, "Other columns: extra colors."},
        {18, "Please note: Colors may not display"},
        {19, "correctly until you assign them a "},
        {20, "unique index character."},
    };
    for (const auto& h : help) put_text(h.text, h.row, 42);
    // Shown only when the table has rows to spare; with a color_count of 28 it speaks of colours
    // after #27.
    if (color_count <= COLOR_TABLE_ROWS - 1) {
        char line[64];
        format_bounded(line, sizeof line, "Colors after #%d are \"extended colors\";", color_count - 1);
        put_text(line, 22, 42);
        put_text("Your system will display them", 23, 42);
        put_text("using the basic colors.", 24, 42);
    }
    draw_markers(c, true);
    show_name(c);
    show_values(c);
}

// The cell again and the palette told, after the selected colour's values changed.
void colour_changed(int c) {
    draw_cell(c);
    // The terminal must learn the new palette before the redraw below, or the cells would be drawn
    // with the old values.
    terminal_send_request(term_request::palette_changed, 0);
    // White is used for text and marks all over the screen, so a change to it redraws everything;
    // for other colours the three characters of the cell are enough.
    if (c == COLOR_WHITE) {
        terminal_redraw();
    } else {
        terminal_redraw_region(cell_column(c), cell_row(c), cell_column(c) + 2, cell_row(c));
    }
    show_values(c);
}

// What a "V:" line carries back exactly: no separator, escape or quote.
bool name_character_allowed(char ch) { return std::strchr(":/\\'", ch) == nullptr; }
// The range test leaves out control characters, the space and bytes from 127 up. It also keeps 0
// away from strchr, which would find the terminator and report a match.
bool letter_allowed(int key) {
    return key > ' ' && key < 127 && std::strchr(":/\\'", key) == nullptr;
}

// Looks through the whole table, beyond the colours on screen, and the selected colour's own
// letter counts as taken too.
bool letter_in_use(int key) {
    return std::any_of(color_table.begin(), color_table.end(),
                       [key](const color_entry& e) { return e.letter == static_cast<uint8_t>(key); });
}

// Asks again until the name is valid or the prompt is cancelled. An empty reply passes the checks
// and clears the name.
void rename_colour(int c) {
    for (;;) {
        char name[257] = "";
        set_cursor_position(0, 0);
        if (!prompt_for_text("Name of color:", name, 256)) return;
        // Trailing spaces go before the length is checked, so 32 letters followed by blanks still
        // fit.
        size_t length = std::strlen(name);
        while (length > 0 && name[length - 1] == ' ') name[--length] = '\0';
        if (!std::all_of(name, name + length, name_character_allowed)) {
            bell_with_message(nullptr);
            continue;
        }
        if (length > static_cast<size_t>(NAME_LIMIT)) {
            char line[80];
            format_bounded(line, sizeof line, "The name you use must be %d characters or less.", NAME_LIMIT);
            put_line(line, 1, 5);
            continue;
        }
        // Reached only with a name that fits, so the bounded copy cuts nothing off.
        copy_bounded(color_table[static_cast<size_t>(c)].name, name, COLOR_NAME_SIZE);
        show_name(c);
        return;
    }
}

void assign_letter(int c) {
    for (;;) {
        put_line("Use which letter as an index character (must not already be used)?", 0, 5);
        // The cast to uint8_t keeps keys above 127 positive, so that letter_allowed turns them
        // down by range.
        const int key = static_cast<uint8_t>(read_key(0));
        clear_row(0);
        if (key == KEY_ESCAPE) return;
        if (!letter_allowed(key)) {
            bell_with_message(nullptr);
            continue;
        }
        if (letter_in_use(key)) {
            put_line("The character you use must be unique.", 1, 5);
            continue;
        }
        // Removes the "must be unique" line that an earlier round may have left on row 1.
        clear_row(1);
        color_table[static_cast<size_t>(c)].letter = static_cast<uint8_t>(key);
        show_name(c);
        // The cell is drawn through its letter, so a new letter can change how it looks even
        // though its values stay the same.
        colour_changed(c);
        return;
    }
}

// A number typed over the preset value; false when cancelled or not a number.
bool ask_number(const char* question, int preset, long* out) {
    // Ten characters and the terminating null, matching the limit given to the prompt.
    char reply[11];
    format_bounded(reply, sizeof reply, "%d", preset);
    set_cursor_position(0, 0);
    if (!prompt_for_text(question, reply, 10)) return false;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(reply, &end, 10);
    // Without digits end stays at reply, and a value too large for long sets ERANGE, which is why
    // errno is cleared first.
    if (end == reply || errno == ERANGE) return false;
    while (*end == ' ') end++;
    if (*end != '\0') return false;
    *out = n;
    return true;
}

// Takes over the four values but leaves name and letter alone, since letters must stay unique. A
// number out of range is moved to the nearest colour: with 28 shown, 200 copies from 27.
void copy_from_colour(int c) {
    const int n = shown_count();
    char question[64];
    format_bounded(question, sizeof question, "Copy from color (0-%d)", n - 1);
    long from = 0;
    if (!ask_number(question, 1, &from)) return;
    from = std::clamp<long>(from, 0, n - 1);
    if (from == c) return;
    color_entry& to = color_table[static_cast<size_t>(c)];
    const color_entry& source = color_table[static_cast<size_t>(from)];
    to.extra = source.extra;
    to.red = source.red;
    to.green = source.green;
    to.blue = source.blue;
    colour_changed(c);
}

void set_values(int c) {
    color_entry& e = color_table[static_cast<size_t>(c)];
    static constexpr const char* questions[4] = {"Red (0-255)", "Green (0-255)", "Blue (0-255)", "Extra (0-255)"};
    uint8_t* fields[4] = {&e.red, &e.green, &e.blue, &e.extra};
    // Replies are collected here first, so that cancelling at the third question leaves the colour
    // untouched.
    uint8_t values[4];
    for (int i = 0; i < 4; i++) {
        long v = 0;
        if (!ask_number(questions[i], *fields[i], &v)) return;
        // Clamped before the cast, so 300 becomes 255 and does not wrap to 44.
        values[i] = static_cast<uint8_t>(std::clamp<long>(v, 0, 255));
    }
    bool same = true;
    for (int i = 0; i < 4; i++) same = same && values[i] == *fields[i];
    if (same) return;
    for (int i = 0; i < 4; i++) *fields[i] = values[i];
    colour_changed(c);
}

// Returns when the key prompt is cancelled. Changes are already in color_table by then, so leaving
// does not undo them.
void modify_colours() {
    const int n = shown_count();
    if (n <= 0) return;
    int c = 0;
    draw_modify_screen(c);
    for (;;) {
        char key = 0;
        if (!prompt_for_key("Command: Modify colors", &key)) return;
        // Taken anew on each pass because c may have moved since the last key.
        color_entry& e = color_table[static_cast<size_t>(c)];
        int to = c;
        switch (key) {
        // Moves go into to and are dropped at the edges: with 28 colours, '6' on colour 5 leads to
        // 21, but on colour 15 it would need 31 and the selection stays.
        case '2': if (c + 1 < n) to = c + 1; break;
        case '8': if (c - 1 >= 0) to = c - 1; break;
        case '6': if (c + 16 < n) to = c + 16; break;
        case '4': if (c - 16 >= 0) to = c - 16; break;
        // The values are single bytes, so stepping up from 255 gives 0 and stepping down from 0
        // gives 255.
        case 'k': e.extra++; colour_changed(c); break;
        case 'K': e.extra--; colour_changed(c); break;
        case 'r': e.red++; colour_changed(c); break;
        case 'R': e.red--; colour_changed(c); break;
        case 'g': e.green++; colour_changed(c); break;
        case 'G': e.green--; colour_changed(c); break;
        case 'b': e.blue++; colour_changed(c); break;
        case 'B': e.blue--; colour_changed(c); break;
        case 'n':
        case 'N': rename_colour(c); break;
        case 'i':
        case 'I': assign_letter(c); break;
        case 'c': copy_from_colour(c); break;
        case 'v': set_values(c); break;
        case '?':
            player->help_context = HELP_COLORS;
            show_context_help();
            // Help takes over the screen, so the whole page is drawn again with the selection
            // kept.
            draw_modify_screen(c);
            break;
        default: break;
        }
        if (to != c) {
            // The old marks have to go while c still names the old cell.
            draw_markers(c, false);
            c = to;
            draw_markers(c, true);
            show_name(c);
            show_values(c);
        }
    }
}

void draw_colors_menu() {
    terminal_clear();
    put_text("Interact with Colors", 2, 0);
    put_text("(1) Load colors from file", 4, 5);
    put_text("(2) Save colors to file", 5, 5);
    put_text("(3) Modify colors", 6, 5);
    put_text("(?) Get help", 7, 5);
    put_text("Command: ", 9, 0);
    set_cursor_position(9, 9);
}

}  // namespace

void save_color_redefinitions() {
    char path[1024];
    if (!lib_dir_user || join_path_checked(path, sizeof path, lib_dir_user, "color.prf") != 0) {
        message_show("Failed!");
        return;
    }
    pref_dump dump;
    add_pref_dump_entry(dump, {"# In order for colors to be stored in the user directory, and for them to ",
                               "# be nevertheless read before anything that needs to use them (edit files,",
                               "# most other pref files), we must save them to a special file: colors.prf."});
    for (int i = 0; i < COLOR_TABLE_ROWS; i++) {
        const color_entry& e = color_table[static_cast<size_t>(i)];
        // Entries without a letter or with all values 0 are left out, so setting a colour to black
        // writes no line for it.
        if (!e.letter || black(e)) continue;
        dump.entries += pref_colour_line(i);
        dump.entries += '\n';
    }
    // Replaces the colour section by its name, so saving again does not pile up copies.
    if (!replace_pref_section(path, pref_dump_section_names[PREF_DUMP_COLOURS], dump)) {
        message_show("Failed!");
        return;
    }
    message_show("Dumped color redefinitions in \"lib/user/color.prf\".");
}

void colors_menu() {
    // Saved and narrowed here, undone by the second display_change. Escape is the only way out of
    // the loop and leads there, which keeps the two calls paired.
    display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS, 80, 0);
    for (;;) {
        draw_colors_menu();
        const char key = static_cast<char>(read_key(0));
        if (key == KEY_ESCAPE) break;
        switch (key) {
        case '1':
            prompt_load_pref_file(8, "color");
            // The loaded file may have changed any colour, so the palette is announced and the
            // whole screen drawn again.
            terminal_send_request(term_request::palette_changed, 0);
            terminal_redraw();
            break;
        case '2': save_color_redefinitions(); break;
        case '3': modify_colours(); break;
        case '?':
            player->help_context = HELP_COLORS;
            show_context_help();
            break;
        default: bell_with_message("Illegal command for colors!"); break;
        }
        // Messages are settled before the next pass clears the screen, so the player gets to see
        // them.
        settle_message_line();
    }
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
    redraw_everything();
}
