/*
 * Keeps a text list of saved characters in the save directory and runs the start-up menu that
 * picks from it. Reading fills three parallel arrays and returns how many leading entries are
 * current; the menu draws, loads and deletes by position in those arrays. Writing first reads the
 * old list back into the same arrays, then puts the current character in front of the others in a
 * new file that replaces the old one by a rename. The menu loop ends with a loaded character, with
 * the base name for a new one, or by quitting. After a failed load it goes round again with a
 * reset player record and a freshly read list.
 */
#include "data/character_list.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "core/lib_paths.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "state/options.h"
#include "player/birth.h"
#include "state/player_record.h"
#include "state/races.h"

// Entry i of the three arrays describes one character. Entries at or past the count last returned
// by character_list_read are leftovers of a longer earlier read.
uint8_t character_list_alive[CHARACTER_LIST_SIZE] = {};
char character_list_names[CHARACTER_LIST_SIZE][CHARACTER_LIST_NAME_SIZE] = {};
char character_list_texts[CHARACTER_LIST_SIZE][CHARACTER_LIST_TEXT_SIZE] = {};

namespace {

constexpr const char* LIST_FILE = "global.svg";
constexpr const char* LIST_FILE_NEW = "global.svg.new";
// One line of the file is set aside for the current character, so a written list has at most 1 +
// 45 = 46 lines, as many as the reader looks at.
constexpr int OTHERS_KEPT = CHARACTER_LIST_SIZE - 1;
// Menu positions 0 and 1 are the fixed choices, so character i stands at position i + 2.
constexpr int FIRST_CHARACTER_ENTRY = 2;
constexpr int ENTRIES_PER_ROW = 4;
constexpr uint8_t WHITE = 1, LIGHT_RED = 12, LIGHT_GREEN = 13, LIGHT_BLUE = 14;

bool save_dir_path(char* out, size_t size, const char* name) {
    return join_save_path(out, size, name) == 0;
}

// Opening is the whole test: a file that is there but cannot be opened counts as missing, and its
// entry drops out of the list.
bool savefile_exists(const char* base) {
    char path[SAVEFILE_PATH_SIZE];
    if (!save_dir_path(path, sizeof path, base)) return false;
    const int fd = file_open_binary(path, O_RDONLY);
    if (fd < 0) return false;
    file_close(fd);
    return true;
}

// One line of at most size - 1 characters; the rest of a longer line is
// dropped. False at the end of the file.
bool read_bounded_line(FILE* f, char* out, size_t size) {
    size_t n = 0;
    int c = 0;
    // Tells an empty line from the end of the file: an empty line gives true with an empty string,
    // and a last line without a newline is still delivered.
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Drops control characters, which also takes care of the carriage return in CR LF line
        // ends. Bytes from 128 up stay, because fgetc returns them as positive values.
        if (c == '\r' || c < 32) continue;
        if (n + 1 < size) out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return any;
}

struct list_entry {
    uint8_t alive;
    char name[CHARACTER_LIST_NAME_SIZE];
    char text[CHARACTER_LIST_TEXT_SIZE];
};

// Parses "<0|1><base name>@<description>"; false for anything else.
bool parse_entry(const char* line, list_entry* e) {
    // For "1Bob@Bob, the Elf is alive" the flag is 1, n is 3, the name is "Bob" and the text is
    // all that follows the '@'. The first '@' ends the name, so the description may hold more of
    // them.
    if (line[0] != '0' && line[0] != '1') return false;
    const char* at = std::strchr(line + 1, '@');
    if (!at) return false;
    const size_t n = static_cast<size_t>(at - (line + 1));
    if (n == 0 || n >= CHARACTER_LIST_NAME_SIZE) return false;
    e->alive = line[0] == '1';
    std::memcpy(e->name, line + 1, n);
    e->name[n] = '\0';
    // The name is later joined to the save directory to open or delete a file, so it has to pass
    // the same test that character_list_write applies to the current name.
    if (!valid_base_name(e->name)) return false;
    copy_bounded(e->text, at + 1, CHARACTER_LIST_TEXT_SIZE);
    return true;
}

int selection_start(int count) { return count > 0 ? FIRST_CHARACTER_ENTRY : 0; }

// Positions 0 to 25 give a to z, later ones capitals. A full list has 2 + 46 = 48 entries, so the
// last, position 47, gets 'V'.
char entry_letter(int i) { return static_cast<char>(i < 26 ? 'a' + i : 'A' + (i - 26)); }

// The inverse of entry_letter. It knows nothing of the list's length, so the caller compares the
// result with the number of entries.
int letter_entry(int key) {
    if (key >= 'a' && key <= 'z') return key - 'a';
    if (key >= 'A' && key <= 'Z') return key - 'A' + 26;
    return -1;
}

void draw_menu(int count, int selected) {
    terminal_clear();
    char line[128];
    char title[80];
    format_bounded(title, sizeof title, "Welcome to %s.  To play you will need a character.", "Quelmire");
    center_in_buffer(line, sizeof line, title, 80);
    put_text_colored(LIGHT_BLUE, line, 1, 0);
    const int total = FIRST_CHARACTER_ENTRY + count;
    for (int i = 0; i < total; i++) {
        char text[64];
        if (i == 0) {
            format_bounded(text, sizeof text, "%c) New Character", entry_letter(i));
        } else if (i == 1) {
            format_bounded(text, sizeof text, "%c) Load Savefile", entry_letter(i));
        } else {
            format_bounded(text, sizeof text, "%c) %s", entry_letter(i),
                           static_cast<const char*>(character_list_names[i - FIRST_CHARACTER_ENTRY]));
        }
        // Four entries to a row, 20 columns apart: position 6 goes to row 6 + 1 = 7, column 1 + 20
        // * 2 = 41. A full list ends on row 17, above the key help on row 22.
        put_text_colored(i == selected ? LIGHT_BLUE : WHITE, text, 6 + i / ENTRIES_PER_ROW,
                         1 + 20 * (i % ENTRIES_PER_ROW));
    }
    if (selected == 0) {
        put_text_colored(WHITE, "Create a new character", 4, 1);
    } else if (selected == 1) {
        put_text_colored(WHITE, "Load an existing savefile not in the list", 4, 1);
    } else {
        const int e = selected - FIRST_CHARACTER_ENTRY;
        // Decoding changes the buffer in place, so it works on a copy; otherwise each redraw would
        // decode the stored text once more.
        char text[CHARACTER_LIST_TEXT_SIZE];
        copy_bounded(text, character_list_texts[e], sizeof text);
        decode_text_escapes(text, 1);
        put_text_colored(character_list_alive[e] ? LIGHT_GREEN : LIGHT_RED, text, 4, 1);
    }
    put_text("  8/2/4/6) Movement keys            RETURN) Select", 22, 11);
    char bottom[96];
    format_bounded(bottom, sizeof bottom, "Backspace) Delete a savefile           ESC) Exit %s", "Quelmire");
    put_text(bottom, 23, 11);
    terminal_refresh();
}

// Loads the named savefile quietly; true when a character came of it.
bool try_quietly(const char* base) {
    // The savefile name is derived from the full name, so the full name has to be set first. A
    // failed try does not put the earlier name back.
    copy_bounded(player_settings.full_name, base, PLAYER_NAME_SIZE);
    derive_savefile_name(true);
    return savefile_load(true) == 0;
}

}  // namespace

