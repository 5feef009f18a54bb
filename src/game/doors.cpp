/*
 * Opens and closes doors and chests, and supplies the direction handling that digging and
 * disarming share. A command calls begin_direction_command, which tests the chosen grid, sets the
 * energy cost and starts a repeat count; after the action, end_direction_action stops the repeat
 * unless another try could help. Confusion may redirect the action after the test, so the door
 * routines test the grid again. A door that opens or shuts flags view and monsters for update.
 */
#include "game/doors.h"

#include <algorithm>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "objects/chests.h"
#include "state/options.h"
#include "game/melee.h"
#include "game/play_stand_ins.h"
#include "monsters/grid_swap.h"
#include "state/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_turn.h"
#include "monsters/placement.h"
#include "objects/chest_traps.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/targets.h"

// Keypad directions in which to push a monster, best first. A row starts with the direction
// straight away from the player, fans out to both sides and ends with the way back: row 2 runs 2,
// 1, 3, 4, 6, 7, 9, 8. Rows 10 to 19 mirror rows 0 to 9, trying the other side first. The rows for
// 0 and 5 are fillers that keep the direction usable as an index.
const std::array<std::array<uint8_t, 8>, 20> push_back_order = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 2, 7, 3, 8, 6, 9},
    {2, 1, 3, 4, 6, 7, 9, 8},
    {3, 2, 6, 1, 9, 4, 8, 7},
    {4, 7, 1, 8, 2, 9, 3, 6},
    {5, 5, 5, 5, 5, 5, 5, 5},
    {6, 3, 9, 2, 8, 1, 7, 4},
    {7, 8, 4, 9, 1, 6, 2, 3},
    {8, 9, 7, 6, 4, 3, 1, 2},
    {9, 6, 8, 3, 7, 2, 4, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 4, 3, 7, 6, 8, 9},
    {2, 3, 1, 6, 4, 9, 7, 8},
    {3, 6, 2, 9, 1, 8, 4, 7},
    {4, 1, 7, 2, 8, 3, 9, 6},
    {5, 5, 5, 5, 5, 5, 5, 5},
    {6, 9, 3, 8, 2, 7, 1, 4},
    {7, 4, 8, 1, 9, 2, 6, 3},
    {8, 7, 9, 4, 6, 1, 3, 2},
    {9, 8, 6, 7, 3, 4, 2, 1},
}};

namespace {

// The bounds test comes first, so coordinates off the level never index cave_info.
bool remembered(int y, int x) { return grid_in_level(y, x) && (cave_info[y][x] & cave_flags.remembered); }

void flush_on_failure() {
    if (option_on(option_id::flush_failure)) request_input_flush(1);
}

void open_grid_door(int y, int x) {
    set_grid_feature(y, x, feat.open_door);
    player->pending_update |= pending_update.view | pending_update.monsters;
}

}  // namespace

// The penalties stack with integer division: 50 becomes 5 when blind and 0 when confused as well.
// Callers must cope with a result of 0.
int divided_ability(int s, bool halve_when_berserk) {
    const player_record& p = *player;
    if (p.counter_blind || player_grid_dark()) s /= 10;
    if (p.counter_confused || p.counter_hallucinating) s /= 10;
    if (halve_when_berserk && p.counter_berserk) s /= 2;
    return s;
}

// On false the command must end at once. On true the outputs hold the final grid, which may differ
// from the one that was tested.
bool begin_direction_command(bool (*test)(int y, int x), int* y, int* x, int* direction) {
    player_record& p = *player;
    int d = 0;
    if (!prompt_repeatable_direction(&d)) return false;
    *y = p.pos_y + keypad_offsets[d].y;
    *x = p.pos_x + keypad_offsets[d].x;
    if (test && !test(*y, *x)) return false;
    // Set only after the test has passed, so a refused grid does not set the cost.
    p.command_energy = 100;
    // Changes d in place, so the target has to be worked out again.
    if (scramble_direction_if_confused(&d)) {
        *y = p.pos_y + keypad_offsets[d].y;
        *x = p.pos_x + keypad_offsets[d].x;
    }
    // This turn is the first of the count, so 99 leaves 98 repeats. Clearing the quantity keeps
    // the next repeat from starting the count afresh.
    if (p.command_quantity > 0) {
        p.command_repeats = static_cast<int16_t>(p.command_quantity - 1);
        p.pending_redraw |= pending_redraw.activity;
        p.command_quantity = 0;
    }
    *direction = d;
    return true;
}

void end_direction_action(bool repeat) {
    if (!repeat) interrupt_player(0);
}

