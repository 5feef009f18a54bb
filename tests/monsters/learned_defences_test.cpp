// Monsters learning the player's defences.

#include <gtest/gtest.h>

#include "monster_fixture.h"
#include "monsters/learned_defences.h"

using namespace monster_test_flags;

namespace {

// Gives one lesson at a time to monsters of different wits and reads back the bits they keep. The
// fixture puts a SMART, a STUPID and a plain monster in a small room. A test then sets the
// player's resistances, saving throw or mana by hand, calls monster_learn_defense with a kind, and
// compares the monster's learned_defences with a mask. Exact masks are checked on the SMART one,
// which learns whenever it is taught. Bits stay in the monster's record between calls, so the
// order of steps within a test matters.
class LearnedDefencesTest : public monster_test {
protected:
    int smart = 0, stupid = 0, plain = 0;
    void SetUp() override {
        monster_test::SetUp();
        race(1, "sly goblin", 'o', 3).behaviour_flags = SMART;
        race(2, "dull ogre", 'O', 3).behaviour_flags = STUPID;
        race(3, "clever fool", 'O', 3).behaviour_flags = STUPID | SMART;
        race(4, "plain orc", 'o', 3);
        // Never placed: finish_races needs a level-0 race to build the allocation table.
        race(5, "town rat", 'r', 0);
        finish_races();
        ASSERT_TRUE(make_level_from_picture(open_room(3, 9)));
        // The player of a 3 x 9 room stands at row 2, column 5, so the top left corner is free for
        // these three.
        smart = put(1, 1, 1);
        stupid = put(2, 1, 2);
        plain = put(4, 1, 3);
        player->ability_save = 50;
        player->mana_max = 10;
    }
    uint32_t learned(int m) const { return monster_list[m].learned_defences; }
};

TEST_F(LearnedDefencesTest, StupidNeverSmartAlwaysOthersHalfTheTime) {
    player->resist_flags[2] = 1;  // fire
    // Race 3 carries both flags, so this monster shows which one wins.
    const int foolish = put(3, 2, 1);
    int plain_learned = 0;
    for (int i = 0; i < 400; i++) {
        // Cleared each round so that the count below sees a fresh draw; a bit left over from an
        // earlier round would count again.
        monster_list[plain].learned_defences = 0;
        monster_list[smart].learned_defences = 0;
        monster_learn_defense(smart, defence_kind.fire);
        monster_learn_defense(stupid, defence_kind.fire);
        monster_learn_defense(foolish, defence_kind.fire);
        monster_learn_defense(plain, defence_kind.fire);
        ASSERT_EQ(learned(smart), learned_defence.res_fire);
        ASSERT_EQ(learned(stupid), 0u);
        ASSERT_EQ(learned(foolish), 0u) << "STUPID is tested first";
        plain_learned += learned(plain) != 0;
    }
    // At one chance in two, 400 rounds give 200 on average with a standard deviation of 10, so the
    // limits lie five deviations out.
    EXPECT_GT(plain_learned, 150);
    EXPECT_LT(plain_learned, 250);
}

TEST_F(LearnedDefencesTest, EachKindUpdatesItsOwnBits) {
    player->resist_flags[2] = 1;  // fire
    player->counter_res_fire = 5;
    player->immunity_flags[3] = 1;  // cold
    player->resist_flags[11] = 1;   // shards
    player->resist_flags[10] = 1;   // sound
    monster_learn_defense(smart, defence_kind.fire);
    EXPECT_EQ(learned(smart), learned_defence.res_fire | learned_defence.opp_fire);
    // Ice teaches three things here, cold immunity, sound and shards, and leaves the two fire bits
    // as they were.
    monster_learn_defense(smart, defence_kind.ice);
    const uint32_t after_ice = learned_defence.res_fire | learned_defence.opp_fire | learned_defence.im_cold |
                               learned_defence.res_sound | learned_defence.res_shards;
    EXPECT_EQ(learned(smart), after_ice);

    // Losing the resistances: fire again clears what fire teaches; ice clears
    // cold and sound but never shards; shards itself does.
    player->resist_flags = {};
    player->counter_res_fire = 0;
    player->immunity_flags = {};
    monster_learn_defense(smart, defence_kind.fire);
    EXPECT_EQ(learned(smart), after_ice & ~(learned_defence.res_fire | learned_defence.opp_fire));
    monster_learn_defense(smart, defence_kind.ice);
    EXPECT_EQ(learned(smart), learned_defence.res_shards);
    monster_learn_defense(smart, defence_kind.shards);
    EXPECT_EQ(learned(smart), 0u);
    // The other set-only entries: nexus by level teleport, blindness by the blinding spell.
    player->resist_flags[12] = 1;
    player->resist_flags[8] = 1;
    monster_learn_defense(smart, defence_kind.teleport_level);
    monster_learn_defense(smart, defence_kind.blind_spell);
    EXPECT_EQ(learned(smart), learned_defence.res_nexus | learned_defence.res_blind);
    player->resist_flags = {};
    monster_learn_defense(smart, defence_kind.teleport_level);
    monster_learn_defense(smart, defence_kind.blind_spell);
    EXPECT_EQ(learned(smart), learned_defence.res_nexus | learned_defence.res_blind);

    // Kinds outside the table change nothing.
    player->resist_flags[2] = 1;
    // Fire resistance is on, so a stray kind that was handled as fire would show up as a new bit.
    for (int kind : {0, 13, 32, 38, 40, 47, 52, 99}) monster_learn_defense(smart, kind);
    EXPECT_EQ(learned(smart), learned_defence.res_nexus | learned_defence.res_blind);
}

TEST_F(LearnedDefencesTest, SavingThrowFreeActionAndMana) {
    struct row {
        int save;
        uint32_t expected;
    };
    // The rows climb on one monster without a reset: 74 teaches nothing, 75 brings the first bit,
    // and 100 adds the second to it.
    for (const row& r : {row{74, 0}, row{75, learned_defence.save_75}, row{80, learned_defence.save_75},
                         row{99, learned_defence.save_75}, row{100, learned_defence.save_75 | learned_defence.save_100}}) {
        player->ability_save = static_cast<int16_t>(r.save);
        monster_learn_defense(smart, defence_kind.save);
        EXPECT_EQ(learned(smart), r.expected) << "save " << r.save;
    }
    player->ability_save = 0;
    player->has_free_action = 1;
    // The expected mask is free_action alone, so with the save at 0 this lesson must also drop
    // both save bits left by the row of 100.
    monster_learn_defense(smart, defence_kind.hold);
    EXPECT_EQ(learned(smart), learned_defence.free_action);

    // SetUp gave the player 10 mana, so the first drain teaches nothing; the bit appears once the
    // maximum is 0.
    monster_learn_defense(smart, defence_kind.drain_mana);
    EXPECT_EQ(learned(smart) & learned_defence.no_mana, 0u);
    player->mana_max = 0;
    monster_learn_defense(smart, defence_kind.drain_mana);
    EXPECT_TRUE(learned(smart) & learned_defence.no_mana);

    // Storm reaches fourteen bits at once.
    player->resist_flags.fill(1);
    player->immunity_flags.fill(1);
    player->counter_res_acid = player->counter_res_elec = player->counter_res_cold = 1;
    player->ability_save = 100;
    monster_list[smart].learned_defences = 0;
    monster_learn_defense(smart, defence_kind.storm);
    EXPECT_EQ(std::popcount(learned(smart)), 14);
    monster_learn_defense(0, defence_kind.storm);
}

}  // namespace
