#include "game/play_stand_ins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/input.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "core/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "core/text_output.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "player/player_record.h"
#include "player/recalculation.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "world/level_storage.h"
#include "world/map_draw.h"
#include "world/map_services.h"

// ---- Monsters and effects ----


