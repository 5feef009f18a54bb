/*
 * Runs the '=' menu: a loop draws the choices, reads one key and hands it to a page of yes/no
 * options, a prompt for a single value, or the saving or loading of a pref file. The editors here
 * write each accepted value straight into the live settings, so leaving with Escape keeps what was
 * set and nothing is rolled back. They report a change through a bool result or pointer, and the
 * main loop gathers these into one flag that decides on a full redraw once the play display is
 * restored.
 */
#include "game/option_menus.h"

#include <array>

#include <cstdlib>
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
#include "game/interface_commands.h"
#include "state/options.h"
#include "state/play_state.h"
#include "state/player_record.h"
#include "state/window_flags.h"
#include "world/map_panels.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr int VALUE_COLUMN = 48;
constexpr uint8_t KEY_ESCAPE = 27;

// A description that starts with a space marks a spacer row: it is drawn without a value and the
// cursor steps over it.
bool blank_entry(int option) { return option_descriptions[option][0] == ' '; }

// Rows start two lines down, below the heading. The 46-column description plus ": " puts the value
// at column 48, which is VALUE_COLUMN, where the page places the cursor; "no " is padded to the
// width of "yes" so the option names stay aligned.
void draw_entry(int row, int option, bool cursor) {
    const uint8_t colour = cursor ? COLOR_LIGHT_BLUE : COLOR_WHITE;
    char line[128];
    if (blank_entry(option)) {
        format_bounded(line, sizeof line, "%-60s", option_descriptions[option]);
    } else {
        format_bounded(line, sizeof line, "%-46s: %s     (%s)", option_descriptions[option],
                       player_settings.options[option] ? "yes" : "no ", option_names[option]);
    }
    put_line_colored(colour, line, row + 2, 0);
}

}  // namespace

void apply_character_mode_options()
{
    // This must come before the tests below: with both options on, beginner_play would otherwise
    // be seen first and win.
    if (option_on(option_id::ironman_play)) set_option(option_id::beginner_play, false);
    if (option_on(option_id::beginner_play)) player->character_mode = CHARACTER_MODE_BEGINNER;
    else if (option_on(option_id::ironman_play)) player->character_mode = CHARACTER_MODE_IRONMAN;
    else player->character_mode = CHARACTER_MODE_NORMAL;
}

// Gathers the usable options of the page into entries, then redraws every row before each key. The
// cursor is an index into entries, not an option number.
void toggle_option_page(int page, const char* title, bool* changed)
{
    if (page < 0 || page >= OPTION_PAGE_COUNT) return;
    std::array<int, OPTION_PAGE_SIZE> entries{};
    int count = 0;
    for (uint8_t n : option_pages[page]) {
        if (n >= OPTION_COUNT) continue;  // holes
        // Birth options are left off the page once a game is in progress, so they can't be changed
        // from here during play.
        if (game_in_progress && n >= BIRTH_OPTION_FIRST && n <= BIRTH_OPTION_LAST) continue;
        entries[count++] = n;
    }

    terminal_clear();
    // Starts on the first row that holds a real option. A page that is empty or all spacers falls
    // back to 0.
    int cursor = 0;
    while (cursor < count && blank_entry(entries[cursor])) cursor++;
    if (cursor >= count) cursor = 0;

    for (;;) {
        char heading[128];
        format_bounded(heading, sizeof heading, "%s (RET to advance, y/n to set, ESC to accept) ", title ? title : "");
        put_line(heading, 0, 0);
        for (int i = 0; i < count; i++) draw_entry(i, entries[i], i == cursor);
        set_cursor_position(cursor + 2, VALUE_COLUMN);

        char k = static_cast<char>(read_key(0));
        // The key is passed by address and may be rewritten here, so this has to come before the
        // switch that tests it.
        if (option_on(option_id::rogue_like_commands)) {
            bool shifted = false;
            map_direction_key(&k, DIRECTION_ORTHOGONAL_LETTERS, &shifted);
        }
        // Moves at least one row, wraps from the last to the first and carries on past spacers.
        // The count test ends the loop when a single spacer row would only lead back to itself.
        auto next = [&]() {
            if (count == 0) return;
            do cursor = (cursor + 1) % count;
            while (blank_entry(entries[cursor]) && count > 1);
        };
        // Taken before the switch, so it names the row the key was pressed on even after next()
        // has moved the cursor. An empty page gives -1, which the cases that set, toggle or
        // explain an option test for.
        const int option = count > 0 ? entries[cursor] : -1;
        bool done = false;
        switch (k) {
        case KEY_ESCAPE:
            done = true;
            break;
        case '\r':
        case '\n':
        case '\t':
        case ' ':
        case '2':
            next();
            break;
        case '8':
            if (count == 0) break;
            // Adding count - 1 steps back without going negative: with 5 entries, row 0 goes to (0
            // + 4) % 5 = 4.
            do cursor = (cursor + count - 1) % count;
            while (blank_entry(entries[cursor]) && count > 1);
            break;
        case 'y':
        case '6':
        case '+':
        case '=':
        case 'n':
        case '4':
        case '-':
        case '_':
            if (option < 0) break;
            // The first four keys of this group store 1 and the other four store 0. The changed
            // flag is raised even if the option already had that value.
            player_settings.options[option] = (k == 'y' || k == '6' || k == '+' || k == '=') ? 1 : 0;
            if (changed) *changed = true;
            next();
            break;
        // Unlike y and n, a toggle leaves the cursor where it is, so pressing the key again flips
        // the option back.
        case 't':
        case '5':
            if (option < 0) break;
            player_settings.options[option] = player_settings.options[option] ? 0 : 1;
            if (changed) *changed = true;
            break;
        case '?':
            if (option >= 0) {
                char link[96];
                // The option's name goes after the '#' as the tag to find in the help text. The
                // screen is cleared afterwards because the loop redraws only its own rows.
                format_bounded(link, sizeof link, "options.txt#[%s]", option_names[option]);
                view_text_file(link, nullptr, 0, HELP_MODE_FIND_TAG);
                terminal_clear();
            }
            break;
        default:
            bell_with_message("Illegal command for normal options!");
            break;
        }
        // Runs after every key, Escape included, so a clash between the two mode options is
        // settled before the next drawing or the return.
        apply_character_mode_options();
        if (done) return;
    }
}

