#pragma once
// A small level from a picture with the terrain a step meets, the shipped
// object kinds, a headless screen for prompts, monsters seen through the map
// hook, and the messages the game logged.
//
// Beyond the shared picture characters: ':' rubble, '%' lava, '*' trees,
// '<' '>' staircases, '$' secret door, '&' locked door (strength 1),
// '!' shop entrance. Every grid starts remembered.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "display_support.h"
#include "game/movement.h"
#include "state/options.h"
#include "game/pickup.h"
#include "game/play_loop.h"
#include "game/running.h"
#include "level_picture.h"
#include "objects/objects_fixture.h"
#include "platform/headless.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/map_services.h"
#include "world/trap_list.h"

class movement_test : public objects_test {
protected:
    static inline std::array<map_monster_view, 8> monsters{};

    void SetUp() override {
        objects_test::SetUp();
        ASSERT_TRUE(open_headless_display());
        terminal_clear();
        message_line_busy = 0;
        message_column = 0;
        process_pending_updates_hook = nullptr;
        command_replay_count = 0;
        command_replay_position = 0;
        rng_quick_mode = 0;
        rng_seed_table(77);
        monsters.fill({});
        monster_list_size_hook = [] { return 8; };
        monster_view_hook = [](int i, map_monster_view* out) {
            if (i < 0 || i >= 8) return false;
            *out = monsters[i];
            return out->race != 0;
        };
        skill_blend_hook = nullptr;
        step_alter_hook = alter_grid_stand_in;
        visit_store_hook = nullptr;
        player->hp_max = player->hp_now = 500;
        player->undisturbed_turn = 1;
    }
    void TearDown() override {
        monster_list_size_hook = nullptr;
        monster_view_hook = nullptr;
        skill_blend_hook = default_skill_blend;
        free_trap_list();
        objects_test::TearDown();
    }

    // Builds the level; every grid remembered.
    void level(std::vector<std::string> rows) {
        std::vector<std::pair<int, int>> extra;  // grid code, feature
        for (size_t y = 0; y < rows.size(); y++) {
            for (size_t x = 0; x < rows[y].size(); x++) {
                int f = -1;
                switch (rows[y][x]) {
                    case ':': f = feat.rubble; break;
                    case '%': f = feat.lava; break;
                    case '*': f = feat.trees; break;
                    case '<': f = feat.up_staircase; break;
                    case '>': f = feat.down_staircase; break;
                    case '$': f = feat.secret_door; break;
                    case '&': f = feat.locked_door; break;
                    case '!': f = feat.shop_entrance; break;
                    default: break;
                }
                if (f >= 0) {
                    extra.push_back({grid_code(static_cast<int>(y), static_cast<int>(x)), f});
                    rows[y][x] = '.';
                }
            }
        }
        ASSERT_TRUE(make_level_from_picture(rows));
        for (auto [g, f] : extra) set_grid_feature(grid_code_row(g), grid_code_column(g), f);
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.remembered;
        allocate_trap_list();
    }
    static void forget(int y, int x) { cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.remembered); }
    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    // A walk as the command would start it: energy 100, then the step.
    static void walk(int d, bool pickup = false) {
        message_line_busy = 0;
        message_column = 0;
        player->command_energy = 100;
        take_player_step(d, pickup);
    }
    static std::pair<int, int> at() { return {player->pos_y, player->pos_x}; }
    static bool logged(const std::string& text) {
        for (const std::string& m : messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    // A monster the player perceives at the grid.
    static void perceived_monster(int index, int y, int x) {
        monsters[index] = {1, static_cast<uint8_t>(y), static_cast<uint8_t>(x), 2, 1, false, 0};
        cave_monster_index[y][x] = static_cast<int16_t>(index);
    }
    // An object of the kind lying at the grid; its list index.
    int16_t floor_object(int y, int x, int type, int sub_type, int quantity = 1, bool noticed = true) {
        object_entry o = make(type, sub_type, quantity);
        o.noticed = noticed ? 1 : 0;
        return pile_object_at_grid(y, x, &o);
    }
};
