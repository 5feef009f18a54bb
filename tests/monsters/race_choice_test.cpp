// Choosing races by depth: the shipped races at every depth, the weights by
// level, the out-of-depth boost, weights that always match the current
// state, the five attempts, and polymorphing.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/strings.h"
#include "monster_fixture.h"
#include "test_support.h"

using namespace monster_test_flags;

namespace {

// The weight rules, written out plainly, as an oracle for the allocator.
int expected_weight(const race_alloc_entry& e, int level, int requested) {
    // This mirrors the allocator rule by rule, working from the table entry and the global state.
    // Any single rule can bring the weight to 0, so the order of the first five tests doesn't
    // change the answer. Only an entry that passes all of them reaches the scaling at the end.
    const monster_kind& r = monster_kind_list[e.race];
    const bool town = player->dungeon_level == 0;
    // Town and dungeon are split by level: at depth 0 a race must have level 0, and at any other
    // depth level 0 is refused. The level argument is the ceiling of the draw, which can lie above
    // the requested level after a boost.
    if (!e.filtered_prob || e.level > level || (town ? e.level != 0 : e.level == 0)) return 0;
    if ((r.gen_flags & UNIQUE) && r.population >= r.population_limit) return 0;
    if ((r.gen_flags & FORCE_DEPTH) && r.level > player->dungeon_level) return 0;
    // A spawn_open_space of 0 means nothing was measured, so neither space rule applies. A
    // measured pocket of 1 or 2 grids shuts out FRIENDS, ESCORTS and the symbol 'Q'. The next rule
    // shuts out FRIEND and ESCORT at 1 grid and lets them in again at 2.
    if (spawn_open_space && ((r.gen_flags & (FRIENDS | ESCORTS)) || r.default_char == 'Q') && spawn_open_space <= 2) return 0;
    if (spawn_open_space && (r.gen_flags & (FRIEND | ESCORT)) && spawn_open_space < 2) return 0;
    if (e.level < requested / 3) return 0;
    // Both limits use integer division on the requested level. For a request of 9 they are 9 / 3 =
    // 3 and 18 / 3 = 6, so level 2 weighs 0, level 4 a quarter of its probability, and level 7 the
    // full amount.
    return e.level < requested * 2 / 3 ? e.filtered_prob / 4 : e.filtered_prob;
}

class RaceChoiceTest : public monster_test {
protected:
    // Each race here is picked out by one rule of the oracle: a town race, three plain beasts on
    // either side of the limits for a request of 9, two group sizes, a unique, a forced depth, a
    // 'Q', and one race far deeper than the rest. Changing a level moves the expected numbers in
    // the tests below.
    void SetUp() override {
        monster_test::SetUp();
        race(1, "town cat", 'f', 0);
        race(2, "low beast", 'b', 2);
        race(3, "mid beast", 'b', 4);
        race(4, "high beast", 'b', 7);
        race(5, "pack hunter", 'Z', 6, FRIENDS);
        race(6, "pair hunter", 'Z', 6, FRIEND);
        race(7, "Old Grim", 'p', 6, UNIQUE);
        race(8, "deep lurker", 'q', 8, FORCE_DEPTH);
        race(9, "quylthulg", 'Q', 6);
        race(10, "deep one", 'D', 22);
        finish_races();
        ASSERT_TRUE(make_level_from_picture(open_room(5, 9)));
    }