// ---------------------------------------------------------------------------
// The '=' menu

namespace {

constexpr int COMMAND_ROW = 20;
constexpr int NAME_FIELD = 80;
constexpr int DELAY_LIMIT = 30;
constexpr int HITPOINT_WARN_LIMIT = 9;

// Edits a field after the label at (row, 0); false when cancelled.
bool edit_after(const char* label, int row, char* buffer, int length) {
    // The label's length is also the column of the field, so typing starts right behind it.
    put_line(label, row, 0);
    set_cursor_position(row, static_cast<int>(std::strlen(label)));
    return edit_line(buffer, length, false);
}

// Asks again after each new value and ends on a cancel, a reply without a number, or the value
// already set. From 5, typing 45 stores the limit of 30 and asks again with 30 offered; Return
// then matches and ends the loop.
bool delay_setting() {
    const uint8_t start = player_settings.delay_factor;
    put_line("Command: Base Delay Factor", COMMAND_ROW, 0);
    for (;;) {
        const int factor = player_settings.delay_factor;
        char line[80];
        // The delay is the square of the factor, so the top value of 30 means 900 msec.
        format_bounded(line, sizeof line, "Current base delay factor: %d (%d msec)", factor, factor * factor);
        put_line(line, 23, 0);
        char reply[4];
        format_bounded(reply, sizeof reply, "%d", factor);
        if (!edit_after("New base delay factor (0-30 or Return to accept): ", 22, reply, sizeof reply)) break;
        // An empty or unreadable answer keeps the value, which ends the question.
        char* end = nullptr;
        const long typed = std::strtol(reply, &end, 10);
        if (end == reply) break;
        const int value = static_cast<int>(typed < 0 ? 0 : typed > DELAY_LIMIT ? DELAY_LIMIT : typed);
        if (typed == factor) break;
        player_settings.delay_factor = static_cast<uint8_t>(value);
    }
    // Compares with the value at entry, so changing the factor and setting it back counts as no
    // change.
    return player_settings.delay_factor != start;
}

// The setting is one digit standing for tens of percent: 3 is shown as 30%. A digit is stored at
// once and the loop goes round to show it; only Escape leaves.
bool hitpoint_warn_setting() {
    const uint8_t start = player_settings.hitpoint_warn;
    put_line("Command: Hitpoint Warning", COMMAND_ROW, 0);
    for (;;) {
        char line[80];
        format_bounded(line, sizeof line, "Current hitpoint warning: %2d%%", player_settings.hitpoint_warn * 10);
        put_line(line, 23, 0);
        static constexpr char question[] = "New hitpoint warning (0-9 or ESC to accept): ";
        put_line(question, 22, 0);
        // sizeof counts the terminating null, so one less is the length of the text and the column
        // just after it.
        set_cursor_position(22, static_cast<int>(sizeof question - 1));
        const char k = static_cast<char>(read_key(0));
        if (k == 27) break;
        if (k >= '0' && k <= '0' + HITPOINT_WARN_LIMIT) {
            player_settings.hitpoint_warn = static_cast<uint8_t>(k - '0');
        } else {
            bell_with_message("Illegal hitpoint warning!");
        }
    }
    return player_settings.hitpoint_warn != start;
}

bool autosave_setting() {
    const int16_t start = autosave_frequency;
    // The list of frequencies ends at the first negative entry or at the end of the array; slot 0
    // is taken without a test.
    int last = 0;
    while (last + 1 < AUTOSAVE_FREQUENCY_SLOTS && autosave_frequencies[last + 1] >= 0) last++;
    // A current frequency that is not in the list starts at place 0, and the first pass of the
    // loop then stores that entry.
    int place = 0;
    for (int i = 0; i <= last; i++)
        if (autosave_frequencies[i] == autosave_frequency) place = i;
    put_line("Command: Autosave", COMMAND_ROW, 0);
    for (;;) {
        autosave_frequency = autosave_frequencies[place];
        char line[80];
        if (autosave_frequency == 0) {
            copy_bounded(line, "Current autosave frequency:  Never", sizeof line);
        } else {
            format_bounded(line, sizeof line, "Current autosave frequency: every %d turns", autosave_frequency);
        }
        put_line(line, 23, 0);
        static constexpr char question[] = "New autosave frequency (-/2 to lower, +/8 to raise, or ESC): ";
        put_line(question, 22, 0);
        set_cursor_position(22, static_cast<int>(sizeof question - 1));
        const char k = static_cast<char>(read_key(0));
        if (k == 27) break;
        // strchr also finds the terminating null, so without the first test a key of 0 would count
        // as "lower". Any other key outside this string raises the frequency, and both ends of the
        // list stop rather than wrap.
        if (k != 0 && std::strchr("_-42jhJH", k)) {
            if (place > 0) place--;
        } else if (place < last) {
            place++;
        }
    }
    return autosave_frequency != start;
}

// Writes the options, window contents and screen settings as the options
// section of a file in the user directory.
void save_options() {
    put_line("Command: Save options to a file", COMMAND_ROW, 0);
    put_line("File: ", 22, 0);
    set_cursor_position(15, 45);
    wrap_text_indented("The current options are automatically stored in your savefile when you next save the game.  "
                       "You only need to save options explicitly if you want to create a default set for new "
                       "characters.  For more details, consult the online help.",
                       40, 0);
    char name[NAME_FIELD + 1] = "user.prf";
    set_cursor_position(22, 6);
    if (!edit_line(name, NAME_FIELD, false)) return;

    // Comment and setting pairs are gathered here first; the file is written once, after the last
    // of them.
    pref_dump dump;
    // Stops before the birth options, so a saved file doesn't carry them, and skips numbers that
    // have no named option.
    for (int i = 0; i < BIRTH_OPTION_FIRST; i++) {
        if (!option_is_named(i)) continue;
        add_pref_dump_entry(dump, {std::string("# Option '") + option_descriptions[i] + "'", pref_option_line(i)});
    }
    // The first two windows are left out and the names count from the third: w = 2 is written as
    // "Win-1".
    for (int w = 2; w < SETTINGS_WINDOW_COUNT; w++) {
        const std::string window = "Win-" + std::to_string(w - 1);
        std::string comment = "# Window '" + window + "', No display flags";
        // The comment names just the first flag that is both set and named; the setting line is
        // built from the window number, apart from this choice.
        for (int bit = 0; bit < WINDOW_FLAG_BITS; bit++) {
            if ((player_settings.window_flags[w] & (1u << bit)) && window_flag_is_named(bit)) {
                comment = "# Window '" + window + "', Flag '" + window_flag_names[bit] + "'";
                break;
            }
        }
        add_pref_dump_entry(dump, {comment, pref_window_line(w)});
    }
    add_pref_dump_entry(dump, {"# Delay", pref_delay_line()});
    add_pref_dump_entry(dump, {"# Hitpoint warning (x10%)", pref_hitpoint_warn_line()});
    add_pref_dump_entry(dump, {"# Autosave  (autosave, frequency)", pref_autosave_line()});
    add_pref_dump_entry(dump, {"# Screen  (zero, more_tall_display, map_display_precise_fit, y-margin, x-margin)",
                               pref_screen_line()});
    if (!write_pref_dump(lib_dir_user, name, pref_dump_section_names[PREF_DUMP_OPTIONS], dump)) {
        message_show("Failed!");
        return;
    }
    message_printf("Options saved in the \"%s\" directory.", lib_dir_user);
    report_pref_dump_left_out(dump);
}

void draw_options_menu() {
    terminal_clear();
    put_text("Quelmire options:", 2, 0);
    static constexpr struct {
        int row;
        const char* text;
    } entries[] = {
        {4, "(1) Game Behavior"},           {5, "(2) Disturbance and Warning"},
        {6, "(3) Visual Interface"},        {7, "(4) Screen Display"},
        {8, "(5) Difficulty"},              {11, "(D) Base Delay Factor"},
        {12, "(H) Hitpoint Warning"},       {13, "(A) Autosave Options"},
        {15, "(S) Save as default options"}, {16, "(L) Load an options file"},
        {18, "(?) Get help"},
    };
    for (const auto& e : entries) put_text(e.text, e.row, 5);
    // The same test guards the '!' key in options_main_menu, so the entry shows exactly when the
    // key works.
    if (current_terminal && current_terminal->on_user) put_text("(!) User Interface", 10, 5);
    put_text("Command: ", COMMAND_ROW, 0);
    set_cursor_position(COMMAND_ROW, 9);
}

}  // namespace

