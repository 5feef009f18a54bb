/*
 * Builds the character's text dump and draws the tombstone page. The dump grows in one string: the
 * sheet's pages are drawn on the terminal and read back cell by cell, then come messages, skills,
 * quests and objects from the game's state. That order matters, because the character translation
 * hooks are off only while the screen is read and must be restored before the player is asked
 * anything. The finished string is converted once and reaches its final name through a temporary
 * file. The tombstone shares none of that text; it wraps and centres its own lines on the
 * terminal.
 */
#include "player/character_dump.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/files.h"
#include "core/format.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen_pictures.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "data/high_scores.h"
#include "core/lib_paths.h"
#include "state/store_data.h"
#include "game/kill_count.h"
#include "state/options.h"
#include "state/play_state.h"
#include "objects/dump_summary.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "state/stores.h"
#include "player/character_sheet.h"
#include "state/player_record.h"
#include "player/score.h"
#include "state/skills.h"
#include "player/titles.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;

constexpr const char* crown_lines[] = {
    "                                  #\n",
    "                                #####\n",
    "                            ,,,  $$$  ,,,\n",
    "                        ,,=$   \"$$$$$\"   $=,,\n",
    "                      ,$$        $$$        $$,\n",
    "                      *>         <*>         <*\n",
    "                      $$         $$$         $$\n",
    "                      \"$$        $$$        $$\"\n",
    "                       \"$$       $$$       $$\"\n",
    "                        *#########*#########*\n",
    "                        *#########*#########*\n\n",
};
static_assert(sizeof crown_lines / sizeof crown_lines[0] == 11);

// The index is the bit number in the player's oath field, so the order here has to follow the
// bits.
constexpr const char* oath_lines[] = {
    "You have taken the Oath of Iron.",          "You have taken the Oath of Sorcery.",
    "You have subscribed to the Covenant of Faith.", "You have joined Yavanna's Fellowship.",
    "You have bound yourself to the Black Mystery.", "You have joined the Burglar's Guild.",
};

// A winner counts as finished even while alive; dump_birth_options then uses the past tense.
bool finished() { return player->winner || player->dead; }

template <typename... A>
void append(std::string* out, const char* fmt, const A&... a) {
    // One call adds at most 1023 characters, so text of unknown length is better added to *out
    // directly.
    char line[1024];
    format_bounded(line, sizeof line, fmt, a...);
    *out += line;
}

// One screen row, columns first..last, without the skipped columns.
std::string screen_row(int row, int first, int last, const int* skip, int skips) {
    std::string s;
    for (int x = first; x <= last; x++) {
        if (std::find(skip, skip + skips, x) != skip + skips) continue;
        uint8_t colour = 0, ch = ' ';
        // An unreadable or zero cell becomes a blank, which keeps the later columns of the row in
        // place.
        if (terminal_read_cell(x, row, &colour, &ch) != 0) ch = ' ';
        s += ch ? static_cast<char>(ch) : ' ';
    }
    return s;
}

void trim(std::string* s) {
    while (!s->empty() && s->back() == ' ') s->pop_back();
}

// A cell that cannot be read counts as blank, so it does not keep a gap column in the dump.
bool blank_cell(int x, int y) {
    uint8_t colour = 0, ch = ' ';
    return terminal_read_cell(x, y, &colour, &ch) != 0 || ch == ' ' || ch == 0;
}

// The main page as drawn, rows 2 to 21. The layout's gap columns (and the
// edge column 0) are left out to make the lines shorter, but a gap column
// that holds text on any of its rows stays on all of them: the sheet puts
// values into some (a nine-wide number after a 17-wide label ends at column
// 26), and the rows of a block stay aligned. Values reach column 78.
void write_main_page(std::string* out) {
    // A column and the rows it may be dropped from, both ends included.
    struct gap {
        int column, top, bottom;
    };
    static constexpr gap gaps[] = {{0, 2, 21},  {25, 2, 21}, {51, 2, 21}, {10, 18, 21}, {11, 18, 21},
                                   {57, 2, 7},  {58, 2, 7},  {69, 9, 15}, {70, 9, 15}};
    // Indexed by screen row and column directly, so no gap may reach below row 21.
    bool left_out[22][80] = {};
    for (const gap& g : gaps) {
        bool blank = true;
        // One character anywhere in the range ends the scan and keeps the column for the whole
        // range. Each gap is judged alone: 57 can go while 58 stays.
        for (int row = g.top; row <= g.bottom && blank; row++) blank = blank_cell(g.column, row);
        if (!blank) continue;
        for (int row = g.top; row <= g.bottom; row++) left_out[row][g.column] = true;
    }
    // Rows can lose different columns. With every gap blank, row 5 drops 0, 25, 51, 57 and 58 and
    // keeps 75 characters, while row 16 drops only the first three and keeps 77.
    for (int row = 2; row <= 21; row++) {
        int skip[80];
        int n = 0;
        for (int x = 0; x < 80; x++)
            if (left_out[row][x]) skip[n++] = x;
        std::string s = screen_row(row, 0, 79, skip, n);
        trim(&s);
        *out += s + "\n";
    }
    *out += "\n";
}

