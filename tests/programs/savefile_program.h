#pragma once
// The start of the programs that read a character's savefile back for play
// tests: the headless machine, the library of Quelmire_PATH (./lib by
// default), the game data and the savefile of the character named on the
// command line, through the game's own loader.

#include <cstdio>
#include <cstdlib>

#include "core/format.h"
#include "core/strings.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "state/options.h"
#include "platform/display.h"

// 0 with the savefile loaded; otherwise the program's exit status: 2 for
// wrong arguments, 1 when the display or the savefile fails.
inline int load_savefile_of_argument(int argc, char** argv, const char* program) {
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: %s <name>\n", program);
        return 2;
    }
    setenv("QUELMIRE_MACHINE", "headless", 0);
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib && *lib ? lib : "./lib");
    set_lib_paths(path);
    char name[64];
    copy_bounded(name, program, sizeof name);
    char* display_argv[] = {name, nullptr};
    if (init_dos_display(1, display_argv) != 0) return 1;
    game_data_init();
    copy_bounded(player_settings.full_name, argv[1], sizeof player_settings.full_name);
    derive_savefile_name(true);
    if (savefile_load(true) != 0) {
        std::fprintf(stderr, "%s: cannot load %s\n", program, static_cast<const char*>(savefile_path));
        game_data_cleanup();
        return 1;
    }
    return 0;
}
