// The score, the best monster slain, two-handed weapons and the realm's noun.
#include "player/score.h"

#include "derived_fixture.h"

#include <vector>

#include "data/monster_data.h"
#include "monsters/monster_list.h"
#include "objects/two_hands.h"
#include "spells/realm_words.h"

namespace {

// Checks the score and its parts against monster tables made up by each test. SetUp points the
// global kind and memory lists at two vectors of 800 empty entries, and TearDown puts the old
// pointers and size back before the base fixture is taken down. The globals point into the
// vectors, so a test must not resize them. slain fills in one race and gives it a single kill,
// after which best_slain_monster and total_points read it through the globals.
class score_test : public derived_test {
protected:
    void SetUp() override {
        derived_test::SetUp();
        saved_kinds = monster_kind_list;
        saved_memory = monster_memory_list;
        saved_races = size_limits.monster_races;
        kinds.assign(800, monster_kind{});
        memory.assign(800, monster_memory{});
        monster_kind_list = kinds.data();
        monster_memory_list = memory.data();
        size_limits.monster_races = 800;
    }
    void TearDown() override {
        monster_kind_list = saved_kinds;
        monster_memory_list = saved_memory;
        size_limits.monster_races = saved_races;
        derived_test::TearDown();
    }
    void slain(int race, int level, char symbol, bool unique) {
        kinds[race].level = static_cast<uint8_t>(level);
        kinds[race].default_char = static_cast<uint8_t>(symbol);
        if (unique) kinds[race].gen_flags |= monster_flag(monster_gen_flag_names, "UNIQUE");
        memory[race].kills = 1;
    }
    std::vector<monster_kind> kinds;
    std::vector<monster_memory> memory;
    monster_kind* saved_kinds = nullptr;
    monster_memory* saved_memory = nullptr;
    uint16_t saved_races = 0;
};

TEST_F(score_test, BestSlainMonster) {
    EXPECT_EQ(best_slain_monster(false), 0);
    slain(10, 20, 'o', false);
    slain(11, 30, 'r', false);  // rodents never count
    EXPECT_EQ(best_slain_monster(false), 10);
    EXPECT_EQ(best_slain_monster(true), 0);
    slain(12, 15, 'p', true);
    EXPECT_EQ(best_slain_monster(false), 12);  // 20 is not 6 above 15
    // Level 21 is 15 + 6, just enough for an ordinary monster to beat the unique of level 15.
    slain(13, 21, 'T', false);
    EXPECT_EQ(best_slain_monster(false), 13);
    EXPECT_EQ(best_slain_monster(true), 12);
    // slain does not touch behaviour_flags, so the mark set here stays. At level 90 the ghost
    // would win if it counted.
    kinds[14].behaviour_flags = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
    slain(14, 90, 'G', true);
    EXPECT_EQ(best_slain_monster(true), 12);
    // Race 767 comes first whatever its level: at 1 it still beats the level 21 monster.
    slain(767, 1, 'p', true);
    EXPECT_EQ(best_slain_monster(false), 767);
}

TEST_F(score_test, TotalPoints) {
    player->gold_at_birth = 500;
    player->gold = 100;  // spent below the starting purse: no root of a negative
    EXPECT_EQ(total_points(), 0);
    player->gold = 1000500;
    EXPECT_EQ(total_points(), 32);  // root of 1000, rounded
    player->character_mode = CHARACTER_MODE_IRONMAN;
    // 32 * 4 / 10 is 12 in whole numbers, so the ironman total is 44.
    EXPECT_EQ(total_points(), 32 + 32 * 4 / 10);
    // The best score never falls.
    player->gold = 500;
    EXPECT_EQ(total_points(), 44);
    // Cleared by hand, or the kept best could hide a lower result.
    player->best_score = 0;
    player->character_mode = CHARACTER_MODE_NORMAL;
    slain(12, 10, 'p', true);
    // The gold now equals the starting purse and adds nothing, so the 5000 comes from the level 10
    // unique alone.
    EXPECT_EQ(total_points(), 10 * 10 * 2500 / 50);
}

TEST_F(score_test, TwoHandsAndRealmNouns) {
    const uint32_t req = object_flags1.TWO_HANDED_REQ, des = object_flags1.TWO_HANDED_DES;
    // A required weapon takes both hands even at weight 10 and the top strength index; without a
    // flag not even 900 does. For the other flag strength decides: at 140 the limit lies between
    // index 25 and 26, and at index 37 between 500 and 650.
    const struct {
        uint32_t flags;
        int weight, str_index;
        bool both;
    } cases[] = {{req, 10, 37, true}, {0, 900, 0, false}, {des, 140, 25, true},
                 {des, 140, 26, false}, {des, 500, 37, false}, {des, 650, 37, true}};
    for (const auto& c : cases) {
        player->stat_table_index[STAT_STR] = static_cast<int16_t>(c.str_index);
        EXPECT_EQ(needs_two_hands(c.flags, c.weight), c.both) << c.weight << " at " << c.str_index;
    }
    const char* nouns[] = {"spell", "spell", "prayer", "technique", "ritual"};
    for (int realm = 0; realm < 5; realm++) {
        player->realm = static_cast<uint8_t>(realm);
        EXPECT_STREQ(realm_spell_noun(), nouns[realm]);
    }
}

}  // namespace
