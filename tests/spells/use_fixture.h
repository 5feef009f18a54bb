#pragma once
// The projection fixture with the shipped objects and their flavors, a lit
// room, a character with the food thresholds of a plain race, objects made
// from kinds into the pack or onto the floor, scripted keys, and the sounds
// the game asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/quarks.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "data/alloc_tables.h"
#include "game/player_turn.h"
#include "magic/effect_hooks.h"
#include "magic/projection_fixture.h"
#include "objects/creation.h"
#include "objects/flavors.h"
#include "objects/object_prices.h"
#include "objects/objects_fixture.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "platform/headless.h"
#include "player/skills.h"
#include "spells/use_commands.h"
#include "world/effects.h"
#include "world/map_services.h"
#include "world/trap_list.h"

class use_test : public projection_test {
protected:
    static inline std::vector<int> sounds;
    static inline std::vector<int> music;
    // player_record.dead at each wait for a key.
    static inline std::vector<int> dead_while_waiting;
    static inline int (*real_request)(term_request, int) = nullptr;

    void SetUp() override {
        load_shipped_objects();
        projection_test::SetUp();
        plain_races();
        race(3, "cave rat", 'r', 5);  // a race for summons in the dungeon
        finish_races();
        restore_content();
        allocate_kind_tables(size_limits.object_kinds);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        player->worn_count = 0;
        for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = 15;
        player->stat_table_index.fill(10);
        player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
        player->nourishment = 5000;
        player->dungeon_level = 5;
        player->deepest_level = 5;
        player->power = 20;
        player->ability_save = 0;
        player->container_saving = 1;
        player->mana_max = 50;
        static bool quarks_ready = false;
        if (!quarks_ready) set_up_quark_table();
        quarks_ready = true;
        install_effect_routine_hooks();
        reset_projection_hooks();
        sounds.clear();
        music.clear();
        dead_while_waiting.clear();
        real_request = terminal_windows[0]->on_request;
        terminal_windows[0]->on_request = [](term_request code, int value) {
            if (code == term_request::play_sound) sounds.push_back(value);
            if (code == term_request::play_music) music.push_back(value);
            if (code == term_request::poll_events && value == 1) dead_while_waiting.push_back(player->dead);
            return real_request(code, value);
        };
        sound_mode = 1;
        allocate_trap_list();
        install_trap_list_hooks();
        allocate_effect_list();
        effect_source_code = -1;
        tracked_pack_slot = -1;
        tracked_floor_object = 0;
        ASSERT_TRUE(make_level_from_picture(
            {"###########", "#.........#", "#.........#", "#...@.....#", "#.........#", "#.........#", "###########"}));
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
        recompute_view_and_light();
    }

    void TearDown() override {
        sound_mode = 0;
        terminal_windows[0]->on_request = real_request;
        for (object_entry& o : inventory) o = object_entry{};
        restore_content();
        free_effect_list();
        free_trap_list();
        trap_chain_head_hook = nullptr;
        visible_trap_look_hook = nullptr;
        hide_all_traps_hook = nullptr;
        glyph_count = 0;
        projection_test::TearDown();
    }

    // The kinds (with this game's flavors) and artifacts as loaded.
    static void restore_content() {
        static std::vector<object_kind> kinds;
        static std::vector<artifact_record> artifacts;
        if (kinds.empty()) {
            flavor_seed = 77;
            assign_all_flavors();
            kinds.assign(object_kind_list, object_kind_list + size_limits.object_kinds);
            artifacts.assign(artifact_list, artifact_list + size_limits.artifacts);
        }
        std::copy(kinds.begin(), kinds.end(), object_kind_list);
        std::copy(artifacts.begin(), artifacts.end(), artifact_list);
    }

    static int kind(int type, int sub_type) {
        const int k = find_kind_quietly(type, sub_type);
        EXPECT_GT(k, 0) << "no kind " << type << ":" << sub_type;
        return k;
    }
    // An object of the kind as creation starts it.
    static object_entry make(int type, int sub_type, int quantity = 1) {
        object_entry o{};
        fill_object_from_kind(&o, kind(type, sub_type));
        o.quantity = static_cast<uint8_t>(quantity);
        return o;
    }
    // Into the pack; the slot it took.
    static int carry(const object_entry& o) {
        const int slot = put_into_pack(&o);
        EXPECT_GE(slot, 0);
        return slot;
    }
    // Onto the player's grid; the prompt slot that names it (negative). The
    // keys "-," choose the first floor object at a prompt.
    static int drop_here(const object_entry& o) {
        const int16_t index = pile_object_at_grid(player->pos_y, player->pos_x, &o);
        EXPECT_GT(index, 0);
        object_list[index].noticed = 1;
        return -index;
    }
    static object_kind& kind_of(const object_entry& o) { return object_kind_list[o.k_idx]; }
    static void set_aware(const object_entry& o, bool aware) {
        uint8_t& m = kind_of(o).memory;
        m = aware ? static_cast<uint8_t>(m | object_memory.aware) : static_cast<uint8_t>(m & ~object_memory.aware);
    }
    static bool has_memory(const object_entry& o, uint8_t bit) { return (kind_of(o).memory & bit) != 0; }
    static void skill(int number, int level) {
        player->skills[static_cast<size_t>(number)].cur = static_cast<uint16_t>(level);
        player->skills[static_cast<size_t>(number)].max = static_cast<uint16_t>(level);
    }
    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    static int count_said(const std::string& text) {
        int n = 0;
        for (const std::string& m : messages()) {
            if (m.find(text) == std::string::npos) continue;
            const size_t open = m.rfind(" <");
            n += open != std::string::npos && m.back() == '>' ? std::atoi(m.c_str() + open + 2) : 1;
        }
        return n;
    }
    static std::string last_message() { return logged_message_count() ? logged_message_text(0) : ""; }
    static bool heard(int sound) { return std::find(sounds.begin(), sounds.end(), sound) != sounds.end(); }
};
