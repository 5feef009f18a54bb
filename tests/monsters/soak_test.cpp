// Many seeded random placements, removals, compactions, swaps, breedings,
// summons and carried objects on one level, with the list checked after each.

#include <gtest/gtest.h>

#include <algorithm>

#include "monster_fixture.h"
#include "monsters/grid_swap.h"
#include "monsters/visibility.h"
#include "objects/piles.h"
#include "state/level_storage.h"

using namespace monster_test_flags;

namespace {

// Runs a long random mix of list operations on one walled level. SetUp registers a few races of
// different habits and draws the picture, and the test then picks a grid and an operation by
// weight at each step. The list check runs straight after the operation, so a failure names the
// step that broke it.
class MonsterSoakTest : public monster_test {
protected:
    void SetUp() override {
        monster_test::SetUp();
        race(1, "town dog", 'C', 0);
        race(2, "cave orc", 'o', 3);
        race(3, "snaga", 'o', 2, FRIENDS);
        race(4, "orc captain", 'o', 6, ESCORTS);
        race(5, "Old Grim", 'p', 4, UNIQUE);
        race(6, "worm mass", 'w', 2).behaviour_flags = MULTIPLY;
        race(7, "stone spirit", 'G', 5).behaviour_flags = PASS_WALL;
        race(8, "twin wolf", 'C', 4, FRIEND).kind_flags = ANIMAL;
        // The direct draws below give races 1 to 8, so this one can come in only where the called
        // code picks the race itself.
        race(352, "swamp worm", 'w', 3).behaviour_flags = MULTIPLY;
        finish_races();
        ASSERT_TRUE(make_level_from_picture({
            "##############################################",
            "#@...........#...............................#",
            "#............#...............................#",
            "#............+...............................#",
            "#............#...............................#",
            "#######'######...............................#",
            "#............................................#",
            "#............#...............................#",
            "#............#...............................#",
            "##############################################",
        }));
        player->dungeon_level = 5;
        monster_level = 5;
        set_skill(SKILL_PERCEPTION, 50);
    }

    // Slots count from 1 and the list size is one past the last, so size 4 gives 1 to 3. An empty
    // list gives 0, and a slot inside the list may be vacant, so callers must accept both.
    static int random_live_slot() {
        if (monster_list_size <= 1) return 0;
        return 1 + random_below(monster_list_size - 1);
    }
};

TEST_F(MonsterSoakTest, TwentyThousandRandomOperationsKeepTheListSound) {
    // The fixed seed makes a failing step come back at the same number.
    rng_seed_table(20261227);
    int peak = 0, carried = 0, swapped_player = 0;
    for (int step = 0; step < 20000; step++) {
        const int y = random_below(level_height), x = random_below(level_width);
        const int what = random_below(100);
        if (what < 30) {
            spawn_monster(y, x, 1 + random_below(8), random_below(2), random_below(3) == 0);
        } else if (what < 38) {
            spawn_random_monster_at(y, x, true, true);
        } else if (what < 55) {
            remove_monster(random_live_slot());
        } else if (what < 60) {
            remove_monster_at(y, x);
        } else if (what < 63) {
            // Two draws in three pass 0, the third a number from 1 to 64.
            compact_monster_list(random_below(3) ? 0 : 1 + random_below(64));
        } else if (what < 75) {
            const int y2 = random_below(level_height), x2 = random_below(level_width);
            // Counted before the swap, while the indexes still show where the player stands: a
            // negative index is the player.
            swapped_player += cave_monster_index[y][x] < 0 || cave_monster_index[y2][x2] < 0;
            swap_grid_occupants(y, x, y2, x2);
        } else if (what < 85) {
            breed_monster(random_live_slot());
        } else if (what < 92) {
            const int m = random_live_slot();
            if (monster_at_slot(m)) {
                object_entry o{};
                o.k_idx = static_cast<int16_t>(1 + random_below(5));
                o.tval = 1;
                o.quantity = 1;
                carried += give_object_to_monster(m, o) != 0;
            }
        } else if (what < 97) {
            summon_kind_race = static_cast<int16_t>(1 + random_below(8));
            summon_monsters(y, x, random_below(2), 5, random_below(2) ? summon_kind.one_race : summon_kind.orc,
                            1 + random_below(3));
        } else if (what < 99) {
            refresh_all_monsters(true);
        } else {
            // One draw in a hundred lands here, about 200 times in the run, so crowds have to
            // build up again between resets.
            clear_monster_list();
            remove_all_objects();
        }
        // Taken after each step, because a later clearing drops the count.
        peak = std::max<int>(peak, monster_count);
        const char* problem = monster_list_problem();
        ASSERT_EQ(problem, nullptr) << "step " << step << ", operation " << what << ": " << problem;
        // The filter and the open-space count are globals; one left set by a spawn would change
        // the operations after it.
        ASSERT_EQ(race_alloc_filter, nullptr) << "step " << step;
        ASSERT_EQ(spawn_open_space, 0) << "step " << step;
    }
    // The run reached a crowded level and exercised the carried chains and the player.
    EXPECT_GT(peak, 150);
    // Without these floors the run could pass while gifts were refused and the player never moved.
    EXPECT_GT(carried, 500);
    EXPECT_GT(swapped_player, 5);
}

}  // namespace
