/*
 * Rates evasion by bending the dodging skill in stages: ailments lower it, dexterity raises and
 * caps it, burden scales it down, and then temporary evasion, darkness and water adjust the
 * result. Dexterity and strength go through a clamped index, so an out-of-range entry cannot read
 * past their tables.
 */
#include "player/dodging.h"

#include <algorithm>

#include "state/object_record.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/grids.h"
#include "state/level_storage.h"

namespace {
constexpr int FEATURE_WATER = 11;

int table_index(int stat) { return std::clamp<int>(player->stat_table_index[stat], 0, STAT_TABLE_SIZE - 1); }

bool standing_on_water() {
    if (!cave_feat || player->pos_y < 0 || player->pos_x < 0 || player->pos_y >= LEVEL_MAX_ROWS ||
        player->pos_x >= LEVEL_MAX_COLUMNS)
        return false;
    return cave_feat[player->pos_y][player->pos_x] == FEATURE_WATER;
}
}  // namespace

int16_t dodge_skill_value(int scale) {
    const int d = skill_blend(SKILL_DODGING, 0, 100);
    if (player->counter_paralyzed) return 0;
    if ((player->counter_blind || player->counter_confused) && d < 100) return 0;

    int v = d;
    if (player->counter_hallucinating && d <= 94) v = d / 2;
    if (player->counter_stun && d <= 97) v = std::max(v - v * player->counter_stun / 100, 0);

    // Dexterity index 4 gives e = 3, a bonus of 1 and a cap of 4; index 3 or lower leaves the cap
    // at 0, so skill alone then yields nothing.
    const int e = 3 * table_index(STAT_DEX) - 9;
    int h = 0, cap = 0;
    if (e >= 2) {
        h = e / 2;
        cap = 4 * h;
    }

    const object_entry& arm = inventory[inventory_slot.arm];
    const int w = (arm.k_idx && arm.tval == tval.shield) ? (7 - d / 10) * arm.weight : 0;

    const int k = d / 4 + 33;
    const int carry = std::max<int>(stat_adj_carry_weight[table_index(STAT_STR)], 1);
    // At skill 40, k is 43: a weight-to-carry ratio up to 37 costs nothing, and 38 costs 1
    // percent.
    const int q = ((player->carried_weight + w) / carry) * 50 / k - k;
    const int f = q < 0 ? 100 : q > 100 ? 0 : 100 - q;

    int value = std::min((std::min(v + h, cap) * f + 50) / 100, 150);
    if (player->counter_evasion) value += skill_blend(SKILL_WIZARDRY, 30, 60);
    if (skill_blend(SKILL_BURGLARY, 0, 100) != 0 && player_grid_dark()) {
        const int b = skill_blend(SKILL_BURGLARY, 5, 55);
        value += (value / 4 + b) * surrounding_darkness_percent(1) / 100;
    }
    if (standing_on_water()) value /= 3;
    return static_cast<int16_t>(scale * value / 150);
}
