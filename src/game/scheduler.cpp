/*
 * Gives the player and the monsters their energy for one game turn, then lets those who reached
 * 100 act in the order in which they got there. monsters_take_turns fills turn_order_list afresh,
 * sorts it through the two sort hooks and walks it, calling the player and monster hooks. The list
 * must have been allocated first; without it the function returns before handing out energy.
 * Entries are checked again as they come up, because an earlier actor may have changed the level.
 */
#include "game/scheduler.h"

#include <algorithm>
#include <utility>

#include "state/limits.h"
#include "state/monster_data.h"
#include "game/play_stand_ins.h"
#include "state/play_state.h"
#include "game/player_turn.h"
#include "state/monster_list.h"
#include "monsters/monster_turn.h"
#include "monsters/monster_upkeep.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "world/grids.h"

turn_order_entry* turn_order_list = nullptr;
int16_t turn_order_count = 0;
static int turn_order_capacity = 0;
void (*player_turn_hook)() = process_player_turn;
void (*monster_turn_hook)(int index) = monster_take_turn;
void (*after_player_turn_hook)() = nullptr;

void allocate_turn_order_list() {
    free_turn_order_list();
    // At least one entry, because the player's entry goes into slot 0 without a capacity check.
    turn_order_capacity = std::max<int>(size_limits.monsters, 1);
    turn_order_list = new turn_order_entry[turn_order_capacity]();
    turn_order_count = 0;
}

void free_turn_order_list() {
    delete[] turn_order_list;
    turn_order_list = nullptr;
    turn_order_capacity = 0;
    turn_order_count = 0;
}

int energy_for_speed(int speed) {
    return player_energy_table[std::clamp(speed, 0, ENERGY_TABLE_SIZE - 1)];
}

int16_t turn_order_key(int after, int gain) {
    if (gain <= 0) return INT16_MAX;
    // Before 95 and gain 10 give (100 - 95) * 100 / 10 = 50, halfway through the turn. Energy left
    // over from before gives a negative key and so an earlier place: before 120 and gain 10 give
    // -200.
    const int64_t key = static_cast<int64_t>(100 - (after - gain)) * 100 / gain;
    return static_cast<int16_t>(std::clamp<int64_t>(key, INT16_MIN, INT16_MAX));
}

bool turn_order_compare(void* list, void*, int a, int b) {
    const auto* l = static_cast<const turn_order_entry*>(list);
    return l[a].key <= l[b].key;
}

void turn_order_swap(void* list, void*, int a, int b) {
    auto* l = static_cast<turn_order_entry*>(list);
    std::swap(l[a], l[b]);
}

static constexpr uint32_t samespd_flag = monster_flag(monster_behaviour_flag_names, "SAMESPD");

void monsters_take_turns() {
    if (!turn_order_list) return;
    const bool upkeep_due = turn % 10 == 0;
    turn_order_count = 0;

    if (!player->leave_level) {
        const int gain = energy_for_speed(player->current_speed);
        // The 16-bit counter saturates instead of wrapping.
        const int after = std::min<int>(player->turn_energy + gain, INT16_MAX);
        player->turn_energy = static_cast<int16_t>(after);
        if (after >= 100) {
            turn_order_list[0] = {-1, turn_order_key(after, gain)};
            turn_order_count = 1;
        }
    }

    if (monster_list) {
        for (int i = 1; i < monster_list_size; i++) {
            dungeon_monster& m = monster_list[i];
            if (m.race == 0) continue;
            if (upkeep_due) {
                monster_upkeep(i);
                // Upkeep can empty the slot, so it is tested again before the monster gains
                // energy.
                if (m.race == 0) continue;
            }
            int speed = m.speed;
            if (m.slow) speed -= 10;
            if (m.haste) speed += 10;
            if (monster_kind_list && (monster_kind_list[m.race].behaviour_flags & samespd_flag))
                speed += player->current_speed - 110;
            const int gain = energy_for_speed(speed);
            // The energy field is a byte; 250 leaves room for one more gain check.
            const int after = std::min(m.energy + gain, 250);
            m.energy = static_cast<uint8_t>(after);
            if (after >= 100 && turn_order_count < turn_order_capacity)
                turn_order_list[turn_order_count++] = {static_cast<int16_t>(i), turn_order_key(after, gain)};
        }
    }

    sort_compare_hook = turn_order_compare;
    sort_swap_hook = turn_order_swap;
    sort_with_hooks(turn_order_list, nullptr, turn_order_count);

    for (int e = 0; e < turn_order_count; e++) {
        const turn_order_entry entry = turn_order_list[e];
        if (entry.actor < 0) {
            // The loop ends when a turn brings the energy below 100 or sets leave_level, so a hook
            // has to do one of the two.
            while (player->turn_energy >= 100 && !player->leave_level) {
                player_turn_hook();
                if (after_player_turn_hook) after_player_turn_hook();
            }
            continue;
        }
        if (player->leave_level || !monster_list || entry.actor >= monster_list_size) continue;
        dungeon_monster& m = monster_list[entry.actor];
        if (m.race == 0 || m.energy < 100) continue;
        // A monster acts at most once per game turn; what it has beyond 100 stays for the next.
        m.energy = static_cast<uint8_t>(m.energy - 100);
        monster_turn_hook(entry.actor);
    }
}
