// Alchemy: its questions, the batch, its risks and what a failure does.

#include "crafting_fixture.h"

#include "core/random.h"
#include "objects/alchemy.h"
#include "objects/craft_menu.h"
#include "state/char_tables.h"

namespace {

class AlchemyTest : public crafting_test {
protected:
    void SetUp() override {
        crafting_test::SetUp();
        player->hp_max = player->hp_now = 30000;
    }
    // The label of a kind in the menu of that class.
    static char label_of(int wanted, int type, bool use_essences, int limit) {
        int i = 0;
        for (int k = 1; k < size_limits.object_kinds; k++) {
            if (!craft_kind_offered(k, type, use_essences, limit)) continue;
            if (k == wanted) return label_alphabet_long[static_cast<size_t>(i)];
            i++;
        }
        ADD_FAILURE() << "kind " << wanted << " is not offered";
        return '?';
    }
    static int count_in_pack(int type, int sub_type) {
        int n = 0;
        for (int s = 0; s < 23; s++)
            if (inventory[s].k_idx && inventory[s].tval == type && inventory[s].sval == sub_type) n += inventory[s].quantity;
        return n;
    }
};

TEST_F(AlchemyTest, OnlySkilledAlchemistsAreOfferedRingsAndAmulets) {
    skill(SKILL_ALCHEMY, 34);
    hold(2, 1);
    keys("{dump}r{dump}\\e");
    EXPECT_FALSE(alchemy_command());
    std::vector<std::string> d = dumped();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(row(d[0], 0), "Make (S)crolls or (P)otions?") << d[0];
    EXPECT_TRUE(said("Please choose a type of object to make, or press ESC."));
    EXPECT_TRUE(said("Cancelled."));

    skill(SKILL_ALCHEMY, 35);
    std::remove(dump_path.c_str());
    keys("{dump}\\e");
    EXPECT_FALSE(alchemy_command());
    d = dumped();
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(row(d[0], 0), "Make (S)crolls, (P)otions, (R)ings, or (A)mulets?") << d[0];

    // Without essences nothing is asked after the first question.
    player->essences.fill(0);
    keys("s");
    EXPECT_FALSE(alchemy_command());
    EXPECT_TRUE(said("You have no essences."));
}

TEST_F(AlchemyTest, ABatchOfScrollsPaysOnceAndUsesAParchmentEach) {
    skill(SKILL_ALCHEMY, 100);
    skill(SKILL_MAGICAL_INFUSION, 100);
    hold(9, 3);  // NEXUS
    const int blinking = kind(70, 8);
    object_kind_list[blinking].memory |= object_memory.aware;
    carry(make(6, 3, 4));  // sheets of salamander hide, level 50
    const char label = label_of(blinking, 70, true, 100);
    ASSERT_EQ(craft_batch_limit(blinking), 15);
    // The scrolls go before the parchments in the pack.
    keys(std::string("s") + label + "\\rabbb\\e");
    rng_seed_table(7);
    EXPECT_TRUE(alchemy_command());
    EXPECT_TRUE(said("You can make up to 15 scrolls if you have enough parchments."));
    EXPECT_EQ(count_in_pack(70, 8), 4);
    EXPECT_EQ(count_in_pack(6, 3), 0);
    EXPECT_EQ(player->essences[9], 2);
}

TEST_F(AlchemyTest, TheRisksOfABatch) {
    skill(SKILL_ALCHEMY, 0);
    skill(SKILL_MAGICAL_INFUSION, 100);
    // Base 20 at Alchemy 0, a level-40 scroll on a level-1 parchment: 800;
    // on a level-20 one: 40.
    EXPECT_EQ(alchemy_risk(70, 40, 1, 0, 1, 0), 800);
    EXPECT_EQ(alchemy_risk(70, 40, 20, 0, 1, 0), 40);
    EXPECT_EQ(alchemy_risk(70, 40, 0, 0, 1, 0), 20);
    // The fourth of a batch of 4 after three successes: + 300 / (4 x 10).
    EXPECT_EQ(alchemy_risk(70, 10, 10, 3, 4, 300) - alchemy_risk(70, 10, 10, 0, 4, 0), 7);
    skill(SKILL_MAGICAL_INFUSION, 0);
    EXPECT_EQ(alchemy_risk(70, 10, 10, 3, 4, 300) - alchemy_risk(70, 10, 10, 0, 4, 0), 37);
    // Rings and amulets: 40 - A / 5.
    skill(SKILL_ALCHEMY, 50);
    EXPECT_EQ(alchemy_risk(45, 10, 10, 0, 1, 0), 30);
    EXPECT_EQ(alchemy_risk(75, 10, 10, 0, 1, 0), 15);
}

TEST_F(AlchemyTest, TheEssencePotionsPower) {
    skill(SKILL_MAGICAL_INFUSION, 100);
    EXPECT_EQ(essence_potion_power(3, 125), 350);
    EXPECT_EQ(essence_potion_power(2, 100), 220);
    EXPECT_EQ(essence_potion_power(1, 60), 84);
    skill(SKILL_MAGICAL_INFUSION, 50);
    EXPECT_EQ(essence_potion_power(1, 80), 56);
}

TEST_F(AlchemyTest, ABatchOfEssencePotionsPaysOnce) {
    // Risk 15 - 0 - 33 per potion: none fails.
    skill(SKILL_ALCHEMY, 100);
    skill(SKILL_MAGICAL_INFUSION, 100);
    hold(2, 5);  // FIRE
    carry(make(7, 1, 4));
    const char label = label_of(kind(75, 3), 75, true, 100);
    // Bottle, essence 'a', one essence; then the bottles, behind the potions, three times.
    keys(std::string("p") + label + "\\raa1\\rbbb");
    EXPECT_TRUE(alchemy_command());
    EXPECT_EQ(player->essences[2], 4);
    EXPECT_EQ(count_in_pack(75, 3), 4);
    EXPECT_EQ(count_in_pack(7, 1), 0);
    const object_entry* potion = nullptr;
    for (int s = 0; s < 23; s++)
        if (inventory[s].tval == 75 && inventory[s].sval == 3) potion = &inventory[s];
    ASSERT_NE(potion, nullptr);
    // 14 x 100 x 125 / 1000 = 175.
    EXPECT_EQ(potion->pval1, 2);
    EXPECT_EQ(potion->base_value, 175 * 175 / 40 + 1);
    EXPECT_NEAR(potion->dice_count * (potion->dice_sides + 1) / 2.0, 175, 5);
    EXPECT_TRUE(said("You have 4 Potions of Distillation (Fire)"));
}

TEST_F(AlchemyTest, TheBindingSpellsAreResistedByAGoodSave) {
    const object_entry scroll = make(70, 14);  // level 40
    player->ability_save = 40 + 50;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        rng_seed_table(seed);
        alchemy_failure(scroll);
    }
    EXPECT_FALSE(said("Your mind is blasted!"));
    EXPECT_TRUE(said("You resist the effects!"));
    EXPECT_TRUE(said("The magic escapes from your control!"));
    EXPECT_EQ(player->hp_now, player->hp_max);
    // A poor save: the mind is blasted, and states may follow.
    player->ability_save = 0;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rng_seed_table(seed);
        alchemy_failure(scroll);
    }
    EXPECT_TRUE(said("Your mind is blasted!"));
    EXPECT_LT(player->hp_now, player->hp_max);
    EXPECT_GT(player->counter_confused, 0);
}

