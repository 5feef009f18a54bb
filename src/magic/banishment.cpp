/*
 * Deletes monsters from the level by walking the monster list once with a test supplied by the
 * caller. Both public functions differ only in that test, the dice and who pays; remove_monsters
 * applies the exemptions and charges the player as it goes.
 */
#include "magic/banishment.h"

#include "core/numeric.h"
#include "ui/prompts.h"
#include "state/monster_data.h"
#include "monsters/monster_list.h"
#include "state/object_record.h"
#include "objects/quest_lookup.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "state/grids.h"

namespace {

constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr int NEARBY_DISTANCE = 20;

// The race of the current depth's quest, 0 when there is none.
int quest_race() {
    const int slot = quest_slot_at_depth(player->dungeon_level);
    // The slot is checked against both ends of the quest list before it is used as an index.
    return slot > 0 && quest_list && slot < size_limits.quests ? quest_list[slot].race : 0;
}

bool spared(const dungeon_monster& m, int quest) {
    // The check for 0 keeps "no quest" from matching a monster of race 0.
    return (monster_kind_list[m.race].gen_flags & UNIQUE) || (quest != 0 && m.race == quest);
}

// Removes the monsters that pass the test; the player pays dice of sides
// hit points for each. Slots left empty stay holes, so no monster is skipped.
template <typename Test>
int remove_monsters(Test test, bool pays, int sides, const char* cause) {
    const int quest = quest_race();
    int removed = 0;
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster* m = monster_at_slot(i);
        if (!m || spared(*m, quest) || !test(*m)) continue;
        remove_monster(i);
        removed++;
        // Rolled separately for each removal: with 1d4, five monsters cost 5 to 20 hit points.
        if (pays) damage_player(roll_dice(1, sides), nullptr, cause);
    }
    return removed;
}

}  // namespace

bool banish_symbol(int symbol) {
    bool pays = false;
    if (symbol == 0) {
        char key = 0;
        // Cancelling returns before anything is removed or paid.
        if (!prompt_for_key("Choose a monster race (by symbol) to genocide:", &key)) return false;
        // Going through unsigned char keeps a key above 127 from turning negative.
        symbol = static_cast<unsigned char>(key);
        pays = true;
    }
    remove_monsters([symbol](const dungeon_monster& m) { return monster_kind_list[m.race].default_char == symbol; },
                    pays, 4, "the strain of casting Genocide");
    return true;
}

bool banish_nearby_monsters(int y, int x) {
    // Payment depends on the centre alone, so the same call on another grid is free.
    const bool pays = y == player->pos_y && x == player->pos_x;
    return remove_monsters(
               [y, x](const dungeon_monster& m) { return grid_distance(y, x, m.y, m.x) <= NEARBY_DISTANCE; }, pays,
               3, "the strain of casting Mass Genocide") > 0;
}
