// Object creation: the magic chances, kind weights by depth, the artifact
// routes, egos, jewellery, the by-type step at power 0 and cursed re-rolls.

#include "objects/creation.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "objects/object_names.h"
#include "creation_fixture.h"

namespace {

using CreationTest = creation_test;

// The expected numbers follow a slope with a ceiling. The good chance fits 20 plus four fifths of
// the depth, stopped at 75: depth 10 gives 28, depth 50 gives 60, and depth 127 would give 121 but
// stays at 75. The great chance fits half the depth, stopped at 20: depth 20 gives 10, depth 50
// gives 20 rather than 25. Halving rounds down, so 75 at luck 50 becomes 37.
TEST_F(CreationTest, MagicChancesByDepthLuckModeAndLights) {
    // The depth is passed as an argument, while object_depth goes into the global of that name.
    // They differ on purpose in the two plain light rows: the good chance stays 36 in both, so it
    // follows the argument, while the great chance falls from 20 to 10 with the global. The okay
    // column shows -1 removing the great chance alone and -2 removing both.
    struct row {
        int tval;
        int depth;
        int luck;
        uint8_t mode;
        bool good;
        int okay;
        int object_depth;
        int want_good;
        int want_great;
    };
    const row rows[] = {
        {tval.sword, 0, 100, 0, false, 1, 0, 20, 0},
        {tval.sword, 50, 100, 0, false, 1, 50, 60, 20},
        {tval.sword, 127, 100, 0, false, 1, 127, 75, 20},
        {tval.sword, 300, 100, 0, false, 1, 127, 75, 20},  // the depth is capped
        {tval.sword, 127, 50, 0, false, 1, 127, 37, 10},   // luck 50 halves both
        {tval.sword, 0, 50, 0, false, 1, 0, 10, 0},
        {tval.sword, 50, 100, magic_roll_modes.great_boost, false, 1, 50, 60, 50},
        {tval.sword, 0, 100, magic_roll_modes.great_boost, false, 1, 0, 20, 10},
        {tval.light, 10, 100, 0, true, 1, 10, 28, 100},    // good lights are always great
        {tval.light, 20, 100, 0, false, 1, 20, 36, 20},    // deeper than 14 the great chance doubles
        {tval.light, 20, 100, 0, false, 1, 14, 36, 10},
        {tval.sword, 50, 100, 0, false, -1, 50, 60, 0},
        {tval.sword, 50, 100, 0, false, -2, 50, 0, 0},
    };
    for (const row& r : rows) {
        // Luck, mode and object depth reach the calculation through globals, not arguments, so all
        // three must be set afresh for each row or a value from the row before would leak in.
        player->luck = static_cast<int16_t>(r.luck);
        magic_roll_mode = r.mode;
        object_depth = static_cast<int16_t>(r.object_depth);
        const magic_chances c = magic_roll_chances(r.tval, r.depth, r.okay, r.good);
        EXPECT_EQ(c.good, r.want_good) << "tval " << r.tval << " depth " << r.depth << " luck " << r.luck;
        EXPECT_EQ(c.great, r.want_great) << "tval " << r.tval << " depth " << r.depth << " luck " << r.luck;
    }
}

class KindWeightTest : public creation_test {
protected:
    // Eight kinds, so indexes 1 to 7 are free for a test. As a member it is built before SetUp
    // runs and destroyed after TearDown, so the test's own lists are in place for the whole test.
    content_fixture content{8};
    // The weight of kind k for exactly this depth (the occasional boost of
    // the depth is drawn again until it does not happen).
    int weight_at(int k, int depth) {
        // Zeroing the total keeps weights left by an earlier call from being taken for this one.
        // The weight is then read straight from the table, so it does not matter which kind the
        // call happened to draw. kind_cache_depth tells which depth the weights stand for; a
        // mismatch means a boost, and the draw is repeated. The -1 after 200 misses equals no
        // weight the tests expect.
        for (int i = 0; i < 200; i++) {
            kind_weight_total = 0;
            choose_kind_for_depth(depth);
            if (kind_cache_depth == depth) return kind_weights[k];
        }
        ADD_FAILURE() << "the depth was boosted every time";
        return -1;
    }
    // Fills the points from index 0 on. The entries not given keep the zeros that kind() left
    // there, and a pair of zeros counts as no point, so a short list needs no end mark. Call it
    // after kind(), which would wipe the points again.
    void points(object_kind& k, std::initializer_list<std::pair<int, int>> p) {
        int i = 0;
        for (auto [depth, chance] : p) {
            k.alloc_depth[i] = static_cast<uint8_t>(depth);
            k.alloc_chance[i] = static_cast<uint8_t>(chance);
            i++;
        }
    }
};

TEST_F(KindWeightTest, InterpolatesBetweenTheAllocationPoints) {
    object_kind& k = content.kind(1, "& Sword~", tval.sword, 1);
    points(k, {{10, 50}, {30, 100}});
    // Depth 20 lies halfway between 10 and 30, so the weight is 50 + (100 - 50) * 10 / 20 = 75.
    // Beyond the last point the chance stays level, hence 100 at depth 90, while short of the
    // first point it is 0 at once, with no slope leading up to it.
    EXPECT_EQ(weight_at(1, 20), 75);
    EXPECT_EQ(weight_at(1, 10), 50);
    EXPECT_EQ(weight_at(1, 30), 100);
    EXPECT_EQ(weight_at(1, 90), 100);
    EXPECT_EQ(weight_at(1, 9), 0);
}

TEST_F(KindWeightTest, EqualDepthsAndEmptyPoints) {
    // A lower tie takes the later point, an upper tie the earlier one.
    object_kind& lower_tie = content.kind(1, "& Sword~", tval.sword, 1);
    points(lower_tie, {{10, 50}, {10, 80}});
    object_kind& upper_tie = content.kind(2, "& Axe~", tval.polearm, 1);
    points(upper_tie, {{0, 20}, {30, 100}, {30, 50}});
    // Depth 0 with chance 0 is no point at all; depth 0 with a chance is one.
    object_kind& empty = content.kind(3, "& Mace~", tval.hafted, 1);
    points(empty, {{0, 0}, {20, 40}});
    object_kind& shallow = content.kind(4, "& Club~", tval.hafted, 2);
    points(shallow, {{0, 30}, {20, 40}});

    // The upper tie slopes from 20 at depth 0 to 100 at depth 30, giving 20 + 80 * 15 / 30 = 60 at
    // depth 15; taking the later point's 50 would give 35. For kind 3, counting the pair of zeros
    // as a point would give 20 at depth 10 instead of 0. Kind 4 has a real point at depth 0 and
    // gets 30 + 10 * 10 / 20 = 35.
    EXPECT_EQ(weight_at(1, 10), 80);
    EXPECT_EQ(weight_at(1, 15), 80);
    EXPECT_EQ(weight_at(2, 15), 60);
    EXPECT_EQ(weight_at(3, 10), 0);
    EXPECT_EQ(weight_at(3, 20), 40);
    EXPECT_EQ(weight_at(4, 10), 35);
}

TEST_F(KindWeightTest, FilterZeroTotalAndCache) {
    object_kind& sword = content.kind(1, "& Sword~", tval.sword, 1);
    points(sword, {{0, 100}});
    object_kind& ring = content.kind(2, "& Ring~", tval.ring, 1);
    points(ring, {{0, 100}});

    // The hook, the required type and the ring's cost must all be set before
    // restrict_kind_choices, which turns them into the allowed table. Changing one of them later
    // has no effect on the draws until that table is filled again, which is why the call is
    // repeated below after the cost changes.
    required_object_type = tval.ring;
    kind_filter_hook = kind_has_required_type;
    ring.cost = 10;
    restrict_kind_choices();
    for (int i = 0; i < 200; i++) EXPECT_EQ(choose_kind_for_depth(0), 2);

    // A ring without a cost is not worth making: nothing passes.
    ring.cost = 0;
    restrict_kind_choices();
    // Kind 0, the empty record, is the answer when nothing can be drawn, so callers have to test
    // for it before using the index.
    EXPECT_EQ(choose_kind_for_depth(0), 0);
    EXPECT_EQ(kind_weight_total, 0);

    // The same request reuses the weights; a new filter table drops them.
    kind_filter_hook = nullptr;
    restrict_kind_choices();
    // This first draw builds the weights for the new filter, so the count taken after it is a
    // steady base. Fifty equal requests must then leave the count alone, and one more restriction
    // must raise it by exactly one, even though the filter itself has not changed.
    choose_kind_for_depth(0);
    const uint32_t builds = kind_weight_rebuilds;
    for (int i = 0; i < 50; i++) choose_kind_for_depth(0);
    EXPECT_EQ(kind_weight_rebuilds, builds);
    restrict_kind_choices();
    choose_kind_for_depth(0);
    EXPECT_EQ(kind_weight_rebuilds, builds + 1);
}

// A world with one weapon kind, special artifact 3 and ordinary artifact 30
// made of it.
class ArtifactRouteTest : public creation_test {
protected:
    content_fixture content{4, 64};
    // The base set-up runs first because it puts the globals and the player back to plain values.
    // Both artifacts share the sword's type and sub-type, 5, which is what ties them to this kind.
    // The chance of 100 at depth 0 makes the sword drawable at any depth, so creation by depth has
    // a kind to return.
    void SetUp() override {
        creation_test::SetUp();
        object_kind& sword = content.kind(1, "& Sword~", tval.sword, 5);
        sword.alloc_chance[0] = 100;
        sword.dice_count = 2;
        sword.dice_sides = 5;
        sword.cost = 100;
        artifact_record& special = content.artifact(3, "of the Test", tval.sword, 5);
        special.level = 1;
        special.rarity = 1;
        artifact_record& rolled = content.artifact(30, "'Rolled'", tval.sword, 5);
        rolled.level = 1;
        rolled.rarity = 1;
        rolled.cost = 1000;
    }
    // A created artifact is not rolled again, so a test that counts how often one turns up must
    // clear the marks after each trial, or it could succeed only once.
    void forget_artifacts() {
        artifact_list[3].created = 0;
        artifact_list[30].created = 0;
    }
};

TEST_F(ArtifactRouteTest, NoArtifactsWithTheBirthOptionOrAtDepthZero) {
    // Each pass blocks artifacts in one way only: first the option at depth 50, then depth 0 with
    // the option off. With both at once, a failure of one rule would be hidden by the other. Good
    // and great are requested throughout, to give artifacts their best chance of appearing.
    for (int route = 0; route < 2; route++) {
        object_depth = route == 0 ? 50 : 0;
        set_option(option_id::birth_no_artifacts, route == 0);
        for (int i = 0; i < 10000; i++) {
            object_entry o;
            ASSERT_EQ(create_object_for_depth(&o, true, true, false), 1);
            ASSERT_EQ(o.artifact_idx, 0) << (route == 0 ? "birth option" : "depth 0");
        }
    }
    // The marks are checked as well as the objects: a route that used up an artifact and then
    // dropped it would pass the loop above but take it out of the game.
    EXPECT_EQ(artifact_list[3].created, 0);
    EXPECT_EQ(artifact_list[30].created, 0);
}

TEST_F(ArtifactRouteTest, AskingForGreatTriesFourTimes) {
    // One try finds the artifact a quarter of the time (weight 2500 of 10000).
    artifact_list[3].name = 0;  // leave only the rolled artifact
    // Rarity divides the full weight of 10000, so 4 gives the 2500 that the odds in this test rest
    // on.
    artifact_list[30].rarity = 4;
    object_depth = 100;
    // Deep down a cheap artifact is left out of the roll.
    for (int i = 0; i < 300; i++) {
        object_entry o;
        fill_object_from_kind(&o, 1);
        roll_object_magic(&o, 100, 1, true, true);
        ASSERT_EQ(o.artifact_idx, 0);
    }
    artifact_list[30].cost = 0;
    int asked = 0;
    int rolled_great = 0;
    for (int i = 0; i < 2000; i++) {
        object_entry o;
        fill_object_from_kind(&o, 1);
        roll_object_magic(&o, 100, 1, true, true);
        if (o.artifact_idx == 30) asked++;
        // The mark is cleared and the object filled again before the second half, so that the
        // artifact just made neither blocks the next roll nor stays on the object being rolled.
        forget_artifacts();
        fill_object_from_kind(&o, 1);
        magic_roll_mode = magic_roll_modes.great_boost;  // great half the time
        roll_object_magic(&o, 100, 1, true, false);
        magic_roll_mode = 0;
        if (o.artifact_idx == 30) rolled_great++;
        forget_artifacts();
    }
    // About 68 % against 12.5 %.
    EXPECT_GT(asked, 1150);
    EXPECT_LT(rolled_great, 400);
    EXPECT_GT(rolled_great, 100);
}

TEST_F(ArtifactRouteTest, AnArtifactIsMadeOnceAndTakesItsFields) {
    artifact_record& a = artifact_list[30];
    a.dice_count = 4;
    a.dice_sides = 9;
    a.to_skill = 7;
    a.pval1 = 3;
    a.pval1_flags = object_pval_flags.SPEED;
    a.flags1 = object_flags1.SLAY_EVIL;
    a.flags3 = object_flags3.LIGHT_CURSE;
    a.quantity = 0;
    object_depth = 60;
    level_rating = 0;
    // The kind's flag is set before the object is filled, so that the check on flags1 can tell
    // replacing from merging: a merge would leave THROWING beside SLAY_EVIL.
    object_kind_list[1].flags1 = object_flags1.THROWING;
    object_entry o;
    fill_object_from_kind(&o, 1);
    // Setting the index beforehand skips the search for an artifact; the roll then only has to
    // apply the one named, although neither good nor great is asked for.
    o.artifact_idx = 30;
    roll_object_magic(&o, 60, 1, false, false);
    // The artifact's quantity of 0 still yields one object. The base value is the artifact's own
    // 1000, not the sword's 100. The ignore flags are expected although the record's flags2 was
    // left empty, so the roll itself must add them, and the LIGHT_CURSE in flags3 must show up as
    // the cursed mark in the knowledge field.
    EXPECT_EQ(a.created, 1);
    EXPECT_EQ(o.quantity, 1);
    EXPECT_EQ(o.dice_count, 4);
    EXPECT_EQ(o.dice_sides, 9);
    EXPECT_EQ(o.to_skill, 7);
    EXPECT_EQ(o.pval1, 3);
    EXPECT_EQ(o.base_value, 1000);
    EXPECT_EQ(o.flags1, object_flags1.SLAY_EVIL);  // the artifact's words replace the kind's
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    EXPECT_FALSE(f1 & object_flags1.THROWING);  // so it is no throwing weapon
    EXPECT_EQ(o.flags2 & ARTIFACT_IGNORE_FLAGS, ARTIFACT_IGNORE_FLAGS);
    EXPECT_TRUE(o.knowledge & object_knowledge.cursed);
    EXPECT_GE(level_rating, 15);

    // A bad roll does not curse an artifact that is not cursed itself.
    content.artifact(31, "'Clean'", tval.sword, 5).level = 1;
    object_entry clean;
    fill_object_from_kind(&clean, 1);
    clean.artifact_idx = 31;
    // The mode forces the bad roll and is a global, so it goes back to 0 right after the call;
    // otherwise the 500 rolls below would run under it too.
    magic_roll_mode = magic_roll_modes.cursed;
    roll_object_magic(&clean, 60, 1, false, false);
    magic_roll_mode = 0;
    EXPECT_FALSE(clean.knowledge & object_knowledge.cursed);
    EXPECT_FALSE(clean.flags3 & object_flags3.LIGHT_CURSE);

    // Once created it is never rolled again.
    for (int i = 0; i < 500; i++) {
        object_entry again;
        fill_object_from_kind(&again, 1);
        roll_object_magic(&again, 60, 1, true, true);
        // The check is against 30 and not for 0, because artifact 3 is still free and may rightly
        // turn up in these rolls.
        ASSERT_NE(again.artifact_idx, 30);
    }
}

TEST_F(CreationTest, JitterKeepsTheSignAndStaysWithinHalfToWhole) {
    // Division truncates toward zero, so the ends swap for negative values: 5 gives 2 to 5, while
    // -5 gives -5 to -2. That is why low and high are sorted out with min and max. Comparing the
    // number of distinct values with the width of the range proves there are no gaps, and 2000
    // draws over at most four values make a missed one practically impossible.
    for (int x = -5; x <= 5; x++) {
        std::set<int> seen;
        for (int i = 0; i < 2000; i++) seen.insert(jitter_value(x));
        const int whole = x;
        const int half = x / 2;
        const int low = std::min(half, whole);
        const int high = std::max(half, whole);
        EXPECT_EQ(*seen.begin(), low) << x;
        EXPECT_EQ(*seen.rbegin(), high) << x;
        EXPECT_EQ(static_cast<int>(seen.size()), high - low + 1) << x;
    }
}

TEST_F(CreationTest, RandomBitFromMask) {
    EXPECT_EQ(random_bit_from_mask(0), 0u);
    EXPECT_EQ(random_bit_from_mask(0x40), 0x40u);
    // The mask has its lowest and highest bits set, so a loop over the bits that starts late or
    // stops early would lose one of them. Equality of the sets also rules out results with two
    // bits, or with a bit outside the mask.
    std::set<uint32_t> seen;
    for (int i = 0; i < 500; i++) seen.insert(random_bit_from_mask(0x80000101u));
    EXPECT_EQ(seen, (std::set<uint32_t>{0x1u, 0x100u, 0x80000000u}));
}

TEST_F(CreationTest, DepthScaledBonusStaysInRange) {
    int sum = 0;
    // Level 64 of 128 is half way, so the mean should be half of the maximum 10. The range is
    // asserted on each draw, since a mean of 5 would not reveal single values outside 0 to 10.
    for (int i = 0; i < 4000; i++) {
        const int v = depth_scaled_bonus(10, 64, 128);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        sum += v;
    }
    EXPECT_NEAR(sum / 4000.0, 5.0, 0.5);
    // A negative level is centred on 0, a level past the limit on the maximum.
    int shallow = 0;
    int deep = 0;
    for (int i = 0; i < 4000; i++) {
        shallow += depth_scaled_bonus(10, -5, 128);
        deep += depth_scaled_bonus(10, 500, 128);
    }
    // The means cannot be exactly 0 and 10: results are held within 0 to 10, so any spread around
    // an end can only pull the mean inward. The bounds leave 1.5 of room for that.
    EXPECT_LT(shallow / 4000.0, 1.5);
    EXPECT_GT(deep / 4000.0, 8.5);
}

// A sword kind with the egos the test adds.
class EgoTest : public creation_test {
protected:
    content_fixture content{4, 32, 8};
    void SetUp() override {
        creation_test::SetUp();
        object_kind& sword = content.kind(1, "& Sword~", tval.sword, 5);
        sword.cost = 200;
        sword.dice_count = 2;
        sword.dice_sides = 5;
        // The first pval is taken by the kind itself, with two flags. The ego tests need this: a
        // shared flag must find this slot, and an unrelated one must move on to the second.
        sword.pval = 1;
        sword.pval_flags = object_pval_flags.STR | object_pval_flags.DEX;
    }
    // A great roll with no artifact roll, so the ego is always picked.
    object_entry great_sword() {
        // The okay value of 0 is what keeps artifacts out. With a single ego in the allocation
        // table the choice is then certain, and tests can assert the ego index before looking at
        // its effects.
        object_entry o;
        fill_object_from_kind(&o, 1);
        roll_object_magic(&o, 40, 0, true, true);
        return o;
    }
};

TEST_F(EgoTest, AnEgoWithoutAPositiveCostLeavesTheObjectWorthless) {
    // A table of its own for each cost, because ego() appends an allocation entry at each call and
    // repeating it on one table would pile up duplicates. It nests inside the member's fixture: it
    // saves that one's lists and puts them back when the pass ends. With cost 300 the value is 200
    // + 300 = 500; with 0 or -5 it is 0, not the sword's 200.
    for (int cost : {0, -5, 300}) {
        content_fixture fresh{4, 32, 8};
        object_kind& sword = fresh.kind(1, "& Sword~", tval.sword, 5);
        sword.cost = 200;
        fresh.ego(1, "of Testing", tval.sword).cost = cost;
        object_depth = 40;
        for (int i = 0; i < 50; i++) {
            object_entry o;
            fill_object_from_kind(&o, 1);
            roll_object_magic(&o, 40, 0, true, true);
            ASSERT_EQ(o.ego_idx, 1);
            EXPECT_EQ(o.base_value, cost > 0 ? 200 + cost : 0) << "ego cost " << cost;
        }
    }
}

TEST_F(EgoTest, EgoPvalsJoinASharedFlagOrTheFirstEmptyPval) {
    ego_kind& e = content.ego(1, "of Might", tval.sword);
    e.cost = 10;
    e.pval1 = 3;
    e.pval1_flags = object_pval_flags.DEX;
    e.pval2 = 2;
    e.pval2_flags = object_pval_flags.SPEED;
    object_depth = 40;
    for (int i = 0; i < 200; i++) {
        const object_entry o = great_sword();
        ASSERT_EQ(o.ego_idx, 1);
        // The ego's 3 is jittered to between 1 and 3 and added to the sword's own 1, because both
        // carry DEX. STR rises with it, since the two flags share one value. SPEED matches nothing
        // there, so its 2, jittered to 1 or 2, takes the empty second pval and the third stays 0.
        EXPECT_GE(o.pval1, 1 + 1);
        EXPECT_LE(o.pval1, 1 + 3);
        EXPECT_EQ(o.pval1_flags & (object_pval_flags.STR | object_pval_flags.DEX),
                  object_pval_flags.STR | object_pval_flags.DEX);
        EXPECT_GE(o.pval2, 1);
        EXPECT_LE(o.pval2, 2);
        EXPECT_EQ(o.pval2_flags, object_pval_flags.SPEED);
        EXPECT_EQ(o.pval3, 0);
    }
}

TEST_F(EgoTest, NegativeEgoPvalsStayPenalties) {
    ego_kind& e = content.ego(1, "of Weakness", tval.sword);
    e.cost = 10;
    e.pval1 = -1;
    e.pval1_flags = object_pval_flags.SPEED;
    object_depth = 40;
    for (int i = 0; i < 200; i++) {
        const object_entry o = great_sword();
        ASSERT_EQ(o.ego_idx, 1);
        // SPEED is not among the sword's flags, so the penalty lands in the second pval rather
        // than lowering the first. Jittering -1 can give 0.
        EXPECT_EQ(o.pval2, -1);  // jittered to 0 it still counts -1
        EXPECT_EQ(o.pval2_flags, object_pval_flags.SPEED);
    }
}

class JewelleryTest : public creation_test {
protected:
    content_fixture content{4};
    object_entry made(int tval_of, int sval, int level, int power) {
        // Kind 1 is rewritten at each call, so one test can go through many types. The enchanting
        // step is called directly, without the magic roll, so the sign of power alone decides
        // between a good and a bad piece. The kind has no pval, bonuses or dice, so whatever the
        // object shows comes from that step.
        content.kind(1, "& Ring~", tval_of, sval);
        object_entry o;
        fill_object_from_kind(&o, 1);
        enchant_jewelry(&o, level, power);
        return o;
    }
    static bool cursed(const object_entry& o) { return (o.knowledge & object_knowledge.cursed) != 0; }
};

TEST_F(JewelleryTest, RingZeroIsAlwaysCursed) {
    // Even power 2 must end in a curse and penalties, so the sign of power is overruled here. The
    // dice are checked because the kind has none: they can only come from the enchanting.
    for (int power : {-2, 0, 2}) {
        for (int i = 0; i < 100; i++) {
            const object_entry o = made(tval.ring, 0, 30, power);
            ASSERT_TRUE(cursed(o));
            EXPECT_LE(o.to_armor, -5);
            EXPECT_LE(o.pval1, -1);
            EXPECT_GT(o.dice_count, 0);
        }
    }
}

TEST_F(JewelleryTest, AmuletTwoCursedGivesThreeTimesItsValueNegated) {
    std::set<int> good;
    std::set<int> bad;
    for (int i = 0; i < 500; i++) {
        const object_entry up = made(tval.amulet, 2, 40, 1);
        EXPECT_FALSE(cursed(up));
        good.insert(up.pval1);
        const object_entry down = made(tval.amulet, 2, 40, -1);
        EXPECT_TRUE(cursed(down));
        bad.insert(down.pval1);
    }
    std::set<int> tripled;
    for (int v : good) tripled.insert(-3 * v);
    // Whole sets are compared, so a value from 1 to 4 that occurs on one side must occur on the
    // other too, as 2 does with -6. The 500 draws are there to make both sets complete.
    EXPECT_EQ(bad, tripled);
    EXPECT_GE(*good.begin(), 1);
    EXPECT_LE(*good.rbegin(), 4);
}

TEST_F(JewelleryTest, RingTwentySevenTakesExtraCoinFlipSteps) {
    // Without the flips the value is at most 1 + 4 + 5.
    int beyond = 0;
    for (int i = 0; i < 3000; i++) {
        const object_entry o = made(tval.ring, 27, 0, 1);
        EXPECT_FALSE(cursed(o));
        EXPECT_GE(o.pval1, 1);
        if (o.pval1 > 10) beyond++;
    }
    EXPECT_GT(beyond, 0);
    // The good rings made above have already raised the rating, so it is cleared first; then 20 is
    // the share of a single ring.
    level_rating = 0;
    made(tval.ring, 27, 0, 1);
    EXPECT_EQ(level_rating, 20);
    const object_entry bad = made(tval.ring, 27, 0, -1);
    EXPECT_TRUE(cursed(bad));
    EXPECT_LE(bad.pval1, -1);
}

TEST_F(JewelleryTest, RowsThatMayCurseOnlyCurseBadRolls) {
    // A pointer to member lets one loop check a different field per row, since these pieces put
    // their value in pval1, armour, skill or deadliness.
    struct row {
        int tval;
        int sval;
        int16_t object_entry::*field;
    };
    const row rows[] = {
        {tval.amulet, 5, &object_entry::pval1},   {tval.amulet, 12, &object_entry::pval1},
        {tval.ring, 17, &object_entry::to_armor}, {tval.ring, 25, &object_entry::pval1},
        {tval.ring, 29, &object_entry::pval1},    {tval.ring, 34, &object_entry::to_skill},
        {tval.ring, 35, &object_entry::to_deadliness}, {tval.ring, 36, &object_entry::to_skill},
    };
    for (const row& r : rows) {
        const object_entry up = made(r.tval, r.sval, 20, 1);
        EXPECT_FALSE(cursed(up)) << r.tval << "/" << r.sval;
        EXPECT_GT(up.*r.field, 0) << r.tval << "/" << r.sval;
        const object_entry down = made(r.tval, r.sval, 20, -1);
        EXPECT_TRUE(cursed(down)) << r.tval << "/" << r.sval;
        EXPECT_LT(down.*r.field, 0) << r.tval << "/" << r.sval;
    }
    // Rings 18..22 never curse.
    const object_entry plain = made(tval.ring, 19, 20, -2);
    EXPECT_FALSE(cursed(plain));
    EXPECT_GE(plain.to_armor, 6);
}

// Quick-mode seeds whose first two draws make a bad roll for the good
// chance: the first misses it, the second falls below it.
std::vector<uint32_t> bad_roll_seeds(int good, size_t count) {
    // In quick mode the draws depend only on the seed, so a roll started later from the same seed
    // meets the same two numbers. For a chance of 24, draws of 60 and 10 qualify, while 10 and 60
    // do not. The chance must lie between 1 and 99: at 0 or 100 no seed can qualify and the search
    // would not end.
    std::vector<uint32_t> seeds;
    for (uint32_t seed = 1; seeds.size() < count; seed++) {
        rng_quick_mode = 1;
        rng_quick_state = seed;
        const int first = random_below(100);
        const int second = random_below(100);
        if (first >= good && second < good) seeds.push_back(seed);
    }
    rng_quick_mode = 0;
    return seeds;
}

class BadRollTest : public creation_test {
protected:
    content_fixture content{12};
};

TEST_F(BadRollTest, ABadRollCursesOnlyWhatItsMagicCurses) {
    // Step 7's chance of object_depth percent is the only way a shallow
    // sword whose bonuses fell becomes cursed; rings that may curse always
    // are, rings 18..22 and amulet 8 never, and nothing curses a potion, a
    // scroll or a light.
    struct row {
        const char* label;
        int tval;
        int sval;
        double low, high;  // the cursed share over the bad rolls
    };
    const row rows[] = {
        {"potion", tval.potion, 10, 0, 0},       {"scroll", tval.scroll, 5, 0, 0},
        {"light", tval.light, 0, 0, 0},          {"ring 19", tval.ring, 19, 0, 0},
        {"amulet 8", tval.amulet, 8, 0, 0},      {"sword at depth 5", tval.sword, 1, 0.03, 0.07},
        {"ring 25, may curse", tval.ring, 25, 1, 1},
    };
    constexpr int depth = 5;
    object_depth = depth;
    const magic_chances c = magic_roll_chances(tval.sword, depth, 1, false);
    // The seeds are chosen for exactly this threshold: 20 + 4 at depth 5. They serve all rows, so
    // a changed chance has to stop the test here, before rolls that are no longer bad are counted
    // as if they were.
    ASSERT_EQ(c.good, 24);
    const std::vector<uint32_t> seeds = bad_roll_seeds(c.good, 2000);
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        object_kind& k = content.kind(1, "& Thing~", r.tval, r.sval);
        k.dice_count = 2;
        k.dice_sides = 5;
        k.pval = r.tval == tval.light ? 3000 : 0;
        int cursed = 0;
        for (uint32_t seed : seeds) {
            object_entry o;
            fill_object_from_kind(&o, 1);
            // The seed is set after the object is filled and directly before the roll, because the
            // roll's first two draws must be the ones the seed was picked for. Any draw in between
            // would shift them.
            rng_quick_mode = 1;
            rng_quick_state = seed;
            roll_object_magic(&o, depth, 1, false, false);
            rng_quick_mode = 0;
            // Where the result shows it, the loop confirms that the seed really led to a bad roll.
            // Otherwise a row expecting no curses could pass simply because nothing bad had
            // happened.
            if (r.tval == tval.sword) {
                ASSERT_LT(o.to_skill + o.to_deadliness, 0);  // the roll was bad
            }
            if (r.sval == 25) {
                ASSERT_LT(o.pval1, 0);
            }
            const bool marked = o.knowledge & object_knowledge.cursed;
            // The mark in the knowledge field and the flag on the object must agree, so counting
            // one of them is enough.
            ASSERT_EQ(marked, (o.flags3 & object_flags3.LIGHT_CURSE) != 0);
            cursed += marked;
        }
        const double share = cursed / static_cast<double>(seeds.size());
        // For rows whose bounds are equal the share must be exact over all 2000 seeds. The sword
        // expects 5 %, about 100 curses, and may have 60 to 140.
        EXPECT_GE(share, r.low) << cursed;
        EXPECT_LE(share, r.high) << cursed;
    }
}