    // The ceiling is read back from race_alloc_cached_level because a boost may have raised it
    // during the draw, while the one-third and two-thirds limits still follow the unboosted
    // request. The sum is checked as well as each weight, since a stale total would skew the draw
    // even with every entry right.
    void expect_weights_fresh(int requested, const char* when) {
        const int level = race_alloc_cached_level;
        int32_t total = 0;
        for (int i = 0; i < race_alloc_count; i++) {
            const race_alloc_entry& e = race_alloc_table[i];
            const int w = expected_weight(e, level, requested);
            total += w;
            EXPECT_EQ(e.final_prob, w) << when << ": race " << e.race << " at level " << level;
        }
        EXPECT_EQ(race_alloc_total, total) << when;
    }
};

TEST_F(RaceChoiceTest, WeightsFallBelowTwoThirdsAndVanishBelowOneThird) {
    player->dungeon_level = 9;
    // The draw fills in the final weights, so it has to happen before the table is read. A result
    // of 0 would mean that no race was found.
    ASSERT_NE(pick_monster_race(9), 0);
    for (int i = 0; i < race_alloc_count; i++) {
        const race_alloc_entry& e = race_alloc_table[i];
        if (e.race == 2) {
            EXPECT_EQ(e.final_prob, 0) << "level 2 is below a third of 9";
        }
        if (e.race == 3) {
            // Level 4 lies between 3 and 6, so it keeps a quarter of its probability: 100 / 4 =
            // 25. Race 4 at level 7 is past both limits and keeps the whole 100.
            EXPECT_EQ(e.final_prob, 25) << "level 4 is below two thirds of 9";
        }
        if (e.race == 4) {
            EXPECT_EQ(e.final_prob, 100);
        }
        if (e.race == 1) {
            EXPECT_EQ(e.final_prob, 0) << "no town race in the dungeon";
        }
    }
}

// A cached table must never outlive what the weights depend on.
TEST_F(RaceChoiceTest, WeightsAlwaysMatchTheCurrentState) {
    player->dungeon_level = 9;
    std::set<int> chosen;
    struct step {
        const char* what;
        void (*change)();
    };
    // The steps form a chain: each starts from the state the one before left, and the request
    // stays 9 throughout. A table reused without noticing a change would therefore show the
    // previous step's weights. The repeated request covers the case where nothing changed.
    const step steps[] = {
        {"first pick", [] {}},
        {"same request again", [] {}},
        {"a one-grid pocket", [] { spawn_open_space = 1; }},
        {"a two-grid pocket", [] { spawn_open_space = 2; }},
        {"open ground", [] { spawn_open_space = 3; }},
        {"back to no measure", [] { spawn_open_space = 0; }},
        {"the unique placed", [] { monster_kind_list[7].population = 1; }},
        {"the unique gone again", [] { monster_kind_list[7].population = 0; }},
        {"the unique killed", [] { monster_kind_list[7].population_limit = 0; }},
        {"the player higher up", [] { player->dungeon_level = 7; }},
        {"the player deep again", [] { player->dungeon_level = 9; }},
        {"a filter", [] {
             // Setting the pointer is paired with apply_monster_filter(), here and where the
             // filter is removed, because the weights are built on filtered_prob and not on a call
             // to the filter.
             race_alloc_filter = [](int r) { return r != 4; };
             apply_monster_filter();
         }},
        {"the filter removed", [] {
             race_alloc_filter = nullptr;
             apply_monster_filter();
         }},
    };
    // Twenty rounds let boosts of different sizes occur at each step. The unique's
    // population_limit is set to 0 in the first round and not restored, so from then on its weight
    // is 0 whatever its population.
    for (int round = 0; round < 20; round++) {
        for (const step& s : steps) {
            s.change();
            const int r = pick_monster_race(9);
            chosen.insert(r);
            expect_weights_fresh(9, s.what);
        }
    }
    EXPECT_EQ(chosen.count(0), 0u);
    EXPECT_TRUE(chosen.count(4) && chosen.count(5));
}

TEST_F(RaceChoiceTest, FiveAttemptsThreeLevelsApartThenNothing) {
    // Only race 10 (level 22) can be had from level 10 upward: the fifth
    // attempt asks for 10 + 12 = 22. Only draws without a boost are judged.
    race_alloc_filter = [](int r) { return r == 10; };
    // With every race but number 10 filtered out, a result is either 10 or nothing, which makes
    // the number of attempts visible. Depth 30 keeps the player below the race's level.
    apply_monster_filter();
    player->dungeon_level = 30;
    int judged = 0;
    for (int i = 0; i < 400; i++) {
        const int at_10 = pick_monster_race(10);
        if (race_alloc_cached_level == 10) {
            EXPECT_EQ(at_10, 10);
            judged++;
        }
        // From 9 the five attempts ask for 9, 12, 15, 18 and 21, one short of level 22. A boost of
        // a single level would reach it, which is why boosted draws are left out.
        const int at_9 = pick_monster_race(9);
        if (race_alloc_cached_level == 9) {
            EXPECT_EQ(at_9, 0) << "9 + 12 is still short of 22";
        }
    }
    // Without this count the test could pass with every draw boosted and nothing checked.
    EXPECT_GT(judged, 200);
}

TEST_F(RaceChoiceTest, TheBoostGrowsWithBadLuck) {
    struct row {
        int luck;
        int denominator;
    };
    for (const row& r : {row{100, 25}, row{0, 3}, row{45, 13}}) {
        player->luck = static_cast<int16_t>(r.luck);
        player->dungeon_level = 20;
        // With 20000 trials the standard error of the share is at most about 0.0035, so the
        // tolerance of 0.02 is more than five times as wide.
        const int trials = 20000;
        int boosted = 0;
        for (int i = 0; i < trials; i++) {
            pick_monster_race(20);
            if (race_alloc_cached_level > 20) boosted++;
        }
        const double p = 1.0 / r.denominator;
        // There are two chances for a boost, each 1 in the denominator, and either one is enough.
        // For luck 0 that gives 1 - (2/3)^2, about 0.556; for luck 45, about 0.148; for luck 100,
        // 1 - 0.96^2 = 0.078.
        const double expected = 1 - (1 - p) * (1 - p);
        EXPECT_NEAR(static_cast<double>(boosted) / trials, expected, 0.02) << "luck " << r.luck;
    }
    // No boost in the town.
    player->dungeon_level = 0;
    player->luck = 0;
    // Race 1 is the fixture's one race of level 0, so each town draw must return it. Luck 0, the
    // worst row above, makes a wrongly applied boost very likely to show up in 500 draws.
    for (int i = 0; i < 500; i++) {
        EXPECT_EQ(pick_monster_race(0), 1);
        EXPECT_EQ(race_alloc_cached_level, 0);
    }
}

TEST_F(RaceChoiceTest, PolymorphKeepsUniquesAndQuestRacesAndStaysNearTheLevel) {
    // Race 12 at level 5 is the one to be changed, and the others probe its window of 3 to 7:
    // levels 3 and 7 sit on the edges, 2 and 8 just outside. The table is rebuilt afterwards
    // because these races come after SetUp.
    race(11, "shape a", 'b', 3);
    race(12, "shape b", 'c', 5);
    race(13, "shape c", 'b', 7);
    race(14, "shape d", 'b', 8);
    race(15, "shape e", 'b', 2);
    race(16, "shape f", 'b', 5);
    finish_races();
    player->dungeon_level = 5;
    EXPECT_EQ(pick_polymorph_race(7), 7);
    // Race 16 has level 5, in the middle of the window, so its absence from the results below
    // comes from the quest and not from its level.
    quests[2].level = 5;
    quests[2].race = 16;
    EXPECT_EQ(pick_polymorph_race(16), 16);
    std::set<int> seen;
    for (int i = 0; i < 2000; i++) {
        const int r = pick_polymorph_race(12);
        ASSERT_NE(r, 12);
        ASSERT_NE(r, 16) << "never into the quest race";
        ASSERT_GE(races[static_cast<size_t>(r)].level, 3);
        ASSERT_LE(races[static_cast<size_t>(r)].level, 7);
        ASSERT_FALSE(races[static_cast<size_t>(r)].gen_flags & UNIQUE);
        seen.insert(r);
    }
    EXPECT_TRUE(seen.count(11) && seen.count(13) && seen.count(3) && seen.count(4));
    // The narrowed weights used for polymorphing must not serve the next ordinary draw, and a
    // cached level of -1 matches no request.
    EXPECT_EQ(race_alloc_cached_level, -1) << "polymorph leaves no cached table behind";
    // Nothing in the window: the same race.
    race_alloc_filter = [](int) { return false; };
    apply_monster_filter();
    EXPECT_EQ(pick_polymorph_race(12), 12);
}

// The shipped races: the town never gets a dungeon race, the dungeon never a
// town race, at any depth.
class ShippedRaceChoiceTest : public ::testing::Test {
protected:
    char* saved_edit = nullptr;
    char* saved_data = nullptr;
    void SetUp() override {
        // The path globals are swapped for copies owned by this fixture, and the old pointers are
        // kept for TearDown. The edit files come from the source tree, while the data directory is
        // a temporary one, so the source tree's own data directory is not used.
        saved_edit = lib_dir_edit;
        saved_data = lib_dir_data;
        const std::string data_dir = test_temp_dir() + "shipped-monsters";
        std::filesystem::create_directories(data_dir);
        lib_dir_edit = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/edit");
        lib_dir_data = string_duplicate(data_dir.c_str());
        data_file_message_hook = [](const char*) {};
        load_limits_file();
        load_monster_file();
        load_quest_file();
        ASSERT_TRUE(build_race_alloc_table(monster_kind_list, size_limits.monster_races));
        *player = player_record{};
        // Luck 100 has the rarest boosts of the values tested above, 1 in 25 per chance. The fixed
        // seed makes the draws repeatable, and the filter is cleared so that one set earlier can't
        // narrow the choice.
        player->luck = 100;
        rng_seed_table(77);
        rng_quick_mode = 0;
        race_alloc_filter = nullptr;
        apply_monster_filter();
    }
    void TearDown() override {
        // Tables and files go first, then the duplicated paths are released before the saved
        // pointers return. Restoring first would release the caller's strings and lose the copies.
        free_alloc_tables();
        free_monster_file();
        free_quest_file();
        string_release(lib_dir_edit);
        string_release(lib_dir_data);
        lib_dir_edit = saved_edit;
        lib_dir_data = saved_data;
        data_file_message_hook = nullptr;
        rng_quick_mode = 1;
    }
};

TEST_F(ShippedRaceChoiceTest, TownAndDungeonNeverMix) {
    player->dungeon_level = 0;
    for (int i = 0; i < 1000; i++) {
        const int r = pick_monster_race(0);
        ASSERT_NE(r, 0);
        ASSERT_EQ(monster_kind_list[r].level, 0) << "race " << r << " in the town";
    }
    // Each depth gets 1000 draws, so boosted ones are covered too. The player's depth moves with
    // the request because it, and not the request, decides between town and dungeon.
    for (int depth = 1; depth <= 127; depth++) {
        player->dungeon_level = static_cast<int16_t>(depth);
        for (int i = 0; i < 1000; i++) {
            const int r = pick_monster_race(depth);
            ASSERT_NE(r, 0) << "depth " << depth;
            ASSERT_GT(monster_kind_list[r].level, 0) << "race " << r << " at depth " << depth;
        }
    }
}

}  // namespace
