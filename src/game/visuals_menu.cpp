/*
 * Edits the colour and character stored in the game's tables and writes them out as pref file
 * sections. The menu loop draws its screen, takes one key and either runs an editor or a dump.
 * Monsters, objects and flavors share one editor driven by a table of callbacks, while features
 * and spells have their own loops because a record there holds several looks. The editors write
 * straight into the live tables and raise a flag per kind, and a successful dump lowers that flag
 * again. A non-zero key makes the loop run once without asking for a command.
 */
#include "game/visuals_menu.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "ui/help_viewer.h"
#include "core/lib_paths.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "game/interface_commands.h"
#include "game/option_menus.h"
#include "state/options.h"
#include "magic/projection_kinds.h"
#include "state/projection_looks.h"
#include "objects/flavors.h"
#include "objects/object_names.h"
#include "platform/colors.h"
#include "state/player_record.h"
#include "state/grids.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_SLATE = 2;
constexpr uint8_t COLOR_LIGHT_SLATE = 9;
constexpr uint8_t COLOR_YELLOW = 11;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr char KEY_ESCAPE = 27;
constexpr int TITLE_ROW = 16;
constexpr int NAME_ROW = 18;
constexpr int EDIT_FIELD = 80;
constexpr int HELP_VISUALS = 8;
constexpr int SPELL_LAST = PROJECTION_NAME_COUNT - 1;  // 70
constexpr char SCREENSHOT_FILE[] = "scrn_tmp.prf";

// Keeps the low five bits, so ctrl('N') is 0x4e & 0x1f = 14. Being constexpr, it can serve as a
// case label.
constexpr int ctrl(char c) { return c & 0x1f; }

// The order is relied on in several places: the words below, the two label arrays of the menu, the
// changed flags, and the subtraction that turns the keys '6' to '9' into a kind. LOOK_KINDS is the
// count and must stay last.
enum look_kind { MONSTERS, OBJECTS, FEATURES, FLAVORS, SPELLS, LOOK_KINDS };
constexpr const char* kind_words[LOOK_KINDS] = {"monster", "object", "feature", "flavor", "projection"};

int largest_colour() { return color_count - 1; }

// Names are offsets into one shared block of text, so the table and the text block must both be
// loaded before these helpers are called.
const char* race_name(int i) { return monster_kind_names + monster_kind_list[i].name; }
const char* feature_name(int i) { return feature_names + feature_list[i].name; }
const char* flavor_name(int i) { return flavor_text + flavor_list[i].text; }
std::string kind_name(int i) {
    char name[160];
    plain_kind_name(name, sizeof name, i);
    return name;
}

// An offset of 0 marks a record without a name; such records are passed over when stepping and are
// left out of the dump.
bool race_editable(int i) { return monster_kind_list[i].name != 0; }
// A flavored kind takes its look from its flavor.
bool kind_editable(int i) { return object_kind_list[i].name != 0 && object_kind_list[i].flavor == 0; }
bool flavor_editable(int i) { return flavor_list[i].text != 0; }
// A feature whose mimic is another index is treated as not editable, which also keeps it out of
// the dump.
bool feature_editable(int i) { return feature_list[i].name != 0 && feature_list[i].mimic == i; }
// The range test has to come first, since the name table is read at i and callers may pass larger
// row numbers.
bool spell_named(int i) { return i >= 0 && i <= SPELL_LAST && projection_names[i][0] != '\0'; }

// Steps from index (already moved by one) to the next record that may be
// edited; stepping that wraps round stops at index 0.
int settle_index(int index, int direction, int count, bool (*editable)(int)) {
    // A direction of 0 means a jump or an edit, not a step. The index is then kept as it is, so a
    // jump can land on a record that stepping would pass over.
    if (direction == 0 || count <= 0) return index;
    // Bounded by count, so the search ends even when no record is editable. Adding count keeps the
    // left side of the remainder from going negative when stepping back. With count 5, direction 1
    // and records 3 and 4 not editable, 3 goes to 4, then (4 + 1 + 5) % 5 = 0, where it stops.
    for (int n = 0; n < count && index != 0 && !editable(index); n++)
        index = (index + direction + count) % count;
    return index;
}