TEST_F(AlchemyTest, AFailureNeverHeals) {
    // A ring of Open Eyes, level 25: W = 52, so a cut comes 51 times in 60
    // and a stun 51 in 80, each at most about W / 2 (the earthquake may stun too).
    const object_entry ring = make(45, 10);
    for (int start : {500, 0}) {
        int cut = 0, stunned = 0;
        for (uint32_t seed = 1; seed <= 60; seed++) {
            rng_seed_table(seed);
            player->hp_now = player->hp_max = 30000;
            player->counter_cut = static_cast<int16_t>(start);
            player->counter_stun = static_cast<int16_t>(start / 10);
            alchemy_failure(ring);
            ASSERT_FALSE(player->dead);
            EXPECT_GE(player->counter_cut, start) << seed;
            EXPECT_GE(player->counter_stun, start / 10) << seed;
            cut += player->counter_cut > start;
            stunned += player->counter_stun > start / 10;
        }
        if (start == 0) {
            EXPECT_GT(cut, 25);
            EXPECT_GT(stunned, 15);
        }
    }
}

TEST_F(AlchemyTest, ARingUsesItsComponentAfterTheMenu) {
    skill(SKILL_ALCHEMY, 100);
    skill(SKILL_MAGICAL_INFUSION, 100);
    hold(8, 2);  // FORCE: Drifting
    carry(make(5, 0, 2));  // iron, level 1: limit (100 + 1) / 2 = 50
    const char label = label_of(kind(45, 2), 45, true, 50);
    // Escape at the menu: nothing spent.
    keys("ra\\e");
    EXPECT_FALSE(alchemy_command());
    EXPECT_EQ(count_in_pack(5, 0), 2);
    EXPECT_EQ(player->essences[8], 2);
    keys(std::string("ra") + label + "\\r");
    EXPECT_TRUE(alchemy_command());
    EXPECT_EQ(count_in_pack(5, 0), 1);
    EXPECT_EQ(player->essences[8], 0);
    // Made (risk (40 - 20) x 2 / 1 = 40) or lost, never both.
    const bool made = count_in_pack(45, 2) == 1;
    EXPECT_NE(made, said("The magic escapes from your control!"));
}

}  // namespace
