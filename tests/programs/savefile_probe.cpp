// Reads a character's savefile back for play tests: "savefile_probe <name>"
// loads the savefile of <name> from the library's save directory and prints
//   winner <0|1>
//   player <row> <column>
//   stairs <row> <column>            for every down staircase
//   artifact <index> <row> <column>  for every artifact lying on the floor
// and exits with 0; a savefile that does not load exits with 1, wrong
// arguments with 2.
#include <cstdio>

#include "game/init.h"
#include "data/terrain.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"

#include "savefile_program.h"

int main(int argc, char** argv) {
    if (const int status = load_savefile_of_argument(argc, argv, "savefile_probe")) return status;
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
