#pragma once
// A caster on a fixture level: the monster and projection fixture (headless
// screen, fixture races, a level from a picture, the message log), the
// shipped object kinds for the books, the lingering-effect list, and the
// realm, skills and mana of a character who can cast. Key scripts answer the
// prompts; realm_spell_cases and the other hooks are put back after each
// test.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "magic/projection_fixture.h"
#include "objects/objects_fixture.h"

#include "ui/input.h"
#include "core/quarks.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "objects/creation.h"
#include "objects/item_prompt.h"
#include "platform/headless.h"
#include "state/char_tables.h"
#include "spells/spell_failure.h"
#include "spells/spell_menu.h"
#include "spells/spell_routine.h"
#include "world/effects.h"

#include "written_screen.h"

class spell_test : public projection_test {
protected:
    std::array<spell_case_routine, REALM_COUNT> saved_cases{};

    void SetUp() override {
        load_shipped_objects();
        projection_test::SetUp();
        static bool quarks_ready = false;
        if (!quarks_ready) set_up_quark_table();
        quarks_ready = true;
        for (int i = 0; i < REALM_COUNT; i++) saved_cases[static_cast<size_t>(i)] = realm_spell_cases[i];
        for (object_entry& o : inventory) clear_object_entry(&o);
        allocate_effect_list();
        terminal_clear();
        screen_save_depth = 0;
        screen_overlay_state = 0;
        process_pending_updates_hook = nullptr;
        text_margins = text_margins_record{};
        text_margin_extra = 0;
        text_output_hook = wrap_text_on_screen;
        command_replay_count = 0;
        command_replay_position = 0;
        item_filter_tval = 0;
        item_filter_hook = nullptr;
        item_filter_slot_hook = nullptr;
        effect_source_code = -1;
        spell_mana_cost = 0;
        set_option(option_id::always_show_list, false);
        set_option(option_id::delay_failure, false);
        // Kobolds and orcs, and what the backfires summon: a vortex and an undead.
        race(1, "kobold", 'k', 0);
        race(2, "orc", 'o', 0);
        race(3, "vortex", 'v', 20);
        race(4, "ghoul", 'z', 20).kind_flags = monster_test_flags::UNDEAD;
        finish_races();
        wizard();
        picture(open_room(9, 15, '.'));
        light_level();
    }

    void TearDown() override {
        headless_set_screen_file("", false);
        for (int i = 0; i < REALM_COUNT; i++) realm_spell_cases[i] = saved_cases[static_cast<size_t>(i)];
        free_effect_list();
        for (object_entry& o : inventory) clear_object_entry(&o);
        projection_test::TearDown();
    }

    static void set_option(option_id o, bool on) { player_settings.options[static_cast<int>(o)] = on ? 1 : 0; }

    // Every grid glows.
    static void light_level() {
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
    }

    // A character of the realm: the realm's skill and Spellcasting at the
    // levels given (the spell level follows Spellcasting), the spell stat at
    // its best table index, 100 mana, no spell cast yet.
    static void caster(int realm, int realm_skill, int spellcasting) {
        player->realm = static_cast<uint8_t>(realm);
        ASSERT_TRUE(bind_player_table_rows());
        set_skill(realm_table[static_cast<size_t>(realm)].casting_skill, realm_skill);
        set_skill(SKILL_SPELLCASTING, spellcasting);
        player->spell_level = static_cast<int16_t>(spellcasting);
        player->stat_table_index.fill(13);  // no spell-failure adjustment
        player->stat_table_index[realm_table[static_cast<size_t>(realm)].stat] = 37;
        player->mana_max = player->mana_now = 100;
        player->stat_now.fill(15);
        player->stat_perm.fill(15);
        player->spell_state.fill(0);
        player->command_energy = 0;
    }
    static void wizard() { caster(1, 100, 100); }

    // A known book of the character's realm into the first pack slot.
    static void give_book(int sub_type, int slot = 0) {
        object_entry o{};
        fill_object_from_kind(&o, find_kind_quietly(player_realm_record->book_tval, sub_type));
        o.knowledge |= object_knowledge.known;
        inventory[static_cast<size_t>(slot)] = o;
        int pack = 0;
        for (int s = 0; s <= 23; s++) pack += inventory[static_cast<size_t>(s)].k_idx != 0;
        player->pack_count = static_cast<int16_t>(pack);
    }

    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }

    // Mode 1 with the keys answering its prompts; the index it chose (or 0).
    // The message row starts empty: no "(+)" waits for a key of the script.
    static const char* cast(const std::string& script, int* chosen = nullptr) {
        keys(script);
        message_line_busy = 0;
        message_column = 0;
        player->command_direction = 0;
        int index = 0;
        const char* r = run_spell(SPELL_MODE_CAST, &index);
        if (chosen) *chosen = index;
        return r;
    }

    static std::string info(int index) { return run_spell(SPELL_MODE_INFO, index); }
    static int cost(int index) {
        run_spell(SPELL_MODE_COST, index);
        return spell_mana_cost;
    }

    // The text of a row of the main window as written, trailing blanks removed.
    static std::string row_text(int row) { return written_row_text(row); }
    static uint8_t cell_colour(int row, int col) { return terminal_windows[0]->written_grid->color_rows[row][col]; }

    // The screens dumped to the headless screen file since watch_screens, each as its rows.
    std::string dump_path;
    void watch_screens() {
        dump_path = test_temp_dir() + "spell-dumps.txt";
        std::remove(dump_path.c_str());
        headless_set_screen_file(dump_path, false);
    }
    std::vector<std::vector<std::string>> dumps() const {
        std::ifstream f(dump_path);
        std::vector<std::vector<std::string>> out(1);
        for (std::string line; std::getline(f, line);) {
            if (line.rfind("cursor: ", 0) == 0) continue;
            if (line.rfind("--------------------", 0) == 0) {
                out.emplace_back();
                continue;
            }
            out.back().push_back(line);
        }
        out.pop_back();
        return out;
    }

    // After any cast: hit points and mana within their bounds, the caster on
    // an interior grid that knows it, and no stat below 3.
    static void expect_caster_in_bounds() {
        EXPECT_LE(player->hp_now, player->hp_max);
        EXPECT_GE(player->mana_now, 0);
        EXPECT_LE(player->mana_now, player->mana_max);
        EXPECT_TRUE(grid_in_interior(player->pos_y, player->pos_x));
        EXPECT_EQ(cave_monster_index[player->pos_y][player->pos_x], -1);
        for (int s = 0; s < STAT_COUNT; s++) EXPECT_GE(player->stat_now[static_cast<size_t>(s)], 3);
    }

    static int count_said(const std::string& text) {
        int n = 0;
        for (const std::string& m : messages()) n += m.find(text) != std::string::npos;
        return n;
    }
};