int character_list_read() {
    char path[SAVEFILE_PATH_SIZE];
    if (!save_dir_path(path, sizeof path, LIST_FILE)) return 0;
    FILE* f = file_open_stream(path, "r");
    if (!f) return 0;
    int kept = 0;
    // The longest entry that fits the arrays needs 1 + 39 + 1 + 255 characters and a terminator,
    // 297 bytes; the buffer has 304.
    char line[CHARACTER_LIST_NAME_SIZE + CHARACTER_LIST_TEXT_SIZE + 8];
    // The limit counts lines read, not entries kept. As kept never exceeds lines, the arrays
    // cannot overflow, but a skipped line still uses up one of the 46.
    for (int lines = 0; lines < CHARACTER_LIST_SIZE && read_bounded_line(f, line, sizeof line); lines++) {
        list_entry e{};
        if (!parse_entry(line, &e) || !savefile_exists(e.name)) continue;
        character_list_alive[kept] = e.alive;
        copy_bounded(character_list_names[kept], e.name, CHARACTER_LIST_NAME_SIZE);
        copy_bounded(character_list_texts[kept], e.text, CHARACTER_LIST_TEXT_SIZE);
        kept++;
    }
    file_close_stream(f);
    return kept;
}

void character_list_write() {
    // Has to come before the rename, while the old list is still in place. It refills the shared
    // arrays and leaves out characters whose savefile is gone, so they vanish from the file as
    // well.
    const int old = character_list_read();
    char path[SAVEFILE_PATH_SIZE], fresh[SAVEFILE_PATH_SIZE];
    if (!save_dir_path(path, sizeof path, LIST_FILE) || !save_dir_path(fresh, sizeof fresh, LIST_FILE_NEW)) return;
    file_delete(fresh);
    file_access_begin();
    FILE* f = file_open_stream(fresh, "w");
    file_access_end();
    if (!f) return;
    bool ok = true;
    const char* current = player_settings.base_name;
    // Without a valid base name the current character gets no line, but the other entries are
    // still rewritten.
    if (valid_base_name(current)) {
        // Escapes can make the name longer, and the encoding is done in place, hence the extra
        // room.
        char name[PLAYER_NAME_SIZE * 8];
        copy_bounded(name, player_settings.full_name, sizeof name);
        encode_text_escapes(name, sizeof name);
        // A race number outside the table gives an empty race name instead of a read past its end.
        const char* race = player->race < race_table.size() ? race_table[player->race].name : "";
        ok = std::fprintf(f, "%c%s@%s, the %s is %s\n", player->dead ? '0' : '1', current, name, race,
                          player->dead ? "dead" : "alive") > 0;
    }
    int written = 0;
    for (int i = 0; i < old && written < OTHERS_KEPT && ok; i++) {
        // The current character already has the first line; its old entry is left out so that it
        // is not listed twice.
        if (std::strcmp(character_list_names[i], current) == 0) continue;
        ok = std::fprintf(f, "%c%s@%s\n", character_list_alive[i] ? '1' : '0', character_list_names[i],
                          character_list_texts[i]) > 0;
        written++;
    }
    // Buffered output may fail only when the stream is closed, so this result counts before the
    // new file may replace the list.
    if (file_close_stream(f) != 0) ok = false;
    // On a failure the old list stays as it was and the incomplete new file is removed.
    if (!ok || file_rename(fresh, path) != 0) file_delete(fresh);
}