TEST_F(BadRollTest, DragonArmourIsRemarkableUnlessTheRollWasBad) {
    content.kind(1, "& Dragon Scale Mail~", tval.dragon_armor, 1).base_armor = 30;
    constexpr int depth = 40;
    object_depth = depth;
    struct row {
        const char* label;
        int okay;
        bool good;
        int rating;
    };
    // The good row passes okay 0, which leaves out artifact rolls, so no artifact can add to the
    // rating being checked.
    const row rows[] = {
        {"average", -2, false, 15},  // okay -2: neither good nor bad
        {"good", 0, true, 15},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        for (int i = 0; i < 50; i++) {
            object_entry o;
            fill_object_from_kind(&o, 1);
            level_rating = 0;
            roll_object_magic(&o, depth, r.okay, r.good, false);
            ASSERT_EQ(level_rating, r.rating);
        }
    }
    const magic_chances c = magic_roll_chances(tval.dragon_armor, depth, 1, false);
    for (uint32_t seed : bad_roll_seeds(c.good, 50)) {
        object_entry o;
        fill_object_from_kind(&o, 1);
        level_rating = 0;
        rng_quick_mode = 1;
        rng_quick_state = seed;
        roll_object_magic(&o, depth, 1, false, false);
        rng_quick_mode = 0;
        // Negative armour proves that the bad branch was taken; only then does a rating of 0 say
        // anything about it.
        ASSERT_LT(o.to_armor, 0);
        ASSERT_EQ(level_rating, 0);
    }
}