bool can_open_grid(int y, int x) {
    if (!remembered(y, x)) {
        message_show("You see nothing there.");
        return false;
    }
    if (!is_closed_door_feature(cave_feat[y][x])) {
        message_print_typed(msg_nothing_to_open, "You see nothing there to open.");
        return false;
    }
    return true;
}

bool can_close_grid(int y, int x) {
    if (!remembered(y, x)) {
        message_show("You see nothing there.");
        return false;
    }
    const int f = cave_feat[y][x];
    // Broken doors pass, so that close_door_at can give its own message and take back the energy.
    if (f != feat.open_door && f != feat.broken_door) {
        message_show("You see nothing there to close.");
        return false;
    }
    return true;
}

// True only after a failed pick that may still succeed; every other outcome ends the repeat.
bool open_door_at(int y, int x) {
    if (!can_open_grid(y, x)) return false;
    const int f = cave_feat[y][x];
    if (f >= feat.jammed_door) {
        message_show("The door appears to be stuck.");
        return false;
    }
    if (f == feat.closed_door) {
        open_grid_door(y, x);
        play_sound(msg_opendoor);
        return false;
    }
    const int s = divided_ability(player->ability_disarm + 5, false);
    // Each feature number above 32 costs 6 points. Ability 45 and feature 35 give 50 - 18 = 32
    // percent.
    const int chance = s - 6 * (f - 32);
    if (chance <= 0) {
        message_show("You fumble with the lock, getting nowhere.");
        return false;
    }
    // A chance of 1 to 3 is raised to 4; zero or less has already been turned away above.
    if (random_below(100) < std::max(chance, 4)) {
        message_print_typed(msg_opendoor, "You have picked the lock.");
        open_grid_door(y, x);
        // Picking locks teaches only a character whose burglary blend is 6 or less.
        if (skill_blend(SKILL_BURGLARY, 0, 100) <= 6) award_experience(1, SKILL_DISARMING);
        return false;
    }
    flush_on_failure();
    message_print_typed(msg_lockpick_fail, "You failed to pick the lock.");
    return true;
}

bool open_chest_at(int y, int x, int chest) {
    object_entry* o = &object_list[chest];
    // The trap comes before the lock, so a trapped chest is not opened on this attempt, whatever
    // the skill.
    if (chest_trap_kind(*o, false) != 0) {
        set_object_identified(o);
        message_show("You set off a trap!");
        const int16_t kind = o->k_idx;
        if (trigger_chest_trap(y, x, chest) && chest_still_there(chest, kind, y, x)) remove_object_by_index(chest);
        return false;
    }
    // Zero or less means no lock; disarm_chest_at negates the value, so a disarmed chest opens at
    // once.
    if (o->pval1 <= 0) {
        drop_chest_contents(false, y, x, chest);
        return false;
    }
    const int level = o->pval1;
    int chance = divided_ability(player->ability_disarm + 5, true) - level;
    const int b = skill_blend(SKILL_DISARMING, 0, 100);
    // Enough disarming skill puts a floor under the chance. Ability 25 against level 20 gives 10,
    // but a blend of 40 raises it to 40.
    if (level <= b) chance = std::max(chance, b);
    if (chance <= 0) {
        message_show("You fumble with the lock, getting nowhere.");
        return false;
    }
    if (random_below(100) < chance) {
        message_show("You have picked the lock.");
        award_experience(1, SKILL_DISARMING);
        drop_chest_contents(false, y, x, chest);
        return false;
    }
    flush_on_failure();
    message_print_typed(msg_lockpick_fail, "You failed to pick the lock.");
    return true;
}

namespace {

// The chest test goes first, so that can_open_grid does not print its refusal for a grid holding a
// chest.
bool open_target_test(int y, int x) { return find_chest_at(y, x) != 0 || can_open_grid(y, x); }

}  // namespace

void open_command() {
    player_record& p = *player;
    int count = 0, ty = 0, tx = 0;
    // Looks for a single obvious target. Only a combined count of one door or chest presets the
    // direction; otherwise the coordinates are ignored.
    for (int d = 1; d <= 9; d++) {
        const int y = p.pos_y + keypad_offsets[d].y, x = p.pos_x + keypad_offsets[d].x;
        if (y <= 0 || x <= 0 || y >= level_rows() - 1 || x >= level_columns() - 1) continue;
        if (!remembered(y, x) || !is_closed_door_feature(cave_feat[y][x])) continue;
        count++;
        ty = y;
        tx = x;
    }
    count += count_nearby_chests(&ty, &tx, false);
    if (count == 1) p.command_direction = static_cast<int16_t>(direction_to_neighbour(ty, tx));

    int y, x, d;
    if (!begin_direction_command(open_target_test, &y, &x, &d)) return;
    if (grid_in_level(y, x) && cave_monster_index[y][x] > 0 && attack_monster_at(y, x)) return;
    const int chest = find_chest_at(y, x);
    end_direction_action(chest ? open_chest_at(y, x, chest) : open_door_at(y, x));
}