// A number question at the title row; false when cancelled. A reply that
// starts with a letter means the largest value.
bool ask_number(const char* question, int current, int largest, int* out) {
    set_cursor_position(TITLE_ROW, 0);
    char reply[12];
    // The current value is the starting text, so accepting it unchanged gives the same number
    // back.
    format_bounded(reply, sizeof reply, "%d", current);
    if (!prompt_for_text(question, reply, 10)) return false;
    const uint8_t first = static_cast<uint8_t>(reply[0]);
    // strtol yields 0 for text with no leading number, so an accepted reply of that sort means 0.
    long n = char_has_class(first, CHAR_UPPER | CHAR_LOWER) ? largest : std::strtol(reply, nullptr, 10);
    // Out-of-range replies are pulled to the nearest end and not refused: with a largest of 255,
    // 300 becomes 255 and -4 becomes 0.
    if (n < 0) n = 0;
    if (n > largest) n = largest;
    *out = static_cast<int>(n);
    return true;
}

bool ask_index(int current, int last, int* out) {
    char question[64];
    format_bounded(question, sizeof question, "Jump to which index (0 - %d)?", last);
    return ask_number(question, current, last, out);
}

// The colour and character keys shared by every editor; true when the key was one of them.
bool edit_look_key(char k, uint8_t* attr, uint8_t* chr) {
    // The top is read from the colour count at run time, so the wrap points below follow the
    // loaded table.
    const int top = largest_colour();
    int value = 0;
    char question[64];
    switch (k) {
    // Steps up and wraps to 0 after the top. A stored value already above the top also goes to 0.
    case 'a': *attr = static_cast<uint8_t>(*attr >= top ? 0 : *attr + 1); return true;
    // Steps down; both 0 and a value above the top go to the top, which brings a stray colour back
    // into range.
    case 'A': *attr = static_cast<uint8_t>(*attr == 0 || *attr > top ? top : *attr - 1); return true;
    case ctrl('A'):
        format_bounded(question, sizeof question, "Assign which attribute (0 - %d)?", top);
        // A cancelled question leaves the colour alone, yet the key still counts as handled.
        // Callers find out whether anything changed by comparing values, not from this result.
        if (ask_number(question, *attr, top, &value)) *attr = static_cast<uint8_t>(value);
        return true;
    // The cast back to eight bits does the wrapping: 255 + 1 becomes 0 here, and 0 - 1 becomes 255
    // for 'C'.
    case 'c': *chr = static_cast<uint8_t>(*chr + 1); return true;
    case 'C': *chr = static_cast<uint8_t>(*chr - 1); return true;
    case ctrl('C'):
        format_bounded(question, sizeof question, "Assign which character (0 - %d)?", 255);
        if (ask_number(question, *chr, 255, &value)) *chr = static_cast<uint8_t>(value);
        return true;
    default: return false;
    }
}

void put_look(int row, int column, uint8_t attr, uint8_t chr) {
    put_text("<< ? >>", row, column);
    // Column + 3 is where the '?' of the frame stands, so the real glyph replaces it. The frame
    // must be drawn first.
    terminal_put_char(column + 3, row, attr, chr);
}

void show_numbers(int row, const char* label, uint8_t attr, uint8_t chr) {
    char line[64];
    // The fixed width of three digits keeps both numbers in the same columns as values change.
    format_bounded(line, sizeof line, "%s attr/char = %3u / %3u", label, static_cast<unsigned>(attr),
                   static_cast<unsigned>(chr));
    put_line(line, row, 10);
}

// A key of the feature and spell editors, directions as digits.
char read_editor_key() {
    char k = 0;
    // A value of 255 is thrown away and another key is read, so the editors do not redraw for it.
    do k = static_cast<char>(read_key(0));
    while (static_cast<uint8_t>(k) == 255);
    bool shifted = false;
    // Rewrites k in place, which is why the editors can test for '4' and '6'. The shift state is
    // required by the call but not used.
    map_direction_key(&k, DIRECTION_ORTHOGONAL_LETTERS, &shifted);
    return k;
}

// ---- Monsters, objects, flavors ----

struct record_editor {
    const char* label;  // "Monster", "Object", "Flavor"
    const char* title;
    int count;
    // Tells settle_index which records stepping may stop at; a jump does not ask it.
    bool (*editable)(int);
    std::string (*name)(int);
    // The default look is read for display only. The pointers are followed afresh on each pass, as
    // the index may have moved.
    uint8_t* (*default_attr)(int);
    uint8_t* (*default_char)(int);
    // These return addresses inside the live table, so an edit through them changes the record
    // directly and there is nothing to copy back on leaving.
    uint8_t* (*attr)(int);
    uint8_t* (*chr)(int);
};

