/*
 * Walks the monster list and marks as wary each monster that is able to notice a trick, then
 * prints a line for those the player can plainly see. The filters run in order: place, race,
 * current state, and last the player's view. That last one holds back just the message, so a false
 * result can still leave monsters wary.
 */
#include "monsters/cunning.h"

#include <cstring>

#include "ui/messages.h"
#include "state/monster_data.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/view.h"

namespace {

constexpr uint32_t RACE_STUPID = monster_flag(monster_behaviour_flag_names, "STUPID");
constexpr uint32_t RACE_SMART = monster_flag(monster_behaviour_flag_names, "SMART");
constexpr uint32_t RACE_NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");

}  // namespace

bool monsters_notice_cunning(int y, int x, bool near_only, bool crafty) {
    if (!monster_list || !monster_kind_list || !grid_in_level(y, x)) return false;
    const uint16_t info = cave_info[y][x];
    // The radius is 10 on a grid that is seen but not glowing, otherwise 3. Farther monsters still
    // count when they have line of sight to the grid.
    const int radius = (info & cave_flags.seen) && !(info & cave_flags.glowing) ? 10 : 3;
    bool shown = false;
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (!m) continue;
        if (near_only && grid_distance(y, x, m->y, m->x) > radius && !grids_have_los(y, x, m->y, m->x)) continue;
        const monster_kind& r = monster_kind_list[m->race];
        if ((r.behaviour_flags & RACE_STUPID) || (r.gen_flags & RACE_NEVER_MOVE)) continue;
        const bool smart = (r.behaviour_flags & RACE_SMART) != 0;
        // strchr would also match the terminating zero, hence the test for a zero character first.
        // A SMART race passes in spite of its symbol.
        if (r.default_char && std::strchr("BFJKMSXabceijlrsmvwjz,", r.default_char) && !smart) continue;
        if (m->sleep || m->confusion || m->fear || m->mode >= monster_mode.afraid || (m->status & monster_status.wary)) continue;
        // Set before the visibility tests, and tested just above, so a monster already wary gives
        // no second message.
        m->status |= monster_status.wary;
        if (player->counter_hallucinating || player->counter_confused || m->visibility != 2 ||
            (m->status & monster_status.disguised) || !(cave_info[m->y][m->x] & cave_flags.seen))
            continue;
        char name[80];
        format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
        const bool thinker = smart || (r.default_char && std::strchr("phntyPdDGILOoTuUvV&", r.default_char));
        const char* text = thinker ? (crafty ? "becomes aware of your crafty abilities." : "takes heed of your cunning tactics.")
                                   : (crafty ? "senses your crafty abilities." : "senses you are a cunning foe.");
        message_printf("%^s %s", name, text);
        shown = true;
    }
    return shown;
}
