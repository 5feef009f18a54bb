/*
 * Brings up a game without a terminal and resets the global state that turns and objects depend
 * on, so that each test starts from the same character at the same moment. SetUp loads the shipped
 * data first, then allocates and empties the lists, then sets the hooks, the clock and the player.
 * The lists outlive a single test: they are allocated once and cleared for each one. Derived
 * fixtures call SetUp before they draw a level, and read the results through messages() and
 * logged().
 */
#pragma once
// A headless main window, the shipped terrain and objects, a level from a
// picture, the monster and object lists and the scheduler's queue: what the
// play loop's tests stand on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "level_picture.h"
#include "objects/objects_fixture.h"

#include "ui/messages.h"
#include "ui/prompts.h"
#include "game/dispatcher.h"
#include "game/level_loop.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "game/play_stand_ins.h"
#include "monsters/monster_turn.h"
#include "game/player_turn.h"
#include "game/scheduler.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/light_stencil.h"

class PlayTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        load_shipped_objects();
        load_shipped_terrain_for_pictures();
        set_up_message_log();
        // Static, so the quark table is set up once for the whole test program and not once for
        // each test.
        static bool quarks_ready = false;
        if (!quarks_ready) set_up_quark_table();
        quarks_ready = true;
        if (!object_list) allocate_object_list();
        remove_all_objects();
        if (!monster_list) allocate_monster_lists();
        clear_monster_list();
        if (!turn_order_list) allocate_turn_order_list();
        // Set here and again in TearDown, so that a hook replaced by a test does not reach the
        // next.
        player_turn_hook = process_player_turn;
        monster_turn_hook = monster_take_turn;
        show_context_help_hook = nullptr;
        turn = 10;
        noise_total = 0;
        pending_noise = 0;
        feeling_pending = 0;
        level_feeling = 0;
        theft_alert = 0;
        player_lit_grid_count = 0;
        player->hp_max = player->hp_now = 50;
        player->current_speed = 110;
        player->luck = 100;
        player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
        // Lies between the levels 10000 and 2000 above.
        player->nourishment = 5000;
        player->game_running = 1;
        player->stat_table_index.fill(10);
        game_in_progress = 1;
    }
    void TearDown() override {
        player_turn_hook = process_player_turn;
        monster_turn_hook = monster_take_turn;
        show_context_help_hook = nullptr;
        free_message_log();
        OutputTest::TearDown();
    }

    // The messages logged since SetUp, oldest first.
    static std::vector<std::string> messages() {
        std::vector<std::string> out;
        // Age 0 is the newest message, so counting down puts the newest last, where back() finds
        // it.
        for (int age = logged_message_count() - 1; age >= 0; age--) out.emplace_back(logged_message_text(age));
        return out;
    }
    // The whole text has to match, not a part of it.
    static bool logged(const std::string& text) {
        for (const std::string& m : messages())
            if (m == text) return true;
        return false;
    }
};
