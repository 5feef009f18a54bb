/*
 * Prepares a small level and a known player state for tests of monster turns. A test registers its
 * races first and then calls build, which publishes the names, draws the picture and swaps its
 * letters for real monsters. The returned slot numbers lead back to the monsters through mon, and
 * the log helpers tell afterwards what the player was shown. SetUp resets the clock, noise and
 * scent globals, which would otherwise carry over from the test before.
 */
#pragma once
// Levels from pictures with fixture races placed on their letters, for the
// tests of monster turns, movement, fleeing and moves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/play_loop.h"
#include "state/play_state.h"
#include "game/player_turn.h"
#include "monster_fixture.h"
#include "monsters/monster_turn.h"
#include "monsters/movement.h"
#include "monsters/visibility.h"
#include "world/flow.h"
#include "state/level_storage.h"
#include "world/trap_list.h"

namespace turn_test_flags {
// Each name is looked up in the table of its own flag word, so a constant has meaning only against
// that word: the behaviour flags must not be tested in gen_flags, where the same bit may stand for
// something else.
constexpr uint32_t NEVER_BLOW = monster_flag(monster_gen_flag_names, "NEVER_BLOW");
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
constexpr uint32_t RAND_25 = monster_flag(monster_gen_flag_names, "RAND_25");
constexpr uint32_t RAND_50 = monster_flag(monster_gen_flag_names, "RAND_50");
constexpr uint32_t OPEN_DOOR = monster_flag(monster_behaviour_flag_names, "OPEN_DOOR");
constexpr uint32_t BASH_DOOR = monster_flag(monster_behaviour_flag_names, "BASH_DOOR");
constexpr uint32_t KILL_BODY = monster_flag(monster_behaviour_flag_names, "KILL_BODY");
constexpr uint32_t TAKE_ITEM = monster_flag(monster_behaviour_flag_names, "TAKE_ITEM");
constexpr uint32_t KILL_ITEM = monster_flag(monster_behaviour_flag_names, "KILL_ITEM");
constexpr uint32_t REGENERATE = monster_flag(monster_behaviour_flag_names, "REGENERATE");
constexpr uint32_t LOW_MANA_RUN = monster_flag(monster_behaviour_flag_names, "LOW_MANA_RUN");
constexpr uint32_t ARCHER = monster_flag(monster_behaviour_flag_names, "ARCHER");
constexpr uint32_t NOMISS = monster_flag(monster_behaviour_flag_names, "NOMISS");
constexpr uint32_t SAMESPD = monster_flag(monster_behaviour_flag_names, "SAMESPD");
constexpr uint32_t TROLL = monster_flag(monster_kind_flag_names, "TROLL");
constexpr uint32_t ORC = monster_flag(monster_kind_flag_names, "ORC");
constexpr uint32_t IM_FIRE = monster_flag(monster_kind_flag_names, "IM_FIRE");
constexpr uint32_t RES_WATER = monster_flag(monster_kind_flag_names, "RES_WATER");
constexpr uint32_t BRTH_FIRE = monster_flag(monster_innate_spell_names, "BRTH_FIRE");
}  // namespace turn_test_flags

class turn_test : public monster_test {
protected:
    static constexpr int TURN_RACES = 700;  // room for races 621 and 690

    void SetUp() override {
        monster_test::SetUp();
        // The lists are freed before the race limit changes and allocated after it, so that both
        // calls see the size that fits their lists.
        free_monster_lists();
        size_limits.monster_races = TURN_RACES;
        races.assign(TURN_RACES, monster_kind{});
        // Points into the vector, so a test may edit races[n] and the game sees it at once, but
        // resizing races would leave this pointer dangling.
        monster_kind_list = races.data();
        allocate_monster_lists();
        // Keeps a recalculated power equal to the value stored on the next line.
        character_power_hook = [] { return 1; };
        player->power = 1;
        player->current_speed = 110;
        player->hp_max = player->hp_now = 100;
        player->dungeon_level = 5;
        noise_total = 0;
        pending_noise = 0;
        turn = 1;
        scent_countdown = SCENT_COUNTDOWN_START;
        set_option(option_id::quick_messages, true);
        install_trap_list_hooks();  // glyph and trap queries read the level's list
    }

    // Publishes the race names (call after the last race()).
    void publish() { monster_kind_names = names.data(); }

    // Builds the picture and puts the race of each letter on it, awake and
    // aware, with 20 hit points; the monster indexes by letter.
    std::vector<int> build(const std::vector<std::string>& rows, const std::string& letters,
                           const std::vector<int>& race_of_letter) {
        publish();
        level_picture pic;
        EXPECT_TRUE(make_level_from_picture(rows, &pic));
        for (int y = 0; y < level_height; y++) {
            for (int x = 0; x < level_width; x++) {
                // Clears the picture's own creature marks so that the grids are free for the real
                // monsters. The player's index is negative and stays.
                if (cave_monster_index[y][x] > 0) cave_monster_index[y][x] = 0;
            }
        }
        std::vector<int> index(letters.size(), 0);
        for (size_t i = 0; i < letters.size(); i++) {
            const level_picture_grid g = pic.creatures[static_cast<size_t>(picture_creature_index(letters[i]))];
            EXPECT_GE(g.y, 0) << "no letter " << letters[i];
            // The expectation above does not stop the test, so a letter absent from the picture is
            // skipped and keeps index 0.
            if (g.y < 0) continue;
            // Letters and races pair up by position: "ab" with {3, 7} puts race 3 on a and race 7
            // on b.
            index[i] = put(race_of_letter[i], g.y, g.x, monster_status.aware);
            dungeon_monster* m = monster_at_slot(index[i]);
            m->hit_points = m->max_hit_points = 20;
            m->speed = 110;
            m->mode = monster_mode.close_in;
            m->preferred_range = 1;
            m->distance = static_cast<uint8_t>(grid_distance(g.y, g.x, player->pos_y, player->pos_x));
        }
        return index;
    }

    // The slot must hold a monster, as the pointer is not checked.
    static dungeon_monster& mon(int index) { return *monster_at_slot(index); }

    // Sets the bits on every grid of the level.
    static void mark_all(uint16_t bits) {
        for (int y = 0; y < level_height; y++) {
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= bits;
        }
    }
    // The distance is stored in the monster, so call this after a test moves the monster or the
    // player by hand.
    static void refresh_distance(int index) {
        dungeon_monster& m = mon(index);
        m.distance = static_cast<uint8_t>(grid_distance(m.y, m.x, player->pos_y, player->pos_x));
    }
    // How often the text was logged, repeats (" <n>x") included.
    static int logged_times(const char* text) {
        int n = 0;
        const std::string wanted = text;
        for (int i = 0; i < logged_message_count(); i++) {
            const std::string line = logged_message_text(i);
            if (line == wanted) {
                n++;
            } else if (line.rfind(wanted + " <", 0) == 0 && line.back() == '>') {
                // Skips the text and " <", so for a line ending in " <3x>" atoi reads 3 and stops
                // at the x.
                n += std::atoi(line.c_str() + wanted.size() + 2);
            }
        }
        return n;
    }
    static bool logged(const char* text) { return logged_times(text) > 0; }
};