// Repeats show, edit and step until the player leaves. An empty table is refused first because the
// loop reads record 0 before asking for anything.
void edit_records(const record_editor& e, bool* changed) {
    if (e.count <= 0) return;
    int index = 0;
    // Drawn once before the loop because it clears the screen; the passes below repaint just their
    // own rows.
    draw_attr_char_palette(nullptr);
    for (;;) {
        char line[96];
        // The name is padded and cut to 40 characters, which bounds the line however long the
        // stored name is.
        format_bounded(line, sizeof line, "%s = %d, Name = %-40.40s", e.label, index, e.name(index));
        put_line(line, NAME_ROW, 5);
        int direction = 0;
        const int r = edit_attr_char_pair(e.title, e.count - 1, &index, &direction, *e.default_attr(index),
                                          *e.default_char(index), e.attr(index), e.chr(index));
        if (r < 0) return;
        if (r > 0) *changed = true;
        // The index has already moved by one record at this point; this carries it on in the same
        // direction past records that may not be edited.
        index = settle_index(index, direction, e.count, e.editable);
    }
}

// ---- Features ----

void edit_features(bool* changed) {
    const int count = size_limits.features;
    if (!feature_list || count <= 0) return;
    // Starts at feature 1, or at 0 when the table holds a single record.
    int index = std::min(1, count - 1);
    int mode = 0;
    draw_attr_char_palette(nullptr);
    for (;;) {
        feature_type& f = feature_list[index];
        // Both arrays are indexed by mode: 0 normal, 1 bright, 2 dim. They are rebuilt on every
        // pass because f refers to the record of the current index.
        std::array<uint8_t*, 3> attrs = {&f.attr, &f.torch_attr, &f.dim_attr};
        std::array<uint8_t*, 3> chars = {&f.char_, &f.torch_char, &f.dim_char};
        char line[128];
        format_bounded(line, sizeof line, "Terrain = %d, Name = %-40.40s", index, feature_name(index));
        put_line(line, NAME_ROW, 5);
        format_bounded(line, sizeof line, "normal = %3u / %3u,  bright = %3u / %3u,  dim  = %3u / %3u",
                       unsigned{f.attr}, unsigned{f.char_}, unsigned{f.torch_attr}, unsigned{f.torch_char},
                       unsigned{f.dim_attr}, unsigned{f.dim_char});
        put_line(line, 20, 10);
        // The columns must match the format string above. The text "normal = 255 / 255,  " takes
        // 21 characters, so from column 10 the next words start at 31 and 52.
        static constexpr struct {
            const char* word;
            int column;
        } modes[3] = {{"normal", 10}, {"bright", 31}, {"dim", 52}};
        // Repaints the selected word over the plain one, so it must follow the line of numbers.
        put_text_colored(COLOR_LIGHT_BLUE, modes[mode].word, 20, modes[mode].column);
        clear_row(22);
        put_look(22, 20, f.attr, f.char_);
        put_look(22, 41, f.torch_attr, f.torch_char);
        put_look(22, 60, f.dim_attr, f.dim_char);
        if (f.flags & TF_TORCH_ONLY) {
            put_text_colored(COLOR_LIGHT_SLATE, "(bright under torch light only)", 23, 27);
        } else {
            // The 31 blanks are exactly as wide as the note in the other branch and wipe it when
            // the flag is off.
            put_text(std::string(31, ' ').c_str(), 23, 27);
        }
        put_line("Edit feature: (index: n/N/^n, attr: a/A/^a, char: c/C/^c, <dir>, '!', or '?'): ", TITLE_ROW, 0);

        // Works on copies so that the test at the end of the pass can tell a real change from an
        // unknown key or a cancelled question.
        uint8_t attr = *attrs[mode];
        uint8_t chr = *chars[mode];
        const char k = read_editor_key();
        if (k == KEY_ESCAPE || k == '\n' || k == '\r') return;
        int jump = 0;
        switch (k) {
        case 'n':
            // Moves one record first, then lets settle_index go on to an editable one. Adding
            // count before subtracting 1, as 'N' does, turns index 0 into count - 1.
            index = settle_index((index + 1) % count, 1, count, feature_editable);
            continue;
        case 'N':
            index = settle_index((index + count - 1) % count, -1, count, feature_editable);
            continue;
        case ctrl('N'):
            // The result is not passed through settle_index, so a feature that stepping skips can
            // still be reached by number.
            if (ask_index(index, count - 1, &jump)) index = jump;
            continue;
        // Adding 2 modulo 3 is one step back without a negative value: 0 goes to 2, 2 to 1, 1 to
        // 0.
        case '4': mode = (mode + 2) % 3; continue;
        case '6': mode = (mode + 1) % 3; continue;
        case '!':
            // Changes the record's flag at once. It has to set the changed mark itself because
            // continue passes by the comparison below.
            f.flags ^= TF_TORCH_ONLY;
            *changed = true;
            continue;
        case '?':
            // The help replaces the whole screen, so after a key the palette is drawn again, and
            // the next pass restores the remaining rows.
            draw_attr_char_palette("help-features");
            read_key(0);
            draw_attr_char_palette(nullptr);
            continue;
        default: edit_look_key(k, &attr, &chr); break;
        }
        // Stores and marks a change only when a value differs, so typing the number already held
        // does not turn the dump entry yellow.
        if (attr != *attrs[mode] || chr != *chars[mode]) {
            *attrs[mode] = attr;
            *chars[mode] = chr;
            *changed = true;
        }
    }
}

