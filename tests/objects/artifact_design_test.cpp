// Random artifact designs on the test's own records: grants and their
// refusals, the completion loop and its tidying, curses and pruning, and the
// themes by type, roll and budget.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/random.h"
#include "objects/artifact_themes.h"
#include "objects/random_artifacts.h"
#include "creation_fixture.h"

namespace {

// Designs random artifacts on one record of the artifact list and checks each stage: single
// grants, the completion loop, curses, pruning and themes. The stages share global state, above
// all the budget, the theme pvals and the base dice. A test therefore seeds the generator where
// draws matter, calls design to reset the record and that state, adjusts the record, and only then
// runs the stage. A theme spends budget and may leave pvals for completion to grant. Where the
// outcome is random, tests run many seeds and check the possible values or their frequency.
constexpr int A = 5;

// These helpers turn a flag bit into a property number. Pval properties lie below 32, and bit b of
// flag word w is number 32 * w + b, so the first flag word covers 32 to 63.
constexpr int pv(uint32_t bit) { return artifact_pval_property(bit); }
constexpr int p1(uint32_t bit) { return artifact_flag_property(1, bit); }
constexpr int p2(uint32_t bit) { return artifact_flag_property(2, bit); }
constexpr int p3(uint32_t bit) { return artifact_flag_property(3, bit); }

// Short names for the flag tables, which keep the rows below readable.
const auto& F1 = object_flags1;
const auto& F2 = object_flags2;
const auto& F3 = object_flags3;
const auto& PV = object_pval_flags;

// Every field a design writes, for comparing records.
std::string describe(const artifact_record& r) {
    // A refused grant is checked by comparing this text before and after, so a field left out here
    // could change without a test noticing.
    std::ostringstream s;
    // The int{} conversions matter because a stream prints 8-bit integers as characters. std::hex
    // stays in force until std::dec, so each mask switches back before the next decimal value.
    s << "tval " << int{r.tval} << " sval " << int{r.sval} << " hit " << r.to_skill << " dam " << r.to_deadliness
      << " ac " << r.to_armor << " base " << r.base_armor << " dice " << int{r.dice_count} << "d" << int{r.dice_sides}
      << " wt " << r.weight << " cost " << r.cost << " pvals " << r.pval1 << ":" << std::hex << r.pval1_flags << std::dec
      << " " << r.pval2 << ":" << std::hex << r.pval2_flags << std::dec << " " << r.pval3 << ":" << std::hex
      << r.pval3_flags << " flags " << r.flags1 << " " << r.flags2 << " " << r.flags3 << std::dec << " qty "
      << int{r.quantity} << " act " << int{r.activation} << " level " << int{r.level} << " rarity " << int{r.rarity};
    return s.str();
}

// Each test starts from this fixture, and its stages take the index A while its checks read the
// record through the reference that design returns.
class ArtifactDesignTest : public creation_test {
protected:
    content_fixture content{16, 16};