class PowerZeroTest : public creation_test {
protected:
    content_fixture content{4};
};

TEST_F(PowerZeroTest, WeaponsGetNothingArmourMayStillBeCursedInSecret) {
    object_kind& sword = content.kind(1, "& Sword~", tval.sword, 5);
    sword.dice_count = 2;
    sword.dice_sides = 5;
    // A starting skill of 1 shows that the step leaves the value alone; with 0, a step that
    // cleared it would go unnoticed.
    sword.to_skill = 1;
    object_kind& shield = content.kind(2, "& Shield~", tval.shield, 3);
    shield.base_armor = 8;
    object_depth = 50;
    int hidden = 0;
    for (int i = 0; i < 6000; i++) {
        object_entry o;
        fill_object_from_kind(&o, 1);
        roll_object_magic(&o, 50, -2, false, false);  // neither good nor bad: power 0
        ASSERT_EQ(o.to_skill, 1);
        ASSERT_EQ(o.to_deadliness, 0);
        ASSERT_EQ(o.dice_count, 2);
        ASSERT_EQ(o.dice_sides, 5);
        ASSERT_EQ(o.flags3 & object_flags3.HIDDEN_CURSE, 0u);
        ASSERT_EQ(o.flags1 & object_flags1.PERFECT_BALANCE, 0u);

        fill_object_from_kind(&o, 2);
        roll_object_magic(&o, 50, -2, false, false);
        ASSERT_EQ(o.to_armor, 0);
        if (o.flags3 & object_flags3.HIDDEN_CURSE) hidden++;
    }
    // At one in 200, 6000 shields give about 30 hidden curses, so the limits leave wide room on
    // both sides.
    EXPECT_GT(hidden, 5);  // one in 200
    EXPECT_LT(hidden, 80);
}

