#pragma once
// The object magic fixture for the use commands: the shipped kinds with this
// game's flavors (and the artifacts) put back whole around every test, a lit
// room with traps and lingering effects, a character with the food
// thresholds of a plain race at dungeon level 5, a race for summons there,
// objects dropped at the player's feet, and the music played and whether the
// character counted as dead at each wait for a key.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/alloc_tables.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "magic/object_magic_fixture.h"
#include "objects/flavors.h"
#include "objects/piles.h"
#include "player/skills.h"
#include "spells/use_commands.h"
#include "world/effects.h"
#include "world/map_services.h"
#include "world/trap_list.h"

class use_test : public object_magic_test {
protected:
    static inline std::vector<int> music;
    static inline std::vector<int> dead_while_waiting;
    static inline int (*magic_request)(term_request, int) = nullptr;

    void SetUp() override {
        object_magic_test::SetUp();
        race(3, "cave rat", 'r', 5);  // a race for summons in the dungeon
        finish_races();
        restore_content();
        allocate_kind_tables(size_limits.object_kinds);
        allocate_trap_list();
        install_trap_list_hooks();
        allocate_effect_list();
        player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
        player->nourishment = 5000;
        player->dungeon_level = 5;
        player->deepest_level = 5;
        player->power = 20;
        player->ability_save = 0;
        player->container_saving = 1;
        effect_source_code = -1;
        tracked_pack_slot = -1;
        tracked_floor_object = 0;
        music.clear();
        dead_while_waiting.clear();
        magic_request = terminal_windows[0]->on_request;
        terminal_windows[0]->on_request = [](term_request code, int value) {
            if (code == term_request::play_music) music.push_back(value);
            if (code == term_request::poll_events && value == 1) dead_while_waiting.push_back(player->dead);
            return magic_request(code, value);
        };
        ASSERT_TRUE(make_level_from_picture(
            {"###########", "#.........#", "#.........#", "#...@.....#", "#.........#", "#.........#", "###########"}));
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
        recompute_view_and_light();
    }

    void TearDown() override {
        terminal_windows[0]->on_request = magic_request;
        restore_content();
        free_effect_list();
        free_trap_list();
        trap_chain_head_hook = nullptr;
        visible_trap_look_hook = nullptr;
        hide_all_traps_hook = nullptr;
        glyph_count = 0;
        object_magic_test::TearDown();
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

    // Onto the player's grid; the prompt slot that names it (negative). The
    // keys "-," choose the first floor object at a prompt.
    static int drop_here(const object_entry& o) {
        const int16_t index = pile_object_at_grid(player->pos_y, player->pos_x, &o);
        EXPECT_GT(index, 0);
        object_list[index].noticed = 1;
        return -index;
    }
    static object_kind& kind_of(const object_entry& o) { return object_kind_list[o.k_idx]; }
    static bool has_memory(const object_entry& o, uint8_t bit) { return (kind_of(o).memory & bit) != 0; }
    static void skill(int number, int level) {
        player->skills[static_cast<size_t>(number)].cur = static_cast<uint16_t>(level);
        player->skills[static_cast<size_t>(number)].max = static_cast<uint16_t>(level);
    }
    static bool heard(int sound) { return std::find(sounds.begin(), sounds.end(), sound) != sounds.end(); }
};
