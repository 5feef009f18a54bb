#include "magic/monsters_in_view.h"

#include <algorithm>

#include "core/messages.h"
#include "monsters/monster_list.h"
#include "player/player_record.h"
#include "world/grids.h"
#include "world/view.h"

namespace {

constexpr int MAX_HASTE = 200;
constexpr int MESSAGE_ANGRY = 212;
constexpr int MESSAGE_STIRRING = 201;
constexpr int PLAYER_WAKING_DISTANCE = 39;
constexpr int MONSTER_WAKING_DISTANCE = 19;

void raise_haste(dungeon_monster& m, int amount) {
    m.haste = static_cast<uint8_t>(std::min(MAX_HASTE, m.haste + amount));
}

}  // namespace

void wake_and_anger_monsters(int source, bool angry, const char* message) {
    int cy = player->pos_y, cx = player->pos_x;
    if (source > 0) {
        const dungeon_monster* s = monster_at_slot(source);
        if (!s) return;  // no such monster: nobody to stir
        cy = s->y;
        cx = s->x;
    }

    bool nearby = false, distant = false;
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (!m || i == source) continue;
        if (angry) {
            m->sleep = 0;
            raise_haste(*m, 100);
        } else if (m->sleep == 0) {
            const bool near = source > 0 ? grids_have_los(cy, cx, m->y, m->x)
                                         : grid_in_level(m->y, m->x) && (cave_info[m->y][m->x] & cave_flags.in_view);
            if (near) {
                raise_haste(*m, 10);
                nearby = true;
            }
        } else {
            const int d = source > 0 ? grid_distance(cy, cx, m->y, m->x) : m->distance;
            if (d <= (source > 0 ? MONSTER_WAKING_DISTANCE : PLAYER_WAKING_DISTANCE)) {
                m->sleep = 0;
                distant = true;
            }
        }
    }
    player->pending_redraw |= pending_redraw.health;

    if (message && *message) {
        message_format_typed(angry ? MESSAGE_ANGRY : MESSAGE_STIRRING, 0, "%s", message);
    } else if (angry) {
        message_format_typed(MESSAGE_ANGRY, 0, "%s", "You hear angry stirring everywhere!");
    } else if (nearby) {
        message_show("You feel a sudden stirring nearby!");
    } else if (distant) {
        message_show("You hear a sudden stirring in the distance!");
    }
}
