#include "player/birth.h"

#include <cstring>

#include "game/options.h"
#include "player/player_record.h"

void reset_player_record([[maybe_unused]] bool also_level)
{
    // memset rather than assignment so padding is zero as well and no byte of
    // the previous character survives.
    std::memset(player, 0, sizeof(*player));
    bind_player_table_rows();

    player->luck = 100;
    player->character_mode = CHARACTER_MODE_NORMAL;
    set_option(option_id::beginner_play, false);

    // Inventory, artifacts, quests, object kinds, monster races, the theft
    // alert and (with also_level) the level join this as their owners are built.
}
