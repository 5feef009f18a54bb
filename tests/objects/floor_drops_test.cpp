// Gold, breakage and its messages, the choice of a landing grid, and the
// placing routines of level generation.

#include "objects/floor_drops.h"

#include <gtest/gtest.h>

#include <set>

#include "objects/piles.h"
#include "creation_fixture.h"
#include "world/grids.h"

namespace {

// Gold kinds for the tests below. Kind number and sub-type are the same for each, so a forced kind
// of 3 can be checked as sub-type 3.
class GoldTest : public creation_test {
protected:
    content_fixture content{24};
    void SetUp() override {
        creation_test::SetUp();
        // Coins 1..11 by level; sub-type 2 costs nothing and is never made.
        for (int s = 1; s <= 11; s++) {
            object_kind& k = content.kind(s, "copper", tval.gold, s);
            // Levels run 0, 3, 6 up to 30 and costs 20, 40 up to 220, so depths 0, 10 and 40 put
            // different coins within reach.
            k.level = static_cast<uint8_t>(3 * (s - 1));
            k.cost = 20 * s;
        }
        // Has to follow the loop, which has just given kind 2 a cost of 40.
        object_kind_list[2].cost = 0;
        // Below one step of 500 on purpose: the amount must still come out as at least a whole
        // step.
        content.kind(16, "sapphires", tval.gold, 16).cost = 400;
        content.kind(17, "rubies", tval.gold, 17).cost = 2000;
        content.kind(18, "emeralds", tval.gold, 18).cost = 7000;
        content.kind(19, "diamonds", tval.gold, 19).cost = 9000;
    }
};

TEST_F(GoldTest, ForcedKindsAndTheWalkByDepth) {
    // A nonzero forced kind replaces the draw by depth. Kind 3 costs 3 x 20 = 60, and the amount
    // has to lie between half the cost and the full cost, 30 to 60.
    forced_coin_kind = 3;
    for (int i = 0; i < 200; i++) {
        object_entry o;
        ASSERT_EQ(create_gold_for_depth(&o), 1);
        ASSERT_EQ(o.sval, 3);
        EXPECT_GE(o.pval1, 30);
        EXPECT_LE(o.pval1, 60);
    }
    // 0 hands the choice back to the draw. The variable is global, so the 3 from above would
    // otherwise decide the whole loop below.
    forced_coin_kind = 0;
    std::set<int> svals;
    for (int depth : {0, 10, 40}) {
        object_depth = static_cast<int16_t>(depth);
        for (int i = 0; i < 500; i++) {
            object_entry o;
            ASSERT_EQ(create_gold_for_depth(&o), 1);
            svals.insert(o.sval);
            // Kind 2 has a fitting level but no cost, and that alone must keep it out of all 1500
            // draws.
            EXPECT_NE(o.sval, 2);
        }
    }
    // At least six different sub-types over the three depths; a walk stuck near one coin would
    // fail here.
    EXPECT_GT(svals.size(), 5u);
    // A missing coin kind gives nothing.
    forced_coin_kind = 14;
    // SetUp defines kinds 1 to 11 and 16 to 19, so 14 is an empty slot. The call must report 0
    // instead of making gold of a blank kind.
    object_entry o;
    EXPECT_EQ(create_gold_for_depth(&o), 0);
}

TEST_F(GoldTest, SpecialCoinsAreWholeStepsOfFiveHundred) {
    std::set<int> svals;
    for (int depth : {0, 1, 30, 127}) {
        object_depth = static_cast<int16_t>(depth);
        // 0 goes through create_coins_of_type, the others through create_gold_for_depth, and both
        // have to obey the same rules on the amount. Kind 18 is left out here, so it can only turn
        // up by the draw.
        for (int forced : {0, 16, 17, 19}) {
            forced_coin_kind = static_cast<int16_t>(forced);
            for (int i = 0; i < 200; i++) {
                object_entry o;
                // Without a forced kind the sub-type is drawn.
                ASSERT_EQ(forced ? create_gold_for_depth(&o) : create_coins_of_type(&o), 1);
                svals.insert(o.sval);
                if (forced) {
                    EXPECT_EQ(o.sval, forced);
                }
                EXPECT_EQ(o.pval1 % SPECIAL_COIN_STEP, 0) << o.pval1;
                EXPECT_GE(o.pval1, SPECIAL_COIN_STEP);  // the 400 sapphires too
                // The cap matters for the costly kinds at depth 127; together with the check on
                // the remainder it leaves only whole steps from one step up to the maximum.
                EXPECT_LE(o.pval1, SPECIAL_COIN_MAX);
            }
        }
    }
    // Exact equality shows two things: the unforced draw reaches 18, and it never strays to the
    // ordinary coins 1 to 11.
    EXPECT_EQ(svals, (std::set<int>{16, 17, 18, 19}));
}

// Objects that break or shatter when dropped. A counting function stands in for the potion effect,
// so the tests see whether and where it was called without any effect on the level.
class BreakageTest : public creation_test {
protected:
    content_fixture content{8, 8, 4};
    // Static because the hook is a plain function and has no fixture object to write to.
    static int smashes;
    static int smash_y;
    // Checks the caller's side of the hook as well: the source must be 0 and the object a potion.
    // A flask that reached the hook would therefore fail the test.
    static bool count_smash(int who, int y, int, const object_entry* potion) {
        EXPECT_EQ(who, 0);
        EXPECT_EQ(potion->tval, tval.potion);
        smash_y = y;
        smashes++;
        return false;
    }
    void SetUp() override {
        creation_test::SetUp();
        // Statics outlive a single test, so the count has to start from 0 each time.
        smashes = 0;
        potion_smash_hook = count_smash;
    }
    void TearDown() override {
        // The hook is global too; left in place it would go on counting in tests of other
        // fixtures.
        potion_smash_hook = nullptr;
        creation_test::TearDown();
    }
    // The quantity is set after the fill, which writes the object from its kind.
    object_entry of_kind(int k, int quantity) {
        object_entry o;
        fill_object_from_kind(&o, k);
        o.quantity = static_cast<uint8_t>(quantity);
        return o;
    }
};
int BreakageTest::smashes = 0;
int BreakageTest::smash_y = 0;

TEST_F(BreakageTest, EveryRowOfTheTable) {
    struct row {
        int tval;
        int sval;
        int base_armor;
        uint32_t flags1;
        int ego;
        int want;
    };
    // Most rows start from a base for the type and lose something for base armour. Weapons, wands
    // and the like lose it in full, 10 - 3 = 7 for the hafted weapon; helms and chests lose half,
    // 5 - 4 / 2 = 3. Junk of sub-type 4 ignores its 30 armour and stays at 40. An ego lowers
    // ammunition further: the arrow with 3 armour goes from 26 to 17.
    const row rows[] = {
        {tval.junk, 3, 0, 0, 0, 2},
        {tval.junk, 4, 30, 0, 0, 40},
        {tval.skeleton, 1, 0, 0, 0, 40},
        {tval.parchment, 1, 0, 0, 0, 40},
        {tval.light, 1, 0, 0, 0, 40},
        {tval.scroll, 1, 0, 0, 0, 40},
        {tval.food, 1, 0, 0, 0, 40},
        {tval.sword, 1, 0, 0, 0, 10},
        {tval.hafted, 1, 3, 0, 0, 7},
        {tval.polearm, 1, 0, object_flags1.PERFECT_BALANCE, 0, 0},
        {tval.spike, 1, 0, 0, 0, 10},
        {tval.digging, 1, 12, 0, 0, 0},  // 10 - 12 is held at 0
        {tval.bow, 1, 0, 0, 0, 10},
        {tval.staff, 1, 0, 0, 0, 10},
        {tval.wand, 1, 4, 0, 0, 6},
        {tval.component, 1, 0, 0, 0, 0},
        {tval.boots, 1, 0, 0, 0, 0},
        {tval.gloves, 1, 0, 0, 0, 0},
        {tval.cloak, 1, 0, 0, 0, 0},
        {tval.soft_armor, 1, 0, 0, 0, 0},
        {tval.hard_armor, 1, 0, 0, 0, 0},
        {tval.dragon_armor, 1, 0, 0, 0, 0},
        {tval.ring, 1, 0, 0, 0, 0},
        {tval.rod, 1, 0, 0, 0, 0},
        {tval.bottle, 1, 0, 0, 0, 100},
        {tval.potion, 1, 0, 0, 0, 100},
        {tval.flask, 1, 0, 0, 0, 100},
        {tval.shot, 1, 2, 0, 0, 18},
        {tval.shot, 1, 2, 0, 1, 13},
        {tval.bolt, 1, 0, 0, 0, 20},
        {tval.arrow, 1, 0, 0, 0, 30},
        {tval.arrow, 1, 3, 0, 0, 26},
        {tval.arrow, 1, 3, 0, 1, 17},
        {tval.helm, 1, 4, 0, 0, 3},
        {tval.amulet, 1, 0, 0, 0, 5},
        {tval.chest, 1, 20, 0, 0, 0},  // 5 - 10 is held at 0
    };
    content.kind(1, "& Thing~", 0, 0);
    for (const row& r : rows) {
        object_kind& k = content.kind(1, "& Thing~", r.tval, r.sval);
        // Assigned for every row, so the perfect balance of the polearm cannot linger in the rows
        // after it.
        k.flags1 = r.flags1;
        object_entry o = of_kind(1, 1);
        // Armour and ego belong to the single object, not to the kind, and are set once the fill
        // is done so that it cannot overwrite them.
        o.base_armor = static_cast<int16_t>(r.base_armor);
        o.ego_idx = static_cast<uint8_t>(r.ego);
        EXPECT_EQ(object_break_percent(o), r.want) << "tval " << r.tval << " sval " << r.sval;
    }
    // Throwing weapons break now and then; artifacts never.
    content.kind(1, "& Dagger~", tval.sword, 2).flags1 = object_flags1.THROWING;
    // For throwing weapons the percentage itself is random. 200 calls must show both 0 and 1 and
    // nothing else, whereas a plain sword gives a fixed 10.
    std::set<int> seen;
    for (int i = 0; i < 200; i++) seen.insert(object_break_percent(of_kind(1, 1)));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    content.kind(1, "& Potion~", tval.potion, 1);
    // The same potion without an artifact number would give 100, as in the table, so the 0 comes
    // from the artifact check alone.
    object_entry art = of_kind(1, 1);
    art.artifact_idx = 1;
    EXPECT_EQ(object_break_percent(art), 0);
}

TEST_F(BreakageTest, MessagesByTypeAndNumber) {
    // Potions and scrolls carry only the bare name, and the message has to supply "Potion of" or
    // "Scroll of". The dagger and flask names bring their own article and plural marks.
    content.kind(1, "Healing", tval.potion, 20);
    content.kind(2, "Light", tval.scroll, 4);
    content.kind(3, "& Dagger~", tval.sword, 2);
    content.kind(4, "& Flask~ of oil", tval.flask, 1);
    struct row {
        int kind;
        int quantity;
        const char* want;
    };
    const row rows[] = {
        {1, 2, "The Potions of Healing shatter!"},
        {1, 1, "The Potion of Healing shatters!"},
        {2, 3, "The Scrolls of Light are ruined."},
        {2, 1, "The Scroll of Light is ruined."},
        {3, 1, "The Dagger breaks."},
        {3, 2, "The Daggers break."},
        {4, 1, "The Flask of oil shatters."},
    };
    for (const row& r : rows) {
        const object_entry o = of_kind(r.kind, r.quantity);
        // A chance of 100 leaves nothing to luck: the object breaks on each call, and its message
        // is the newest one.
        place_dropped_object(&o, 100, 5, 5, 0);
        EXPECT_EQ(newest_messages(1), std::vector<std::string>{r.want});
    }
    // Two potion rows, two calls: the stack of 2 counts once, not per potion, and the flask of oil
    // does not call the hook although it shatters as well.
    EXPECT_EQ(smashes, 2);
    EXPECT_EQ(smash_y, 5);
}

TEST_F(BreakageTest, AQuietShatteringStillHasItsEffect) {
    content.kind(1, "Healing", tval.potion, 20);
    const object_entry o = of_kind(1, 1);
    const int before = logged_message_count();
    place_dropped_object(&o, 100, 7, 5, drop_flags.quiet);
    // The quiet flag silences the message only. The hook must still run, and with the row of this
    // drop, 7.
    EXPECT_EQ(logged_message_count(), before);
    EXPECT_EQ(smashes, 1);
    EXPECT_EQ(smash_y, 7);
}

// A walled room of floor, every grid in view, with chests (which never
// stack) and flasks (which do once known).
class LandingTest : public creation_test {
protected:
    content_fixture content{8, 16, 4};
    void SetUp() override {
        creation_test::SetUp();
        // Set before the list is allocated, as the allocation goes by this limit. The fullest test
        // holds 9 x 24 = 216 objects.
        size_limits.objects = 1024;
        allocate_object_list();
        content.kind(1, "& Chest~", tval.chest, 1);
        content.kind(2, "& Flask~ of oil", tval.flask, 1);
        content.artifact(5, "of Landing", tval.chest, 1);
        use_level({"#########",
                   "#.......#",
                   "#.......#",
                   "#.......#",
                   "#.......#",
                   "#.......#",
                   "#########"});
        // A corner of the wall, away from every landing grid, so no drop lands under the player
        // unless a test moves him.
        player->pos_y = 0;
        player->pos_x = 0;
    }
    void use_level(const std::vector<std::string>& rows) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(make_level_from_picture(rows));
        allocate_object_list();
        for (int y = 0; y < level_height; y++) {
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.seen;
        }
    }
    object_entry chest() {
        object_entry o;
        fill_object_from_kind(&o, 1);
        return o;
    }
    object_entry flask() {
        object_entry o;
        fill_object_from_kind(&o, 2);
        o.knowledge |= object_knowledge.known;
        return o;
    }
    static int pile_count(int y, int x) {
        int n = 0;
        for (const object_entry* p = grid_pile_top(y, x); p; p = pile_next(p)) n++;
        return n;
    }
    // Puts copies straight on the grid, past the choice of a landing grid. Chests give one pile
    // entry per copy, so the number of times is also the growth in pile_count; flasks would merge.
    static void pile(int y, int x, const object_entry& o, int times, bool noticed = true) {
        object_entry copy = o;
        copy.noticed = noticed ? 1 : 0;
        for (int i = 0; i < times; i++) ASSERT_NE(pile_object_at_grid(y, x, &copy), 0);
    }
};