// Returns true even when the load fails, so the main menu counts it as a change and redraws; only
// a cancelled prompt returns false.
bool prompt_load_pref_file(int row, const char* base) {
    put_line("Command: Load a user pref file", row, 0);
    put_line("File: ", row + 2, 0);
    char name[NAME_FIELD + 1];
    format_bounded(name, sizeof name, "%s.prf", base ? base : static_cast<const char*>(player_settings.base_name));
    set_cursor_position(row + 2, 6);
    if (!edit_line(name, NAME_FIELD, false)) return false;
    if (load_pref_file(name) == 0) {
        message_printf("Loaded '%s'.", name);
    } else {
        message_printf("Failed to load '%s'!", name);
    }
    return true;
}

void options_main_menu() {
    // Saves the display and pushes the offsets; the matching pop and restore stand after the loop,
    // so the loop must be left by its break and not by a return.
    display_change(DISPLAY_SAVE | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS |
                       (more_tall_display ? DISPLAY_ROWS_50 : DISPLAY_ROWS_25),
                   80, 0);
    bool changed = false;
    bool recentre = false;
    for (;;) {
        draw_options_menu();
        const char k = static_cast<char>(read_key(0));
        if (k == 27) break;
        switch (k) {
        case '1': toggle_option_page(0, "Game Behavior Options", &changed); break;
        case '2': toggle_option_page(1, "Disturbance and Warning Options", &changed); break;
        case '3': toggle_option_page(2, "Visual Interface Options", &changed); break;
        case '5': toggle_option_page(4, "Difficulty Options", &changed); break;
        case '4': screen_layout_options(&changed, &recentre); break;
        case 'L':
        case 'l':
            // What the file holds may change looks, options and the layout.
            if (prompt_load_pref_file(COMMAND_ROW, "user")) changed = true;
            break;
        case 'S':
        case 's': save_options(); break;
        case 'D':
        // The prompt stands left of the || so that it always runs; the other way round, an earlier
        // change would skip the question. The next two settings rely on the same order.
        case 'd': changed = delay_setting() || changed; break;
        case 'H':
        case 'h': changed = hitpoint_warn_setting() || changed; break;
        case 'A':
        case 'a': changed = autosave_setting() || changed; break;
        case '?': view_text_file("options.txt", nullptr, 0, HELP_MODE_PLAIN); break;
        case '!':
            // Without a user hook the key falls through to the default case and rings the bell
            // like any unknown key.
            if (current_terminal && current_terminal->on_user) {
                terminal_user_hook(0);
                center_columns(80);
                break;
            }
            [[fallthrough]];
        default: bell_with_message("Illegal command for options!"); break;
        }
        settle_message_line();
    }
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
    // The panel steps are those of the play screen, so recentre once it is back.
    if (recentre && game_in_progress) keep_player_in_view(5, false);
    if (changed) redraw_everything();
}