    // A fresh design of the type at index A with the budget, and the state a
    // design starts from.
    artifact_record& design(int tval_of, int sval_of = 1, int32_t budget = 0) {
        // The result refers to the list entry itself, so what a stage does to index A shows
        // through it. Each later call wipes the same entry, so a test must finish checking one
        // design before it asks for the next.
        artifact_record& r = artifact_list[A];
        r = artifact_record{};
        r.tval = static_cast<uint8_t>(tval_of);
        r.sval = static_cast<uint8_t>(sval_of);
        r.quantity = 1;
        // Both budgets start equal, as for a design from which nothing has been spent yet.
        artifact_budget = artifact_initial_budget = budget;
        // A theme leaves pvals here and completion grants them, so a leftover from an earlier
        // design would add powers to this one.
        artifact_theme_pvals = 0;
        // Dice grants take their limits from the base dice, so a test that grants dice sets these
        // to match its record.
        artifact_base_dice_count = 0;
        artifact_base_dice_sides = 0;
        return r;
    }
    static void seed(uint32_t s) {
        // The index goes back to the start along with the new table, so that a seed gives the same
        // draws whatever ran before it.
        rng_index = 0;
        rng_seed_table(s);
    }
};

// ---------------------------------------------------------------------------
// Grants

TEST_F(ArtifactDesignTest, GrantsOnFixtureDesigns) {
    // One grant per row. before prepares the record, amount is what the grant is asked for, and
    // want_budget is what must remain. For a pval that is already in a slot, an amount of 0 asks
    // for a raise by one and any other amount names the value to reach.
    struct row {
        const char* what;
        int tval_of;
        std::function<void(artifact_record&)> before;
        bool forced;
        int property;
        int amount;
        int32_t budget;
        int32_t want_budget;
        std::function<void(const artifact_record&)> check;
    };
    // A stronger slay or brand replaces the weaker one and gives back its price: BRAND_FLAME costs
    // 1200 and returns 500, so 2000 becomes 1300. Without the weaker flag nothing comes back.
    const row rows[] = {
        {"KILL_DRAGON on SLAY_DRAGON costs 800 and refunds 500", tval.sword,
         [](artifact_record& r) { r.flags1 = F1.SLAY_DRAGON; }, false, p1(F1.KILL_DRAGON), 0, 1000, 700,
         [](const artifact_record& r) { EXPECT_EQ(r.flags1, F1.KILL_DRAGON); }},
        {"BRAND_FLAME on BRAND_FIRE", tval.sword, [](artifact_record& r) { r.flags1 = F1.BRAND_FIRE; }, false,
         p1(F1.BRAND_FLAME), 0, 2000, 2000 - 1200 + 500, [](const artifact_record& r) { EXPECT_EQ(r.flags1, F1.BRAND_FLAME); }},
        {"BRAND_VENOM on BRAND_POIS", tval.sword, [](artifact_record& r) { r.flags1 = F1.BRAND_POIS; }, false,
         p1(F1.BRAND_VENOM), 0, 2000, 2000 - 1200 + 500, [](const artifact_record& r) { EXPECT_EQ(r.flags1, F1.BRAND_VENOM); }},
        {"KILL_DRAGON alone refunds nothing", tval.sword, [](artifact_record&) {}, false, p1(F1.KILL_DRAGON), 0, 1000,
         200, [](const artifact_record& r) { EXPECT_EQ(r.flags1, F1.KILL_DRAGON); }},
        {"a pval grant of 3 joins pval1 at 4", tval.helm,
         [](artifact_record& r) {
             // The slot holds one value for its whole mask, so a request within one of it adopts
             // that value. INFRA is then priced at 4, not at the 3 asked for: 600 / 7 = 85,
             // leaving 915.
             r.pval1 = 4;
             r.pval1_flags = PV.STEALTH;
         },
         false, pv(PV.INFRA), 3, 1000, 1000 - (50 * 4 + 25 * 16) / 7,
         [](const artifact_record& r) {
             // The slot's own value must not move, since that would change STEALTH too.
             EXPECT_EQ(r.pval1, 4);
             EXPECT_EQ(r.pval1_flags, PV.STEALTH | PV.INFRA);
             EXPECT_EQ(r.pval2, 0);
         }},
        {"an equal pval comes before one off by one", tval.helm,
         [](artifact_record& r) {
             // The request of 4 is one off the first slot and equal to the second. The equal slot
             // wins although it comes later.
             r.pval1 = 3;
             r.pval1_flags = PV.STEALTH;
             r.pval2 = 4;
             r.pval2_flags = PV.AWARENESS;
         },
         false, pv(PV.INFRA), 4, 1000, 1000 - (50 * 4 + 25 * 16) / 7,
         [](const artifact_record& r) {
             EXPECT_EQ(r.pval1_flags, PV.STEALTH);
             EXPECT_EQ(r.pval2_flags, PV.AWARENESS | PV.INFRA);
         }},
        {"another pval takes the first free slot", tval.helm,
         [](artifact_record& r) {
             // The request of 6 is too far from 2 to share the slot, so it opens the second one at
             // its full value for 1200 / 7 = 171.
             r.pval1 = 2;
             r.pval1_flags = PV.STEALTH;
         },
         false, pv(PV.INFRA), 6, 1000, 1000 - (50 * 6 + 25 * 36) / 7,
         [](const artifact_record& r) {
             EXPECT_EQ(r.pval2, 6);
             EXPECT_EQ(r.pval2_flags, PV.INFRA);
         }},
        {"no slot fits: nothing", tval.helm,
         [](artifact_record& r) {
             // With all slots in use, the nearest value is 5 and the request is 8. The grant gives
             // up without charging anything.
             r.pval1 = 1;
             r.pval1_flags = PV.STEALTH;
             r.pval2 = 3;
             r.pval2_flags = PV.AWARENESS;
             r.pval3 = 5;
             r.pval3_flags = PV.SAVE;
         },
         false, pv(PV.INFRA), 8, 1000, 1000,
         [](const artifact_record& r) { EXPECT_EQ(r.pval1_flags | r.pval2_flags | r.pval3_flags, PV.STEALTH | PV.AWARENESS | PV.SAVE); }},
        {"the automatic raise prices the slot's whole mask", tval.helm,
         [](artifact_record& r) {
             // STR cannot rise alone because CON shares its value, so the step from 2 to 3 is paid
             // for both. One stat costs 428 - 214 = 214, two cost 428, and 572 remain.
             r.pval1 = 2;
             r.pval1_flags = PV.STR | PV.CON;
         },
         false, pv(PV.STR), 0, 1000, 1000 - 2 * (250 * 12 / 7 - 250 * 6 / 7),
         [](const artifact_record& r) { EXPECT_EQ(r.pval1, 3); }},
        {"the automatic raise stops at the top", tval.helm,
         [](artifact_record& r) {
             // The top for STR is 6. A raise from there is refused and charges nothing.
             r.pval1 = 6;
             r.pval1_flags = PV.STR;
         },
         false, pv(PV.STR), 0, 5000, 5000, [](const artifact_record& r) { EXPECT_EQ(r.pval1, 6); }},
        {"a given raise must be above the slot", tval.helm,
         [](artifact_record& r) {
             // The amount is a target and not an increment, so asking for 4 at 4 is no raise.
             r.pval1 = 4;
             r.pval1_flags = PV.STR;
         },
         false, pv(PV.STR), 4, 5000, 5000, [](const artifact_record& r) { EXPECT_EQ(r.pval1, 4); }},
        {"a given raise must not pass the top", tval.helm,
         [](artifact_record& r) {
             // A target of 7 is refused whole and not cut down to the top of 6.
             r.pval1 = 4;
             r.pval1_flags = PV.STR;
         },
         false, pv(PV.STR), 7, 5000, 5000, [](const artifact_record& r) { EXPECT_EQ(r.pval1, 4); }},
        {"a given raise", tval.helm,
         [](artifact_record& r) {
             // Only the difference is charged for going from 2 to 5: 1071 - 214 = 857, which
             // leaves 143.
             r.pval1 = 2;
             r.pval1_flags = PV.STR;
         },
         false, pv(PV.STR), 5, 1000, 1000 - (250 * 30 / 7 - 250 * 6 / 7), [](const artifact_record& r) { EXPECT_EQ(r.pval1, 5); }},
        {"an unforced raise short of the difference", tval.helm,
         [](artifact_record& r) {
             // The raise of both stats needs 428 and only 100 are there, so neither the slot nor
             // the budget moves.
             r.pval1 = 2;
             r.pval1_flags = PV.STR | PV.CON;
         },
         false, pv(PV.STR), 0, 100, 100, [](const artifact_record& r) { EXPECT_EQ(r.pval1, 2); }},
        {"a forced raise short of the difference", tval.helm,
         [](artifact_record& r) {
             // The same raise, forced, goes through. It takes the 100 that are left, and the
             // budget ends at 0 instead of going negative.
             r.pval1 = 2;
             r.pval1_flags = PV.STR | PV.CON;
         },
         true, pv(PV.STR), 0, 100, 0, [](const artifact_record& r) { EXPECT_EQ(r.pval1, 3); }},
        {"an unforced flag short of its cost", tval.helm, [](artifact_record&) {}, false, p2(F2.RES_POIS), 0, 899, 899,
         [](const artifact_record& r) { EXPECT_EQ(r.flags2, 0u); }},
        {"a forced flag short of its cost empties the budget", tval.helm, [](artifact_record&) {}, true,
         p2(F2.RES_POIS), 0, 899, 0, [](const artifact_record& r) { EXPECT_EQ(r.flags2, F2.RES_POIS); }},
        {"a flag already there costs nothing", tval.helm, [](artifact_record& r) { r.flags2 = F2.RES_POIS; }, false,
         p2(F2.RES_POIS), 0, 899, 899, [](const artifact_record& r) { EXPECT_EQ(r.flags2, F2.RES_POIS); }},
        {"MIGHT on a launcher of sub-type 29", tval.bow, [](artifact_record& r) { r.sval = 29; }, false,
         pv(PV.MIGHT), 2, 9000, 9000, [](const artifact_record& r) { EXPECT_EQ(r.pval1, 0); }},
        {"MIGHT on another launcher", tval.bow, [](artifact_record& r) { r.sval = 2; }, false, pv(PV.MIGHT), 2, 9000,
         9000 - 3500 * 6 / 10, [](const artifact_record& r) { EXPECT_EQ(r.pval1_flags, PV.MIGHT); }},
        {"SHOTS on a launcher of sub-type 29", tval.bow, [](artifact_record& r) { r.sval = 29; }, false, pv(PV.SHOTS),
         1, 9000, 9000 - 2000 * 2 / 10, [](const artifact_record& r) { EXPECT_EQ(r.pval1_flags, PV.SHOTS); }},
        {"to_armor at 30 a point", tval.helm, [](artifact_record& r) { r.to_armor = 3; }, false,
         ARTIFACT_PROPERTY_TO_ARMOR, 5, 1000, 850, [](const artifact_record& r) { EXPECT_EQ(r.to_armor, 8); }},
        {"to_skill at 30 a point", tval.helm, [](artifact_record&) {}, false, ARTIFACT_PROPERTY_TO_SKILL, 4, 1000, 880,
         [](const artifact_record& r) { EXPECT_EQ(r.to_skill, 4); }},
        {"to_deadliness at 30 a point", tval.helm, [](artifact_record&) {}, false, ARTIFACT_PROPERTY_TO_DEADLINESS, 2,
         1000, 940, [](const artifact_record& r) { EXPECT_EQ(r.to_deadliness, 2); }},
        {"base_armor short of its cost", tval.helm, [](artifact_record&) {}, false, ARTIFACT_PROPERTY_BASE_ARMOR, 5,
         149, 149, [](const artifact_record& r) { EXPECT_EQ(r.base_armor, 0); }},
        {"base_armor forced", tval.helm, [](artifact_record&) {}, true, ARTIFACT_PROPERTY_BASE_ARMOR, 5, 149, 0,
         [](const artifact_record& r) { EXPECT_EQ(r.base_armor, 5); }},
        {"dice at their limits are returned whole", tval.sword,
         [](artifact_record& r) {
             // With base dice of 2d5 the limits are 4 dice and 10 sides. Neither can grow from
             // here, so the points set aside for dice go back to the budget.
             r.dice_count = 4;
             r.dice_sides = 10;
             artifact_base_dice_count = 2;
             artifact_base_dice_sides = 5;
         },
         false, ARTIFACT_PROPERTY_DICE, 1, 3000, 3000,
         [](const artifact_record& r) {
             EXPECT_EQ(r.dice_count, 4);
             EXPECT_EQ(r.dice_sides, 10);
         }},
        {"forced dice on an empty budget: 500 points, none returned", tval.sword,
         [](artifact_record& r) {
             // The 500 points buy two sides for 400. The last 100 are lost, because points that a
             // forced grant made up must not end up in the budget.
             r.dice_count = 2;
             r.dice_sides = 5;
             artifact_base_dice_count = 2;
             artifact_base_dice_sides = 5;
         },
         true, ARTIFACT_PROPERTY_DICE, 3, 0, 0,
         [](const artifact_record& r) {
             // A count costs 600, more than 500; each side 200.
             EXPECT_EQ(r.dice_count, 2);
             EXPECT_EQ(r.dice_sides, 7);
         }},
        {"unforced dice on an empty budget", tval.sword,
         [](artifact_record& r) {
             // Without force, an empty budget supplies no points, so the dice stay as they are.
             r.dice_count = 2;
             r.dice_sides = 5;
             artifact_base_dice_count = 2;
             artifact_base_dice_sides = 5;
         },
         false, ARTIFACT_PROPERTY_DICE, 3, 0, 0,
         [](const artifact_record& r) { EXPECT_EQ(r.dice_sides, 5); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The expected result has to hold whatever the generator draws, so each row runs on
        // several seeds.
        for (uint32_t s : {1u, 2u, 3u}) {
            seed(s);
            artifact_record& d = design(r.tval_of, 1, r.budget);
            // This must come after design, which wipes the record and its state.
            r.before(d);
            grant_artifact_property(r.forced, r.property, r.amount, A);
            EXPECT_EQ(artifact_budget, r.want_budget);
            r.check(d);
        }
    }
}

TEST_F(ArtifactDesignTest, AmmunitionAndThrownDesignsRefuseWhatTheyCannotCarry) {
    // These grants are forced and have ample budget, so a refusal can only come from the kind of
    // item. Force overrides a shortage of points, not these limits.
    const int refused[] = {pv(PV.STR),        pv(PV.STEALTH),      pv(PV.SPEED),     p1(F1.SUST_STR),
                           p1(F1.SUST_CHR),   p1(F1.THROWING),     p2(F2.IM_ACID),   p2(F2.RES_ACID),
                           p2(F2.RES_DISEN),  p3(F3.SLOW_DIGEST),  p3(F3.FEATHER),   p3(F3.REGEN),
                           p3(F3.TELEPATHY),  p3(F3.SEE_INVIS),    p3(F3.FREE_ACT),  p3(F3.HOLD_LIFE),
                           p3(F3.SOULSTEAL),  p3(F3.NOMAGIC),      p3(F3.AGGRAVATE), p3(F3.DRAIN_HP)};
    // These are granted without force at 9000 points, so their acceptance does not depend on the
    // override.
    const int allowed[] = {p1(F1.SLAY_EVIL), p1(F1.BRAND_ACID), p1(F1.RETURNING), p1(F1.VORPAL),
                           p1(F1.PERFECT_BALANCE), p3(F3.LITE), p3(F3.BLESSED), p3(F3.IMPACT)};
    struct base {
        int tval_of;
        uint32_t flags1;
    };
    // An arrow is limited by its type, a sword by its THROWING flag alone. Both must refuse and
    // accept the same lists.
    for (const base& b : {base{tval.arrow, 0}, base{tval.sword, F1.THROWING}}) {
        SCOPED_TRACE(b.tval_of);
        for (int n : refused) {
            artifact_record& d = design(b.tval_of, 1, 9000);
            d.flags1 = b.flags1;
            // Taken after flags1 is set, so that the comparison sees only what the grant changes.
            const std::string before = describe(d);
            grant_artifact_property(true, n, 2, A);
            EXPECT_EQ(describe(d), before) << "property " << n;
            EXPECT_EQ(artifact_budget, 9000) << "property " << n;
        }
        for (int n : allowed) {
            artifact_record& d = design(b.tval_of, 1, 9000);
            d.flags1 = b.flags1;
            grant_artifact_property(false, n, 0, A);
            // The reverse of the property numbering: 32 to 63 is the first word, 64 to 95 the
            // second, and the rest the third. The remainder by 32 is the bit.
            const uint32_t word = n < 64 ? d.flags1 : n < 96 ? d.flags2 : d.flags3;
            EXPECT_TRUE(word & (uint32_t{1} << (n % 32))) << "property " << n;
        }
    }
    // A launcher refuses tunnelling, disarming, devices, mana and THROWING.
    for (int n : {pv(PV.TUNNEL), pv(PV.DISARM), pv(PV.DEVICE), pv(PV.MANA), p1(F1.THROWING)}) {
        // The grant is forced with plenty of budget, so only the launcher's type can stop it.
        artifact_record& d = design(tval.crossbow, 1, 9000);
        const std::string before = describe(d);
        grant_artifact_property(true, n, 2, A);
        EXPECT_EQ(describe(d), before) << "property " << n;
    }
}

TEST_F(ArtifactDesignTest, NumbersThatAreNoPropertyChangeNothing) {
    // The list mixes gaps inside the numbering with numbers below and beyond it, such as -1 and
    // 200.
    for (int n : {-1, 6, 7, 19, 23, 31, 38, 39, 49, 50, 84, 91, 106, 113, 122, 128, 159, 165, 200}) {
        for (bool forced : {false, true}) {
            artifact_record& d = design(tval.sword, 1, 1000);
            // A slot already in use lets the comparison catch a bad number that raises an existing
            // pval as well as one that opens a new slot.
            d.pval1 = 2;
            d.pval1_flags = PV.STR;
            const std::string before = describe(d);
            grant_artifact_property(forced, n, 3, A);
            EXPECT_EQ(describe(d), before) << "property " << n;
            EXPECT_EQ(artifact_budget, 1000) << "property " << n;
        }
    }
}

TEST_F(ArtifactDesignTest, DiceGrowWithinTheirLimits) {
    std::set<std::pair<int, int>> seen;
    // The split between dice and sides is drawn at random. The limits are checked on each seed,
    // and the pairs are collected to show that both can grow.
    for (uint32_t s = 1; s <= 300; s++) {
        seed(s);
        // The budget is far above what dice can absorb, so only the spending limit and the dice
        // limits hold growth back.
        artifact_record& d = design(tval.sword, 1, 100000);
        d.dice_count = 2;
        d.dice_sides = 5;
        artifact_base_dice_count = 2;
        artifact_base_dice_sides = 5;
        grant_artifact_property(false, ARTIFACT_PROPERTY_DICE, 1, A);
        ASSERT_LE(d.dice_count, 4);
        ASSERT_LE(d.dice_sides, 10);
        // At most 2500 points go into dice.
        ASSERT_GE(artifact_budget, 100000 - 2500);
        seen.insert({d.dice_count, d.dice_sides});
    }
    // The set orders pairs by count first, so its last element has the highest count seen.
    EXPECT_GT(seen.rbegin()->first, 2) << "counts never grew";
    bool sides_grew = false;
    // The last pair need not have the most sides, so the sides need a search through the whole
    // set.
    for (const auto& [count, sides] : seen) sides_grew = sides_grew || sides > 5;
    EXPECT_TRUE(sides_grew);
}

TEST_F(ArtifactDesignTest, AStatGrantSustainsTheStatInAboutAThirdOfSeeds) {
    int sustained = 0;
    // A chance of one in three gives about 1000 sustains with a standard deviation near 26. The
    // tolerance of 150 leaves wide room for a harmless change in the order of draws.
    constexpr int seeds = 3000;
    for (uint32_t s = 1; s <= seeds; s++) {
        seed(s);
        artifact_record& d = design(tval.helm, 1, 10000);
        grant_artifact_property(false, pv(PV.CON), 2, A);
        ASSERT_EQ(d.pval1_flags, PV.CON);
        // The sustain may only be the one for the stat granted, and no other flag of this word may
        // appear.
        ASSERT_EQ(d.flags1 & ~F1.SUST_CON, 0u);
        if (d.flags1 & F1.SUST_CON) sustained++;
    }
    EXPECT_NEAR(sustained, seeds / 3, 150);
    // A grant that is refused gives no sustain either.
    for (uint32_t s = 1; s <= 50; s++) {
        seed(s);
        // An unforced grant on an empty budget fails, and the draw for the sustain must not be
        // honoured then.
        artifact_record& d = design(tval.helm, 1, 0);
        grant_artifact_property(false, pv(PV.CON), 2, A);
        EXPECT_EQ(d.flags1, 0u);
        EXPECT_EQ(d.pval1, 0);
    }
}

// ---------------------------------------------------------------------------
// Completion

TEST_F(ArtifactDesignTest, ABudgetOf300RunsTheLoopAnd299DoesNot) {
    // 300 is the smallest budget that enters the loop. The pass counter describes the latest
    // completion only, so the second call must bring it back to 0.
    for (uint32_t s = 1; s <= 20; s++) {
        seed(s);
        design(tval.arrow, 1, 300);
        complete_artifact_powers(A);
        EXPECT_GE(artifact_completion_passes, 1);
        seed(s);
        design(tval.arrow, 1, 299);
        complete_artifact_powers(A);
        EXPECT_EQ(artifact_completion_passes, 0);
        // Points too few for the loop stay in the budget.
        EXPECT_EQ(artifact_budget, 299);
    }
}

TEST_F(ArtifactDesignTest, TidyingRoundsValuesEndingInFourAndOneAndOddValues) {
    // Outcomes and their chances: a remainder of 4 grows on a coin flip, one
    // of 1 shrinks on a coin flip, otherwise an odd value grows in 3 of 4;
    // remainders of negative values are negative (-6 has -1).
    struct row {
        int value;
        std::map<int, double> outcomes;
    };
    // For 11 the remainder by 5 is 1: half the time it drops to 10. Otherwise it is odd and grows
    // in 3 of 4 cases, giving 3/8 for 12 and 1/8 for 11. For 9, half go to 10 at once and 3/8 more
    // through the odd rule, 7/8 in all. A value moves at most once, so 14 can become 15 but not
    // 16.
    const row rows[] = {
        {9, {{10, 7.0 / 8}, {9, 1.0 / 8}}},
        {14, {{15, 0.5}, {14, 0.5}}},
        {11, {{10, 0.5}, {12, 3.0 / 8}, {11, 1.0 / 8}}},
        {16, {{15, 0.5}, {16, 0.5}}},
        {7, {{8, 0.75}, {7, 0.25}}},
        {6, {{5, 0.5}, {6, 0.5}}},
        {8, {{8, 1.0}}},
        {0, {{0, 1.0}}},
        {-6, {{-6, 1.0}}},
        {-4, {{-4, 1.0}}},
        {-1, {{0, 0.75}, {-1, 0.25}}},
        {-9, {{-8, 0.75}, {-9, 0.25}}},
    };
    // At even odds the share over 1200 seeds has a standard deviation of about 0.014, so 0.06
    // allows four of them.
    constexpr int seeds = 1200;
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        // One tally per bonus, because each bonus is tidied with its own draws and must show the
        // same distribution.
        std::map<int, int> counts[3];
        for (uint32_t s = 1; s <= seeds; s++) {
            seed(s);
            // A budget of 0 keeps the buying loop out, so tidying alone moves the values.
            artifact_record& d = design(tval.soft_armor, 1, 0);
            d.to_armor = d.to_skill = d.to_deadliness = static_cast<int16_t>(r.value);
            complete_artifact_powers(A);
            counts[0][d.to_armor]++;
            counts[1][d.to_skill]++;
            counts[2][d.to_deadliness]++;
        }
        for (const auto& field : counts) {
            for (const auto& [value, n] : field) {
                // This check comes first because at() below throws for a value that is not in the
                // map.
                ASSERT_TRUE(r.outcomes.count(value)) << "outcome " << value;
                EXPECT_NEAR(static_cast<double>(n) / seeds, r.outcomes.at(value), 0.06) << "outcome " << value;
            }
        }
    }
}

TEST_F(ArtifactDesignTest, TheFinishAddsTheRestOnlyToPositiveBonuses) {
    // Ammunition that has SLAY_ORC (250) can buy nothing more with 350
    // points (every other power costs 400 or more): the loop ends by adding
    // 350 / 150 to positive bonuses.
    for (uint32_t s = 1; s <= 40; s++) {
        seed(s);
        artifact_record& d = design(tval.bolt, 1, 350);
        d.flags1 = F1.SLAY_ORC;
        // 350 / 150 = 2 raises 10 to 12. Neither number is odd or has a remainder of 1 or 4 by 5,
        // so tidying leaves both alone and the result is exact.
        d.to_skill = 10;
        // A negative bonus gets no share of the rest. It is odd, however, so tidying may still
        // move it from -3 to -2.
        d.to_deadliness = -3;
        complete_artifact_powers(A);
        EXPECT_EQ(d.to_skill, 12);
        EXPECT_TRUE(d.to_deadliness == -3 || d.to_deadliness == -2) << d.to_deadliness;
        // Zero does not count as positive, so armour gains nothing.
        EXPECT_EQ(d.to_armor, 0);
        // The 50 points that the division drops are given up too.
        EXPECT_EQ(artifact_budget, 0);
        EXPECT_EQ(d.flags1, F1.SLAY_ORC);
        EXPECT_EQ(d.flags2 | d.flags3, 0u);
    }
}

TEST_F(ArtifactDesignTest, ThemePvalsAreForcedAndCleared) {
    // With no budget at all, the pvals can arrive only by force.
    artifact_record& d = design(tval.soft_armor, 1, 0);
    artifact_theme_pvals = PV.STEALTH | PV.INFRA;
    complete_artifact_powers(A);
    // Clearing the mask keeps a second completion from granting the same theme again.
    EXPECT_EQ(artifact_theme_pvals, 0u);
    // The slots are joined because the draw decides the values, and with them whether both pvals
    // share a slot.
    EXPECT_EQ((d.pval1_flags | d.pval2_flags | d.pval3_flags) & (PV.STEALTH | PV.INFRA), PV.STEALTH | PV.INFRA);
    EXPECT_GE(d.pval1, 1);
    EXPECT_EQ(artifact_budget, 0);
}

TEST_F(ArtifactDesignTest, ADesignThatCanBuyNothingMoreStillEnds) {
    // Every power a gauntlet's loop could afford is already there.
    artifact_record& d = design(tval.gloves, 1, 600);
    // The budget of 600 does enter the loop. The record is then filled so that each purchase finds
    // its power already present, which would trap a loop that waited for a successful one.
    d.flags1 = 0x3f;  // the six sustains
    d.flags2 = 0xffff0u | F2.IM_ACID | F2.IM_ELEC | F2.IM_FIRE | F2.IM_COLD;
    d.flags3 = F3.SLOW_DIGEST | F3.FEATHER | F3.LITE | F3.REGEN | F3.SEE_INVIS | F3.FREE_ACT | F3.HOLD_LIFE |
               F3.TELEPATHY;
    // The first mask sets the bits of all pval properties from 0 to 22, and the other two slots
    // are occupied, so no new pval finds room.
    d.pval1 = 9;
    d.pval1_flags = 0x7fffff;
    d.pval2 = 8;
    d.pval2_flags = 1;
    d.pval3 = 7;
    d.pval3_flags = 1;
    d.base_armor = 1;
    complete_artifact_powers(A);
    // The points are used up although there was nothing to buy and no positive bonus to put them
    // in.
    EXPECT_EQ(artifact_budget, 0);
    // Shows that the loop was entered and ended by itself, and was not skipped.
    EXPECT_GT(artifact_completion_passes, 0);
}

// ---------------------------------------------------------------------------
// Curses and pruning

TEST_F(ArtifactDesignTest, CurseStepsAndTheirCosts) {
    struct row {
        const char* what;
        int tval_of;
        int kind;
        std::function<void(artifact_record&)> before;
        std::function<void(const artifact_record&)> check;
    };
    // The penalties that replace a bonus outright: even values from -12 to -24, unrelated to the
    // size of the old bonus.
    const std::set<int> harsh = {-12, -14, -16, -18, -20, -22, -24};
    const row rows[] = {
        {"bonus curse of a weapon", tval.sword, 1,
         [](artifact_record& r) {
             // to_skill is hit on each seed and to_deadliness only on some. Each hit takes 2500
             // from the cost, so 20000 becomes 17500 or 15000.
             r.to_skill = 10;
             r.to_deadliness = 8;
             r.cost = 20000;
         },
         [&](const artifact_record& r) {
             EXPECT_TRUE(harsh.count(r.to_skill)) << r.to_skill;
             if (r.to_deadliness == 8) {
                 EXPECT_EQ(r.cost, 17500);
             } else {
                 EXPECT_TRUE(harsh.count(r.to_deadliness)) << r.to_deadliness;
                 EXPECT_EQ(r.cost, 15000);
             }
         }},
        {"bonus curse of other types negates", tval.shield, 1,
         [](artifact_record& r) {
             // Outside weapons an existing bonus changes sign, 3 to -3, for 2500. A bonus of 0 has
             // nothing to turn and costs nothing.
             r.to_skill = 3;
             r.cost = 20000;
         },
         [](const artifact_record& r) {
             EXPECT_EQ(r.to_skill, -3);
             EXPECT_EQ(r.to_deadliness, 0);
             EXPECT_EQ(r.cost, 17500);
         }},
        {"bonus curse of bare armour", tval.shield, 1, [](artifact_record& r) { r.cost = 20000; },
         [](const artifact_record& r) {
             // With no bonus to turn, the curse either passes by or puts the same penalty on both
             // values. The pair then costs 5000.
             EXPECT_EQ(r.to_skill, r.to_deadliness);
             if (r.to_skill == 0) {
                 EXPECT_EQ(r.cost, 20000);
             } else {
                 EXPECT_TRUE(r.to_skill == -10 || r.to_skill == -15 || r.to_skill == -20 || r.to_skill == -25);
                 EXPECT_EQ(r.cost, 15000);
             }
         }},
        {"armour curse of armour", tval.soft_armor, 2,
         [](artifact_record& r) {
             // Armour has two losses: to_armor turns harsh on each seed, and base_armor may drop
             // to 0.
             r.base_armor = 10;
             r.to_armor = 5;
             r.cost = 20000;
         },
         [&](const artifact_record& r) {
             EXPECT_TRUE(harsh.count(r.to_armor)) << r.to_armor;
             EXPECT_TRUE(r.base_armor == 0 || r.base_armor == 10);
             // to_armor is negative here, so adding 200 times its value lowers the cost. At -12
             // the cost is 17600, or 12600 if the base armour is lost as well.
             EXPECT_EQ(r.cost, 20000 - (r.base_armor == 0 ? 5000 : 0) + 200 * r.to_armor);
         }},
        {"armour curse of a weapon", tval.sword, 2, [](artifact_record& r) { r.cost = 20000; },
         [](const artifact_record& r) {
             // A weapon has no armour to lose, so it may escape. Otherwise a penalty of -15 brings
             // the cost to 17000.
             EXPECT_TRUE(r.to_armor == 0 || r.to_armor == -15 || r.to_armor == -20 || r.to_armor == -25);
             EXPECT_EQ(r.cost, 20000 + 200 * r.to_armor);
         }},
        {"pval curse", tval.shield, 3,
         [](artifact_record& r) {
             // 40000 is more than the largest possible fall of 30000, so the floor at 0 cannot
             // hide a wrong sum.
             r.pval1 = 2;
             r.pval1_flags = PV.STR;
             r.pval2 = 3;
             r.pval2_flags = PV.STEALTH;
             r.cost = 40000;
         },
         [](const artifact_record& r) {
             // A pval stays, drops to 0, changes sign, or changes sign and grows fivefold: 2 to
             // -10 and 3 to -15.
             EXPECT_TRUE(r.pval1 == 2 || r.pval1 == 0 || r.pval1 == -2 || r.pval1 == -10) << r.pval1;
             EXPECT_TRUE(r.pval2 == 3 || r.pval2 == 0 || r.pval2 == -3 || r.pval2 == -15) << r.pval2;
             // 20000 is taken once if either pval went negative, and 10000 more if the first one
             // did. A pval that only dropped to 0 takes nothing.
             const int fall = (r.pval1 < 0 || r.pval2 < 0 ? 20000 : 0) + (r.pval1 < 0 ? 10000 : 0);
             EXPECT_EQ(r.cost, 40000 - fall);
             EXPECT_TRUE(r.pval1_flags & PV.STR);
             // Once the first pval is negative, its mask may pick up further stats and speed,
             // which spreads the penalty. The second slot never gains any.
             const uint32_t may_gain = PV.STR | PV.INT | PV.WIS | PV.DEX | PV.CON | PV.CHR | PV.SPEED;
             EXPECT_EQ(r.pval1_flags & ~may_gain, 0u);
             if (r.pval1 >= 0) { EXPECT_EQ(r.pval1_flags, PV.STR); }
             EXPECT_EQ(r.pval2_flags, PV.STEALTH);
         }},
        {"the fourth kind does nothing", tval.sword, 4,
         [](artifact_record& r) {
             // The values are not zero, so a change to either would show.
             r.to_skill = 5;
             r.cost = 100;
         },
         [](const artifact_record& r) {
             EXPECT_EQ(r.to_skill, 5);
             EXPECT_EQ(r.cost, 100);
         }},
        {"costs never fall below 0", tval.sword, 1, [](artifact_record& r) { r.cost = 1000; },
         [](const artifact_record& r) { EXPECT_EQ(r.cost, 0); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (uint32_t s = 1; s <= 200; s++) {
            seed(s);
            artifact_record& d = design(r.tval_of, 1, 0);
            r.before(d);
            // The kind is passed in, so a row tests one step while the seeds vary the draws inside
            // it.
            curse_artifact_step(A, r.kind);
            r.check(d);
            // Stops at the first failing seed, before the remaining ones repeat the same failure.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST_F(ArtifactDesignTest, ACurseMarksTheDesignAndAddsCursesByType) {
    constexpr int seeds = 900;
    int aggravating = 0, unactivated = 0;
    for (uint32_t s = 1; s <= seeds; s++) {
        seed(s);
        artifact_record& d = design(tval.sword, 1, 4000);
        // The curse can take away the activation, which shows only if there was one.
        d.activation = 125;
        curse_random_artifact(A);
        // The light curse is unconditional, and pruning relies on it as the mark that costs a
        // design its BLESSED flag.
        ASSERT_TRUE(d.flags3 & F3.LIGHT_CURSE);
        // 4000 is above every threshold of 2500..3500.
        ASSERT_TRUE(d.flags3 & F3.HEAVY_CURSE);
        ASSERT_GE(d.cost, 0);
        if (d.flags3 & F3.AGGRAVATE) aggravating++;
        if (d.activation == 0) unactivated++;
    }
    // Two in three of 900 seeds is 600, with a standard deviation near 14, so 80 is a generous
    // margin.
    EXPECT_NEAR(aggravating, seeds * 2 / 3, 80);
    EXPECT_NEAR(unactivated, seeds * 2 / 3, 80);
    const uint32_t extra = F3.AGGRAVATE | F3.TELEPORT | F3.SOULSTEAL | F3.NOMAGIC | F3.DRAIN_EXP | F3.DRAIN_HP;
    for (uint32_t s = 1; s <= 200; s++) {
        seed(s);
        // 2000 lies below each of the thresholds, so neither the heavy curse nor AGGRAVATE can
        // appear. low, ammo and boots all name the same record and are checked before the next
        // design replaces it.
        artifact_record& low = design(tval.sword, 1, 2000);
        curse_random_artifact(A);
        EXPECT_FALSE(low.flags3 & (F3.HEAVY_CURSE | F3.AGGRAVATE));
        seed(s);
        // The budget is high enough for the heavy curse, so the absence of the extra curses comes
        // from the type.
        artifact_record& ammo = design(tval.shot, 1, 4000);
        curse_random_artifact(A);
        EXPECT_EQ(ammo.flags3 & extra, 0u);
        EXPECT_TRUE(ammo.flags3 & F3.LIGHT_CURSE);
        seed(s);
        // Boots can be cursed in other ways, but SOULSTEAL is kept off them.
        artifact_record& boots = design(tval.boots, 1, 2000);
        curse_random_artifact(A);
        EXPECT_FALSE(boots.flags3 & F3.SOULSTEAL);
    }
}

TEST_F(ArtifactDesignTest, PruningRules) {
    struct row {
        const char* what;
        std::function<void(artifact_record&)> before;
        std::function<void(const artifact_record&)> check;
    };
    const row rows[] = {
        {"AGGRAVATE takes STEALTH from every mask",
         [](artifact_record& r) {
             // STEALTH sits in the first and third slots, so a rule that looked only at the first
             // would fail.
             r.flags3 = F3.AGGRAVATE;
             r.pval1 = 2;
             r.pval1_flags = PV.STEALTH | PV.STR;
             r.pval3 = 1;
             r.pval3_flags = PV.STEALTH;
         },
         [](const artifact_record& r) {
             // Only the STEALTH bit goes, and STR keeps its place in the shared slot.
             EXPECT_EQ(r.pval1_flags, PV.STR);
             EXPECT_EQ(r.pval3_flags, 0u);
         }},
        {"an immunity takes its resistance",
         [](artifact_record& r) { r.flags2 = F2.IM_FIRE | F2.RES_FIRE | F2.RES_COLD | F2.IM_ACID | F2.RES_ACID; },
         [](const artifact_record& r) { EXPECT_EQ(r.flags2, F2.IM_FIRE | F2.RES_COLD | F2.IM_ACID); }},
        {"a negative pval takes the sustains of its stats",
         [](artifact_record& r) {
             // INT is positive and DEX is in no slot, so both keep their sustains. STR and CON
             // share the negative slot and lose theirs.
             r.pval1 = 2;
             r.pval1_flags = PV.INT;
             r.pval2 = -2;
             r.pval2_flags = PV.STR | PV.CON;
             r.flags1 = F1.SUST_STR | F1.SUST_CON | F1.SUST_DEX | F1.SUST_INT;
         },
         [](const artifact_record& r) { EXPECT_EQ(r.flags1, F1.SUST_DEX | F1.SUST_INT); }},
        {"LIGHT_CURSE takes BLESSED", [](artifact_record& r) { r.flags3 = F3.LIGHT_CURSE | F3.BLESSED; },
         [](const artifact_record& r) { EXPECT_EQ(r.flags3, F3.LIGHT_CURSE); }},
        {"DRAIN_EXP takes HOLD_LIFE", [](artifact_record& r) { r.flags3 = F3.DRAIN_EXP | F3.HOLD_LIFE | F3.REGEN; },
         [](const artifact_record& r) { EXPECT_EQ(r.flags3, F3.DRAIN_EXP | F3.REGEN); }},
        {"nothing to prune", [](artifact_record& r) { r.flags3 = F3.BLESSED | F3.HOLD_LIFE; },
         [](const artifact_record& r) { EXPECT_EQ(r.flags3, F3.BLESSED | F3.HOLD_LIFE); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // No seed is set because pruning follows fixed rules, and each row has one outcome.
        artifact_record& d = design(tval.sword);
        r.before(d);
        prune_artifact_flags(A);
        r.check(d);
    }
}

// ---------------------------------------------------------------------------
// Themes

TEST_F(ArtifactDesignTest, ThemesByTypeRollAndBudget) {
    // Marks a row whose activation is left unchecked.
    constexpr int any = -1;
    struct row {
        const char* what;
        int tval_of;
        int r;
        int32_t budget;
        int32_t want_budget;
        // The pvals a theme leaves for completion. They are neither on the record nor paid for
        // yet, so gloves with DEVICE still have their full 2000.
        uint32_t want_theme;
        uint32_t want_f1, want_f2, want_f3;
        // Bits of the third word that a draw may or may not set, masked out before the comparison.
        uint32_t ignore_f3;
        int want_activation;
        int want_pval1;
        uint32_t want_mask1;
    };
    // Rows sit on both sides of the budget limits. Two forced resistances at 500 each go through
    // on 500 points and leave 0. Speed 5 costs 2500 * 30 / 40 = 1875 and leaves 1125 of 3000.
    // Speed 10 costs 6875, more than 3500, so the budget is lifted to 1000 for the rest of the
    // design.
    const row rows[] = {
        {"melee 62..64 needs 4000", tval.sword, 62, 3999, 3999, 0, 0, 0, 0, 0, 0, 0, 0},
        {"melee 65..67 needs 4000", tval.polearm, 67, 3999, 3999, 0, 0, 0, 0, 0, 0, 0, 0},
        {"melee 62..64 at 4000", tval.sword, 64, 4000, 4000 - 650 - 750, 0, 0, F2.RES_CHAOS | F2.RES_DISEN, 0, 0, 154,
         0, 0},
        {"a forced theme grant on a small budget", tval.hafted, 32, 500, 0, 0, 0, F2.RES_LITE | F2.RES_DARK, 0, 0, 0, 0,
         0},
        {"forced grants on an empty budget", tval.sword, 70, 0, 0, PV.TUNNEL, 0, F2.RES_ACID, 0, F3.IMPACT, any, 0, 0},
        {"boots 0..34 below 3000: no speed, no 161", tval.boots, 34, 2999, 2999, 0, 0, 0, 0, 0, 0, 0, 0},
        {"boots 0..34 at 3000: speed 5", tval.boots, 0, 3000, 3000 - 2500 * 30 / 40, 0, 0, 0, 0, 0, 0, 5, PV.SPEED},
        {"boots 0..34 at 3500: speed 10, budget at least 1000", tval.boots, 20, 3500, 1000, 0, 0, 0, 0, 0, 0, 10,
         PV.SPEED},
        {"gloves 75..79", tval.gloves, 75, 2000, 2000, PV.DEVICE, 0, 0, 0, 0, 0, 0, 0},
        {"helms 57..67 below 2500", tval.helm, 57, 2000, 2000 - 450 - 200 - 250, PV.STR | PV.DEX,
         F1.SUST_STR | F1.SUST_DEX, F2.RES_FEAR, 0, 0, 163, 0, 0},
        {"crowns 90..99", tval.crown, 90, 3000, 3000, 0, 0, 0, 0, 0, 0, 0, 0},
        {"shields 45..54", tval.shield, 45, 2000, 2000 - 500 - 500, 0, 0, F2.RES_LITE | F2.RES_DARK, 0, 0, 0, 0, 0},
        {"cloaks 65..99", tval.cloak, 65, 3000, 3000, 0, 0, 0, 0, 0, 0, 0, 0},
        {"body armour 30..39 needs 5500", tval.soft_armor, 35, 5499, 5499, 0, 0, 0, 0, 0, 0, 0, 0},
        {"launchers above 50", tval.bow, 60, 3000, 3000, 0, 0, 0, 0, 0, 0, 0, 0},
        {"diggers", tval.digging, 10, 3000, 3000, PV.TUNNEL, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(w.what);
        for (uint32_t s = 1; s <= 60; s++) {
            seed(s);
            artifact_record& d = design(w.tval_of, 2, w.budget);
            // The roll picks the theme and is fixed by the row, while the seed drives the other
            // draws. These include the bonus rises, which this test leaves unchecked.
            apply_artifact_theme_roll(A, w.r);
            EXPECT_EQ(artifact_budget, w.want_budget);
            EXPECT_EQ(artifact_theme_pvals, w.want_theme);
            EXPECT_EQ(d.flags1, w.want_f1);
            EXPECT_EQ(d.flags2, w.want_f2);
            EXPECT_EQ(d.flags3 & ~w.ignore_f3, w.want_f3);
            if (w.want_activation != any) { EXPECT_EQ(d.activation, w.want_activation); }
            EXPECT_EQ(d.pval1, w.want_pval1);
            EXPECT_EQ(d.pval1_flags, w.want_mask1);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST_F(ArtifactDesignTest, BonusRisesOfTheThemes) {
    struct row {
        int tval_of;
        int r;
        int32_t budget;
        // A pointer to a member, so one loop can check a different bonus for each row.
        int16_t artifact_record::*field;
        int low, high;
    };
    // Each budget gives a known quotient. For the sword 3999 / 600 = 6, and random(7) yields 0 to
    // 6, so the bonus runs from 10 to 16. For the digger 1300 / 650 = 2 gives 5 to 9. The rolls
    // and budgets are ones whose themes add nothing to these bonuses.
    const row rows[] = {
        // random(7) + budget / 600 + 4 on both hit bonuses of melee weapons.
        {tval.sword, 62, 3999, &artifact_record::to_skill, 10, 16},
        {tval.sword, 62, 3999, &artifact_record::to_deadliness, 10, 16},
        // random(5) + budget / 650 + 3 for diggers.
        {tval.digging, 0, 1300, &artifact_record::to_skill, 5, 9},
        // random(7) + budget / 350 + 4 for launchers.
        {tval.sling, 90, 700, &artifact_record::to_deadliness, 6, 12},
        // Armour: random(6) + budget / 700 + 5 for boots (r 85..99 adds nothing).
        {tval.boots, 90, 2999, &artifact_record::to_armor, 9, 14},
        {tval.cloak, 90, 1200, &artifact_record::to_armor, 7, 12},
        {tval.hard_armor, 99, 1000, &artifact_record::to_armor, 7, 14},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(w.tval_of);
        std::set<int> seen;
        // Both ends of the range must actually occur, which takes many seeds.
        for (uint32_t s = 1; s <= 300; s++) {
            seed(s);
            artifact_record& d = design(w.tval_of, 2, w.budget);
            apply_artifact_theme_roll(A, w.r);
            // The member access w.field binds first, so this reads the field of d that the row
            // names.
            seen.insert(d.*w.field);
        }
        // The set is sorted, so its ends are the smallest and largest bonus. Comparing them
        // exactly catches a range that is too narrow as well as one too wide.
        EXPECT_EQ(*seen.begin(), w.low);
        EXPECT_EQ(*seen.rbegin(), w.high);
    }
}

TEST_F(ArtifactDesignTest, AmmunitionAndThrownWeaponsComeInNumbers) {
    std::set<int> arrows;
    int returning = 0, stacks = 0;
    for (uint32_t s = 1; s <= 300; s++) {
        seed(s);
        artifact_record& ammo = design(tval.arrow, 1, 1500);
        // Over 300 seeds each roll from 0 to 99 comes up three times, so the number of arrows is
        // checked across all of them.
        apply_artifact_theme_roll(A, static_cast<int>(s % 100));
        // Read now, because the next design reuses the same record.
        arrows.insert(ammo.quantity);
        seed(s);
        artifact_record& thrown = design(tval.polearm, 1, 3000);
        thrown.flags1 = F1.THROWING;
        // The record and the base dice must agree, as dice grants measure their growth from the
        // base.
        thrown.dice_count = 1;
        thrown.dice_sides = 6;
        artifact_base_dice_count = 1;
        artifact_base_dice_sides = 6;
        apply_artifact_theme_roll(A, static_cast<int>(s % 100));
        // A returning weapon stays single, while one that does not return comes as a stack of 4 to
        // 6.
        if (thrown.flags1 & F1.RETURNING) {
            EXPECT_EQ(thrown.quantity, 1);
            returning++;
        } else {
            EXPECT_TRUE(thrown.quantity >= 4 && thrown.quantity <= 6) << int{thrown.quantity};
            stacks++;
        }
        // No theme: nothing but the bonuses, the number and the dice.
        EXPECT_EQ(thrown.flags1 & ~(F1.THROWING | F1.RETURNING), 0u);
        EXPECT_EQ(thrown.flags2 | thrown.flags3, 0u);
        EXPECT_EQ(thrown.activation, 0);
        EXPECT_EQ(artifact_theme_pvals, 0u);
    }
    EXPECT_EQ(arrows, (std::set<int>{8, 9, 10, 11, 12}));
    // A third of 300 seeds is 100, with a standard deviation near 8.
    EXPECT_NEAR(returning, 100, 30);
    EXPECT_GT(stacks, 0);
}

TEST_F(ArtifactDesignTest, AHeavyWeaponsWeightChangeMovesTheBudgetTenfold) {
    std::set<int> weights;
    for (uint32_t s = 1; s <= 600; s++) {
        seed(s);
        artifact_record& d = design(tval.digging, 1, 3000);
        d.weight = 120;
        apply_artifact_theme(A);
        // Weight is traded at 10 points a unit: dropping from 120 to 90 leaves 2700, and rising to
        // 150 gives 3300.
        ASSERT_EQ(artifact_budget - 3000, 10 * (d.weight - 120));
        weights.insert(d.weight);
        seed(s);
        artifact_record& light = design(tval.hafted, 1, 3000);
        // At 39 the weapon is too light for the change, so its weight must hold on each seed.
        light.weight = 39;
        apply_artifact_theme(A);
        ASSERT_EQ(light.weight, 39);
    }
    // All three outcomes have to turn up, including the one where the weight stays.
    EXPECT_EQ(weights, (std::set<int>{90, 120, 150}));
}

TEST_F(ArtifactDesignTest, OtherTypesHaveNoTheme) {
    artifact_record& d = design(tval.ring, 1, 3000);
    // A type without a theme is reported by a message and otherwise left alone, so the flags stay
    // empty and the budget stays whole.
    apply_artifact_theme_roll(A, 10);
    EXPECT_EQ(newest_messages(1).at(0), "Error in random artifact generation.  Object kind not recognized.");
    EXPECT_EQ(d.flags1 | d.flags2 | d.flags3, 0u);
    EXPECT_EQ(artifact_budget, 3000);
}

}  // namespace