bool close_door_at(int y, int x) {
    if (!can_close_grid(y, x)) return false;
    // Sets the cost back to zero, whereas a blocked doorway below keeps it.
    if (cave_feat[y][x] == feat.broken_door) {
        message_show("The door appears to be broken.");
        player->command_energy = 0;
        return false;
    }
    // Never shut a door on whoever stands in it.
    if (cave_monster_index[y][x] != 0 || (player->pos_y == y && player->pos_x == x)) {
        message_show("You fail to slam the door.");
        return false;
    }
    set_grid_feature(y, x, feat.closed_door);
    player->pending_update |= pending_update.view | pending_update.monsters;
    play_sound(msg_shutdoor);
    return false;
}

namespace {

// The slam of a door on the monster in it; false when it failed.
bool slam_door_on_monster(int y, int x, int m) {
    player_record& p = *player;
    const int start_y = p.pos_y, start_x = p.pos_x;
    // Kept to recognise the monster later, since its slot may be reused during the reaction.
    const int16_t race = monster_list[m].race;
    monster_react_to_player(m, 100);
    // Once the player has moved or is leaving the level, the chosen door no longer applies.
    if (p.leave_level || p.pos_y != start_y || p.pos_x != start_x) {
        interrupt_player(0);
        return false;
    }
    // It may have died, left or been replaced during its turns.
    const dungeon_monster& mon = monster_list[m];
    // A changed race gives 0, which is refused together with 5: neither has a usable row in
    // push_back_order. The index check also makes sure that the monster still stands on its
    // recorded grid.
    const int d = mon.race == race ? direction_to_neighbour(mon.y, mon.x) : 0;
    if (d == 0 || d == 5 || cave_monster_index[mon.y][mon.x] != m) {
        message_show("You fail to slam the door.");
        return false;
    }
    const int row = d + (random_below(2) ? 10 : 0);
    // A dy still at -1 after the loop means that no neighbouring grid would take the monster.
    int dy = -1, dx = -1;
    for (uint8_t dir : push_back_order[row]) {
        const int ny = mon.y + keypad_offsets[dir].y, nx = mon.x + keypad_offsets[dir].x;
        if (monster_can_occupy(race, ny, nx, false, false)) {
            dy = ny;
            dx = nx;
            break;
        }
    }
    if (dy < 0) {
        message_show("You fail to slam the door.");
        return false;
    }
    const bool multiplies = monster_kind_list &&
                            (monster_kind_list[race].behaviour_flags & monster_flag(monster_behaviour_flag_names, "MULTIPLY"));
    // A multiplying monster that is not confused is driven back one time in three, others three
    // times in four.
    const bool success = (multiplies && mon.confusion == 0) ? random_below(3) == 0 : random_below(4) < 3;
    if (!success) {
        message_show("You fail to slam the door.");
        return false;
    }
    // Copied first, because mon refers to the live record and the swap may change its coordinates
    // while they are being used.
    const int my = mon.y, mx = mon.x;
    swap_grid_occupants(my, mx, dy, dx);
    char name[80];
    format_monster_name(name, sizeof name, monster_list[m], 0x44);
    message_printf("You drive %s back, and slam the door shut!", name);
    monster_list[m].status |= monster_status.loses_turn;
    // A successful slam costs half of the 100 set by begin_direction_command.
    p.command_energy = 50;
    (void)y;
    (void)x;
    return true;
}

}  // namespace

void close_command() {
    int y, x, d;
    if (!begin_direction_command(can_close_grid, &y, &x, &d)) return;
    const int m = grid_in_level(y, x) ? cave_monster_index[y][x] : 0;
    if (m > 0 && monster_list) {
        // The door can shut only after the monster has been driven out; on failure the command
        // ends here.
        if (!slam_door_on_monster(y, x, m)) return;
    }
    // Tests the doorway again, so it stays open if someone stands in it after the monster's turns.
    // The interrupt that follows means closing never repeats.
    close_door_at(y, x);
    interrupt_player(0);
}
