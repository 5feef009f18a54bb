/*
 * Sets up the library paths, loads the game's data and builds the tables a game needs, then
 * releases them all at the end. set_lib_paths has to come first, since every file is found through
 * those paths. game_data_init then checks the needed files, loads the data, allocates the lists,
 * installs the hooks and reads the user's preferences last. Progress goes to the bottom row
 * through init_note, and a missing file ends the program through lib_error_quit. game_data_cleanup
 * is the counterpart of both set-up calls.
 */
#include "game/init.h"

#include <fcntl.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "core/quarks.h"
#include "ui/screen_pictures.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/alloc_tables.h"
#include "objects/item_sets.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/store_data.h"
#include "data/terrain.h"
#include "data/vaults.h"
#include "world/effects.h"
#include "world/monster_traps.h"
#include "world/trap_trigger.h"
#include "state/options.h"
#include "monsters/monster_list.h"
#include "objects/flavors.h"
#include "objects/object_record.h"
#include "state/object_visuals.h"
#include "game/bash_alter.h"
#include "game/scheduler.h"
#include "objects/stores.h"
#include "player/pending_updates.h"
#include "state/level_storage.h"
#include "world/gen_driver.h"
#include "world/gen_services.h"
#include "world/trap_list.h"
#include "magic/effect_hooks.h"
#include "magic/projection_kinds.h"
#include "world/view.h"

// ---------------------------------------------------------------------------
// Library paths

struct lib_dir_slot {
    // Address of the global path variable, so that one table serves both to fill the paths and to
    // free them.
    char** dir;
    const char* name;
};
static constexpr std::array<lib_dir_slot, 11> lib_dir_slots = {{
    {&lib_dir_edit, "edit"},
    {&lib_dir_file, "file"},
    {&lib_dir_help, "help"},
    {&lib_dir_info, "info"},
    {&lib_dir_pref, "pref"},
    {&lib_dir_user, "user"},
    {&lib_dir_apex, "apex"},
    {&lib_dir_bone, "bone"},
    {&lib_dir_data, "data"},
    {&lib_dir_save, "save"},
    {&lib_dir_xtra, "xtra"},
}};

// Each pointer is cleared after its release, so this can be called again, as set_lib_paths does
// before every change.
void free_lib_paths() {
    string_release(lib_dir_root);
    lib_dir_root = nullptr;
    for (const lib_dir_slot& slot : lib_dir_slots) {
        string_release(*slot.dir);
        *slot.dir = nullptr;
    }
}

// The path must end with its separator, because names are appended directly: "./lib/" gives
// "./lib/edit". It must not be lib_dir_root itself, which is freed first. A null path counts as
// empty.
void set_lib_paths(const char* path) {
    free_lib_paths();
    if (!path) path = "";
    lib_dir_root = string_duplicate(path);
    const size_t length = std::strlen(path);
    for (const lib_dir_slot& slot : lib_dir_slots) {
        // For "./lib/" and "edit" this is 6 + 4 + 1 = 11 bytes; the second copy takes 5 of them,
        // the terminator included.
        const size_t size = length + std::strlen(slot.name) + 1;
        char* dir = static_cast<char*>(memory_alloc(size));
        std::memcpy(dir, path, length);
        std::memcpy(dir + length, slot.name, size - length);
        *slot.dir = dir;
    }
}

// ---------------------------------------------------------------------------
// Notes and fatal library errors

void init_note(const char* text) {
    term_window* main = terminal_windows[0];
    // Before the main window exists notes are dropped. Otherwise it is made current for the
    // drawing, and the previous window is put back afterwards.
    if (!main) return;
    term_window* previous = current_terminal;
    if (previous != main) terminal_activate(main);
    char padded[128];
    // Padding to 60 columns wipes the rest of a longer note before it. On an 80-column window the
    // text starts at column 20 and ends at the right edge.
    format_bounded(padded, sizeof padded, "%-60s", text ? text : "");
    terminal_put_text((main->width - 40) / 2, main->height - 1, -1, 1, padded);
    terminal_refresh();
    if (previous && previous != main) terminal_activate(previous);
}

// check_news_file and check_score_file count on this not returning: both go on to use the stream
// or handle that failed to open.
void lib_error_quit(const char* message) {
    quit_printf("%s\n\n%s", message ? message : "",
                "The 'lib' directory is probably missing or broken.\n"
                "Perhaps the archive was not extracted correctly.\n"
                "See the 'readme.txt' file for more information.");
}

// ---------------------------------------------------------------------------
// The steps of game_data_init

static void check_news_file() {
    char path[1024];
    FILE* stream = nullptr;
    if (join_path(path, sizeof path, lib_dir_file, "news.txt") == 0) stream = file_open_stream(path, "r");
    if (!stream) {
        char message[1100];
        format_bounded(message, sizeof message, "Cannot access the '%s' file!",
                       path[0] ? static_cast<const char*>(path) : "news.txt");
        lib_error_quit(message);
    }
    file_close_stream(stream);
}

static void show_news_screen() {
    // The colours are loaded and announced to the terminal before the picture that is drawn with
    // them.
    load_pref_file("color.prf");
    terminal_send_request(term_request::palette_changed, 0);
    char path[1024];
    if (join_path(path, sizeof path, lib_dir_file, "news.txt") == 0) load_screen_picture(path);
}