TEST_F(LandingTest, AStackingPileBeatsAnEmptyGridOneStepAway) {
    pile(3, 4, flask(), 1);
    const object_entry o = flask();
    place_dropped_object(&o, 0, 3, 4, 0);
    EXPECT_EQ(pile_count(3, 4), 1);
    ASSERT_NE(grid_pile_top(3, 4), nullptr);
    // The pile still has one entry, now with quantity 2: the dropped flask merged instead of lying
    // beside the first.
    EXPECT_EQ(grid_pile_top(3, 4)->quantity, 2);
    // Without a partner the occupied grid loses to its empty neighbours.
    const object_entry c = chest();
    place_dropped_object(&c, 0, 3, 4, 0);
    EXPECT_EQ(pile_count(3, 4), 1);
    // One stack of flasks and one chest; a stack counts as a single object.
    EXPECT_EQ(object_count, 2);
}

TEST_F(LandingTest, AFullPileIsNeverChosen) {
    // 24 entries make a grid full. Even the wish to stay on the landing grid must not push it to
    // 25.
    pile(3, 4, chest(), 24);
    for (int i = 0; i < 30; i++) {
        const object_entry c = chest();
        place_dropped_object(&c, 0, 3, 4, drop_flags.prefer_landing);
        ASSERT_EQ(pile_count(3, 4), 24);
    }
    // None of the 30 drops may be lost either, since the neighbours have plenty of room.
    EXPECT_EQ(object_count, 24 + 30);
}

