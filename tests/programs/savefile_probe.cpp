// Reads a character's savefile back for play tests: "savefile_probe <name>"
// loads the savefile of <name> from the library's save directory and prints
//   winner <0|1>
//   player <row> <column>
//   stairs <row> <column>            for every down staircase
//   artifact <index> <row> <column>  for every artifact lying on the floor
// and exits with 0; a savefile that does not load exits with 1, wrong
// arguments with 2.
#include <cstdio>
#include <cstdlib>

#include "core/format.h"
#include "core/strings.h"
#include "data/init.h"
#include "data/lib_paths.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "data/terrain.h"
#include "game/options.h"
#include "objects/object_record.h"
#include "platform/display.h"
#include "player/player_record.h"
#include "world/grids.h"
#include "world/level_storage.h"

int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: savefile_probe <name>\n");
        return 2;
    }
    setenv("QUELMIRE_MACHINE", "headless", 0);
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib && *lib ? lib : "./lib");
    set_lib_paths(path);
    char name[] = "savefile_probe";
    char* display_argv[] = {name, nullptr};
    if (init_dos_display(1, display_argv) != 0) return 1;
    game_data_init();
    copy_bounded(player_settings.full_name, argv[1], sizeof player_settings.full_name);
    derive_savefile_name(true);
    if (savefile_load(true) != 0) {
        std::fprintf(stderr, "savefile_probe: cannot load %s\n", static_cast<const char*>(savefile_path));
        game_data_cleanup();
        return 1;
    }
    std::printf("winner %d\n", static_cast<int>(player->winner));
    std::printf("player %d %d\n", static_cast<int>(player->pos_y), static_cast<int>(player->pos_x));
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++)
            if (cave_feat[y][x] == feat.down_staircase) std::printf("stairs %d %d\n", y, x);
    for (int i = 1; i < object_list_size; i++) {
        const object_entry& o = object_list[i];
        if (o.k_idx && o.artifact_idx && o.holder == 0)
            std::printf("artifact %d %d %d\n", static_cast<int>(o.artifact_idx), static_cast<int>(o.grid_y),
                        static_cast<int>(o.grid_x));
    }
    std::fflush(stdout);
    game_data_cleanup();
    return 0;
}