class RerollTest : public creation_test {
protected:
    content_fixture content{4};
};

TEST_F(RerollTest, GivesUpAfterItsTriesLeavingTheObjectButItsHiddenCurse) {
    object_kind& k = content.kind(1, "& Blade~ of Doom", tval.sword, 9);
    k.flags3 = object_flags3.HEAVY_CURSE;  // every re-roll has it
    k.dice_count = 2;
    k.dice_sides = 5;
    object_entry o;
    fill_object_from_kind(&o, 1);
    // Quantity and skill are set to values the kind does not give, so an attempt that had refilled
    // the object and not restored it would show in the byte comparison below.
    o.quantity = 3;
    o.to_skill = 4;
    o.flags3 |= object_flags3.HIDDEN_CURSE;
    object_entry expected = o;
    expected.flags3 &= ~object_flags3.HIDDEN_CURSE;
    // The mode is compared before and after because the failing path has to put it back just as
    // the successful one does.
    const uint8_t mode = magic_roll_mode;
    EXPECT_EQ(reroll_cursed_version(&o), 0);
    EXPECT_EQ(std::memcmp(&o, &expected, sizeof o), 0);
    EXPECT_EQ(magic_roll_mode, mode);
}

TEST_F(RerollTest, KeepsTheQuantityAndAWeaponsDice) {
    object_kind& k = content.kind(1, "& Blade~", tval.sword, 9);
    k.dice_count = 2;
    k.dice_sides = 5;
    player->deepest_level = 30;
    // Without a cursed ego, a blade whose bonuses fell is cursed only by the
    // percentile chance of the depth objects are made for.
    object_depth = 30;
    object_entry o;
    fill_object_from_kind(&o, 1);
    o.quantity = 5;
    // Dice of 3d7 differ from the kind's 2d5, so keeping them can be told from filling them in
    // anew.
    o.dice_count = 3;
    o.dice_sides = 7;
    o.flags3 |= object_flags3.HIDDEN_CURSE;
    ASSERT_EQ(reroll_cursed_version(&o), 1);
    EXPECT_EQ(o.quantity, 5);
    EXPECT_EQ(o.dice_count, 3);
    EXPECT_EQ(o.dice_sides, 7);
    EXPECT_TRUE(o.flags3 & object_flags3.LIGHT_CURSE);
    EXPECT_FALSE(o.flags3 & object_flags3.HIDDEN_CURSE);
    EXPECT_EQ(magic_roll_mode, 0);
}

