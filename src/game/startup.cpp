/*
 * Brings the program from its command line to the game or the score list, and ends it.
 * start_program settles the library paths first, because options may replace single directories,
 * then reads the options, opens a display module, installs the hooks and loads the game data.
 * Options that take effect later travel in a command_line record, while the others go straight
 * into global settings. Every way out passes through quit_with, with close_all_terminals as the
 * quit hook once the options have been read.
 */
#include "game/startup.h"
#include "state/play_state.h"

#include "game/game_end.h"
#include "data/high_scores.h"

#include <fcntl.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/prompts.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "state/options.h"
#include "platform/display.h"
#include "platform/machine.h"

void (*show_hall_of_fame_hook)(int start, int count, int highlight) = nullptr;
void (*play_game_hook)(bool new_character) = nullptr;

// A lambda without captures converts to the plain function pointer the hook needs; it supplies the
// null fourth argument that the hook's signature lacks.
static void install_high_score_hooks() {
    // A probe program may have its own listing in place.
    if (show_hall_of_fame_hook) return;
    show_hall_of_fame_hook = [](int start, int count, int highlight) {
        show_hall_of_fame(start, count, highlight, nullptr);
    };
}

static constexpr const char* program_name = "Quelmire";
static constexpr size_t lib_path_size = 1024;
static constexpr int default_score_count = 10;

// The message is ignored; the parameter is there to fit the quit hook. Empty and inactive slots
// are skipped, so it can also run when no window was opened.
void close_all_terminals(const char*) {
    for (int i = TERMINAL_WINDOW_COUNT - 1; i >= 0; i--) {
        term_window* t = terminal_windows[i];
        if (t && t->active) terminal_destroy(t);
    }
}

// Because this never returns, callers need no break or return after it. The module lines come from
// display_module_table, so a new module appears without a change here.
[[noreturn]] static void print_usage() {
    static constexpr std::array<const char*, 12> lines = {
        "Usage: quelmire [options] [-- subopts]",
        "  -n       Start a new character",
        "  -f       Request fiddle (verbose) mode",
        "  -w       Request wizard mode",
        "  -v       Request sound mode",
        "  -g       Request graphics mode",
        "  -o       Request original keyset (default)",
        "  -r       Request rogue-like keyset",
        "  -s<num>  Show <num> high scores (default: 10)",
        "  -u<who>  Use your <who> savefile",
        "  -d<def>  Define a 'lib' dir sub-path",
        "  -m<sys>  use Module <sys>, where <sys> can be:",
    };
    for (const char* line : lines) {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
    }
    for (const display_module& m : display_module_table) {
        char line[256];
        format_bounded(line, sizeof line, "     %s   %s\n", m.name, m.help);
        std::fputs(line, stdout);
    }
    std::fflush(stdout);
    quit_with(nullptr);
}

// The environment's library path or "./lib/", ending with the separator.
static void find_lib_path(char* path, size_t size) {
    char variable[64];
    // The name keeps the capital of program_name: the variable is Quelmire_PATH.
    format_bounded(variable, sizeof variable, "%s_PATH", program_name);
    const char* value = machine_getenv(variable);
    // An empty value would turn into "/", the root of the file system.
    if (!value || !*value) value = "./lib/";
    const bool has_separator = has_suffix(value, "/");
    // Counts the separator still to be added and leaves a byte for the terminator. With a size of
    // 1024, a path of 1022 characters fits without its slash and one of 1023 only if it already
    // ends in one.
    if (std::strlen(value) + (has_separator ? 0 : 1) >= size) {
        quit_printf("The library path in %s is too long (at most %d characters).", static_cast<const char*>(variable),
                    static_cast<int>(size - 2));
    }
    copy_bounded(path, value, size);
    if (!has_separator) append_bounded(path, "/", size);
}

// A decimal number as far as it goes, saturating instead of overflowing.
static int leading_number(const char* text) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long n = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        n = n * 10 + (*text - '0');
        // Clamping after each digit keeps n small enough that the next multiplication by ten fits
        // in a long long. Text such as "25x" gives 25, and text without digits gives 0.
        if (n > INT_MAX) n = INT_MAX;
    }
    return static_cast<int>(negative ? -n : n);
}

// Returns the address of the global pointer rather than its value, so that the caller can replace
// the path itself. Null means an unknown letter.
static char** lib_dir_by_letter(char letter) {
    switch (char_to_lower(static_cast<uint8_t>(letter))) {
    case 'a': return &lib_dir_apex;
    case 'b': return &lib_dir_bone;
    case 'd': return &lib_dir_data;
    case 'e': return &lib_dir_edit;
    case 'f': return &lib_dir_file;
    case 'h': return &lib_dir_help;
    case 'i': return &lib_dir_info;
    case 's': return &lib_dir_save;
    case 'u': return &lib_dir_user;
    case 'x': return &lib_dir_xtra;
    default: return nullptr;
    }
}

// rest is what follows "-d": a letter, '=' and the new path.
static void define_lib_dir(const char* rest) {
    // The tests run left to right and stop at the first that holds, so no character past the
    // terminator is read. "u=./mine" passes and sets lib_dir_user to "./mine"; "u=" is refused.
    if (rest[0] == '\0' || rest[1] != '=' || rest[2] == '\0') quit_printf("Try '-d<what>=<path>' not '-d%s'", rest);
    char** dir = lib_dir_by_letter(rest[0]);
    if (!dir) quit_with("Unknown path type (no corresponding folder).");
    // The old path is released before it is replaced, so set_lib_paths must have filled the
    // directories before any -d option is read.
    string_release(*dir);
    *dir = string_duplicate(rest + 2);
}

