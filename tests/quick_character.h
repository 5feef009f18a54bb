#pragma once
// A Human as character creation rolls one, with its kit, for the programs
// that write savefiles for tests (the scenario and fuzz seed makers).

#include "core/strings.h"
#include "game/option_menus.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "objects/random_artifacts.h"
#include "player/birth.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"

inline void make_quick_human(const char* name) {
    copy_bounded(player_settings.full_name, name, sizeof player_settings.full_name);
    reset_player_record(true);
    apply_character_mode_options();
    player->sex = 1;
    player->race = 0;
    bind_player_table_rows();
    roll_base_stats();
    roll_body_and_background();
    roll_starting_gold();
    player->realm = 0;
    player->unarmed_style = SKILL_KARATE;
    quiet_recalculation = 1;
    player->pending_update |= pending_update.bonuses | pending_update.hitpoints | pending_update.mana;
    recalculate_player();
    quiet_recalculation = 0;
    player->hp_now = player->hp_max;
    player->mana_now = player->mana_max;
    finish_new_character();
    build_random_artifacts();
    turn = 1;
}
