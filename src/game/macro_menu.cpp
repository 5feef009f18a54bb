/*
 * Runs a menu loop in which macros and keymaps are looked up, made, removed and written to
 * preference files. The entries share one action text, pref_pending_action: a query copies the
 * found action into it, and making a macro or keymap edits it and stores the result, so a queried
 * action can be carried over to another key. Triggers and actions are held as raw keys and become
 * printable text for display, editing and dumps. The two changed flags last for one visit to the
 * menu.
 */
#include "game/macro_menu.h"

#include <cstring>
#include <string>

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
#include "game/option_menus.h"
#include "state/options.h"
#include "state/player_record.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_YELLOW = 11;
constexpr char KEY_ESCAPE = 27;
constexpr int TITLE_ROW = 16;
constexpr int PROMPT_ROW = 18;
constexpr int ACTION_ROW = 22;
constexpr int EDIT_FIELD = 80;
constexpr int HELP_MACROS = 7;
// Every key of a text may take four characters.
constexpr size_t KEY_TEXT_SIZE = 4 * (MACRO_TRIGGER_BUFFER - 1) + 1;

// Encodes into a buffer of the largest size, 4 * 1023 + 1 = 4093 bytes, and then cuts the string
// at its terminator. The returned string owns its text, so a pointer from c_str() on the temporary
// lasts just until the end of the calling expression.
std::string key_text(const char* keys) {
    std::string text(KEY_TEXT_SIZE, '\0');
    encode_key_text(text.data(), text.size(), keys);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Writes wherever the cursor stands, so the caller's prompt must have placed it first.
void show_at_cursor(const char* keys) { terminal_add_text(-1, COLOR_WHITE, key_text(keys).c_str()); }

void title_and_prompt(const char* title, const char* prompt) {
    put_line(title, TITLE_ROW, 0);
    put_line(prompt, PROMPT_ROW, 0);
    // The column equals the prompt's length, so the keys shown or the field edited next start
    // right behind it.
    set_cursor_position(PROMPT_ROW, static_cast<int>(std::strlen(prompt)));
}

// Edits the pending action after the cursor; false when cancelled.
bool edit_pending_action() {
    // The edit works on a printable copy, and the raw action is replaced after confirmation.
    // Escaping from the field therefore leaves the pending action untouched.
    char text[EDIT_FIELD + 1];
    copy_bounded(text, key_text(pref_pending_action.data()).c_str(), sizeof text);
    if (!edit_line(text, EDIT_FIELD, false)) return false;
    decode_key_text(pref_pending_action.data(), pref_pending_action.size(), text);
    return true;
}

bool ask_for_action() {
    // Clearing from row 20 down removes both the menu's caption and the old action shown on row
    // 22. Column 8 is the first one after "Action: ".
    clear_rows_from(20);
    put_line("Action: ", 20, 0);
    set_cursor_position(20, 8);
    return edit_pending_action();
}

void show_pending_action() { put_line(key_text(pref_pending_action.data()).c_str(), ACTION_ROW, 0); }

// A trigger or key the pref files could not name; rings when it is empty.
bool usable_keys(const char* keys) {
    if (keys[0] != '\0') return true;
    bell_with_message("Illegal command for macros!");
    return false;
}

// Draws the whole screen anew for each command, because prompts, edits and shown actions overwrite
// the lower rows. A yellow entry means changes made during this visit have not been dumped yet.
// The cursor ends at column 9, just behind "Command: ".
void draw_menu(bool macros_changed, bool keymaps_changed) {
    terminal_clear();
    put_text("Interact with Macros", 1, 0);
    put_text("(1) Load a user preference file", 3, 5);
    put_text_colored(macros_changed ? COLOR_YELLOW : COLOR_WHITE, "(2) Append macros to a file", 4, 5);
    put_text("(3) Query a macro", 5, 5);
    put_text("(4) Create a macro", 6, 5);
    put_text("(5) Remove a macro", 7, 5);
    put_text_colored(keymaps_changed ? COLOR_YELLOW : COLOR_WHITE, "(6) Append keymaps to a file", 8, 5);
    put_text("(7) Query a keymap", 9, 5);
    put_text("(8) Create a keymap", 10, 5);
    put_text("(9) Remove a keymap", 11, 5);
    put_text("(0) Enter a new action", 12, 5);
    put_text("(?) Get help", 13, 5);
    put_text("Command: ", TITLE_ROW, 0);
    put_text("Current action (if any) shown below:", 20, 0);
    show_pending_action();
    set_cursor_position(TITLE_ROW, 9);
}

// Asks for the file and writes the dump; false when nothing was written.
bool dump_to_file(const char* title, int section, const pref_dump& dump, const char* saved) {
    title_and_prompt(title, "File: ");
    char name[EDIT_FIELD + 1];
    // Offers a default the player can edit: a base name of "Hero" gives "Hero.prf".
    format_bounded(name, sizeof name, "%s.prf", static_cast<const char*>(player_settings.base_name));
    if (!edit_line(name, EDIT_FIELD, false)) return false;
    if (!write_pref_dump(lib_dir_user, name, pref_dump_section_names[section], dump)) {
        message_show("Failed!");
        return false;
    }
    // The text in saved is itself a format and must hold exactly one %s, which receives the
    // directory.
    message_printf(saved, lib_dir_user);
    report_pref_dump_left_out(dump);
    return true;
}

pref_dump macro_dump() {
    pref_dump dump;
    for (int i = 0; i < macro_count; i++) {
        // A slot lacking its trigger or its action cannot form a complete pair of lines and is
        // passed over.
        if (!macro_triggers[i] || !macro_actions[i]) continue;
        add_pref_dump_entry(dump, {pref_action_line(macro_actions[i]), pref_trigger_line(macro_triggers[i])});
    }
    return dump;
}

pref_dump keymap_dump() {
    // Just the key set in use is dumped: 1 for the roguelike keys, otherwise 0. The set number is
    // also written into each keymap line.
    const int set = option_on(option_id::rogue_like_commands) ? 1 : 0;
    pref_dump dump;
    // Starts at 1 because key 0 would read as an empty key text, which the menu rejects as well.
    for (int key = 1; key < KEYMAP_KEYS; key++) {
        const char* action = keymap_actions[set][key];
        if (!action) continue;
        add_pref_dump_entry(dump, {pref_action_line(action), pref_keymap_line(set, static_cast<uint8_t>(key))});
    }
    return dump;
}

}  // namespace

