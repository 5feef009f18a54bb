#include "game/play_stand_ins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/input.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "ui/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "monsters/grid_swap.h"
#include "state/monster_list.h"
#include "monsters/monster_names.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/map_services.h"

// ---- Monsters and effects ----