void append_object(std::string* out, const object_entry* o) {
    char name[256];
    format_object_name(name, sizeof name, o, 1, 3);
    // Only a plain lower-case letter is raised; a name starting with a digit or a high character
    // stays as it is.
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    // Caps the name at 72 characters. The buffer holds 256, so the write is in bounds, and a
    // shorter name has already ended before it.
    name[72] = '\0';
    append(out, "%s\n", name);
    object_dump_properties(out, o, player->dead ? 1 : 0);
}

// Identity hook for the main window during the read-back, so that the codes drawn are the codes
// read.
uint8_t keep_code(uint8_t code) { return code; }

// The quest history in the dump's form. Escapes stay 8-bit codes, which
// encode_high_characters writes as the rest of the dump; the sink's indent
// leaves blanks at the ends of lines, which go.
void append_quest_list(std::string* out) {
    char* text = nullptr;
    size_t length = 0;
    // The quest list is written to a FILE, so a memory stream catches it. If the stream cannot be
    // opened, the section keeps its heading and stays empty.
    FILE* memory = open_memstream(&text, &length);
    if (!memory) return;
    uint8_t (*const saved_translate)(uint8_t) = escape_display_translate;
    escape_display_translate = nullptr;
    write_quest_list(memory);
    escape_display_translate = saved_translate;
    // Closing flushes the stream and settles text and length; they must not be read before this,
    // and the buffer is then ours to free.
    std::fclose(memory);
    std::string line;
    // A line is copied only when its newline is reached, so the list has to end with one for its
    // last line to appear.
    for (size_t i = 0; i < length; i++) {
        if (text[i] != '\n') {
            line += text[i];
            continue;
        }
        trim(&line);
        *out += line + "\n";
        line.clear();
    }
    std::free(text);
}

// 8-bit characters as UTF-8 or as their plain letters.
std::string encode_high_characters(const std::string& text) {
    std::string out;
    const bool utf8 = option_on(option_id::xchars_to_file);
    for (const unsigned char c : text) {
        if (c < 128) {
            out += static_cast<char>(c);
        } else if (utf8) {
            // Two bytes cover every code from 128 to 255: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 |
            // 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // One byte for one, so columns keep their alignment; the table starts at code 128.
            out += static_cast<char>(ascii_fallback_table[c - 128]);
        }
    }
    return out;
}

// Word-wrapped lines, each centred between the columns, from *row on; *row
// ends below the last line (an empty line counts).
void centered_lines(uint8_t colour, const char* text, int left, int right, int* row) {
    // The columns left and right are themselves excluded: 19 and 49 leave 29 characters. The
    // minimum of 1 makes each hard split below consume something.
    const size_t width = static_cast<size_t>(std::max(1, right - left - 1));
    std::string rest = text;
    const bool ends_open = !rest.empty() && rest.back() != '\n';
    // Every line must end in a newline: otherwise find would return npos, end + 1 would wrap to 0
    // and the loop would start over without end. Empty text gets none and leaves *row alone.
    if (ends_open) rest += '\n';
    size_t start = 0;
    while (start < rest.size()) {
        const size_t end = rest.find('\n', start);
        std::string line = rest.substr(start, end - start);
        start = end + 1;
        // The body runs once even for an empty line, which is how blank lines move *row down
        // without drawing.
        do {
            std::string piece = line;
            if (piece.size() > width) {
                // The search includes position width itself, so a word that just fits is not
                // pushed down: at width 5, "abcde fgh" splits into "abcde" and "fgh". Without a
                // usable space the word is cut at width.
                size_t cut = piece.rfind(' ', width);
                if (cut == std::string::npos || cut == 0) cut = width;
                piece = line.substr(0, cut);
                // Drops only the one space at the cut; after a hard split there is none, and no
                // letter may be lost.
                line = line.substr(cut + (line[cut] == ' ' ? 1 : 0));
            } else {
                line.clear();
            }
            if (!piece.empty()) {
                set_cursor_position(*row, 0);
                show_centered_paragraph(colour, piece.c_str(), left, right);
            }
            (*row)++;
        } while (!line.empty());
    }
}

}  // namespace