// ---- Spell projections ----

void draw_spell_preview(int index, int pair) {
    const auto& looks = projection_graphics[index];
    auto colour_of = [index](const glyph_pair& look) {
        // A stored colour of 0 means no colour of its own, and the preview then takes the one
        // projection_colour gives for this index.
        return look.attr ? look.attr : projection_colour(index);
    };
    auto line_cell = [&](int part, int x, int y) {
        const glyph_pair& look = looks[part];
        // The parts that are not selected are drawn as blanks, which also wipes the part shown on
        // the previous pass.
        terminal_put_char(x, y, colour_of(look), part == pair ? look.chr : ' ');
    };
    for (int y = 16; y <= 19; y++) line_cell(LOOK_VERTICAL, 74, y);
    for (int x = 68; x <= 71; x++) line_cell(LOOK_HORIZONTAL, x, 22);
    // The two diagonals are mirror images: one runs from (79, 17) down left to (76, 20), the other
    // from (69, 17) down right to (72, 20).
    for (int i = 0; i < 4; i++) {
        line_cell(LOOK_RISING, 79 - i, 17 + i);
        line_cell(LOOK_FALLING, 69 + i, 17 + i);
    }
    const glyph_pair& ball = looks[LOOK_BALL];
    // Reads the offsets from the front of the list, up to the count held for radius 2, and centres
    // them on column 74, row 22. The ball is shown whichever pair is selected.
    for (int i = 0; i < grids_within_radius[2]; i++) {
        const grid_offset d = nearby_grid_offsets[i];
        terminal_put_char(74 + d.x, 22 + d.y, colour_of(ball), ball.chr);
    }
}

