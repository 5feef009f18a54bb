#pragma once
// The movement fixture's small levels, with the things the commands acting
// on a neighbouring grid meet: locked doors of a chosen strength, jammed and
// broken doors, veins, pillars and permanent rock, chests of a chosen level
// and size, and a character whose skills and abilities a test sets.

#include "movement_fixture.h"
#include "objects/creation_fixture.h"

#include <map>

#include "game/bash_alter.h"
#include "objects/chests.h"
#include "game/digging.h"
#include "game/dispatcher.h"
#include "game/doors.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_prices.h"
#include "objects/piles.h"
#include "player/skills.h"
#include "state/traps.h"

class grid_commands_test : public movement_test {
protected:
    void SetUp() override {
        movement_test::SetUp();
        load_shipped_content();
        reset_creation_state();
        for (auto& s : player->skills) s = {};
        player->ability_disarm = 0;
        player->ability_digging = 0;
        player->dungeon_level = 1;
        player->command_direction = 0;
        player->command_repeats = 0;
        player->command_quantity = 0;
        player->power = 0;
        player->realm = 0;
        step_alter_hook = alter_command;
        inventory[inventory_slot.weapon] = object_entry{};
    }
    void TearDown() override {
        step_alter_hook = alter_grid_stand_in;
        inventory[inventory_slot.weapon] = object_entry{};
        movement_test::TearDown();
    }

    // The level of the picture with extra features: digits '1'..'7' locked
    // doors of that strength, 'J' a jammed door, 'b' a broken door, 'g'
    // magma ('m'), quartz ('q'), treasure magma ('t'), 'P' a
    // pillar, 'G' a golden pillar, 'X' permanent rock. Every grid remembered and lit.
    void grid_level(std::vector<std::string> rows) {
        std::vector<std::pair<int, int>> extra;
        for (size_t y = 0; y < rows.size(); y++) {
            for (size_t x = 0; x < rows[y].size(); x++) {
                const char c = rows[y][x];
                int f = -1;
                if (c >= '1' && c <= '7') f = feat.closed_door + (c - '0');
                if (c == 'J') f = feat.jammed_door;
                if (c == 'b') f = feat.broken_door;
                if (c == 'm') f = feat.magma;
                if (c == 'q') f = feat.quartz;
                if (c == 't') f = feat.magma_hidden_treasure;
                if (c == 'P') f = feat.pillar;
                if (c == 'G') f = feat.golden_pillar;
                if (c == 'X') f = feat.permanent_wall;
                if (f >= 0) {
                    extra.push_back({grid_code(static_cast<int>(y), static_cast<int>(x)), f});
                    rows[y][x] = '.';
                }
            }
        }
        level(rows);
        for (auto [g, f] : extra) set_grid_feature(grid_code_row(g), grid_code_column(g), f);
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.remembered | CAVE_INFO_LIT;
    }

    // A noticed chest of that level on the grid; its list index.
    int16_t chest(int y, int x, int chest_level, bool large = false) {
        object_entry o = make(tval.chest, large ? 6 : 2, 1);
        o.pval1 = static_cast<int16_t>(chest_level);
        o.noticed = 1;
        return pile_object_at_grid(y, x, &o);
    }
    static int objects_at(int y, int x) {
        int n = 0;
        for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) n++;
        return n;
    }
    static int objects_on_level() {
        int n = 0;
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) n += objects_at(y, x);
        return n;
    }
    static void skill(int s, int level) { player->skills[s].cur = player->skills[s].max = static_cast<uint16_t>(level); }

    // Runs a command key as the play loop would, with the keys for its prompts.
    void command(int key, const std::string& prompt_keys = "", int count = 0) {
        message_line_busy = 0;
        message_column = 0;
        if (!prompt_keys.empty()) keys(prompt_keys);
        player->command_direction = 0;
        player->command_energy = 0;
        player->command_quantity = static_cast<int16_t>(count);
        player->command_counted = count > 0;
        player->current_command = static_cast<int16_t>(key);
        dispatch_command_key();
    }
    static int last_count(const std::string& text) {
        int n = 0;
        for (const std::string& m : messages())
            if (m.find(text) != std::string::npos) n++;
        return n;
    }
};