TEST_F(LandingTest, PreferringTheLandingGridKeepsToItWhileFewAreSeen) {
    pile(3, 4, chest(), 5);
    // The pile goes 5, 5, 6, 20, 20 in this test: the plain drop rolls away, the preferring one
    // stays, 14 more are piled on directly, and the last one rolls away despite the flag.
    const object_entry c = chest();
    place_dropped_object(&c, 0, 3, 4, 0);
    EXPECT_EQ(pile_count(3, 4), 5);  // a neighbour scores 994 against 970
    place_dropped_object(&c, 0, 3, 4, drop_flags.prefer_landing);
    EXPECT_EQ(pile_count(3, 4), 6);
    // Twenty seen objects are too many to insist on it.
    pile(3, 4, chest(), 14);
    place_dropped_object(&c, 0, 3, 4, drop_flags.prefer_landing);
    EXPECT_EQ(pile_count(3, 4), 20);
}

TEST_F(LandingTest, TheObjectRollsBeneathThePlayer) {
    // The player now stands on the landing grid, and the flag keeps the object there instead of
    // letting it score its way to a neighbour.
    player->pos_y = 3;
    player->pos_x = 4;
    const object_entry c = chest();
    place_dropped_object(&c, 0, 3, 4, drop_flags.prefer_landing);
    EXPECT_EQ(newest_messages(1), std::vector<std::string>{"You feel something roll beneath your feet."});
    ASSERT_NE(grid_pile_top(3, 4), nullptr);
    EXPECT_EQ(grid_pile_top(3, 4)->noticed, 1);
    const int before = logged_message_count();
    // An object the player dropped himself lands in the same place, but needs no message.
    place_dropped_object(&c, 0, 3, 4, drop_flags.prefer_landing | drop_flags.player_dropped);
    EXPECT_EQ(logged_message_count(), before);
}