void edit_spells(bool* changed) {
    // Index 0 holds the default set; stepping keeps to 1 and up, so it is reached by the jump key.
    int index = 1;
    int pair = LOOK_VERTICAL;
    draw_attr_char_palette(nullptr);
    for (;;) {
        auto& looks = projection_graphics[index];
        char line[128];
        format_bounded(line, sizeof line, "Spell index = %d, Name = %-40.40s", index,
                       index <= SPELL_LAST ? projection_names[index] : "");
        put_line(line, NAME_ROW, 5);
        // The preview reaches down to row 24, so these rows are emptied before the numbers and the
        // new picture are drawn.
        for (int y = 19; y <= 24; y++) clear_row(y);
        auto v = [&](int part, bool chr) { return unsigned{chr ? looks[part].chr : looks[part].attr}; };
        format_bounded(line, sizeof line, "vert  = %3u / %3u,  horiz = %3u / %3u,  rdiag = %3u / %3u",
                       v(LOOK_VERTICAL, false), v(LOOK_VERTICAL, true), v(LOOK_HORIZONTAL, false),
                       v(LOOK_HORIZONTAL, true), v(LOOK_RISING, false), v(LOOK_RISING, true));
        put_text(line, 20, 10);
        format_bounded(line, sizeof line, "ldiag = %3u / %3u,  ball  = %3u / %3u", v(LOOK_FALLING, false),
                       v(LOOK_FALLING, true), v(LOOK_BALL, false), v(LOOK_BALL, true));
        put_text(line, 21, 10);
        // Positions of the words in the two lines above. "vert  = 255 / 255,  " is 20 characters
        // long, hence columns 10, 30 and 50.
        static constexpr struct {
            const char* word;
            int row, column;
        } words[LOOK_SHAPE_COUNT] = {{"vert", 20, 10}, {"horiz", 20, 30}, {"rdiag", 20, 50}, {"ldiag", 21, 10},
                                     {"ball", 21, 30}};
        put_text_colored(COLOR_LIGHT_BLUE, words[pair].word, words[pair].row, words[pair].column);
        put_line("Edit spell: (index: n/N/^n, pair: <dir>, attr: a/A/^a, char: c/C/^c): ", TITLE_ROW, 0);
        // Last, as the rows above erase to their ends.
        draw_spell_preview(index, pair);

        uint8_t attr = looks[pair].attr;
        uint8_t chr = looks[pair].chr;
        const char k = read_editor_key();
        if (k == KEY_ESCAPE || k == '\n' || k == '\r') return;
        int jump = 0;
        switch (k) {
        case 'n':
        case 'N': {
            // From index 0 the start is placed at the far end so that one step enters the ring
            // properly: 'n' sets 70 and then moves to 1, 'N' sets 1 and then moves to 70.
            const int step = k == 'n' ? 1 : -1;
            // Indices 1..70 in a ring; the unnamed ones are passed over.
            if (index < 1) index = step > 0 ? SPELL_LAST : 1;
            // At most one full turn of the ring, so the loop ends even if no projection has a
            // name. Going up from 70 gives (70 - 1 + 1 + 70) % 70 + 1 = 1.
            for (int n = 0; n < SPELL_LAST; n++) {
                index = (index - 1 + step + SPELL_LAST) % SPELL_LAST + 1;
                if (spell_named(index)) break;
            }
            continue;
        }
        case ctrl('N'):
            // The range offered includes 0, the default set, and unnamed indices are accepted as
            // well.
            if (ask_index(index, SPELL_LAST, &jump)) index = jump;
            continue;
        case '4': pair = (pair + LOOK_SHAPE_COUNT - 1) % LOOK_SHAPE_COUNT; continue;
        case '6': pair = (pair + 1) % LOOK_SHAPE_COUNT; continue;
        default: edit_look_key(k, &attr, &chr); break;
        }
        if (attr != looks[pair].attr || chr != looks[pair].chr) {
            // Colour and character are stored together in the selected shape of this projection;
            // its other shapes keep their values.
            looks[pair] = {attr, chr};
            *changed = true;
        }
    }
}

// ---- Dumps ----

std::string comment(const std::string& text) { return "# " + text; }

// Compares all shapes, so a projection with a single differing shape is still written in full by
// the dump.
bool same_looks(const std::array<glyph_pair, LOOK_SHAPE_COUNT>& a, const std::array<glyph_pair, LOOK_SHAPE_COUNT>& b) {
    for (int i = 0; i < LOOK_SHAPE_COUNT; i++)
        if (a[i].attr != b[i].attr || a[i].chr != b[i].chr) return false;
    return true;
}