void savefile_choice_menu(bool go_to_menu) {
    int count = character_list_read();
    character_ready = 0;
    if (!go_to_menu) {
        // Looks at entry 0 alone, where character_list_write puts the current character. If that
        // one is dead, later living entries are not tried.
        if (count > 0 && character_list_alive[0] && try_quietly(character_list_names[0])) return;
        if (try_quietly("PLAYER")) return;
    }
    for (;;) {
        // Runs again after each failed or cancelled choice, so that the remains of one load
        // attempt do not carry over into the next.
        reset_player_record(false);
        count = character_list_read();
        const int total = FIRST_CHARACTER_ENTRY + count;
        int selected = selection_start(count);
        int chosen = -1;
        while (chosen < 0) {
            draw_menu(count, selected);
            const int key = static_cast<uint8_t>(read_key(0));
            // With this option on, h, j, k and l move the selection, so the entries carrying those
            // letters (positions 7, 9, 10 and 11) are reached by moving instead of by letter.
            const bool rogue = option_on(option_id::rogue_like_commands);
            if (key == 27) quit_with(nullptr);
            if (key == '6' || (rogue && key == 'l')) {
                selected = (selected + 1) % total;
            } else if (key == '4' || (rogue && key == 'h')) {
                selected = (selected + total - 1) % total;
            } else if (key == '2' || (rogue && key == 'j')) {
                if (selected + ENTRIES_PER_ROW < total) selected += ENTRIES_PER_ROW;
            } else if (key == '8' || (rogue && key == 'k')) {
                if (selected - ENTRIES_PER_ROW >= 0) selected -= ENTRIES_PER_ROW;
            } else if (key == '\r' || key == '\n') {
                chosen = selected;
            } else if (key == 8 || key == 127 || key == '.') {
                // The two fixed choices have no savefile to delete.
                if (selected < FIRST_CHARACTER_ENTRY) continue;
                const char* name = character_list_names[selected - FIRST_CHARACTER_ENTRY];
                char question[96];
                format_bounded(question, sizeof question, "Really delete '%s'?", name);
                if (!prompt_yes_no(question)) continue;
                char path[SAVEFILE_PATH_SIZE];
                if (save_dir_path(path, sizeof path, name)) file_delete(path);
                // The re-read leaves the deleted character out because its savefile no longer
                // opens. Its line stays in the list file until the next write.
                count = character_list_read();
                selected = selection_start(count);
            } else if (const int e = letter_entry(key); e >= 0 && e < FIRST_CHARACTER_ENTRY + count) {
                chosen = e;
            }
        }
        if (chosen == 0) {
            // No load is attempted for a new character; the player record is the one reset at the
            // start of this round.
            copy_bounded(player_settings.base_name, "PLAYER", PLAYER_NAME_SIZE);
            return;
        }
        if (chosen == 1) {
            char name[FULL_NAME_LIMIT + 1] = {};
            static constexpr const char* prompt = "Enter the name of a savefile: ";
            put_line(prompt, 23, 0);
            set_cursor_position(23, static_cast<int>(std::strlen(prompt)));
            // A cancelled entry goes back to the top of the outer loop, which resets the record
            // and reads the list again.
            if (!edit_line(name, FULL_NAME_LIMIT + 1, false)) continue;
            copy_bounded(player_settings.full_name, name, PLAYER_NAME_SIZE);
        } else {
            copy_bounded(player_settings.full_name, character_list_names[chosen - FIRST_CHARACTER_ENTRY],
                         PLAYER_NAME_SIZE);
        }
        // Both branches above set the full name; the savefile name has to be derived from it
        // before the load.
        derive_savefile_name(true);
        const int r = savefile_load(false);
        if (r == 0) return;
        // Result 1 gets an explanation of its own; the general message below follows for any
        // nonzero result.
        if (r == 1) {
            char text[96];
            format_bounded(text, sizeof text, "Sorry, this savefile cannot be read by %s %s.", "Quelmire", "1.0.0");
            message_show(text);
        }
        message_show("Please choose another file or start a new game.");
        settle_message_line();
    }
}