// Appends the notes on how the character was made and played, and returns whether there were any.
// The dump calls it once: below the crown for a winner, otherwise near the end, where false
// becomes "(none)".
bool dump_birth_options(std::string* out) {
    const player_record& p = *player;
    const bool past = finished();
    // *out already holds earlier text, so the result comes from its growth, not from its being
    // empty.
    const size_t start = out->size();
    const bool wizard = p.score_flags & 0x2, debug = p.score_flags & 0x4, tarvik = p.score_flags & 0x8;
    // These notes share a line, so each looks ahead to see whether another follows. Flags 0x6 give
    // the wizard sentence, two spaces, the debug sentence and a newline.
    if (option_on(option_id::cheat_know)) {
        *out += "You know everything about monsters.";
        *out += wizard || debug || tarvik ? "  " : "\n";
    }
    if (wizard) {
        *out += "You have used wizard mode.";
        *out += debug || tarvik ? "  " : "\n";
    }
    if (debug) {
        *out += "You have used debug mode.";
        *out += tarvik ? "  " : "\n";
    }
    if (tarvik) append(out, "The %s Tarvik ran this character.\n\n", "Quelmire");
    // Counts from 10 to 2499 are unremarkable and get no line, nor does 0.
    if (p.birth_roll_count >= 2500) append(out, "You were rolled up %ld times before being accepted.\n", p.birth_roll_count);
    else if (p.birth_roll_count == 1) *out += "You were rolled up exactly once.\n";
    else if (p.birth_roll_count >= 2 && p.birth_roll_count <= 9)
        append(out, "You were rolled up only %ld times.\n", p.birth_roll_count);
    if (p.character_mode == CHARACTER_MODE_IRONMAN)
        append(out, "You %s to return to the town or go up any stairs until victorious.\n", past ? "refused" : "refuse");
    if (option_on(option_id::birth_no_stores))
        append(out, "You %s no stores and %s no home to store things in.\n", past ? "used" : "use", past ? "had" : "have");
    if (option_on(option_id::birth_no_artifacts))
        append(out, "You %s in a world without artifacts.\n", past ? "played" : "are playing");
    if (option_on(option_id::birth_no_return_stair))
        append(out, "You %s without connected stairs.\n", past ? "played" : "are playing");
    if (option_on(option_id::birth_smart_cheat))
        append(out, "Your opponents always %s your weaknesses, and %s them to choose the\nbest attacks.\n",
               past ? "knew" : "know", past ? "used" : "use");
    return out->size() != start;
}

