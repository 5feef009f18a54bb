// Thousands of game turns of real monster turns with shipped races on one
// level, the monster list checked after every game turn.

#include <gtest/gtest.h>

#include "ui/messages.h"

#include <filesystem>

#include "core/strings.h"
#include "core/lib_paths.h"
#include "game/scheduler.h"
#include "objects/objects_fixture.h"
#include "turn_fixture.h"

using namespace monster_test_flags;
using namespace turn_test_flags;

namespace {

// Loads the shipped object and monster files in place of the fixture's few races, then makes the
// lists at the test's own sizes. The player's turn is replaced by one that does nothing, so what
// changes on the level comes from the monsters.
class TurnSoakTest : public turn_test {
protected:
    void SetUp() override {
        load_shipped_objects();
        turn_test::SetUp();
        // The loaders find their files through these two globals, so they are pointed at the
        // shipped edit files and a scratch data directory, and put back afterwards.
        char* saved_edit = lib_dir_edit;
        char* saved_data = lib_dir_data;
        const std::string data_dir = test_temp_dir() + "soak-monsters";
        std::filesystem::create_directories(data_dir);
        // Separate copies, because they are released below while the saved paths must survive.
        lib_dir_edit = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/edit");
        lib_dir_data = string_duplicate(data_dir.c_str());
        data_file_message_hook = [](const char*) {};
        load_limits_file();
        load_monster_file();
        string_release(lib_dir_edit);
        string_release(lib_dir_data);
        lib_dir_edit = saved_edit;
        lib_dir_data = saved_data;
        data_file_message_hook = nullptr;
        // Set after the limits file is loaded and before the lists are allocated, so that the
        // test's sizes are the ones in force.
        size_limits.monsters = SLOTS;
        size_limits.objects = OBJECTS;
        allocate_object_list();
        allocate_monster_lists();
        allocate_turn_order_list();
        // Pays 100 energy for a turn and does nothing else, so the player stays where the picture
        // put him.
        player_turn_hook = [] { player->turn_energy = static_cast<int16_t>(player->turn_energy - 100); };
    }
    void TearDown() override {
        // The hook is a global, and later tests expect the real player turn.
        player_turn_hook = process_player_turn;
        free_turn_order_list();
        free_monster_lists();
        free_monster_file();
        turn_test::TearDown();
    }
    // Shipped races with the flag, spread over the list.
    static std::vector<int> races_with(uint32_t monster_kind::*word, uint32_t flag, int wanted) {
        // Takes the first matches in index order from race 1, so fewer than wanted may come back.
        // The member pointer picks the flag word, which must be the one the flag belongs to.
        // Unnamed entries and uniques are passed over, since the same race may be placed many
        // times.
        std::vector<int> found;
        for (int r = 1; r < size_limits.monster_races && static_cast<int>(found.size()) < wanted; r++) {
            const monster_kind& k = monster_kind_list[r];
            if (!k.name || (k.gen_flags & UNIQUE) || !(k.*word & flag)) continue;
            found.push_back(r);
        }
        return found;
    }
};

TEST_F(TurnSoakTest, FiveThousandGameTurnsKeepTheListSound) {
    ASSERT_TRUE(make_level_from_picture({
        "############################################################",
        "#..........#.................#.............................#",
        "#..........#.................+.............................#",
        "#..........+.................#.............................#",
        "#..........#.................#########'#####################",
        "#####'######.................#.............................#",
        "#............................#.............................#",
        "#..........#.................+.............................#",
        "#..........#.................#..................@..........#",
        "#..........#.................#.............................#",
        "############################################################",
    }));
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
    }
    // Both grids are floor in the picture. They are changed before the monsters are placed, so
    // nobody is standing on them.
    set_grid_feature(6, 20, feat.rubble);
    set_grid_feature(2, 5, feat.locked_door + 1);
    std::vector<int> pool;
    // The three loops give at most 3 + 7 x 4 + 3 x 3 = 40 entries. A race with several of the
    // flags is entered once for each and is drawn that much more often.
    for (uint32_t flag : {MULTIPLY}) {
        for (int r : races_with(&monster_kind::behaviour_flags, flag, 3)) pool.push_back(r);
    }
    for (uint32_t flag : {OPEN_DOOR, BASH_DOOR, KILL_WALL, PASS_WALL, TAKE_ITEM, KILL_ITEM, KILL_BODY}) {
        for (int r : races_with(&monster_kind::behaviour_flags, flag, 4)) pool.push_back(r);
    }
    for (uint32_t flag : {FRIENDS, NEVER_MOVE, RAND_50}) {
        for (int r : races_with(&monster_kind::gen_flags, flag, 3)) pool.push_back(r);
    }
    ASSERT_GT(pool.size(), 20u);
    // The position in the table is reset with the seed, so draws made while loading do not shift
    // the run.
    rng_index = 0;
    rng_seed_table(2026);
    int placed = 0;
    // The limit on tries turns a level that will not fill into a failed assertion instead of an
    // endless loop.
    for (int tries = 0; placed < 60 && tries < 5000; tries++) {
        const int y = 1 + random_below(level_height - 2), x = 1 + random_below(level_width - 2);
        const int r = pool[static_cast<size_t>(random_below(static_cast<int>(pool.size())))];
        // The floor test also binds races that can stand inside walls, so all start in the open.
        if (!monster_can_occupy(r, y, x, false, false) || !(grid_feature_flags(y, x) & TF_FLOOR)) continue;
        dungeon_monster m{};
        m.race = static_cast<int16_t>(r);
        m.hit_points = m.max_hit_points = std::max<int16_t>(monster_kind_list[r].hit_points, 1);
        m.speed = monster_kind_list[r].speed;
        // Spread from 0 to 99 so that the monsters do not all come due on the same game turn.
        m.energy = static_cast<uint8_t>(random_below(100));
        m.status = random_below(2) ? monster_status.aware : 0;
        m.sleep = static_cast<uint8_t>(random_below(3) ? 0 : 20);
        if (place_monster_copy(y, x, m)) placed++;
    }
    ASSERT_EQ(placed, 60);
    for (int i = 0; i < 30; i++) {
        object_entry o{};
        o.k_idx = kind_index_of(23, 1);
        o.tval = 23;
        o.sval = 1;
        o.quantity = 1;
        pile_object_at_grid(1 + random_below(level_height - 2), 1 + random_below(level_width - 2), &o);
    }
    compute_flow_map(1);
    refresh_all_monsters(true);
    int most = 0, moving_turns = 0;
    // A fingerprint of who stands where: slot 3 at row 2, column 5 adds 3 x 517 = 1551, and one
    // step right makes it 1554. Two moves can cancel out, which merely undercounts.
    auto positions = [] {
        long sum = 0;
        for (int i = 1; i < monster_list_size; i++) {
            if (monster_list[i].race) sum += i * (monster_list[i].y * 256L + monster_list[i].x);
        }
        return sum;
    };
    // Counts with the game's own turn variable, because the scheduler reads it.
    for (turn = 1; turn <= 5000; turn++) {
        const long before = positions();
        // The monsters' blows are real: keep the player standing so they go on acting.
        player->hp_now = player->hp_max = 30000;
        player->counter_paralyzed = 0;
        message_line_busy = 0;  // their hit texts need no -more- key here
        message_column = 0;
        monsters_take_turns();
        moving_turns += positions() != before;
        lay_scent_trail();
        const char* problem = monster_list_problem();
        ASSERT_EQ(problem, nullptr) << "game turn " << turn << ": " << problem;
        // A monster that moved onto the player would have overwritten this index.
        ASSERT_EQ(cave_monster_index[player->pos_y][player->pos_x], -1);
        most = std::max<int>(most, monster_count);
    }
    EXPECT_GE(most, 60);
    EXPECT_GT(moving_turns, 1000) << "the monsters really act";
}

}  // namespace
