/*
 * Carries out the bash and alter commands on the grid the player picks. bash_command attacks a
 * monster there, then tries a locked chest, then a closed door, rolling the player's strength and
 * skills against the lock; its prompt can also lead to a yell. alter_command deals with a monster
 * first and otherwise leaves the grid to alter_grid, where the order of the tests picks the
 * action. Monster traps and theft go through hooks, and the one for loading traps stays null until
 * install_alter_command runs.
 */
#include "game/bash_alter.h"

#include <algorithm>
#include <cstdlib>

#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "core/terminal.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "game/burglary.h"
#include "objects/chests.h"
#include "game/digging.h"
#include "game/dispatcher.h"
#include "game/doors.h"
#include "game/movement.h"
#include "game/melee.h"
#include "game/play_stand_ins.h"
#include "state/play_state.h"
#include "state/monster_list.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/targets.h"
#include "world/trap_list.h"
#include "world/trap_loading.h"

void (*steal_from_monster_hook)(int y, int x) = steal_from_monster;
int (*load_monster_trap_hook)(int y, int x) = nullptr;
bool (*set_monster_trap_hook)(int y, int x, int direction) = set_monster_trap;

namespace {

constexpr int HALF_TROLL = 6;

// The level test comes first because it guards the index into cave_info.
bool remembered(int y, int x) { return grid_in_level(y, x) && (cave_info[y][x] & cave_flags.remembered); }

// b runs from -9 to 9 and is added to the fear counter, so a yell can deepen fear or ease it. With
// a counter of 5, a b of -7 ends the fear and a b of 3 raises the counter to 8. The message is
// picked first, while the counter still holds its old value.
void yell() {
    player_record& p = *player;
    pending_noise = 50000;
    if (p.counter_afraid) {
        const int b = random_below(10) - random_below(10);
        if (b >= 0)
            message_show("You scream in panic!");
        else if (b < -p.counter_afraid)
            message_show("You shout, and all fear leaves you!");
        else
            message_show("You shout boldly!");
        change_fear(p.counter_afraid + b);
    } else {
        message_show("You yell loudly.");
    }
    p.command_energy = 100;
}

// The first locked chest of the grid's pile, 0 when none.
int locked_chest_at(int y, int x) {
    for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o))
        if (o->tval == tval.chest && o->pval1 > 0) return static_cast<int>(o - object_list);
    return 0;
}

// The strength part f grows by one per table step and stops at 10. With index 15, a wrestling
// blend of 2 and a lock of 40, c is 3 * (5 + 2) - 4 + 25 = 42 chances in 100.
void bash_chest(int y, int x, int chest) {
    const player_record& p = *player;
    const int str = p.stat_table_index[STAT_STR];
    const int f = str <= 20 ? str - 10 : 10;
    object_entry& o = object_list[chest];
    const int32_t level = std::abs(static_cast<int32_t>(o.pval1));
    const int c = 3 * (f + skill_blend(SKILL_WRESTLING, 0, 4)) - level / 10 + 25;
    if (c <= 0) {
        message_show("Your weak blows bounce off the chest.");
    } else if (random_below(100) < c) {
        message_print_typed(msg_opendoor, "You smash open the chest!");
        drop_chest_contents(false, y, x, chest);
    } else {
        // A failed blow still wears the lock down: 40 becomes 40 - 2 - 1 = 37, so repeated bashing
        // gets easier. At 0 the chest no longer counts for locked_chest_at.
        o.pval1 = static_cast<int16_t>(std::max<int32_t>(level - level / 20 - 1, 0));
        message_show("You beat furiously on the chest; it remains closed.");
    }
    // Raises the noise to 7500 but keeps a louder value already pending.
    pending_noise = std::max<int32_t>(pending_noise, 7500);
}

void bash_door(int y, int x) {
    player_record& p = *player;
    const int f = cave_feat[y][x];
    message_show("You smash into the door!");
    pending_noise = 12000;
    // Features up to 39 gain one lock step per two features (36 gives 2), those from 40 on one
    // step per feature (45 gives 5). Each step takes 10 off the chance, which never falls below 2
    // in 100.
    const int lock = f <= 39 ? (f - 32) / 2 : f - 40;
    const int chance = std::max(integer_sqrt(p.weight) + stat_adj_weapon_weight[p.stat_table_index[STAT_STR]] +
                                    skill_blend(SKILL_WRESTLING, 0, 20) - 10 * lock,
                                2);
    if (random_below(100) < chance) {
        if (random_below(2) == 0) {
            set_grid_feature(y, x, feat.open_door);
            message_print_typed(msg_opendoor, "The door crashes open!");
        } else {
            set_grid_feature(y, x, feat.broken_door);
            message_print_typed(msg_opendoor, p.race == HALF_TROLL ? "The door shatters into splinters!"
                                                                  : "The door smashes open!");
        }
        // An open or broken door changes what can be seen through the grid, so view and monsters
        // are both marked for an update.
        p.pending_update |= pending_update.view | pending_update.monsters;
        return;
    }
    // Dexterity and the two fighting skills are rolled against 40 to keep balance; a total of 30
    // fails one time in four and adds 2 or 3 to the paralysis counter.
    if (random_below(40) < p.stat_table_index[STAT_DEX] + skill_blend(SKILL_WRESTLING, 0, 8) +
                              skill_blend(SKILL_KARATE, 0, 8)) {
        message_show("The door holds firm.");
    } else {
        message_show("You are off-balance.");
        change_paralysis(p.counter_paralyzed + 2 + random_below(2));
    }
}

}  // namespace

