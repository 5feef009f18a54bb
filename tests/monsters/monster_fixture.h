/*
 * Builds a clean world out of global state for each monster test: a headless display, a blank
 * player, a reseeded generator, small size limits and empty monster and object lists. A test
 * defines its races with race(), calls finish_races() to publish the names and build the choice
 * table, makes a level from a picture, and stands monsters on it with put(). Several globals point
 * into the fixture's own vectors and string, so TearDown frees the lists and clears those pointers
 * before the storage goes.
 */
#pragma once
// A headless screen, a level from a picture, fixture races (or the shipped
// ones), an object list and the monster list, for the monster tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/messages.h"
#include "core/random.h"
#include "state/alloc_tables.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "display_support.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "level_picture.h"
#include "monsters/ghost_bones.h"
#include "monsters/monster_list.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/placement.h"
#include "monsters/race_choice.h"
#include "objects/object_record.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/generate.h"
#include "world/map_draw.h"

namespace monster_test_flags {
// The masks are looked up by name at compile time. They come from three tables, for gen_flags,
// behaviour_flags and kind_flags, and a mask belongs only in the field of its own table.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t QUESTOR = monster_flag(monster_gen_flag_names, "QUESTOR");
constexpr uint32_t MALE = monster_flag(monster_gen_flag_names, "MALE");
constexpr uint32_t FEMALE = monster_flag(monster_gen_flag_names, "FEMALE");
constexpr uint32_t CHAR_MIMIC = monster_flag(monster_gen_flag_names, "CHAR_MIMIC");
constexpr uint32_t FORCE_DEPTH = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
constexpr uint32_t FIXED_HPS = monster_flag(monster_gen_flag_names, "FIXED_HPS");
constexpr uint32_t FRIEND = monster_flag(monster_gen_flag_names, "FRIEND");
constexpr uint32_t FRIENDS = monster_flag(monster_gen_flag_names, "FRIENDS");
constexpr uint32_t ESCORT = monster_flag(monster_gen_flag_names, "ESCORT");
constexpr uint32_t ESCORTS = monster_flag(monster_gen_flag_names, "ESCORTS");
constexpr uint32_t STUPID = monster_flag(monster_behaviour_flag_names, "STUPID");
constexpr uint32_t SMART = monster_flag(monster_behaviour_flag_names, "SMART");
constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t COLD_BLOOD = monster_flag(monster_behaviour_flag_names, "COLD_BLOOD");
constexpr uint32_t EMPTY_MIND = monster_flag(monster_behaviour_flag_names, "EMPTY_MIND");
constexpr uint32_t WEIRD_MIND = monster_flag(monster_behaviour_flag_names, "WEIRD_MIND");
constexpr uint32_t MULTIPLY = monster_flag(monster_behaviour_flag_names, "MULTIPLY");
constexpr uint32_t PASS_WALL = monster_flag(monster_behaviour_flag_names, "PASS_WALL");
constexpr uint32_t KILL_WALL = monster_flag(monster_behaviour_flag_names, "KILL_WALL");
constexpr uint32_t FLYING = monster_flag(monster_behaviour_flag_names, "FLYING");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t DRAGON = monster_flag(monster_kind_flag_names, "DRAGON");
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
}  // namespace monster_test_flags

class monster_test : public ::testing::Test {
protected:
    static constexpr int RACES = 430;     // room for the breeders 352 and 426
    static constexpr int SLOTS = 300;     // monster slots
    static constexpr int OBJECTS = 200;
    static constexpr int QUESTS = 4;

    // monster_kind_list points into this vector. Code that assigns it anew must set the global
    // again, since the storage may move.
    std::vector<monster_kind> races;
    std::vector<quest_record> quests;
    // Race names laid end to end, each closed by a zero byte; a race holds the offset of its name
    // in here.
    std::string names;
    size_limits_record saved_limits{};

