#include "player/recalculation.h"

#include <algorithm>

#include "player/player_record.h"
#include "player/races.h"
#include "player/stat_values.h"

int16_t quiet_recalculation = 0;

static int16_t stat_index_of(int effective)
{
    if (effective <= 18) return static_cast<int16_t>(std::max(effective - 3, 0));
    if (effective <= 237) return static_cast<int16_t>((effective - 18) / 10 + 15);
    return 37;
}

void recalculate_player()
{
    if (player->pending_update == 0) return;
    // stand-in: only the stats in use from the race's adjustment; equipment,
    // skills, abilities, hit points and mana come with the full recalculation
    // (hp_max stays the hit die until then).
    const race_record& race = race_table[player->race < RACE_COUNT ? player->race : 0];
    for (int s = 0; s < STAT_COUNT; s++) {
        player->stat_effective[s] = static_cast<int16_t>(adjust_stat_value(player->stat_now[s], race.stat_adj[s]));
        player->stat_table_index[s] = stat_index_of(player->stat_effective[s]);
    }
    player->pending_update = 0;
}