void bash_command() {
    player_record& p = *player;
    if (p.counter_confused) {
        message_show("You are too confused!");
        return;
    }
    int d = p.command_direction;
    // Cleared once taken, so an old direction can't steer a later bash.
    p.command_direction = 0;
    if (d == 0) {
        char key = 0;
        if (!prompt_for_key("Direction (Escape to cancel, or 'y' to yell)?", &key)) return;
        if (key == 'y' || key == 'Y') {
            yell();
            return;
        }
        d = key_to_direction(key);
        // A key that maps to no direction falls back to 5 and does not ask again.
        if (d == 0) d = 5;
    }
    const int y = p.pos_y + keypad_offsets[d].y, x = p.pos_x + keypad_offsets[d].x;
    if (!remembered(y, x)) {
        message_show("You see nothing to bash here.");
        return;
    }
    // The turn is charged only from here on, so cancelling or picking an unremembered grid costs
    // nothing.
    p.command_energy = 100;
    bool attacked = false;
    // An attack does not end the command: a chest or door on the same grid is still bashed, and
    // attacked only holds back the final message.
    if (cave_monster_index[y][x] > 0) attacked = attack_monster_at(y, x);
    if (const int chest = locked_chest_at(y, x)) {
        bash_chest(y, x, chest);
        return;
    }
    if (is_closed_door_feature(cave_feat[y][x])) {
        bash_door(y, x);
        return;
    }
    if (!attacked) message_show("You see nothing there to bash.");
}

namespace {

// Steps 3 to 8; whether a repetition may go on.
bool alter_grid(int y, int x, int f, int direction, int allow_lock) {
    player_record& p = *player;
    if (cave_visible_trap(y, x)) {
        if (cave_monster_trap(y, x) && !p.counter_blind && !p.counter_confused) {
            interrupt_player(0);
            const int r = load_monster_trap_hook ? load_monster_trap_hook(y, x) : 0;
            // 0 gives the turn back, -1 falls through to disarming, and other values mean the work
            // is done with nothing to repeat.
            if (r == 0) {
                p.command_energy = 0;
                return false;
            }
            if (r != -1) return false;
        }
        return disarm_trap_at(y, x);
    }
    // The remembered feature decides: an unremembered grid has none.
    const uint32_t flags = f > 0 && f < size_limits.features ? feature_list[f].flags : 0;
    if (flags & TF_ROCK) return tunnel_into_grid(y, x);
    // A secret door is left out here, so the command does not treat it as a door to open or lock.
    if ((flags & TF_DOOR_CLOSED) && f != feat.secret_door) {
        if (allow_lock && f == feat.closed_door && skill_blend(SKILL_BURGLARY, 0, 100) > 6 &&
            prompt_yes_no("Lock this door?")) {
            const int a = skill_blend(SKILL_BURGLARY, 1, 6), b = skill_blend(SKILL_BURGLARY, 1, 8);
            // a + random_below(b - a + 1) gives a lock from a to b: with a = 2 and b = 4 the door
            // becomes feature 34, 35 or 36.
            set_grid_feature(y, x, 32 + a + random_below(b - a + 1));
            return false;
        }
        return open_door_at(y, x);
    }
    if (f == feat.open_door) return close_door_at(y, x);
    if (trap_placement_allowed(y, x) && skill_blend(SKILL_BURGLARY, 0, 100) > 9) {
        return set_monster_trap_hook ? set_monster_trap_hook(y, x, direction) : false;
    }
    message_show("You can make no alterations here.");
    return false;
}

int remembered_feature(int y, int x) { return remembered(y, x) ? cave_feat[y][x] : 0; }

}  // namespace

void alter_command(int allow_lock) {
    player_record& p = *player;
    int y, x, d;
    if (!begin_direction_command(nullptr, &y, &x, &d)) return;
    if (!grid_in_level(y, x)) {
        interrupt_player(0);
        return;
    }
    const int f = remembered_feature(y, x);
    const int m = cave_monster_index[y][x];
    if (m > 0) {
        // Theft needs the normal shape, some burglary skill and a monster in view that is not
        // disguised; otherwise the command becomes an attack.
        const bool steal = p.shape == 0 && skill_blend(SKILL_BURGLARY, 0, 100) >= 4 && monster_list &&
                           monster_list[m].visibility == 2 && !(monster_list[m].status & monster_status.disguised);
        if (steal) {
            if (steal_from_monster_hook) steal_from_monster_hook(y, x);
        } else {
            attack_monster_at(y, x);
        }
        interrupt_player(0);
        return;
    }
    end_direction_action(alter_grid(y, x, f, d, allow_lock));
}

void install_alter_command() {
    alter_command_hook = alter_command;
    step_alter_hook = alter_command;
    load_monster_trap_hook = load_monster_trap;
}