// Returns 0 once the file is in place, and -1 for a null name, no user directory, a path that does
// not fit, a refused replacement or a failed write. Everything is gathered in memory first, so an
// existing dump is untouched while the player answers prompts.
int write_character_dump(const char* name) {
    char path[1024];
    if (!name || !lib_dir_user || join_path_checked(path, sizeof path, lib_dir_user, name) != 0) return -1;
    if (::access(path, F_OK) == 0) {
        char question[1200];
        format_bounded(question, sizeof question, "Replace existing file %s?", path);
        if (!prompt_yes_no(question)) return -1;
    }
    std::string out;
    const player_record& p = *player;
    append(&out, "                 [%s %s Character Dump]\n\n", "Quelmire", "1.0.0");
    if (p.winner) {
        for (const char* l : crown_lines) out += l;
        dump_birth_options(&out);
    }

    // The translation hook stays off while the screen is read back: 8-bit
    // codes reach the cells unchanged, for the file's own conversion below.
    term_window* main = terminal_windows[0];
    const term_translate_hook saved_translate = main ? main->on_translate_char : nullptr;
    if (main) main->on_translate_char = keep_code;
    uint8_t (*const saved_escape_translate)(uint8_t) = escape_display_translate;
    escape_display_translate = nullptr;

    draw_character_sheet(0);
    write_main_page(&out);

    // Adds back 5 while sneaking, so the dump shows the speed without it: 105 when sneaking gives
    // 110, printed as "normal", and 120 otherwise gives "+10".
    const int speed = p.current_speed + (p.sneaking ? 5 : 0);
    char speed_text[16];
    if (speed == 110) format_bounded(speed_text, sizeof speed_text, "%s", "normal");
    else format_bounded(speed_text, sizeof speed_text, "%+d", speed - 110);
    append(&out, "   Speed       : %s\n", speed_text);
    append(&out, "   Armor      : %d\n", p.known_armour_base + p.known_armour_bonus);
    append(&out, "   Kills       : %ld\n", p.total_kills);
    // A day is 100000 turns. Turn 256250 is 2 days with 56250 left: 56250 * 24 / 100000 is 13
    // hours, and 56250 * 1440 / 100000 is 810 minutes, 30 past the hour.
    const int64_t t = turn;
    append(&out, "   Time Elapsed: %ld days, %ld hours, %ld minutes   (%ld turns)\n\n", t / 100000,
           (t % 100000) * 24 / 100000 % 24, (t % 100000) * 1440 / 100000 % 60, t);

    out += "\n  [Character Attributes]\n\n";
    // This page replaces the first one on the screen, so write_main_page must have finished. Its
    // 80 columns are refolded into three blocks of at most 61 characters.
    draw_character_sheet(2);
    for (int row = 1; row <= 9; row++) {
        std::string s = screen_row(row, 0, 19, nullptr, 0) + " " + screen_row(row, 20, 59, nullptr, 0);
        trim(&s);
        out += s + "\n";
    }
    // The right-hand column's upper part, rows 1 to 9, goes beside its lower part, rows 13 to 21.
    for (int row = 1; row <= 9; row++) {
        std::string s = screen_row(row, 60, 79, nullptr, 0) + "  " + screen_row(row + 12, 60, 79, nullptr, 0);
        trim(&s);
        out += s + "\n";
    }
    for (int row = 13; row <= 21; row++) {
        std::string s = screen_row(row, 0, 59, nullptr, 0);
        trim(&s);
        out += s + "\n";
    }
    out += "\n";

    out += "\n\n";
    // The screen is read no more; the prompt's page shows as the display would.
    if (main) main->on_translate_char = saved_translate;
    escape_display_translate = saved_escape_translate;
    draw_character_sheet(0);
    const int logged = logged_message_count();
    // The suggested answer may not exceed what is logged: with 4 messages it is 4, not 15.
    if (logged > 0) quantity_default = std::min(15, logged);
    // The question goes where the cursor is: on the top row, not after the sheet's last text.
    set_cursor_position(0, 0);
    const int count = logged > 0 ? prompt_for_quantity("Recall how many recent messages?", 0, logged) : 0;
    if (count > 0) {
        out += "  [Last Messages]\n\n";
        // Age 0 is the latest message, so counting down prints them in the order they happened.
        for (int age = count - 1; age >= 0; age--) append(&out, "%s\n", logged_message_text(age));
        out += "\n\n";
    }

    out += "  [Skills]\n\n";
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) {
        // A maximum of 0 leaves the skill out; the maximum is printed only when it is above the
        // current value.
        if (p.skills[s].max == 0) continue;
        append(&out, "%-18s: %3d%%", skill_table[s].name, static_cast<int>(p.skills[s].cur));
        if (p.skills[s].max > p.skills[s].cur) append(&out, "    (max %d%%)", static_cast<int>(p.skills[s].max));
        out += "\n";
    }
    for (int b = 0; b < 6; b++) {
        // The bits are tested independently, so several oaths give several lines.
        if (p.oath & (1u << b)) append(&out, "%s\n", oath_lines[b]);
    }
    out += "\n\n";

    out += "  [Quests]\n\n";
    append_quest_list(&out);
    out += "\n\n";

    bool worn = false;
    // Worn slots start at 24 and may have holes, so all are scanned before the heading is written,
    // and empty ones are skipped below.
    for (int i = 24; i < INVENTORY_SIZE; i++) worn = worn || inventory[i].k_idx != 0;
    if (worn) {
        out += "  [Character Equipment]\n\n";
        for (int i = 24; i < INVENTORY_SIZE; i++) {
            if (inventory[i].k_idx) append_object(&out, &inventory[i]);
        }
        out += "\n\n";
    }
    out += "  [Character Inventory]\n\n";
    // The pack listing ends at the first empty slot and so relies on the pack having no holes.
    for (int i = 0; i < 23 && inventory[i].k_idx; i++) append_object(&out, &inventory[i]);
    out += "\n\n";
    const store_record& home = store_list[STORE_HOME];
    if (home.stock && home.stock_count > 0) {
        out += "  [Home Inventory]\n\n";
        // Bounded by the allocated size as well as the count, so a count that is too large cannot
        // run past the array.
        for (int i = 0; i < home.stock_count && i < home.stock_size; i++) append_object(&out, &home.stock[i]);
        out += "\n\n";
    }
    // A winner's notes already stand under the crown.
    if (!p.winner) {
        out += "  [Special Advantages and Disadvantages]\n\n";
        if (!dump_birth_options(&out)) out += "(none)\n";
    }
    out += "\n";

    // Converted once, after the last section: converting a part earlier would encode its high
    // characters twice.
    const std::string bytes = encode_high_characters(out);
    char temp[1100];
    if (format_bounded(temp, sizeof temp, "%s.new", path) + 1 >= sizeof temp) return -1;
    // Clears away a leftover from an interrupted dump before creating the file anew.
    file_delete(temp);
    const int fd = file_create(temp, 0644);
    if (fd < 0) return -1;
    bool ok = file_write_chunked(fd, bytes.data(), bytes.size()) == 0;
    // The close comes first in the expression so that the descriptor is released even after a
    // failed write; a failed close also counts as failure.
    ok = file_close(fd) == 0 && ok;
    // The final name is touched only after a complete write and close, so a failure before this
    // leaves the old dump as it was.
    ok = ok && file_rename(temp, path) == 0;
    if (!ok) {
        file_delete(temp);
        return -1;
    }
    return 0;
}

