// Exchanging the occupants of two grids.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "monster_fixture.h"
#include "monsters/grid_swap.h"
#include "state/level_storage.h"

namespace {

class GridSwapTest : public monster_test {
protected:
    static inline std::vector<std::pair<int, int>> trap_hits;  // occupant, column
    static inline std::vector<int> strikes;

    void SetUp() override {
        monster_test::SetUp();
        race(1, "cave orc", 'o', 3);
        race(2, "town rat", 'r', 0);
        finish_races();
        ASSERT_TRUE(make_level_from_picture({
            "############",
            "#@.........#",
            "#..........#",
            "############",
        }));
        trap_hits.clear();
        strikes.clear();
        hit_trap_hook = [](int occupant, int, int x) { trap_hits.emplace_back(occupant, x); };
        cave_monster_trap_hook = [](int, int) { return true; };
        effect_at_grid_hook = [](int y, int x) { return (cave_info[y][x] & cave_flags.has_effect) ? 3 : -1; };
        effect_strike_grid_hook = [](int effect, int, int x) { strikes.push_back(effect * 100 + x); };
    }
};

TEST_F(GridSwapTest, PlayerAndMonsterTradePlaces) {
    const int orc = put(1, 1, 2);
    player->crossing = 1;
    player->last_move_direction = 4;
    swap_grid_occupants(1, 1, 1, 2);
    EXPECT_EQ(player->pos_y, 1);
    EXPECT_EQ(player->pos_x, 2);
    EXPECT_EQ(cave_monster_index[1][2], -1);
    EXPECT_EQ(cave_monster_index[1][1], orc);
    EXPECT_EQ(monster_list[orc].x, 1);
    EXPECT_EQ(player->last_move_direction, 6) << "a step east";
    EXPECT_EQ(player->crossing, 0);
    EXPECT_TRUE(player->pending_update & pending_update.monsters_full);
    EXPECT_FALSE(player->pending_update & pending_update.flow);

    // Steps in each direction, from the player's side or the other one.
    struct row {
        int dy, dx;
        int direction;
    };
    for (const row& r : {row{1, 1, 3}, row{0, -1, 4}, row{-1, 0, 8}, row{1, -1, 1}}) {
        const int y = player->pos_y, x = player->pos_x;
        swap_grid_occupants(y + r.dy, x + r.dx, y, x);  // the player on the second grid
        EXPECT_EQ(player->last_move_direction, r.direction);
        EXPECT_EQ(player->pos_y, y + r.dy);
        EXPECT_EQ(player->pos_x, x + r.dx);
    }

    // A jump clears it, and from the first grid asks for the flow.
    player->pending_update = 0;
    const int y = player->pos_y, x = player->pos_x;
    swap_grid_occupants(y, x, 2, 9);
    EXPECT_EQ(player->last_move_direction, 0);
    EXPECT_EQ(player->pos_x, 9);
    EXPECT_TRUE(player->pending_update & pending_update.flow) << "a jump out of view";
    player->pending_update = 0;
    swap_grid_occupants(1, 1, 2, 9);  // from the second grid: no flow
    EXPECT_FALSE(player->pending_update & pending_update.flow);
    player->pending_update = 0;
    cave_info[2][5] |= cave_flags.in_view;
    swap_grid_occupants(1, 1, 2, 5);  // in view and within five: no flow
    EXPECT_FALSE(player->pending_update & pending_update.flow);
    expect_sound_list();
}

TEST_F(GridSwapTest, TwoMonstersTrapsAndEffects) {
    const int a = put(1, 2, 3);
    const int b = put(1, 2, 8);
    cave_info[2][3] |= cave_flags.has_trap;
    cave_info[2][8] |= cave_flags.has_trap | cave_flags.has_effect;
    swap_grid_occupants(2, 3, 2, 8);
    EXPECT_EQ(cave_monster_index[2][3], b);
    EXPECT_EQ(cave_monster_index[2][8], a);
    EXPECT_EQ(monster_list[a].x, 8);
    EXPECT_EQ(monster_list[b].x, 3);
    // The first grid's new occupant meets its trap first.
    EXPECT_EQ(trap_hits, (std::vector<std::pair<int, int>>{{b, 3}, {a, 8}}));
    EXPECT_EQ(strikes, std::vector<int>{308}) << "the effect on the second grid strikes";

    // A monster and an empty grid; the same grid; a grid outside.
    trap_hits.clear();
    swap_grid_occupants(2, 3, 2, 4);
    EXPECT_EQ(cave_monster_index[2][3], 0);
    EXPECT_EQ(monster_list[b].x, 4);
    EXPECT_TRUE(trap_hits.empty()) << "nothing stands on the trapped grid now";
    swap_grid_occupants(2, 4, 2, 4);
    swap_grid_occupants(2, 4, 2, 40);
    EXPECT_EQ(monster_list[b].x, 4);
    expect_sound_list();
}

}  // namespace