TEST_F(LandingTest, WhenEveryGridIsFullTheObjectIsLostAndItsArtifactFree) {
    use_level({"#####",
               "#...#",
               "#...#",
               "#...#",
               "#####"});
    for (int y = 1; y <= 3; y++) {
        for (int x = 1; x <= 3; x++) pile(y, x, chest(), 24);
    }
    // Starts as a chest and is then made into artifact 5, whose record SetUp gave the same type
    // and sub-type.
    object_entry art = chest();
    ASSERT_EQ(fill_object_from_artifact(&art, 5), 1);
    // Marked as existing first, so that the 0 below can only come from the loss. The artifact
    // becomes free to appear again.
    artifact_list[5].created = 1;
    place_dropped_object(&art, 0, 2, 2, 0);
    EXPECT_EQ(artifact_list[5].created, 0);
    // Still 9 x 24: the lost object takes no place in the list and pushes nothing out.
    EXPECT_EQ(object_count, 9 * 24);
    // The name depends on the artifact's description, so only the start and the end of the
    // sentence are checked.
    EXPECT_EQ(newest_messages(1).at(0).find("The "), 0u);
    EXPECT_NE(newest_messages(1).at(0).find(" disappears."), std::string::npos);
}

TEST_F(LandingTest, AMushroomNeedsFoodOfTheLaterSubTypes) {
    object_kind& food = content.kind(3, "& Ration~ of Food", tval.food, 5);
    // A chance to be allocated and a cost make the ration a real candidate; only its sub-type 5
    // rules it out.
    food.alloc_chance[0] = 100;
    food.cost = 3;
    EXPECT_FALSE(put_mushroom_at(3, 4));
    EXPECT_EQ(pile_count(3, 4), 0);
    // The restriction on the object type is global and must be lifted on failure too, or later
    // draws would be held to food.
    EXPECT_EQ(required_object_type, 0);
    object_kind& later = content.kind(4, "& Hard Biscuit~", tval.food, 30);
    later.alloc_chance[0] = 100;
    later.cost = 1;
    EXPECT_TRUE(put_mushroom_at(3, 4));
    ASSERT_NE(grid_pile_top(3, 4), nullptr);
    // The ration can still be drawn at this point, so the routine has to turn it down and settle
    // on the biscuit with sub-type 30.
    EXPECT_GE(grid_pile_top(3, 4)->sval, 29);
    // Walls take no objects.
    EXPECT_FALSE(put_mushroom_at(0, 0));
}