void show_tombstone() {
    const player_record& p = *player;
    int width = 80, height = 24;
    terminal_get_size(&width, &height);
    // Centres the 70-column picture: 5 on an 80-column screen, and 0 on one narrower than 70.
    const int c = std::max(0, (width - 70) / 2);
    const int32_t points = total_points();
    terminal_clear();
    char path[1024];
    // The picture is optional, but has to be drawn before the text that goes over it.
    if (lib_dir_file && join_path(path, sizeof path, lib_dir_file, "dead.txt") == 0) load_screen_picture(path);

    int row = 6;
    char text[256];
    centered_lines(COLOR_WHITE, player_settings.full_name, c + 19, c + 49, &row);
    // The title starts on row 7 however many rows the name took.
    row = 7;
    const char* title = p.winner ? "the Magnificent" : choose_player_title(99, false, true);
    char title_copy[128];
    format_bounded(title_copy, sizeof title_copy, "%s", title);
    if (p.winner) format_bounded(text, sizeof text, "%s\n\n", title_copy);
    else format_bounded(text, sizeof text, "%s\n%s\n\n", title_copy[0] == '"' ? "" : "the ", title_copy);
    centered_lines(COLOR_WHITE, text, c + 18, c + 50, &row);
    // A nonzero lives count puts the score in brackets.
    if (p.lives != 0) format_bounded(text, sizeof text, "Score: (%ld)\n\n", points);
    else format_bounded(text, sizeof text, "Score: %ld\n\n", points);
    centered_lines(COLOR_LIGHT_BLUE, text, c + 18, c + 50, &row);
    size_t pos = 0;
    text[0] = '\0';
    format_append(text, sizeof text, &pos, "Killed ");
    if (p.dungeon_level == 0) format_append(text, sizeof text, &pos, "in the town");
    else if (!option_on(option_id::depth_in_feet)) format_append(text, sizeof text, &pos, "on level %d", p.dungeon_level);
    else if (option_on(option_id::use_metric)) format_append(text, sizeof text, &pos, "at %d m", p.dungeon_level * 15);
    else format_append(text, sizeof text, &pos, "at %d'", p.dungeon_level * 50);
    // A cause that starts with a bracket is a remark, not a killer, and goes without "by".
    format_append(text, sizeof text, &pos, "\n%s%s.\n\n\n", p.death_cause[0] == '(' ? "" : "by ", p.death_cause);
    centered_lines(COLOR_WHITE, text, c + 18, c + 51, &row);
    char when[32] = "";
    const std::time_t t = game_end_time;
    // Twenty-four characters leave off the newline ctime adds. If it returns null, the text stays
    // empty and no date is drawn.
    if (char* s = std::ctime(&t)) format_bounded(when, sizeof when, "%-.24s", s);
    centered_lines(COLOR_WHITE, when, c + 18, c + 51, &row);
}
