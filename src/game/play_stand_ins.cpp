#include "game/play_stand_ins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/input.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "core/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "core/text_output.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "player/player_record.h"
#include "player/recalculation.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "world/level_storage.h"
#include "world/map_draw.h"
#include "world/map_services.h"

// ---- Walking, running and picking up ----

// stand-in: the plain step of the walking commands. It lacks pits, doors and
// traps handed to the alter command, rubble, lava, water and trees, the
// decorporeal passage, searching, noticing essences and entering shops.
void take_player_step(int direction, bool pickup) {
    if (direction < 1 || direction > 9 || direction == 5) return;
    const int y = player->pos_y + keypad_offsets[direction].y;
    const int x = player->pos_x + keypad_offsets[direction].x;
    if (!grid_in_level(y, x)) {
        player->command_energy = 0;
        return;
    }
    if (cave_monster_index[y][x] > 0) {
        if (attack_monster_at(y, x)) return;
    }
    const int f = cave_feat[y][x];
    const feature_type& ft = feature_list[f];
    if (!(ft.flags & TF_PASSABLE) && cave_monster_index[y][x] <= 0) {
        interrupt_player(0);
        const bool known = (cave_info[y][x] & cave_flags.remembered) != 0;
        const bool confused = player->counter_confused != 0;
        if ((ft.flags & TF_DOOR_CLOSED) && f != feat.secret_door) {
            if (known) {
                message_typed_sound(msg_hitwall, 0, "There is a door blocking your way.");
                if (!confused) player->command_energy = 0;
            } else {
                message_typed_sound(msg_hitwall, 0, "You feel a door blocking your way.");
                cave_info[y][x] |= cave_flags.remembered;
                redraw_grid(y, x);
            }
        } else if (ft.flags & TF_WALL) {
            if (known) {
                message_typed_sound(msg_hitwall, 0, "There is a wall in your way.");
                if (!confused) player->command_energy = 0;
            } else {
                message_typed_sound(msg_hitwall, 0, "You feel a wall blocking your way.");
                cave_info[y][x] |= cave_flags.remembered;
                redraw_grid(y, x);
            }
        } else {
            message_printf("You cannot cross %s.", feature_names + ft.name);
            if (known) {
                if (!confused) player->command_energy = 0;
            } else {
                cave_info[y][x] |= cave_flags.remembered;
                redraw_grid(y, x);
            }
        }
        player->pending_redraw |= pending_redraw.activity;
        return;
    }
    player->pending_redraw |= pending_redraw.activity;
    swap_grid_occupants(player->pos_y, player->pos_x, y, x);
    if (player->leave_level) return;
    player->pending_notice |= pickup ? pending_notice.pickup : pending_notice.floor_objects;
}

// stand-in: takes nothing; the pick-up routines come with walking and running.
int pick_up_objects(int) { return 0; }

// stand-in: running is not built; a run stops at once.
void continue_running(int) {
    player->run_steps = 0;
    player->pending_redraw |= pending_redraw.activity;
}

// ---- Savefiles ----

char savefile_path[SAVEFILE_PATH_SIZE] = {};

// stand-in: no savefile can be read yet.
bool savefile_load() { return false; }
// stand-in: chooses nothing, so play goes on to creation.
void savefile_choice_menu(int) {}
// stand-in: the savefile name is derived with the savefile code.
void derive_savefile_name(int) {}
// stand-in: saving is not built; nothing is written.
bool save_game(int) { return false; }

// stand-in: the closing of a game (ghost file, victory text, score, savefile)
// is not built; the pending work is done, the message line settled and the
// keyboard flushed, and a character who quit alive goes through save_game.
void finish_game() {
    if (player->pending_notice) handle_notice_flags();
    if (player->pending_update) recalculate_player();
    if (player->pending_redraw) redraw_flagged_panels();
    if (player->pending_window) refresh_subwindows();
    settle_message_line();
    request_input_flush(0);
    if (!player->dead) save_game(0);
}

// ---- Monsters and effects ----

// stand-in: monsters do not act yet (their energy is still paid).
void monster_take_turn(int) {}
// stand-in: lingering spell effects are not built.
void process_effects() {}
// stand-in: teleporting the player is not built.
void random_teleport_player(int, int) {}

// stand-in: melee is not built. A peaceful monster is pushed past; any other
// takes the turn.
bool attack_monster_at(int y, int x) {
    const int m = cave_monster_index[y][x];
    if (m <= 0 || !monster_list) return false;
    const dungeon_monster& d = monster_list[m];
    if (d.status & monster_status.peaceful) {
        char name[80];
        format_monster_name(name, sizeof name, d, 0x44);
        const bool animal = monster_kind_list && (monster_kind_list[d.race].kind_flags &
                                                  monster_flag(monster_kind_flag_names, "ANIMAL"));
        if (animal)
            message_printf("%^s scampers out of your way.", name);
        else
            message_printf("You push past %s.", name);
        return false;
    }
    return true;
}

// ---- Stores, quests, artifacts ----

// stand-in: store owners do not change yet.
void replace_store_owner(int) {}
// stand-in: quest deadlines are not kept yet.
void tick_quest_deadline(int) {}
// stand-in: quest monsters are not topped up yet.
void top_up_quest_monsters() {}
// stand-in: random artifacts are not made yet.
void build_random_artifacts() {}
// stand-in: quests have no sentence yet.
bool quest_task_text(int, int, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return false;
}

// stand-in: of the second half of world processing only its last step, the
// time row.
void process_world_second_half() { map_refresh_status_item(6); }