class CreateTest : public creation_test {
protected:
    content_fixture content{6};
};

TEST_F(CreateTest, NoKindLeavesTheObjectUntouchedAndFiltersArePutBack) {
    content.kind(1, "& Sword~", tval.sword, 1).alloc_chance[0] = 100;
    object_entry o;
    clear_object_entry(&o);
    // The 77 serves as a marker: a call that cleared or filled the object before finding a kind
    // would lose it. The table holds only a sword while a ring is required, so nothing can be
    // found.
    o.pval1 = 77;
    required_object_type = tval.ring;
    EXPECT_EQ(create_object_for_depth(&o, false, false, true), 0);
    EXPECT_EQ(o.pval1, 77);
    EXPECT_EQ(o.k_idx, 0);
    EXPECT_EQ(kind_filter_hook, nullptr);
    // The allowed table must be open again as well as the hook; otherwise later requests without a
    // filter would still refuse the sword.
    EXPECT_EQ(kind_allowed[1], 1);
    // Good requests filter by worth and put the filter back too.
    required_object_type = 0;
    EXPECT_EQ(create_object_for_depth(&o, true, false, false), 1);
    EXPECT_EQ(kind_filter_hook, nullptr);
}

TEST_F(CreateTest, StacksOfPotionsAreScaledDownBelowTheirDepth) {
    object_kind& potion = content.kind(1, "& Potion~ of Water", tval.potion, 10);
    potion.alloc_chance[0] = 100;
    potion.level = 30;
    // A stack chance of 100 with ten one-sided dice makes the raw stack exactly 10, so any other
    // quantity must come from the scaling.
    potion.stack_chance = 100;
    potion.stack_dice_count = 10;
    potion.stack_dice_sides = 1;
    object_kind& arrow = content.kind(2, "& Arrow~", tval.arrow, 1);
    arrow.alloc_chance[0] = 100;
    arrow.level = 30;
    arrow.stack_chance = 100;
    arrow.stack_dice_count = 10;
    arrow.stack_dice_sides = 1;
    object_depth = 0;
    int potions = 0;
    int total = 0;
    for (int i = 0; i < 400; i++) {
        object_entry o;
        ASSERT_EQ(create_object_for_depth(&o, false, false, false), 1);
        ASSERT_GE(o.quantity, 1);
        if (o.tval == tval.arrow) {
            EXPECT_EQ(o.quantity, 10);  // only potions, scrolls and food are scaled
        } else {
            potions++;
            total += o.quantity;
        }
    }
    ASSERT_GT(potions, 0);
    EXPECT_LT(total / static_cast<double>(potions), 4.0);  // ten, scaled for depth 0 of 40
    // Depth 45 is past the 40 at which the scaling ends, so potions now keep their full ten.
    object_depth = 45;
    for (int i = 0; i < 100; i++) {
        object_entry o;
        ASSERT_EQ(create_object_for_depth(&o, false, false, false), 1);
        if (o.tval == tval.potion) {
            EXPECT_EQ(o.quantity, 10);
        }
    }
}