TEST_F(LandingTest, GenerationPlacesOnFloorOnlyAndGreatObjectsKeepTheDepth) {
    // This local name hides the fixture's chest() for the rest of the test.
    object_kind& chest = object_kind_list[1];
    chest.alloc_chance[0] = 100;
    chest.cost = 50;
    content.kind(5, "copper", tval.gold, 1).cost = 40;
    content.kind(6, "& Boulder~", tval.junk, 3);
    put_random_object_at(2, 2, false, false, false);
    put_gold_at(2, 3);
    put_boulder_at(2, 4, 99);
    put_random_object_at(0, 2, false, false, false);
    put_gold_at(0, 3);
    put_boulder_at(0, 4, 99);
    // Six calls, three objects: those aimed at row 0 hit the wall and must leave nothing behind.
    EXPECT_EQ(object_count, 3);
    ASSERT_NE(grid_pile_top(2, 2), nullptr);
    EXPECT_EQ(grid_pile_top(2, 2)->tval, tval.chest);
    ASSERT_NE(grid_pile_top(2, 3), nullptr);
    EXPECT_EQ(grid_pile_top(2, 3)->tval, tval.gold);
    ASSERT_NE(grid_pile_top(2, 4), nullptr);
    EXPECT_EQ(grid_pile_top(2, 4)->weight, 500);

    object_depth = 7;
    // Far deeper than object_depth, so a depth raised for great objects and not put back would
    // show up in the next check.
    player->deepest_level = 40;
    create_great_objects_at(4, 4, 3, true);
    EXPECT_EQ(object_depth, 7);
    // The three from before and three new ones. Chests are the only kind here given a chance to be
    // allocated, and as they never stack each one adds an entry.
    EXPECT_EQ(object_count, 6);
}

}  // namespace