    // The order counts: the limits are set before the two allocation calls, which take no sizes of
    // their own, and the race table is in place before the monster lists are made.
    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        set_up_message_log();
        message_line_busy = 0;
        message_column = 0;
        game_in_progress = 1;  // so that messages are logged
        *player = player_record{};
        set_option_defaults();
        player->luck = 100;
        rng_index = 0;  // the same numbers whichever tests ran before in this process
        rng_seed_table(4242);
        rng_quick_mode = 0;
        load_shipped_terrain_for_pictures();
        // TearDown puts this copy back, so one test's small limits do not reach the next.
        saved_limits = size_limits;
        size_limits.monsters = SLOTS;
        size_limits.objects = OBJECTS;
        size_limits.monster_races = RACES;
        size_limits.quests = QUESTS;
        races.assign(RACES, monster_kind{});
        quests.assign(QUESTS, quest_record{});
        // The single zero byte keeps offset 0 as an empty name, and the first real name starts at
        // offset 1.
        names.assign(1, '\0');
        monster_kind_list = races.data();
        quest_list = quests.data();
        map_view_rows = 80;
        map_view_cols = 160;
        level_is_live = 1;
        allocate_object_list();
        allocate_monster_lists();
        race_alloc_filter = nullptr;
        spawn_open_space = 0;
        theft_alert = 0;
        ghost_bone_number = 0;
        clear_ghost_fittings();
        notice_roll_base = 0;
        monster_level = 0;
        level_rating = 0;
    }

    // The hooks are globals, and one left set would carry a test's lambda into whichever test runs
    // next. The lists are freed while size_limits still holds the values they were allocated
    // under.
    void TearDown() override {
        cave_glyph_hook = nullptr;
        cave_monster_trap_hook = nullptr;
        cave_pit_hook = nullptr;
        reveal_traps_at_hook = nullptr;
        glyph_count_hook = nullptr;
        hit_trap_hook = nullptr;
        effect_at_grid_hook = nullptr;
        effect_strike_grid_hook = nullptr;
        character_power_hook = nullptr;
        race_alloc_filter = nullptr;
        free_monster_lists();
        free_object_list();
        free_alloc_tables();
        monster_kind_list = nullptr;
        monster_kind_names = nullptr;
        quest_list = nullptr;
        size_limits = saved_limits;
        level_is_live = 0;
        game_in_progress = 0;
        rng_quick_mode = 1;
        close_dos_display();
        reset_color_table();
    }

    // A plain race: 110 speed, 10 hit points, rarity 1, population limit
    // 100 (1 for a unique).
    monster_kind& race(int index, const char* name, char symbol, int level, uint32_t gen = 0) {
        monster_kind& r = races[static_cast<size_t>(index)];
        r = monster_kind{};
        // Taken before the name is appended: a first race "cave orc" gets offset 1, and the next
        // one 1 + 8 + 1 = 10.
        r.name = static_cast<uint16_t>(names.size());
        names += name;
        names += '\0';
        r.default_char = r.char_ = static_cast<uint8_t>(symbol);
        r.default_attr = r.attr = 1;
        r.level = static_cast<uint8_t>(level);
        r.rarity = 1;
        r.speed = 110;
        r.hit_points = 10;
        r.noticeability = 0;
        r.gen_flags = gen;
        r.population_limit = (gen & monster_test_flags::UNIQUE) ? 1 : 100;
        return r;
    }

    // Publishes the names and builds the allocation table from the races.
    void finish_races() {
        monster_kind_names = names.data();
        // Covers the first RACES entries; a fixture with a longer table has to build the
        // allocation table itself to reach the rest.
        ASSERT_TRUE(build_race_alloc_table(races.data(), RACES)) << "the fixture needs a level-0 race";
        apply_monster_filter();
    }

    // A monster put straight on a grid (no placement rules).
    int put(int race_index, int y, int x, uint16_t status = 0) {
        dungeon_monster m{};
        m.status = status;
        m.race = static_cast<int16_t>(race_index);
        m.hit_points = m.max_hit_points = 5;
        return place_monster_copy(y, x, m);
    }

    static void expect_sound_list() {
        const char* problem = monster_list_problem();
        // The text is streamed only when the check fails, and then problem is not null.
        EXPECT_EQ(problem, nullptr) << problem;
    }

    static void set_skill(int skill, int level) {
        player->skills[static_cast<size_t>(skill)].cur = static_cast<uint16_t>(level);
        player->skills[static_cast<size_t>(skill)].max = static_cast<uint16_t>(level);
    }

    // A room of floor with walls around, h x w inside, player at the centre.
    static std::vector<std::string> open_room(int h, int w, char inside = '.') {
        std::vector<std::string> rows;
        rows.emplace_back(static_cast<size_t>(w + 2), '#');
        for (int y = 0; y < h; y++) rows.push_back("#" + std::string(static_cast<size_t>(w), inside) + "#");
        rows.emplace_back(static_cast<size_t>(w + 2), '#');
        rows[static_cast<size_t>(h / 2 + 1)][static_cast<size_t>(w / 2 + 1)] = '@';
        return rows;
    }
};
