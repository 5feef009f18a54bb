/*
 * Shows a text file on the terminal a page at a time, with links to other files, a text search and
 * saving a copy. view_file splits a name such as file#tag, opens the file, lets scan_file count
 * its lines and collect menu entries, then repeats drawing a page and acting on one key. A menu
 * choice or a typed file name calls view_file again, so each open file has its own help_view_state
 * on the stack. The result true goes back one file, false closes them all. Context help turns a
 * topic code into such a name and enters the same way.
 */
#include "ui/help_viewer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "core/lib_paths.h"
#include "state/options.h"
#include "state/player_record.h"
#include "state/skills.h"

namespace {

constexpr int LINE_SIZE = 1024;
constexpr int PATH_SIZE = 1024;
constexpr int SEARCH_SIZE = HELP_SEARCH_LIMIT + 1;
constexpr int MENU_NAME_SIZE = HELP_MENU_NAME_LIMIT + 1;
constexpr uint8_t KEY_ESCAPE = 27;
// Files open at once; every level keeps its file and a few kilobytes of
// stack, and a menu may link to itself.
constexpr int NEST_LIMIT = 16;
int nest_depth = 0;

constexpr uint8_t COLOUR_TEXT = 1;
constexpr uint8_t COLOUR_HIGHLIGHT = 11;
constexpr uint8_t COLOUR_HEADING = 14;

// Lines with this start carry menu entries and anchors. They are neither drawn nor counted, so
// every line number in the viewer counts text lines only.
constexpr char MARKER[] = "***** ";
constexpr size_t MARKER_LENGTH = sizeof MARKER - 1;

// The context-help topics that do not depend on a setting.
struct help_topic_row {
    uint8_t code;
    const char* link;
};
// The two rows of code 1 must stay last and in this order, because context_help_link reaches them
// by counting from the end of the table.
constexpr std::array<help_topic_row, 25> help_topic_table = {{
    {2, "macro.txt#====== inscriptions ======"},
    {3, "intrface.txt#--- targeting"},
    {4, "charscrn.txt#====== the character screen"},
    {5, "charscrn.txt#--- attributes screen"},
    {6, "charscrn.txt#--- combat screen"},
    {7, "macro.txt#====== macros"},
    {8, "pref.txt#interact with visuals:"},
    {9, "pref.txt#interact with colors:"},
    {10, "overview.txt#====== the birth interface"},
    {11, "race.txt#racial adjustments to stats"},
    {15, "attribut.txt#strength:"},
    {16, "attribut.txt#intelligence:"},
    {17, "attribut.txt#wisdom:"},
    {18, "attribut.txt#dexterity:"},
    {19, "attribut.txt#constitution:"},
    {20, "attribut.txt#charisma:"},
    {23, "tutorial.txt#when you begin the"},
    {24, "town.txt#--- stores"},
    {25, "town.txt#--- getting quests"},
    {26, "cmddesc.txt#save screen shot"},
    {166, "talents.txt#====== talents"},
    {167, "talents.txt#--- object-forging"},
    {168, "talents.txt#--- infusion of wargear"},
    {1, "cmdlist.txt#--- Original keyset ---"},
    {1, "cmdlist.txt#--- Roguelike keyset ---"},  // with rogue_like_commands on
}};
constexpr int SKILL_TOPIC_FIRST = 125;
constexpr int SKILL_TOPIC_LAST = 160;
static_assert(SKILL_TOPIC_LAST - SKILL_TOPIC_FIRST + 1 == SKILL_TABLE_ROWS);

// Owns one stream and closes it when destroyed or when reset brings another. Copying is off
// because two owners would close the same stream twice.
struct file_closer {
    FILE* f = nullptr;
    file_closer() = default;
    explicit file_closer(FILE* stream) : f(stream) {}
    file_closer(const file_closer&) = delete;
    file_closer& operator=(const file_closer&) = delete;
    ~file_closer() { reset(nullptr); }
    void reset(FILE* stream) {
        if (f) file_close_stream(f);
        f = stream;
    }
};

// What one open file of the viewer keeps; the viewer nests one per file.
struct help_view_state {
    char title[PATH_SIZE] = "";
    char path[PATH_SIZE] = "";
    file_closer file;
    int32_t line_count = 0;
    // The text line at the top of the page, counted from 0. Keys may push it out of range;
    // view_file lifts negative values to 0 and draw_page sends values past the end back to 0.
    int32_t first_line = 0;
    int32_t next_line = 0;  // text lines read since the last rewind
    // find_text decides where a page starts, show_text what is highlighted; a tag search sets only
    // the first, '/' sets both.
    char find_text[SEARCH_SIZE] = "";
    char show_text[SEARCH_SIZE] = "";
    bool case_sensitive = false;
    bool is_menu = false;
    // Indexed by the digit of the entry; an empty name means that digit has no link.
    std::array<std::array<char, MENU_NAME_SIZE>, HELP_MENU_ENTRIES> menu{};
};

bool is_marker(const char* line) { return std::strncmp(line, MARKER, MARKER_LENGTH) == 0; }

// Each byte yields one byte, so a match in the lowered copy has the same column in the original;
// draw_highlights relies on that. size must be at least 1 for the terminator.
void lower_into(char* out, const char* in, size_t size) {
    size_t i = 0;
    for (; in[i] && i + 1 < size; ++i) out[i] = static_cast<char>(char_to_lower(static_cast<uint8_t>(in[i])));
    out[i] = '\0';
}

// The three signs may stand anywhere in the line, but the colon must be its last character:
// "Strength:" is a heading, while a space after the colon makes it plain text.
uint8_t line_colour(const char* line) {
    const size_t n = std::strlen(line);
    if (line[0] == '=' && std::strstr(line, "===")) return COLOUR_HEADING;
    if (line[0] == '-' && std::strstr(line, "---")) return COLOUR_HEADING;
    if (line[0] >= 'A' && line[0] <= 'Z' && n > 0 && line[n - 1] == ':') return COLOUR_HEADING;
    return COLOUR_TEXT;
}

// A menu line "***** [d] name": the digit, or -1.
int menu_entry_digit(const char* line) {
    const char* p = line + MARKER_LENGTH;
    if (p[0] == '[' && p[1] >= '0' && p[1] <= '9' && p[2] == ']' && p[3] == ' ') return p[1] - '0';
    return -1;
}

// An anchor line "***** <tag>" whose tag equals tag exactly.
bool anchor_matches(const char* line, const char* tag, size_t tag_length) {
    const char* p = line + MARKER_LENGTH;
    if (p[0] != '<') return false;
    const size_t n = std::strlen(p);
    // A lone '<' is ruled out first. For tag "town", "<town>" has n = 6, and the 4 bytes between
    // the brackets are compared.
    if (n < 2 || p[n - 1] != '>') return false;
    return n - 2 == tag_length && std::memcmp(p + 1, tag, tag_length) == 0;
}

bool open_file(help_view_state& v, const char* path) {
    // The path is kept because save_to_user_file opens it again for copying.
    if (copy_path(v.path, sizeof v.path, path) != 0) return false;
    v.file.reset(file_open_stream(v.path, "r"));
    return v.file.f != nullptr;
}

// Looks name up in dir. Names read from help files must stay inside it; a
// name the player typed (or the program gave) is taken as it is.
bool open_in_dir(help_view_state& v, const char* dir, const char* name, bool checked) {
    if (!dir) return false;
    char path[PATH_SIZE];
    const int r = checked ? join_path_checked(path, sizeof path, dir, name) : join_path(path, sizeof path, dir, name);
    return r == 0 && open_file(v, path);
}

// The next text line (markers skipped); false at the end of the file.
bool read_text_line(help_view_state& v, char* buf, size_t size) {
    while (file_read_line(v.file.f, buf, size) == 0) {
        if (is_marker(buf)) continue;
        v.next_line++;
        return true;
    }
    return false;
}

void rewind_file(help_view_state& v) {
    // Position and counter must go back together: draw_page tells from next_line whether it can
    // read on.
    std::rewind(v.file.f);
    v.next_line = 0;
}

// Counts the text lines, records the menu entries and finds the anchor.
void scan_file(help_view_state& v, const char* tag) {
    char buf[LINE_SIZE];
    const size_t tag_length = tag ? std::strlen(tag) : 0;
    bool anchored = false;
    rewind_file(v);
    while (file_read_line(v.file.f, buf, sizeof buf) == 0) {
        if (!is_marker(buf)) {
            v.line_count++;
            continue;
        }
        const int d = menu_entry_digit(buf);
        if (d >= 0) {
            v.is_menu = true;
            const char* name = buf + MARKER_LENGTH + 4;
            // A longer name would open some other file once cut.
            if (std::strlen(name) <= static_cast<size_t>(HELP_MENU_NAME_LIMIT)) {
                copy_bounded(v.menu[static_cast<size_t>(d)].data(), name, MENU_NAME_SIZE);
            }
        } else if (tag && !anchored && anchor_matches(buf, tag, tag_length)) {
            // With 40 text lines above the anchor this gives 40, the number of the first line
            // below it. It replaces the caller's first_line, and later anchors with the same tag
            // are ignored.
            v.first_line = v.line_count;
            anchored = true;
        }
    }
    rewind_file(v);
}

void draw_highlights(const help_view_state& v, const char* line, const char* compare, int row) {
    const size_t n = std::strlen(v.show_text);
    // An empty text would match at every position and p would never advance.
    if (n == 0) return;
    const char* p = compare;
    while ((p = std::strstr(p, v.show_text)) != nullptr) {
        const int column = static_cast<int>(p - compare);
        terminal_put_text(column, row, static_cast<int>(n), COLOUR_HIGHLIGHT, line + column);
        // Matches do not overlap: "aa" in "aaaa" is drawn at columns 0 and 2.
        p += n;
    }
}

// Draws the page at v.first_line. With a find pending the page starts at the
// first line from there that holds the find text; false when none does.
bool draw_page(help_view_state& v, int height, bool find_pending) {
    if (v.first_line >= v.line_count) v.first_line = 0;
    terminal_clear();
    // The file is read only forwards, so a page further down goes on from the current position and
    // an earlier one starts again from the top.
    if (v.first_line < v.next_line) rewind_file(v);
    char buf[LINE_SIZE];
    char compare[LINE_SIZE];
    while (v.next_line < v.first_line) {
        if (!read_text_line(v, buf, sizeof buf)) break;
    }
    int drawn = 0;
    // Of 24 rows, 20 hold text, rows 2 to 21; the title takes row 0 and the footer row 23.
    const int rows = std::max(height - 4, 0);
    while (drawn < rows) {
        if (!read_text_line(v, buf, sizeof buf)) break;
        if (v.case_sensitive) {
            copy_bounded(compare, buf, sizeof compare);
        } else {
            lower_into(compare, buf, sizeof compare);
        }
        if (find_pending && drawn == 0) {
            if (!std::strstr(compare, v.find_text)) continue;
            v.first_line = v.next_line - 1;
        }
        const int row = 2 + drawn;
        terminal_put_text(0, row, -1, line_colour(buf), buf);
        draw_highlights(v, buf, compare, row);
        drawn++;
    }
    return !(find_pending && drawn == 0);
}

void draw_frame(const help_view_state& v, int height, int mode) {
    const int page = height - 4;
    const bool long_file = v.line_count > page;
    char text[PATH_SIZE + 64];
    if (long_file) {
        format_bounded(text, sizeof text, "[%s, Line %d/%d]", v.title, static_cast<int>(v.first_line),
                       static_cast<int>(v.line_count));
    } else {
        format_bounded(text, sizeof text, "[%s]", v.title);
    }
    put_text(text, 0, 0);
    const char* footer;
    if (mode == HELP_MODE_SAVE_ONLY) {
        footer = long_file ? "[Press Space to advance, direction to move, 'S' to save to file, ESC to exit.]"
                           : "[Press 'S' to save to file, or ESC to exit.]";
    } else if (v.is_menu) {
        footer = "[Press a number, or ESC to exit.]";
    } else if (long_file) {
        footer = "[Press Space to advance, direction keys to move, ESC for previous, '?' to exit.]";
    } else {
        footer = "[Press ESC to return to the previous file, or ? to exit.]";
    }
    put_text(footer, height - 1, 0);
}

// Asks with prompt at (row, 0) and edits text (the proposal) in place. True when accepted.
bool ask_line(const char* prompt, int row, char* text, int length) {
    char edited[PATH_SIZE];
    // Editing happens on a copy, so a cancelled prompt leaves text as it was.
    copy_bounded(edited, text, sizeof edited);
    clear_row(row);
    put_text(prompt, row, 0);
    set_cursor_position(row, static_cast<int>(std::strlen(prompt)));
    const bool accepted = edit_line(edited, std::min(length, static_cast<int>(sizeof edited)), false);
    clear_row(row);
    if (accepted) copy_bounded(text, edited, static_cast<size_t>(length));
    return accepted;
}

// Compares device and inode, since one file can be reached by different paths; a file that cannot
// be examined counts as different.
bool same_file(const char* a, const char* b) {
    struct stat sa;
    struct stat sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

enum class save_result { saved, declined, failed };

// Copies the viewed file unchanged into the user directory under a name the player chooses.
save_result save_to_user_file(const help_view_state& v) {
    char name[SEARCH_SIZE] = "";
    if (!ask_line("File name: ", 0, name, SEARCH_SIZE) || !name[0]) return save_result::declined;
    char path[PATH_SIZE];
    if (!lib_dir_user || join_path(path, sizeof path, lib_dir_user, name) != 0) {
        message_format_flush("Failed to open file.");
        return save_result::failed;
    }
    struct stat existing;
    if (stat(path, &existing) == 0) {
        char question[PATH_SIZE + 32];
        format_bounded(question, sizeof question, "Replace the file '%s'?", name);
        if (!prompt_yes_no(question)) return save_result::declined;
        // Copying a file onto itself would empty it; it already holds the text.
        if (same_file(path, v.path)) return save_result::saved;
    }
    file_closer from(file_open_stream(v.path, "r"));
    // Opening with "w" empties an existing file, so this waits until the source is open.
    file_closer to(from.f ? file_open_stream(path, "w") : nullptr);
    if (!from.f || !to.f) {
        message_format_flush("Failed to open file.");
        return save_result::failed;
    }
    char chunk[4096];
    bool ok = true;
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, from.f)) > 0) {
        if (std::fwrite(chunk, 1, n, to.f) != n) {
            ok = false;
            break;
        }
    }
    // fread gives 0 both at the end and on an error; ferror tells which it was.
    if (std::ferror(from.f)) ok = false;
    FILE* out = to.f;
    // Taken out of the closer so that the stream is closed once, here, where the result can be
    // checked: buffered data may fail to be written only at closing.
    to.f = nullptr;
    if (file_close_stream(out) != 0) ok = false;
    if (!ok) {
        // A cut copy would pass for the whole text.
        file_delete(path);
        message_format_flush("Failed to write file.");
        return save_result::failed;
    }
    return save_result::saved;
}

