/*
 * Changes the dungeon level by stairs or shafts and checks a walking step before it is taken. The
 * two stair commands only set up the move on the player record: energy, the new depth, the stairs
 * for arrival and leave_level. A walk goes from step_in_direction through can_step_into to
 * take_player_step, so a refused first choice costs no energy.
 */
#include "game/stairs_walk.h"

#include "ui/messages.h"
#include "state/terrain.h"
#include "state/options.h"
#include "game/play_stand_ins.h"
#include "state/monster_list.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/targets.h"
#include "world/trap_list.h"

// The deepest level there is; the savefile refuses deeper ones.
static constexpr int deepest_dungeon_level = 127;

void go_up_command() {
    player_record& p = *player;
    const int f = cave_feat[p.pos_y][p.pos_x];
    if (f != feat.up_staircase && f != feat.up_shaft) {
        message_show("I see no up staircase here.");
        return;
    }
    if (p.character_mode == CHARACTER_MODE_IRONMAN && !p.winner) {
        message_show("The only way back is through Morgoth, Lord of Darkness!");
        return;
    }
    p.command_energy = 100;
    message_typed_sound(msg_stairs_up, 0, "You enter a maze of up staircases.");
    p.arrival_stairs = feat.down_staircase;
    if (p.dungeon_level > 0) p.dungeon_level--;
    // A shaft climbs a second level unless the first reached the surface or a quest level. From 5
    // it leads to 3, but with a quest on 4 it stops there and the arrival stairs stay plain.
    if (f == feat.up_shaft && p.dungeon_level > 0 && quest_kind_at_depth(p.dungeon_level) == 0) {
        p.dungeon_level--;
        p.arrival_stairs = feat.down_shaft;
    }
    p.leave_level = 1;
}

void go_down_command() {
    player_record& p = *player;
    const int f = cave_feat[p.pos_y][p.pos_x];
    // There is no level below the deepest, so its stairs lead nowhere.
    if ((f != feat.down_staircase && f != feat.down_shaft) || p.dungeon_level >= deepest_dungeon_level) {
        message_show("I see no down staircase here.");
        return;
    }
    p.command_energy = 100;
    message_typed_sound(msg_stairs_down, 0, "You enter a maze of down staircases.");
    p.arrival_stairs = feat.up_staircase;
    p.dungeon_level++;
    // The same quest stop applies downwards, and the limit is tested after the first level: from
    // 125 a shaft reaches 127, from 126 it stops at 127.
    if (f == feat.down_shaft && p.dungeon_level <= deepest_dungeon_level - 1 &&
        quest_kind_at_depth(p.dungeon_level) == 0) {
        p.dungeon_level++;
        p.arrival_stairs = feat.up_shaft;
    }
    p.leave_level = 1;
}

bool can_step_into(int y, int x) {
    if (!grid_in_level(y, x)) return false;
    // A visible monster is tested before the terrain, so the step towards it goes ahead whatever
    // it stands on. Unremembered grids pass too, which avoids a message revealing what is there.
    const int m = cave_monster_index[y][x];
    if (m > 0 && monster_list && monster_list[m].visibility != 0) return true;
    if (!(cave_info[y][x] & cave_flags.remembered)) return true;
    const int f = cave_feat[y][x];
    const uint32_t flags = grid_feature_flags(y, x);
    // In this state only a grid that is both permanent and a wall goes on to the ordinary tests.
    if (player->counter_decorporeal) {
        if (!(flags & TF_PERMANENT)) return true;
        if (!(flags & TF_WALL)) return true;
    }
    if (flags & TF_PASSABLE) return true;
    if ((flags & TF_DOOR_CLOSED) && f != feat.secret_door) return true;
    if (flags & TF_WALL) {
        message_show("There is a wall in the way.");
        return false;
    }
    const char* name = f < size_limits.features ? feature_names + feature_list[f].name : "";
    message_printf("You cannot cross %s.", name);
    return false;
}

void step_in_direction(bool pickup) {
    player_record& p = *player;
    int direction = 0;
    if (!prompt_repeatable_direction(&direction)) return;
    if (direction < 1 || direction > 9) return;
    int y = p.pos_y + keypad_offsets[direction].y;
    int x = p.pos_x + keypad_offsets[direction].x;
    if (!can_step_into(y, x)) return;
    p.command_energy = 100;
    // Energy is already set here, so a confused step that ends against a wall still costs the
    // turn.
    if (scramble_direction_if_confused(&direction)) {
        y = p.pos_y + keypad_offsets[direction].y;
        x = p.pos_x + keypad_offsets[direction].x;
        if (!can_step_into(y, x)) return;
    }
    // This step counts as the first: a quantity of 5 leaves 4 repeats, and clearing it keeps a
    // repeat from starting the count again.
    if (p.command_quantity > 0) {
        p.command_repeats = static_cast<int16_t>(p.command_quantity - 1);
        p.pending_redraw |= pending_redraw.activity;
        p.command_quantity = 0;
    }
    take_player_step(direction, pickup);
}

void walk_command() { step_in_direction(option_on(option_id::always_pickup)); }
void jump_command() { step_in_direction(!option_on(option_id::always_pickup)); }
