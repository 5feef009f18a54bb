// Property costs and type budgets of artifacts, and the essence table.

#include <gtest/gtest.h>

#include "objects/essences.h"
#include "objects/random_artifacts.h"
#include "creation_fixture.h"

namespace {

// Checks three lookups against tables of expected answers: the price of an artifact property at a
// pval, the budget an artifact gets from its type, and the kind and percent that belong to an
// essence. The price tests pass plain numbers and need no content. The budget test writes record 5
// first and reads the answer both from the return value and from a global. The essence lookup
// answers through its return value and two pointers.
TEST(ArtifactPropertyCost, TableOfProperties) {
    struct row {
        int property;
        int pval;
        int want;
    };
    // A want of 0 is a property that exists and is free, such as 58, while -1 means the number has
    // no property. Division drops the fraction: STR at 2 is 1500 / 7 = 214, and at -2 it is -214.
    // SPEED at 40 would come to 2500 * 1640 / 40 = 102500, so the price stops at 30000.
    const row rows[] = {
        // Pval properties: their price at the pval, divided.
        {0, 2, 250 * (2 + 4) / 7},             // STR
        {5, 3, 150 * (3 + 9) / 7},             // CHR
        {8, 2, (300 * 2 + 200 * 4) / 7},       // STEALTH
        {12, 4, 2500 * (4 + 16) / 40},         // SPEED
        {18, 2, 25 * 16 / 7},                  // LIGHT
        {20, 1, 2000 * 2 / 7},                 // BLOWS
        {21, 2, 2000 * 6 / 10},                // SHOTS
        {22, 1, 3500 * 2 / 10},                // MIGHT
        {0, -2, -(250 * 6 / 7)},               // a penalty prices negative
        {12, 40, 30000},                       // held within the 16-bit range
        {12, -40, -30000},
        // Flags.
        {32, 0, 250}, {37, 0, 50}, {44, 0, 250}, {48, 0, 800}, {56, 0, 1200}, {58, 0, 0},
        {60, 0, 350}, {61, 0, 600}, {64, 0, 2750}, {66, 0, 3000}, {72, 0, 900}, {83, 0, 750},
        {92, 0, 150}, {94, 0, 120}, {100, 0, 2600}, {103, 0, 1100}, {115, 0, 500}, {127, 0, 0},
        // No such property.
        {6, 3, -1}, {19, 1, -1}, {23, 1, -1}, {38, 0, -1}, {84, 0, -1}, {113, 0, -1}, {128, 0, -1},
        {160, 0, -1}, {-1, 0, -1},
    };
    for (const row& r : rows) EXPECT_EQ(artifact_property_cost(r.property, r.pval), r.want) << "property " << r.property;
}

TEST(ArtifactBudget, ByTypeAndThrowing) {
    content_fixture content{4, 16};
    struct row {
        int tval;
        uint32_t flags1;
        int want;
    };
    // THROWING lowers 8000 to 4800 for the sword and the polearm, but leaves body armour at 8000.
    const row rows[] = {
        {tval.arrow, 0, 2000},  {tval.digging, 0, 3500}, {tval.crossbow, 0, 3500}, {tval.boots, 0, 4000},
        {tval.cloak, 0, 4500},  {tval.gloves, 0, 5000},  {tval.shield, 0, 6000},   {tval.sword, 0, 8000},
        {tval.sword, object_flags1.THROWING, 4800},      {tval.polearm, object_flags1.THROWING, 4800},
        {tval.helm, 0, 8000},   {tval.hard_armor, object_flags1.THROWING, 8000},
    };
    for (const row& r : rows) {
        content.artifact(5, "x", r.tval, 1).flags1 = r.flags1;
        // Cleared for each row, so a budget left by the row before cannot pass for this one.
        artifact_type_budget = 0;
        EXPECT_EQ(set_artifact_budget_for_type(5), r.want) << "tval " << r.tval;
        EXPECT_EQ(artifact_type_budget, r.want);
    }
}

TEST(EssenceProjection, KindsAndPercents) {
    struct row {
        int essence;
        int kind;
        int percent;
    };
    const row rows[] = {{0, 8, 115},  {2, 10, 125}, {5, 21, 100}, {8, 31, 80},  {9, 40, 90},
                        {12, 44, 80}, {14, 88, 80}, {16, 130, 60}, {17, 132, 60}, {18, 54, 60},
                        {19, 7, 80},  {22, 7, 80}};
    for (const row& r : rows) {
        int percent = 0;
        int essence = r.essence;
        EXPECT_EQ(essence_projection(&percent, &essence), r.kind) << r.essence;
        EXPECT_EQ(percent, r.percent) << r.essence;
        EXPECT_EQ(essence, r.essence);
    }
    // No essence chosen yet: nothing until the player can be asked.
    for (int none : {23, -1}) {
        // The 55 shows that a failed lookup leaves the caller's percent alone.
        int percent = 55;
        int essence = none;
        EXPECT_EQ(essence_projection(&percent, &essence), -1);
        EXPECT_EQ(percent, 55);
    }
}

}  // namespace