struct nest_guard {
    nest_guard() { nest_depth++; }
    nest_guard(const nest_guard&) = delete;
    nest_guard& operator=(const nest_guard&) = delete;
    ~nest_guard() { nest_depth--; }
};

// The result is meant for the level above: true lets it go on with its own page, false makes it
// return false too, so '?' ends all open views. A file that cannot be opened gives true, and the
// page that linked to it stays.
bool view_file(const char* name, const char* caption, int first_line, int mode, bool name_from_file) {
    if (!name) return true;
    if (nest_depth >= NEST_LIMIT) {
        bell_with_message("Too many help files are open.");
        return true;
    }
    const nest_guard nesting;
    help_view_state v;
    char file_name[PATH_SIZE];
    // The '#' is cut out of a copy because name may point into the menu of the view below, which
    // is used again afterwards.
    copy_bounded(file_name, name, sizeof file_name);
    const char* tag = nullptr;
    if (char* hash = std::strchr(file_name, '#')) {
        *hash = '\0';
        tag = hash + 1;
    }
    bool find_pending = false;
    // In this mode the tag is text to search for: town.txt#--- stores starts the page at the first
    // line holding "--- stores" in any case. In other modes only an anchor line can match.
    if (tag && mode == HELP_MODE_FIND_TAG && tag[0]) {
        lower_into(v.find_text, tag, sizeof v.find_text);
        find_pending = true;
    }

    bool opened = false;
    // With a caption the name is first tried as a path of its own; if that fails, the directories
    // are searched and the caption is replaced by their titles.
    if (caption) {
        copy_bounded(v.title, caption, sizeof v.title);
        opened = open_file(v, file_name);
    }
    if (!opened) {
        format_bounded(v.title, sizeof v.title, "Help file '%s'", file_name);
        opened = open_in_dir(v, lib_dir_help, file_name, name_from_file);
    }
    if (!opened) {
        format_bounded(v.title, sizeof v.title, "Info file '%s'", file_name);
        opened = open_in_dir(v, lib_dir_info, file_name, name_from_file);
    }
    if (!opened) {
        message_format_flush("Cannot open '%s'.", file_name);
        return true;
    }

    v.first_line = std::max(first_line, 0);
    scan_file(v, tag);
    // Read after the scan, which may have moved first_line to an anchor; a search that finds
    // nothing comes back here.
    int32_t find_start = v.first_line;

    for (;;) {
        int width = 0;
        int height = 0;
        terminal_get_size(&width, &height);
        if (current_terminal) height -= current_terminal->offset_row;
        const int page = height - 4;

        if (!draw_page(v, height, find_pending)) {
            bell_with_message("Search string not found!");
            v.first_line = find_start;
            find_pending = false;
            continue;
        }
        find_pending = false;
        draw_frame(v, height, mode);

        const int8_t old_cursor = command_scratch_flags[0];
        command_scratch_flags[0] = -1;
        char key = static_cast<char>(read_key(1));
        command_scratch_flags[0] = old_cursor;
        const char typed = key;
        bool shifted = false;
        if (v.line_count > page) map_direction_key(&key, 0, &shifted);
        const int step = shifted ? 5 : 1;

        // Only a digit the player typed picks a menu entry, not a letter read as a direction.
        if (v.is_menu && typed >= '0' && typed <= '9') {
            const char* entry = v.menu[static_cast<size_t>(typed - '0')].data();
            if (entry[0]) {
                if (!view_file(entry, nullptr, 0, mode, true)) return false;
                continue;
            }
        }

        switch (static_cast<uint8_t>(key)) {
        case KEY_ESCAPE:
            return true;
        case '?':
            return false;
        case 'g':
        case '7':
            v.first_line = 0;
            break;
        case '9':
            v.first_line -= page;
            break;
        case '-':
        case '_':
        case '4':
            v.first_line -= page / 2;
            break;
        case '8':
            v.first_line -= step;
            break;
        case '2':
        case '\n':
        case '\r':
            v.first_line += step;
            break;
        case '+':
        case '=':
        case '6':
            v.first_line += page / 2;
            break;
        case '3':
        case ' ':
            // Past the end draw_page starts again at the top: with 50 lines and a page of 20, the
            // tops are 0, 20, 40 and then 0.
            v.first_line += page;
            break;
        case 'G':
        case '1':
            // For 100 lines and a page of 20 this is 80; a short file gives a negative value,
            // raised to 0 after the switch.
            v.first_line = v.line_count - page;
            break;
        case '!':
            v.case_sensitive = !v.case_sensitive;
            break;
        case '&': {
            char text[SEARCH_SIZE];
            copy_bounded(text, v.show_text, sizeof text);
            // An empty answer is accepted here and turns highlighting off; the find prompt ignores
            // it.
            if (ask_line("Show: ", height - 1, text, SEARCH_SIZE)) {
                if (!v.case_sensitive) string_lower(text);
                copy_bounded(v.show_text, text, sizeof v.show_text);
            }
            break;
        }
        case '/': {
            char text[SEARCH_SIZE];
            copy_bounded(text, v.find_text, sizeof text);
            if (ask_line("Find: ", height - 1, text, SEARCH_SIZE) && text[0]) {
                if (!v.case_sensitive) string_lower(text);
                copy_bounded(v.find_text, text, sizeof v.find_text);
                copy_bounded(v.show_text, text, sizeof v.show_text);
                // Saved before the step below, so that a failed search shows the same page again.
                find_start = v.first_line;
                // Starts below the top line, so repeating a search moves on to the next match.
                // From the last line it goes on at the top of the file.
                v.first_line++;
                find_pending = true;
            }
            break;
        }
        case '#': {
            char text[SEARCH_SIZE] = "0";
            if (ask_line("Goto Line: ", height - 1, text, SEARCH_SIZE)) {
                // Text that is not a number gives 0, and a number too large is cut to INT32_MAX,
                // which draw_page turns into 0.
                const long n = std::strtol(text, nullptr, 10);
                v.first_line = static_cast<int32_t>(std::clamp<long>(n, 0, INT32_MAX));
            }
            break;
        }
        case '%': {
            char text[SEARCH_SIZE] = "help.hlp";
            if (ask_line("Goto File: ", height - 1, text, SEARCH_SIZE) && text[0]) {
                if (!view_file(text, nullptr, 0, mode, false)) return false;
            }
            break;
        }
        case 'S':
        case 's':
            if (save_to_user_file(v) == save_result::failed) return true;
            break;
        default:
            break;
        }
        if (v.first_line < 0) v.first_line = 0;
    }
}

}  // namespace