// A function key that arrives as 27, '[' and 'A' becomes one trigger of three keys. The first read
// waits; the later ones do not, and a result of 0 ends the trigger. The raw flag is raised again
// before each read. Flushing before and after keeps stray keys out of the trigger and out of the
// next prompt.
void read_macro_trigger(char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    size_t n = 0;
    request_input_flush(0);
    key_read_raw = 1;
    char k = static_cast<char>(read_key(0));
    // Leaves one byte for the terminator: with size 4 at most three keys are stored.
    while (k != 0 && n + 1 < size) {
        buffer[n++] = k;
        key_read_raw = 1;
        key_read_no_wait = 1;
        k = static_cast<char>(read_key(0));
    }
    buffer[n] = '\0';
    request_input_flush(0);
    show_at_cursor(buffer);
}

void read_keymap_key(char* buffer, size_t size) {
    // Needs room for the key and its terminator. A key of 0 yields an empty text, which
    // usable_keys turns down.
    if (!buffer || size < 2) return;
    request_input_flush(0);
    buffer[0] = static_cast<char>(read_key(0));
    buffer[1] = '\0';
    show_at_cursor(buffer);
    request_input_flush(0);
}

void macro_keymap_menu() {
    // Saves the screen and switches the layout. The display_change at the end undoes this, so the
    // loop must be left by break and not by return.
    display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS | DISPLAY_ROWS_25, 80,
                   0);
    const int set = option_on(option_id::rogue_like_commands) ? 1 : 0;
    bool macros_changed = false;
    bool keymaps_changed = false;
    char keys[MACRO_TRIGGER_BUFFER];
    for (;;) {
        draw_menu(macros_changed, keymaps_changed);
        const char k = static_cast<char>(read_key(0));
        if (k == KEY_ESCAPE) break;
        switch (k) {
        case '1': prompt_load_pref_file(TITLE_ROW, "user"); break;
        case '2':
            // The dump is gathered before the file prompt appears, since it is an argument of the
            // call. A cancelled or failed write returns false and keeps the entry yellow.
            if (dump_to_file("Command: Append macros to a file", PREF_DUMP_MACROS, macro_dump(),
                             "Macros saved in the \"%s\" directory."))
                macros_changed = false;
            break;
        case '6':
            if (dump_to_file("Command: Append keymaps to a file", PREF_DUMP_KEYMAPS, keymap_dump(),
                             "Keymaps saved in the \"%s\" directory."))
                keymaps_changed = false;
            break;
        case '3': {
            title_and_prompt("Command: Query a macro", "Trigger: ");
            read_macro_trigger(keys, sizeof keys);
            if (!usable_keys(keys)) break;
            const int i = find_macro_by_trigger(keys);
            if (i < 0) {
                message_show("Found no macro.");
                break;
            }
            // The found action becomes the pending one, ready to be edited and bound to a
            // different trigger.
            copy_bounded(pref_pending_action.data(), macro_actions[i], pref_pending_action.size());
            show_pending_action();
            message_show("Found a macro.");
            break;
        }
        case '4':
            title_and_prompt("Command: Create a macro", "Trigger: ");
            read_macro_trigger(keys, sizeof keys);
            // The order matters: an empty trigger is refused before the player is asked to type an
            // action.
            if (!usable_keys(keys) || !ask_for_action()) break;
            // A full table has said so already.
            if (define_macro(keys, pref_pending_action.data()) != MACRO_DEFINED) break;
            message_show("Added a macro.");
            macros_changed = true;
            break;
        case '5':
            title_and_prompt("Command: Remove a macro", "Trigger: ");
            read_macro_trigger(keys, sizeof keys);
            if (!usable_keys(keys)) break;
            // The macro stays, typing its own trigger.
            if (define_macro(keys, keys) != MACRO_DEFINED) break;
            message_show("Removed a macro.");
            macros_changed = true;
            break;
        case '7': {
            title_and_prompt("Command: Query a keymap", "Keypress: ");
            read_keymap_key(keys, sizeof keys);
            if (!usable_keys(keys)) break;
            // The cast is needed because char may be signed: key 200 would otherwise index the
            // table at -56.
            const char* action = keymap_actions[set][static_cast<uint8_t>(keys[0])];
            if (!action) {
                message_show("Found no keymap.");
                break;
            }
            copy_bounded(pref_pending_action.data(), action, pref_pending_action.size());
            show_pending_action();
            message_show("Found a keymap.");
            break;
        }
        case '8': {
            title_and_prompt("Command: Create a keymap", "Keypress: ");
            read_keymap_key(keys, sizeof keys);
            if (!usable_keys(keys) || !ask_for_action()) break;
            // A reference to the table entry, so the release and the assignment below act on the
            // table itself.
            char*& slot = keymap_actions[set][static_cast<uint8_t>(keys[0])];
            // The old action is released before its pointer is overwritten, or it would leak. The
            // table then gets its own duplicate, which later edits of the pending action do not
            // change.
            string_release(slot);
            slot = string_duplicate(pref_pending_action.data());
            message_show("Added a keymap.");
            keymaps_changed = true;
            break;
        }
        case '9': {
            title_and_prompt("Command: Remove a keymap", "Keypress: ");
            read_keymap_key(keys, sizeof keys);
            if (!usable_keys(keys)) break;
            char*& slot = keymap_actions[set][static_cast<uint8_t>(keys[0])];
            string_release(slot);
            // Null is what the query and the dump read as "no keymap"; without it they would use
            // the released string.
            slot = nullptr;
            message_show("Removed a keymap.");
            keymaps_changed = true;
            break;
        }
        case '0':
            put_line("Command: Enter a new action", TITLE_ROW, 0);
            set_cursor_position(ACTION_ROW, 0);
            // Edits in place on the row where the action is shown. The result can be ignored,
            // since cancelling keeps the old action.
            edit_pending_action();
            break;
        case '?':
            player->help_context = HELP_MACROS;
            show_context_help();
            break;
        default: bell_with_message("Illegal command for macros!"); break;
        }
        // Every command except Escape comes through here, so its messages are dealt with before
        // draw_menu clears the screen.
        settle_message_line();
    }
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
}
