#include "data/savefile_layout.h"

// stand-in: the level block moves nothing yet.
int savefile_transfer_dungeon() { return 0; }