// Builds the lines in memory without touching a file. The kind must be one of the look kinds;
// whatever is not named in a case is handled as spells.
pref_dump visual_dump(int kind) {
    pref_dump dump;
    switch (kind) {
    case MONSTERS:
        // The table pointer is part of the loop condition, so a table that is not loaded gives an
        // empty dump and no entry is read.
        for (int i = 0; monster_kind_list && i < size_limits.monster_races; i++)
            if (race_editable(i)) add_pref_dump_entry(dump, {comment(race_name(i)), pref_race_look_line(i)});
        break;
    case OBJECTS:
        // Flavored kinds too: their own look counts once they are recognised.
        for (int i = 0; object_kind_list && i < size_limits.object_kinds; i++)
            if (object_kind_list[i].name != 0) add_pref_dump_entry(dump, {comment(kind_name(i)), pref_kind_look_line(i)});
        break;
    case FEATURES:
        // Uses the same test as stepping in the editor, so a feature that borrows its look through
        // mimic gets no line of its own.
        for (int i = 0; feature_list && i < size_limits.features; i++)
            if (feature_editable(i)) add_pref_dump_entry(dump, {comment(feature_name(i)), pref_feature_look_line(i)});
        break;
    case FLAVORS:
        for (int i = 0; flavor_list && i < size_limits.flavors; i++)
            if (flavor_editable(i)) add_pref_dump_entry(dump, {comment(flavor_name(i)), pref_flavor_look_line(i)});
        break;
    default:
        // Row 0 goes first because the rows after it are exceptions to it, as the written text
        // says.
        add_pref_dump_entry(dump, {"# Default set of projection graphics, used in all cases not specified below",
                                   pref_projection_look_line(0)});
        for (int i = 1; i < PROJECTION_LOOK_ROWS; i++) {
            // A projection equal to the default set is left out. Changing row 0 can therefore
            // change which of the others are written.
            if (same_looks(projection_graphics[i], projection_graphics[0])) continue;
            // An unnamed row that differs is still written, just without a heading. The name test
            // also turns away row numbers beyond the name table.
            if (spell_named(i)) {
                add_pref_dump_entry(dump, {comment(projection_names[i]), pref_projection_look_line(i)});
            } else {
                add_pref_dump_entry(dump, {pref_projection_look_line(i)});
            }
        }
        break;
    }
    return dump;
}

// Writes one kind's dump; false when nothing was written.
bool dump_looks(int kind, bool screenshot) {
    std::string path, section;
    // The file is settled before the dump is built, so a cancelled prompt costs nothing and is
    // reported as not written.
    if (!open_visual_dump_file(kind_words[kind], screenshot, &path, &section)) return false;
    const pref_dump dump = visual_dump(kind);
    // Works on one named section of the file, which lets dumps of several kinds share a file.
    if (!replace_pref_section(path.c_str(), section.c_str(), dump)) {
        if (!screenshot) message_show("Failed!");
        return false;
    }
    if (!screenshot) {
        message_printf("Dumped %s attr/chars.", kind_words[kind]);
        // Follows the success message and tells the player about entries the dump left out.
        report_pref_dump_left_out(dump);
    }
    return true;
}

void draw_visuals_menu(const std::array<bool, LOOK_KINDS>& changed) {
    terminal_clear();
    put_text("Interact with Visuals", 1, 0);
    put_text("(%) Load a user pref file", 3, 5);
    static constexpr const char* edits[LOOK_KINDS] = {
        "(1) Change monster attr/chars", "(2) Change object attr/chars", "(3) Change feature attr/chars",
        "(4) Change flavor attr/chars", "(5) Change spell attr/chars"};
    static constexpr const char* dumps[LOOK_KINDS] = {
        "(6) Dump monster attr/chars", "(7) Dump object attr/chars", "(8) Dump feature attr/chars",
        "(9) Dump flavor attr/chars", "(0) Dump spell attr/chars"};
    // Puts the edit and dump entries of one kind side by side on a row, so both label arrays must
    // follow the order of look_kind.
    for (int i = 0; i < LOOK_KINDS; i++) {
        put_text(edits[i], 5 + i, 5);
        // Yellow marks a kind edited in this menu session and not dumped since.
        put_text_colored(changed[i] ? COLOR_YELLOW : COLOR_WHITE, dumps[i], 5 + i, 45);
    }
    put_text("(!) Reset visuals", 11, 5);
    put_text("(?) Get help", 11, 45);
}

// Plain functions rather than lambdas, so their addresses can fill record_editor. None of them
// checks its table pointer; visuals_menu does so before it starts an editor.
uint8_t* race_default_attr(int i) { return &monster_kind_list[i].default_attr; }
uint8_t* race_default_char(int i) { return &monster_kind_list[i].default_char; }
uint8_t* race_attr(int i) { return &monster_kind_list[i].attr; }
uint8_t* race_char(int i) { return &monster_kind_list[i].char_; }
uint8_t* kind_default_attr(int i) { return &object_kind_list[i].default_attr; }
uint8_t* kind_default_char(int i) { return &object_kind_list[i].default_char; }
uint8_t* kind_attr(int i) { return &object_kind_list[i].attr; }
uint8_t* kind_char(int i) { return &object_kind_list[i].char_; }
uint8_t* flavor_default_attr(int i) { return &flavor_list[i].default_attr; }
uint8_t* flavor_default_char(int i) { return &flavor_list[i].default_char; }
uint8_t* flavor_attr(int i) { return &flavor_list[i].attr; }
uint8_t* flavor_char(int i) { return &flavor_list[i].char_; }

}  // namespace

