// A sweep of object creation over the shipped content: every depth, plain,
// good, great and typed requests for every type that has kinds.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "creation_fixture.h"

namespace {

// Runs creation on the real object tables. Creating an artifact marks it in the global list, so
// that list is copied before each test and put back afterwards.
class ShippedCreationTest : public creation_test {
protected:
    std::vector<artifact_record> saved_artifacts;
    void SetUp() override {
        // The content must be loaded before the copy is taken, as both the list and its size limit
        // are read from it.
        load_shipped_content();
        creation_test::SetUp();
        saved_artifacts.assign(artifact_list, artifact_list + size_limits.artifacts);
    }
    void TearDown() override {
        // Put back before the base class tears down, while the list is still in place.
        std::copy(saved_artifacts.begin(), saved_artifacts.end(), artifact_list);
        creation_test::TearDown();
    }
};

TEST_F(ShippedCreationTest, HundredThousandObjectsAreSound) {
    std::set<int> types;
    // Starts at 1, leaving out index 0, and skips entries without a name, so each type collected
    // has at least one real kind.
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (object_kind_list[k].name) types.insert(object_kind_list[k].tval);
    }
    const std::vector<int> typed(types.begin(), types.end());
    ASSERT_GT(typed.size(), 20u);

    std::map<int, int> artifacts_made;
    std::map<int, int> made_by_type;
    int made = 0;
    int typed_asked = 0;
    for (int i = 0; i < 100000; i++) {
        // The depth runs through 0 to 127 while the request stays fixed, then the request moves
        // on: 0 plain, 1 good, 2 great, 3 typed. One full round takes 512 objects; i = 300 gives
        // depth 44 and request 2.
        const int depth = i % 128;
        const int request = (i / 128) % 4;
        object_depth = static_cast<int16_t>(depth);
        player->dungeon_level = static_cast<int16_t>(depth);
        player->deepest_level = static_cast<int16_t>(depth);
        // Depth has the same parity as i, so odd depths run with a live level and even ones
        // without.
        level_is_live = (i & 1) ? 1 : 0;
        if (request == 3) {
            // The index grows once per round of 512, so one type is asked for at all 128 depths
            // before the next has its turn.
            required_object_type = static_cast<uint8_t>(typed[(i / 512) % typed.size()]);
            typed_asked++;
        }
        object_entry o;
        clear_object_entry(&o);
        const int ok = create_object_for_depth(&o, request == 1 || request == 2, request == 2, request == 3);
        // Cleared at once, before the failure branch can skip ahead, or the plain requests that
        // follow would be limited to this type as well.
        required_object_type = 0;
        if (!ok) {
            ASSERT_EQ(request, 3) << "depth " << depth << ": only a typed request may find no kind";
            continue;
        }
        made++;
        made_by_type[o.tval]++;
        ASSERT_GE(o.quantity, 1) << "kind " << o.k_idx;
        ASSERT_LE(o.quantity, 99) << "kind " << o.k_idx;
        if (o.artifact_idx) {
            // A new map entry starts at 0, so the first copy counts as 1 and a second one fails
            // the assertion.
            ASSERT_EQ(++artifacts_made[o.artifact_idx], 1) << "artifact " << int(o.artifact_idx) << " made twice";
            ASSERT_TRUE(artifact_list[o.artifact_idx].created);
        }
        ASSERT_GE(o.base_value, 0) << "kind " << o.k_idx;
        ASSERT_GE(object_true_price(o), 0);
        const object_kind& kind = object_kind_list[o.k_idx];
        // Artifacts are left out because the comparison is with the dice of the ordinary kind.
        if (!o.artifact_idx && (tval_is_weapon(o.tval) || tval_is_ammo(o.tval))) {
            // Growth saturates: it never wraps into smaller dice.
            ASSERT_GE(o.dice_count, kind.dice_count) << "kind " << o.k_idx;
            ASSERT_GE(o.dice_sides, kind.dice_sides) << "kind " << o.k_idx;
        }
        if (o.tval == tval.light && !o.artifact_idx) {
            ASSERT_TRUE(o.pval2_flags & object_pval_flags.LIGHT);
        }
        char name[256];
        format_object_name(name, sizeof name, &o, 1, 3);
        ASSERT_GT(std::strlen(name), 0u) << "kind " << o.k_idx;
        ASSERT_EQ(std::strstr(name, "(nothing)"), nullptr) << name;
    }
    // Typed requests number 24960 and only they may fail, so this allows fewer than 10000 of them
    // to find nothing.
    EXPECT_GT(made, 90000);
    EXPECT_GT(made_by_type.size(), 20u);
    EXPECT_FALSE(artifacts_made.empty());
    // Creation must not leave a kind filter installed for whoever creates objects next.
    EXPECT_EQ(kind_filter_hook, nullptr);
}

TEST_F(ShippedCreationTest, FewObjectsComeOutCursedAndNoPotions) {
    // Objects made for depth 10 as level building makes them: potions,
    // scrolls and food never curse, and all in all only jewellery, curse
    // flags, cursed egos and the depth's percentile chance on a weapon or an
    // armour whose bonuses fell make a few percent cursed.
    object_depth = 10;
    player->dungeon_level = 10;
    level_is_live = 0;
    int made = 0, cursed = 0, consumables = 0, cursed_consumables = 0;
    for (int i = 0; i < 20000; i++) {
        object_entry o;
        ASSERT_EQ(create_object_for_depth(&o, false, false, false), 1);
        const bool is_cursed = (o.flags3 & object_flags3.LIGHT_CURSE) != 0;
        made++;
        cursed += is_cursed;
        if (o.tval == tval.potion || o.tval == tval.scroll || o.tval == tval.food) {
            consumables++;
            cursed_consumables += is_cursed;
        }
    }
    // Guards the next check, since finding no cursed consumables means little unless many were
    // made.
    ASSERT_GT(consumables, 2000);
    EXPECT_EQ(cursed_consumables, 0);
    // For 20000 objects the cursed ones must number more than 20 and fewer than 1400.
    EXPECT_GT(cursed, made / 1000);
    EXPECT_LT(cursed, made * 7 / 100);
}

TEST_F(ShippedCreationTest, GoldAndBouldersByDepth) {
    for (int depth = 0; depth < 128; depth++) {
        object_depth = static_cast<int16_t>(depth);
        for (int i = 0; i < 40; i++) {
            object_entry o;
            ASSERT_EQ(create_gold_for_depth(&o), 1);
            ASSERT_EQ(o.tval, tval.gold);
            ASSERT_GT(o.pval1, 0);
            ASSERT_LE(o.sval, 11);
        }
    }
    // An index of 0 means that no such kind was found.
    const int boulder = find_kind_quietly(tval.junk, 3);
    ASSERT_NE(boulder, 0);
    int light = 0;
    int heavy = 0;
    // The boulder's depth is passed as an argument, so object_depth, left at 127 by the loop
    // above, is not set again.
    for (int depth : {0, 99}) {
        object_entry o;
        fill_object_from_kind(&o, boulder);
        roll_object_magic(&o, depth, 0, false, false);
        (depth ? heavy : light) = o.weight;
        EXPECT_GT(o.dice_count, 0);
    }
    EXPECT_EQ(light, 10);
    EXPECT_EQ(heavy, 500);
}

}  // namespace