// What start_program needs after parsing. The defaults describe a display module without arguments
// of its own: module_argc is 1 for the program name, and a null module_argv makes
// open_display_module use the default vector.
struct command_line {
    bool new_character = false;
    int score_count = 0;
    const char* module_name = nullptr;
    int module_argc = 1;
    char** module_argv = nullptr;
};

// Option letters are matched without regard to case, and a value must be joined to its letter, as
// in -s20. A word without a dash, or a lone dash, shows the usage and ends the program.
static void read_command_line(int argc, char** argv, command_line* out) {
    for (int i = 1; i < argc; i++) {
        char* word = argv[i];
        if (!word || word[0] != '-' || word[1] == '\0') print_usage();
        const char* rest = word + 2;
        const bool alone = *rest == '\0';
        switch (char_to_lower(static_cast<uint8_t>(word[1]))) {
        case 'n':
            if (!alone) print_usage();
            out->new_character = true;
            break;
        case 'f':
            if (!alone) print_usage();
            request_fiddle_mode = 1;
            break;
        case 'w':
            if (!alone) print_usage();
            request_wizard_mode = 1;
            break;
        case 'v':
            if (!alone) print_usage();
            request_sound_mode = 1;
            break;
        case 'g':
            if (!alone) print_usage();
            request_graphics_mode = 2;
            break;
        case 'o':
            if (!alone) print_usage();
            request_original_keys = 1;
            break;
        case 'r':
            if (!alone) print_usage();
            request_roguelike_keys = 1;
            break;
        case 's':
            out->score_count = leading_number(rest);
            // A missing, zero or negative number becomes the default, because start_program takes
            // a count above 0 as the request to show scores.
            if (out->score_count <= 0) out->score_count = default_score_count;
            break;
        case 'u':
            if (alone) print_usage();
            copy_bounded(player_settings.full_name, rest, sizeof player_settings.full_name);
            break;
        case 'd':
            define_lib_dir(rest);
            break;
        case 'm':
            if (alone) print_usage();
            out->module_name = rest;
            break;
        case '-':
            if (!alone) print_usage();
            // The rest goes to the display module behind the program's name.
            argv[i] = argv[0];
            out->module_argc = argc - i;
            out->module_argv = argv + i;
            return;
        default:
            print_usage();
        }
    }
}

// Tries the modules in table order and keeps the first whose init returns 0. With a name given,
// the others are skipped, so a named module that fails ends the program instead of falling back to
// another.
static void open_display_module(const command_line& line, char** default_argv) {
    char** argv = line.module_argv ? line.module_argv : default_argv;
    for (const display_module& m : display_module_table) {
        if (line.module_name && !strings_equal(line.module_name, m.name)) continue;
        if (m.init(line.module_argc, argv) != 0) continue;
        system_name = m.name;
        return;
    }
    quit_with("Unable to prepare any 'display module'!");
}

// Gives row 0 when there is no main window or it has no height, so callers never get a negative
// row.
static int main_last_row() {
    term_window* main = terminal_windows[0];
    return main && main->height > 0 ? main->height - 1 : 0;
}

[[noreturn]] static void show_scores_and_quit(int count) {
    char path[1024];
    if (join_path(path, sizeof path, lib_dir_apex, "scores.raw") == 0) {
        file_access_begin();
        score_file_handle = file_open_binary(path, O_RDONLY);
        file_access_end();
    }
    // The listing runs even if the path could not be built or the file could not be opened, so the
    // hook has to cope with a score_file_handle that is not open.
    if (show_hall_of_fame_hook) show_hall_of_fame_hook(0, count, -1);
    file_close(score_file_handle);
    // Marks the handle as closed, so later code does not take the old number for an open file.
    score_file_handle = -1;

    if (terminal_windows[0]) terminal_activate(terminal_windows[0]);
    const int row = main_last_row();
    // The last start-up note is still on the row and longer than the prompt's indent.
    clear_row(row);
    put_text("[Press any key to exit.]", row, 17);
    read_key(0);
    clear_row(row);
    game_data_cleanup();
    quit_with(nullptr);
}

void start_program(int argc, char** argv) {
    static char fallback_name[] = "quelmire";
    char* name = argc > 0 && argv && argv[0] ? argv[0] : fallback_name;
    invocation_name = name;

    char lib_path[lib_path_size];
    find_lib_path(lib_path, sizeof lib_path);
    set_lib_paths(lib_path);
    file_access_end();

    command_line line;
    if (argc >= 2 && argv) read_command_line(argc, argv, &line);
    // Has to follow the command line, since -u supplies the name the savefile is derived from.
    if (player_settings.full_name[0]) derive_savefile_name(true);
    char* default_argv[2] = {name, nullptr};

    // Set before a display module opens, so that a failure there still closes any window already
    // active.
    quit_hook = close_all_terminals;
    open_display_module(line, default_argv);
    install_help_viewer_hooks();
    install_savefile_hooks();
    install_signal_handlers();
    pending_signal_service_hook = service_pending_signals;
    install_high_score_hooks();
    game_data_init();

    // Does not return; the key wait and the game below are reached only without -s.
    if (line.score_count > 0) show_scores_and_quit(line.score_count);

    if (terminal_windows[0]) terminal_activate(terminal_windows[0]);
    wait_for_any_key(main_last_row());
    if (play_game_hook) play_game_hook(line.new_character);
    game_data_cleanup();
    quit_with(nullptr);
}