void draw_attr_char_palette(const char* topic) {
    terminal_clear();
    if (topic) {
        // The screen is already cleared here, so a topic without this text leaves it blank.
        if (!std::strstr(topic, "help-features")) return;
        set_cursor_position(1, 0);
        wrap_text_indented(
            "     Each terrain has three lighting values:  Normal, bright, and dim.  If lighting effects are turned "
            "off (in game options), only normal is used.  Otherwise:\n- Bright is used when torch light is turned "
            "on, you can see the grid directly, and it is lit.   If \"lights up under torch light only\" is set, "
            "only torch light counts.  Otherwise, any light does.\n- Dim is used when you cannot see the grid "
            "directly.\n- Normal is used in all other cases.\n\n     Typing '!' toggles \"lights up under torch "
            "light only\".\n\n     Press any key to continue editing.",
            0, 0);
        return;
    }
    // Writes the first and last number of a palette row at its left and right edge.
    auto label = [](int row, int first, int last) {
        char n[8];
        format_bounded(n, sizeof n, "%3d", first);
        put_text_colored(COLOR_SLATE, n, row, 1);
        format_bounded(n, sizeof n, "%3d", last);
        put_text_colored(COLOR_SLATE, n, row, 76);
    };
    // Lays 256 characters out in eight rows of 32, two columns apart. Character 65 falls in row 2
    // + 65 / 32 = 4, at column 9 + 2 * 1 = 11.
    for (int i = 0; i < 256; i++) {
        const int row = 2 + i / 32;
        terminal_put_char(9 + 2 * (i % 32), row, COLOR_WHITE, static_cast<uint8_t>(i));
        if (i % 32 == 31) label(row, i - 31, i);
    }
    // Counts the leading colours that have a letter and stops at the first without one, so a
    // lettered colour after a gap is not shown.
    int lettered = 0;
    while (lettered < color_count && lettered < COLOR_TABLE_ROWS && color_table[lettered].letter != 0) lettered++;
    for (int i = 0; i < lettered; i++) {
        const int row = 11 + i / 32;
        terminal_put_char(9 + 2 * (i % 32), row, static_cast<uint8_t>(i), '#');
        // The last row may be short, so it is labelled at its final colour too. With 16 colours
        // the test succeeds at i = 15 and the labels read 0 and 15.
        if (i % 32 == 31 || i == lettered - 1) label(row, i - i % 32, i);
    }
}

int edit_attr_char_pair(const char* title, int last_index, int* index, int* direction, uint8_t default_attr,
                        uint8_t default_char, uint8_t* attr, uint8_t* chr) {
    *direction = 0;
    show_numbers(20, "Default", default_attr, default_char);
    put_look(20, 40, default_attr, default_char);
    show_numbers(22, "Current", *attr, *chr);
    put_look(22, 40, *attr, *chr);
    char line[128];
    format_bounded(line, sizeof line, "Edit: %s (index: n/N/^n, attr: a/A/^a, char: c/C/^c): ", title);
    put_line(line, TITLE_ROW, 0);
    const char k = static_cast<char>(read_key(0));
    // Kept from before the edit, because edit_look_key writes through the pointers straight into
    // the caller's record.
    const uint8_t old_attr = *attr, old_char = *chr;
    int jump = 0;
    switch (k) {
    case KEY_ESCAPE:
    case '\n':
    case '\r': return -1;
    // Moves by exactly one record and wraps at the end. Passing over records that may not be
    // edited is left to the caller, which gets the direction for that purpose.
    case 'n':
        *index = *index >= last_index ? 0 : *index + 1;
        *direction = 1;
        return 0;
    case 'N':
        *index = *index <= 0 ? last_index : *index - 1;
        *direction = -1;
        return 0;
    case ctrl('N'):
        // Direction stays 0 for a jump, and that is what makes settle_index accept the chosen
        // index as it is.
        if (ask_index(*index, last_index, &jump)) *index = jump;
        return 0;
    default: edit_look_key(k, attr, chr); break;
    }
    // Decided by comparing values, so an unknown key, a cancelled question and a number equal to
    // the old one all give 0.
    return *attr != old_attr || *chr != old_char ? 1 : 0;
}

