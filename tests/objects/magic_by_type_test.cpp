// The magic of particular types and powers: extra powers and their price,
// cursed and plain egos, the egos that change weight and dice, chests, the
// essence potion and the blanket.

#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "objects/creation.h"
#include "objects/random_artifacts.h"
#include "creation_fixture.h"

namespace {

// Rolls many objects from tiny hand-made kinds and egos and checks the flags, dice, weight and
// price that grant_extra_powers and roll_object_magic give them. The results are random, so the
// tests loop hundreds of times, with hard limits on each object and looser ones on the totals.
// Globals such as object_depth, magic_roll_mode and required_object_type steer the rolls and have
// to be set before the call. The macro turns a power's name into its bit for a kind's xtra_flags.
#define XTRA_BIT(name) static_cast<uint16_t>(object_flag(object_xtra_flag_names, name))

class MagicByTypeTest : public creation_test {
protected:
    content_fixture content{8, 16, 128};
    // A new object each time, so a roll begins with the kind's own values.
    object_entry of_kind(int k) {
        object_entry o;
        fill_object_from_kind(&o, k);
        return o;
    }
};

TEST_F(MagicByTypeTest, NewPowersArePricedFiveTimesOnAnEgoAndHalfOtherwise) {
    object_kind& k = content.kind(1, "& Cloak~", tval.cloak, 1);
    k.cost = 100;
    k.xtra_flags = XTRA_BIT("ADD_A_SUSTAIN");
    content.ego(1, "of Keeping", tval.cloak);
    std::set<uint32_t> seen;
    for (int i = 0; i < 300; i++) {
        for (bool with_ego : {false, true}) {
            object_entry o = of_kind(1);
            // The number alone marks the object as an ego; no ego price is added, so both sums
            // start from the kind's 100.
            o.ego_idx = with_ego ? 1 : 0;
            grant_extra_powers(&o);
            const uint32_t added = o.flags1 & 0x3f;
            ASSERT_EQ(std::popcount(added), 1);
            seen.insert(added);
            // The six sustains are the low bits of flags1, and property numbers for that word
            // start at 32, so bit 2 is priced as property 34. A cost of 7 would make 135 on an ego
            // and 103 without, as 7 / 2 drops the half.
            const int cost = artifact_property_cost(32 + std::countr_zero(added), 0);
            EXPECT_EQ(o.base_value, with_ego ? 100 + 5 * cost : 100 + cost / 2);
        }
    }
    EXPECT_EQ(seen.size(), 6u);
    // A sustain the object already has costs nothing more.
    object_entry has = of_kind(1);
    // With all six bits set, whichever sustain is drawn is one the object has.
    has.flags1 = 0x3f;
    grant_extra_powers(&has);
    EXPECT_EQ(has.base_value, 100);
}

TEST_F(MagicByTypeTest, HeavyDiceComeDeepButNeverInStoreStock) {
    object_kind& k = content.kind(1, "& Maul~", tval.hafted, 1);
    k.dice_count = 1;
    k.dice_sides = 4;
    k.weight = 100;
    k.xtra_flags = XTRA_BIT("CAN_BE_HEAVY");
    object_depth = 90;
    int heavy = 0;
    for (int i = 0; i < 2000; i++) {
        object_entry o = of_kind(1);
        grant_extra_powers(&o);
        ASSERT_LE(o.dice_count, 3);
        // Each die beyond the first adds half the kind's weight: 2 dice weigh 150, 3 weigh 200.
        ASSERT_EQ(o.weight, 100 + 50 * (o.dice_count - 1));
        heavy += o.dice_count > 1;
    }
    EXPECT_GT(heavy, 100);  // one in 6 per die
    // Same depth, but store stock must stay at one die; at one in 6, 500 tries would hardly miss a
    // heavy one.
    magic_roll_mode = magic_roll_modes.store_stock;
    for (int i = 0; i < 500; i++) {
        object_entry o = of_kind(1);
        grant_extra_powers(&o);
        ASSERT_EQ(o.dice_count, 1);
    }
}

TEST_F(MagicByTypeTest, CursedRollsTakeCursedEgosAndGoodRollsPlainOnes) {
    object_kind& k = content.kind(1, "& Sword~", tval.sword, 1);
    k.dice_count = 2;
    k.dice_sides = 5;
    content.ego(1, "of Plainness", tval.sword).cost = 100;
    ego_kind& bad = content.ego(2, "of Misery", tval.sword);
    bad.flags3 = object_flags3.LIGHT_CURSE;
    // A bow ego, which a sword must not draw.
    content.ego(3, "of Elsewhere", tval.bow).cost = 100;
    object_depth = 30;
    for (int i = 0; i < 300; i++) {
        object_entry good = of_kind(1);
        roll_object_magic(&good, 30, 0, true, true);
        ASSERT_EQ(good.ego_idx, 1);
        EXPECT_FALSE(good.flags3 & object_flags3.LIGHT_CURSE);

        object_entry cursed = of_kind(1);
        // The mode is global, so it is set for this one roll and put back to 0 before the next
        // good roll.
        magic_roll_mode = magic_roll_modes.cursed;
        roll_object_magic(&cursed, 30, 0, false, false);
        magic_roll_mode = 0;
        ASSERT_EQ(cursed.ego_idx, 2);
        EXPECT_TRUE(cursed.flags3 & object_flags3.LIGHT_CURSE);
        EXPECT_TRUE(cursed.knowledge & object_knowledge.cursed);
        EXPECT_LT(cursed.to_skill, 0);
    }
}

TEST_F(MagicByTypeTest, EgosThatChangeWeightAndDiceSaturate) {
    object_kind& k = content.kind(1, "& Sword~", tval.sword, 1);
    k.weight = 120;
    // The dice start at the 8-bit maximum, so an ego that adds to them has no room left.
    k.dice_count = 255;
    k.dice_sides = 255;
    for (int e : {62, 70, 100}) content.ego(e, "of Change", tval.sword).cost = 1;
    object_depth = 20;
    std::set<int> egos;
    for (int i = 0; i < 300; i++) {
        object_entry o = of_kind(1);
        roll_object_magic(&o, 20, 0, true, true);
        egos.insert(o.ego_idx);
        switch (o.ego_idx) {
            case 70: EXPECT_EQ(o.weight, 80); break;
            case 100:
                EXPECT_EQ(o.weight, 220);
                EXPECT_EQ(o.dice_count, 255);  // held, not wrapped to 0
                break;
            case 62:
                // From 120 the weight jumps to between 1500 and 2000, in steps of 10.
                EXPECT_GE(o.weight, 1500);
                EXPECT_LE(o.weight, 2000);
                EXPECT_EQ(o.weight % 10, 0);
                break;
            default: ADD_FAILURE() << "ego " << int(o.ego_idx);
        }
        EXPECT_EQ(o.dice_sides, 255);
    }
    EXPECT_EQ(egos.size(), 3u);
}

TEST_F(MagicByTypeTest, ChestTrapsEssencePotionsAndBlankets) {
    object_kind& chest = content.kind(1, "& Chest~", tval.chest, 1);
    chest.level = 30;
    object_depth = 70;
    level_is_live = 1;
    for (bool typed_here : {false, true}) {
        required_object_type = typed_here ? tval.chest : 0;
        for (int i = 0; i < 100; i++) {
            // Each chest adds 10 to the rating, so it is cleared first or the sum would grow.
            level_rating = 0;
            object_entry o = of_kind(1);
            roll_object_magic(&o, 70, 0, false, false);
            // When chests are asked for, the trap level centres on the depth of 70, otherwise on
            // the kind's level of 30: 65 to 75 against 25 to 35.
            const int centre = typed_here ? 70 : 30;
            EXPECT_GE(o.pval1, centre - 5);
            EXPECT_LE(o.pval1, centre + 5);
            EXPECT_EQ(level_rating, 10);
        }
    }
    required_object_type = 0;

    content.kind(2, "& Potion~", tval.potion, 3);
    object_depth = 40;
    player->dungeon_level = 60;
    std::set<int> essences;
    for (int i = 0; i < 2000; i++) {
        object_entry o = of_kind(2);
        roll_object_magic(&o, 40, 0, false, false);
        ASSERT_GE(o.pval1, 0);
        ASSERT_LE(o.pval1, 18);
        essences.insert(o.pval1);
        ASSERT_GT(o.dice_count, 0);
        ASSERT_GE(o.base_value, 10);
        ASSERT_TRUE(o.knowledge & object_knowledge.known);
    }
    EXPECT_TRUE(object_kind_list[2].memory & object_memory.aware);
    EXPECT_GT(essences.size(), 15u);  // draws reach 99 from dungeon level 60
    // If essence 18 turned up, 17 must have turned up too.
    EXPECT_FALSE(essences.count(18) && !essences.count(17));

    content.kind(3, "& Blanket~", tval.junk, 4);
    int sanctuary = 0;
    int elemental = 0;
    for (int i = 0; i < 600; i++) {
        object_entry o = of_kind(3);
        roll_object_magic(&o, 40, 0, false, false);
        if (o.flags2 & object_flags2.SANCTUARY) {
            sanctuary++;
            EXPECT_TRUE(o.flags3 & object_flags3.BLESSED);
            EXPECT_EQ(o.base_value, 4000);
            EXPECT_GE(o.pval1, 30);
            EXPECT_LE(o.pval1, 40);
        } else {
            elemental++;
            // All the ignore bits must be there, not just one of them.
            EXPECT_EQ(o.flags2 & ARTIFACT_IGNORE_FLAGS, ARTIFACT_IGNORE_FLAGS);
            EXPECT_EQ(o.base_value, 3200);
            EXPECT_GE(o.pval1, 400 + 200);
            EXPECT_LE(o.pval1, 400 + 200 + 200);
        }
        // base_armor keeps the starting value of pval1, against which the blanket's wear is
        // measured when it is named.
        EXPECT_EQ(o.base_armor, o.pval1);
    }
    // Together the two bounds put the sanctuary share of the 600 between a fifth and a half.
    EXPECT_GT(sanctuary, 120);
    EXPECT_GT(elemental, 300);
}

}  // namespace