// False means that '?' was pressed, in this file or in one opened from it.
bool view_text_file(const char* name, const char* caption, int first_line, int mode) {
    return view_file(name, caption, first_line, mode, false);
}

void context_help_link(int code, char* buf, size_t size, int* mode) {
    if (!buf || size == 0) return;
    int chosen_mode = HELP_MODE_FIND_TAG;
    if (code == 1) {
        // The table has 25 rows: index 24 is the Roguelike keyset, 23 the original one.
        const size_t row = help_topic_table.size() - (option_on(option_id::rogue_like_commands) ? 1 : 2);
        copy_bounded(buf, help_topic_table[row].link, size);
    } else if (code >= SKILL_TOPIC_FIRST && code <= SKILL_TOPIC_LAST) {
        char link[LINE_SIZE];
        // The two spaces belong to the search text, so a name matches only where two spaces follow
        // it. Codes from 152 on meet the unused rows, whose empty names leave just the spaces.
        format_bounded(link, sizeof link, "skills.txt#%s  ", skill_table[static_cast<size_t>(code - SKILL_TOPIC_FIRST)].name);
        lower_into(buf, link, size);
    } else {
        const auto it = std::find_if(help_topic_table.begin(), help_topic_table.end(),
                                     [code](const help_topic_row& r) { return r.code == code; });
        if (it != help_topic_table.end()) {
            copy_bounded(buf, it->link, size);
        } else {
            copy_bounded(buf, "help.hlp", size);
            chosen_mode = HELP_MODE_PLAIN;
        }
    }
    if (mode) *mode = chosen_mode;
}

void show_context_help() {
    constexpr uint32_t common = DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS | DISPLAY_SAVE;
    static_assert((common | DISPLAY_ROWS_50) == 0x491 && (common | DISPLAY_ROWS_25) == 0x451);
    display_change(common | (more_tall_display ? DISPLAY_ROWS_50 : DISPLAY_ROWS_25), 80, 0);
    char link[LINE_SIZE];
    int mode = HELP_MODE_PLAIN;
    context_help_link(player->help_context, link, sizeof link, &mode);
    // Cleared first so that a '?' typed into one of the viewer's prompts does not open it again.
    player->help_context = 0;
    view_text_file(link, nullptr, 0, mode);
    // Matches the push and save above; every way out of the viewer comes through here.
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
}

void install_help_viewer_hooks() { show_context_help_hook = show_context_help; }