// Works out the path and the section name but opens nothing; the writing is left to the caller.
// Both outputs stay untouched on failure.
bool open_visual_dump_file(const char* kind, bool screenshot, std::string* path, std::string* section) {
    char name[EDIT_FIELD + 1];
    if (screenshot) {
        copy_bounded(name, SCREENSHOT_FILE, sizeof name);
    } else {
        char title[80];
        format_bounded(title, sizeof title, "Command: Dump %s attr/chars", kind);
        put_line(title, TITLE_ROW, 0);
        put_line("File: ", NAME_ROW, 0);
        // Offers the player's base name with ".prf" as the text to edit. The buffer is one byte
        // larger than the field, for the terminator.
        format_bounded(name, sizeof name, "%s.prf", static_cast<const char*>(player_settings.base_name));
        // Column 6 is the first one after "File: ".
        set_cursor_position(NAME_ROW, 6);
        if (!edit_line(name, EDIT_FIELD, false)) return false;
    }
    char joined[1024];
    // The directory pointer is tested first, so the join is not tried without one. A non-zero
    // result from the join is taken as a refusal.
    if (!lib_dir_user || join_path_checked(joined, sizeof joined, lib_dir_user, name) != 0) {
        if (!screenshot) message_show("Failed!");
        return false;
    }
    *path = joined;
    *section = std::string(kind) + " attr/char definitions";
    (*section)[0] = static_cast<char>(char_to_upper(static_cast<uint8_t>((*section)[0])));
    // The first letter has been raised at this point, so "monster" gives the section "Monster
    // attr/char definitions".
    return true;
}

void visuals_menu(char key) {
    // Saves the display and sets up an 80-column layout; the matching call after the loop undoes
    // both, so leave the loop with break and not with return.
    display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS, 80, 0);
    std::array<bool, LOOK_KINDS> changed{};
    const bool screenshot = key != 0;
    for (;;) {
        draw_visuals_menu(changed);
        char k = key;
        if (!screenshot) {
            put_text("Command: ", TITLE_ROW, 0);
            set_cursor_position(TITLE_ROW, 9);
            k = static_cast<char>(read_key(0));
        }
        if (k == KEY_ESCAPE) break;
        switch (k) {
        case '%': prompt_load_pref_file(TITLE_ROW, "user"); break;
        case '1':
            // The editor's callbacks index the table without a check, so the menu ignores the key
            // when the table is not loaded.
            if (monster_kind_list)
                edit_records({"Monster", "Monster attr/chars", size_limits.monster_races, race_editable,
                              [](int i) { return std::string(race_name(i)); }, race_default_attr, race_default_char,
                              race_attr, race_char},
                             &changed[MONSTERS]);
            break;
        case '2':
            if (object_kind_list)
                edit_records({"Object", "Object attr/chars", size_limits.object_kinds, kind_editable, kind_name,
                              kind_default_attr, kind_default_char, kind_attr, kind_char},
                             &changed[OBJECTS]);
            break;
        case '3': edit_features(&changed[FEATURES]); break;
        case '4':
            if (flavor_list)
                edit_records({"Flavor", "Flavor attr/chars", size_limits.flavors, flavor_editable,
                              [](int i) { return std::string(flavor_name(i)); }, flavor_default_attr,
                              flavor_default_char, flavor_attr, flavor_char},
                             &changed[FLAVORS]);
            break;
        case '5': edit_spells(&changed[SPELLS]); break;
        case '6':
        case '7':
        case '8':
        case '9':
        case '0': {
            // '6' to '9' map by distance, so '8' gives 2, FEATURES. '0' comes before them in the
            // character set and needs its own case.
            const int kind = k == '0' ? SPELLS : k - '6';
            // The mark is lowered only after a real write; a cancelled or failed dump leaves the
            // entry yellow.
            if (dump_looks(kind, screenshot)) changed[kind] = false;
            break;
        }
        case '!':
            restore_default_visuals();
            message_show("Visual attr/char tables reset.");
            break;
        case '?':
            // The context has to be set before the help is shown, since the call takes no topic.
            player->help_context = HELP_VISUALS;
            show_context_help();
            break;
        default: bell_with_message("Illegal command for visuals!"); break;
        }
        // Deals with the message line before the next pass, whose redraw clears the screen.
        settle_message_line();
        // Screenshot mode ends after its one command, as no key is read that could leave the loop.
        if (screenshot) break;
    }
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
    redraw_everything();
}

void visuals_command() { visuals_menu(0); }
