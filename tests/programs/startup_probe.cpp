// The game's start-up for the start-up tests. Unchanged except that the
// score list (not written yet) shows what the command line asked for, and
// QUELMIRE_PROBE=init stops right after the data initialisation, so that its
// last note is still on the screen when the program ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/format.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/alloc_tables.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "state/options.h"
#include "objects/item_sets.h"
#include "objects/object_record.h"
#include "platform/display.h"
#include "game/startup.h"
#include "state/play_state.h"

static void report_scores(int start, int count, int highlight) {
    for (int y = 1; y <= 3; y++) terminal_erase(0, y, -1);
    char row[256];
    format_bounded(row, sizeof row, "scores: start %d, count %d, highlight %d, file %s", start, count, highlight,
                   score_file_handle >= 0 ? "open" : "closed");
    terminal_put_text(0, 1, -1, 1, row);
    format_bounded(row, sizeof row, "name: '%s'", static_cast<const char*>(player_settings.full_name));
    terminal_put_text(0, 2, -1, 1, row);
    format_bounded(row, sizeof row, "requests: w%d f%d v%d g%d o%d r%d", request_wizard_mode, request_fiddle_mode,
                   request_sound_mode, request_graphics_mode, request_original_keys, request_roguelike_keys);
    terminal_put_text(0, 3, -1, 1, row);
    std::printf("edit: %s\n", lib_dir_edit);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    show_hall_of_fame_hook = report_scores;
    const char* mode = std::getenv("QUELMIRE_PROBE");
    if (!mode || std::strcmp(mode, "init") != 0) start_program(argc, argv);

    invocation_name = argv[0];
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib ? lib : "./lib");
    set_lib_paths(path);
    if (init_dos_display(1, argv) != 0) return 2;
    game_data_init();
    std::printf("races %d, egos %d\n", race_alloc_count, ego_alloc_count);
    int pieces = 0;
    int marked = 0;
    for (int set = 1; set < ITEM_SET_COUNT; set++) {
        for (const item_set_piece& p : item_set_table[set].pieces) {
            pieces++;
            if (p.artifact < size_limits.artifacts && artifact_list[p.artifact].item_set == set) marked++;
        }
    }
    std::printf("set pieces %d of %d\n", marked, pieces);
    // The kinds known on sight: potions are, weapons and the boulder are not.
    int potions = 0, easy_potions = 0, easy_weapons = 0, easy_boulders = 0;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        const object_kind& kind = object_kind_list[k];
        const bool easy = kind.flags3 & object_flags3.EASY_KNOW;
        if (kind.tval == tval.potion) {
            potions++;
            easy_potions += easy;
        }
        easy_weapons += easy && tval_is_weapon(kind.tval);
        easy_boulders += easy && kind.tval == tval.junk && kind.sval == 3;
    }
    std::printf("easy-know potions %d of %d, weapons %d, boulders %d\n", easy_potions, potions, easy_weapons,
                easy_boulders);
    std::fflush(stdout);
    game_data_cleanup();
    quit_with(nullptr);
}