TEST_F(CreateTest, OutOfDepthObjectsRaiseTheRatingOnlyWhileBuilding) {
    object_kind& k = content.kind(1, "Nothing", tval.amulet, 50);
    k.alloc_chance[0] = 100;
    k.level = 40;
    k.cost = 100;
    player->dungeon_level = 10;
    object_depth = 10;
    level_is_live = 1;
    level_rating = 0;
    object_entry o;
    ASSERT_EQ(create_object_for_depth(&o, false, false, false), 1);
    EXPECT_EQ(level_rating, 0);
    level_is_live = 0;
    int raised = 0;
    // The rating rises by how far the kind's level exceeds the depth, 40 - 10 = 30. It is cleared
    // before each object so the amounts do not add up. Cursed results are passed over, and the
    // count below makes sure that at least one object was actually checked.
    for (int i = 0; i < 20; i++) {
        level_rating = 0;
        ASSERT_EQ(create_object_for_depth(&o, false, false, false), 1);
        if (!(o.flags3 & object_flags3.LIGHT_CURSE)) {
            EXPECT_EQ(level_rating, 30);
            raised++;
        }
    }
    EXPECT_GT(raised, 0);
    // With the creation notes asked for, the remarkable object is named.
    player->score_flags = score_flags.note_objects;
    // The loop stops at the first uncursed object, so that its note is still the newest message
    // when the log is read. The name expected there has "Amulet of" added to the kind's bare
    // "Nothing".
    for (int i = 0; i < 20; i++) {
        ASSERT_EQ(create_object_for_depth(&o, false, false, false), 1);
        if (!(o.flags3 & object_flags3.LIGHT_CURSE)) break;
    }
    EXPECT_EQ(newest_messages(1), std::vector<std::string>{"Object (Amulet of Nothing)"});
}

}  // namespace