// The score file must exist before a game can end; a file that exists but
// cannot be read is left alone (creation refuses it) and reported.
static void check_score_file() {
    char path[1024];
    if (join_path(path, sizeof path, lib_dir_apex, "scores.raw") != 0) {
        lib_error_quit("Cannot create the 'scores.raw' file!");
    }
    file_access_begin();
    int fd = file_open_binary(path, O_RDONLY);
    // Creation is tried only after a plain open failed, so existing scores are not touched.
    if (fd < 0) fd = file_create(path, 0644);
    file_access_end();
    if (fd < 0) {
        char message[1100];
        format_bounded(message, sizeof message, "Cannot create the '%s' file!", static_cast<const char*>(path));
        lib_error_quit(message);
    }
    file_close(fd);
}

// Hands out pointers into the monster table, not copies, so writing through them changes how the
// race looks. Index 0, an index past the limit and an entry without a name give a null pair.
static look_slot monster_race_look(int index) {
    if (!monster_kind_list || index <= 0 || index >= size_limits.monster_races || monster_kind_list[index].name == 0)
        return {nullptr, nullptr};
    return {&monster_kind_list[index].attr, &monster_kind_list[index].char_};
}

// The limits come first, as they give the array sizes for what follows. Steps that work on a
// loaded table, such as the artifact item sets and the monster look hook, directly follow its
// file.
static void load_data_files() {
    init_note("[Initializing array sizes...]");
    load_limits_file();

    init_note("[Initializing arrays... (features)]");
    load_terrain_file();
    init_note("[Initializing arrays... (objects)]");
    load_object_file();
    mark_self_evident_kinds();
    init_note("[Initializing arrays... (artifacts)]");
    load_artifact_file();
    fill_artifact_item_sets();
    init_note("[Initializing arrays... (ego-items)]");
    load_ego_item_file();
    init_note("[Initializing arrays... (monsters)]");
    load_monster_file();
    monster_race_look_hook = monster_race_look;
    init_note("[Initializing arrays... (vaults)]");
    load_vault_file();
    init_note("[Initializing arrays... (quests)]");
    load_quest_file();
    init_note("[Initializing arrays... (flavors)]");
    load_flavor_file();
}

// The store file keeps no line for the report: read the failing one again.
static void store_file_line(int number, char* line, size_t size) {
    line[0] = '\0';
    char path[1024];
    if (number <= 0 || join_path(path, sizeof path, lib_dir_edit, "store.txt") != 0) return;
    FILE* stream = file_open_stream(path, "r");
    if (!stream) return;
    for (int n = 1; file_read_line(stream, line, size) == 0; n++) {
        if (n == number) break;
        // Clears each line that was not the wanted one, so a file that ends too early gives an
        // empty line and not its last one.
        line[0] = '\0';
    }
    file_close_stream(stream);
}

// A parse code of 0 is success. Otherwise the text of the failing line is fetched for the error
// report.
static void load_store_file() {
    const int code = parse_store_file();
    if (code == 0) return;
    char line[DATA_FILE_LINE_SIZE];
    store_file_line(edit_file_line, line, sizeof line);
    edit_file_error("store", code, line);
}

// The order is part of the contract: data files before the tables sized or built from them, and
// defaults before the preference file. game_data_cleanup must release whatever is allocated here.
void game_data_init() {
    check_news_file();
    show_news_screen();
    check_score_file();
    load_data_files();
    // Needs the terrain file, so it cannot move above load_data_files.
    check_generator_terrain();

    init_note("[Initializing arrays... (other)]");
    set_up_macro_table();
    set_up_quark_table();
    set_up_message_log();
    allocate_level_storage();
    allocate_monster_lists();
    allocate_turn_order_list();
    allocate_object_list();
    equipment_inscription_hook = inventory_inscription;
    build_view_tables();
    install_pending_update_hooks();
    allocate_trap_list();
    allocate_effect_list();
    install_trap_list_hooks();
    install_trap_trigger_hooks();
    install_monster_trap_hooks();
    install_alter_command();
    install_projection_look_hook();
    install_effect_hooks();
    install_effect_routine_hooks();
    install_generation_services();
    // Colour 1 is the starting value for every item type; the information screens draw the home's
    // items with this table.
    tval_colors.fill(1);

    load_store_file();
    allocate_store_list();
    set_option_defaults();
    status_row_kinds.fill(0);
    std::memset(player_settings.window_flags, 0, sizeof player_settings.window_flags);
    command_scratch_flags.fill(0);

    init_note("[Initializing arrays... (alloc)]");
    allocate_kind_tables(size_limits.object_kinds);
    // Without a usable race table no monster could be chosen, so the program stops here.
    if (!build_race_alloc_table(monster_kind_list, size_limits.monster_races)) quit_with("No town monsters!");
    build_ego_alloc_table(ego_item_list, size_limits.ego_items);

    init_note("[Loading basic user pref file...]");
    // Read last, when the macro table, the options and the looks it may refer to have been set up.
    load_pref_file("pref.prf");
    init_note("[Initialization complete]");
}

void game_data_cleanup() {
    free_macro_table();
    macro_trigger_names_free();
    free_alloc_tables();
    free_level_storage();
    free_trap_list();
    free_effect_list();
    free_monster_lists();
    free_turn_order_list();
    // Cleared only while it still points to the routine installed here, so a replacement set by
    // other code survives. The monster look hook below is treated the same way.
    if (equipment_inscription_hook == inventory_inscription) equipment_inscription_hook = nullptr;
    free_object_list();
    forget_loaded_flavors();
    free_store_list();
    free_message_log();
    free_quark_table();
    if (monster_race_look_hook == monster_race_look) monster_race_look_hook = nullptr;
    free_terrain_file();
    free_object_file();
    free_artifact_file();
    free_ego_item_file();
    free_monster_file();
    free_vault_file();
    free_quest_file();
    free_flavor_file();
    free_format_buffer();
    // The paths go last, after everything that was loaded through them.
    free_lib_paths();
}
