// What a disarmed trap yields, and magical disarming of a grid.

#include "world/monster_traps.h"

#include <gtest/gtest.h>

#include "objects/chest_traps.h"
#include "trap_fixture.h"

namespace {

// Checks what a disarmed trap leaves on the floor and what magical disarming does to the traps and
// chests of a grid. The tests fill trap_list and the floor piles, call new_messages() once to
// throw away old text, make the call under test, and judge it by its result, the new messages and
// the state left behind. Where chance is measured, the generator is seeded with 0, 1, 2 and so on,
// which keeps the counts repeatable. The lists, the player and the generator are shared, so the
// loops must clear leftovers between seeds.
struct floor_object {
    int tval;
    int sval;
    int quantity;
    int pval;
};

class SalvageTest : public TrapTriggerTest {
protected:
    void SetUp() override {
        TrapTriggerTest::SetUp();
        // The salvage checks below look for these two kinds by number: potions as tval 75, sval 3
        // and boulders as tval 2, sval 3.
        content->kind(4, "& Potion~ of Salvage", 75, 3);
        content->kind(5, "& Boulder~", 2, 3);
    }
    // Walks the whole object list rather than one pile, so an object dropped on the wrong grid or
    // a second one is noticed too. Slots with a zero k_idx are free and are skipped.
    static std::vector<floor_object> floor() {
        std::vector<floor_object> out;
        for (int i = 1; i < size_limits.objects; i++) {
            const object_entry& o = object_list[i];
            if (o.k_idx) out.push_back({o.tval, o.sval, o.quantity, o.pval1});
        }
        return out;
    }
    // Empties a corner of 5 rows by 9 columns. The inner loop ends because removing the head
    // object makes the next one the head, until the grid's index is 0.
    static void clear_floor() {
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 9; x++)
                while (grid_pile_index[y][x] > 0) remove_object_by_index(grid_pile_index[y][x]);
    }
};

TEST_F(SalvageTest, EachRowYieldsItsObjectsAtTheSeededLevel) {
    struct salvage_case {
        int kind;
        int depth;
        int seeds;
        int min_made;  // of the seeds, at least this many made something
        int max_made;
    };
    // Kinds missing from the table (scrolls, staves, food) give nothing.
    const salvage_case cases[] = {
        {TRAP_PIT, 5, 40, 0, 0},         // L 5: nothing
        {TRAP_TRAP_DOOR, 20, 40, 0, 0},  // no such scroll kind
        {12, 9, 60, 25, 60},             // boulders and potions of pval 8
        {15, 10, 40, 40, 40},            // always missiles of sub-type 2
        {0, 10, 10, 0, 0},
    };
    for (const salvage_case& c : cases) {
        SCOPED_TRACE(c.kind);
        player->dungeon_level = static_cast<int16_t>(c.depth);
        int made = 0;
        for (int seed = 0; seed < c.seeds; seed++) {
            rng_seed_table(static_cast<uint32_t>(seed));
            wipe_trap_list();
            clear_floor();
            // A kind of 0 in the table means trap kind 17 is placed, so that row expects nothing
            // from 17 at depth 10.
            const int slot = put_trap(2, 2, c.kind ? c.kind : 17);
            new_messages();
            const bool result = salvage_disarmed_trap(2, 2, slot);
            const std::vector<floor_object> objects = floor();
            // The result must agree with the floor for each seed: true with an object lying there,
            // false with none.
            EXPECT_EQ(result, !objects.empty());
            EXPECT_TRUE(new_messages().empty());
            if (!result) continue;
            made++;
            ASSERT_EQ(objects.size(), 1u);
            const floor_object& o = objects[0];
            if (c.kind == 12) {
                const bool boulder = o.tval == 2 && o.sval == 3 && o.quantity == 1;
                // At depth 9 the potions carry a pval of 8, one less than the depth, in a stack of
                // 4 to 6; the boulder comes singly.
                const bool potions = o.tval == 75 && o.sval == 3 && o.pval == 8 && o.quantity >= 4 && o.quantity <= 6;
                EXPECT_TRUE(boulder || potions) << o.tval << " " << o.quantity << " " << o.pval;
            }
            if (c.kind == 15) {
                EXPECT_TRUE(o.tval >= 16 && o.tval <= 18 && o.sval == 2) << o.tval;
                EXPECT_GE(o.quantity, 10);
                EXPECT_LE(o.quantity, 15);
            }
        }
        // The limits bracket the whole run of seeds. Kind 12 must make something for at least 25
        // of 60, while 40 to 40 for kind 15 allows no miss at all.
        EXPECT_GE(made, c.min_made);
        EXPECT_LE(made, c.max_made);
    }
}

// At power 95 about 950 of 1000 attempts should destroy the trap. The spread is about 7, the root
// of 1000 * 0.95 * 0.05, so 930 to 970 leaves nearly three times that on either side.
TEST_F(SalvageTest, MagicalDisarmingDestroysByPowerAndAFailureSetsTheTrapOff) {
    player->dungeon_level = 1;
    // The flash is reported for a grid in view; without this bit the first loop would find no
    // message to count.
    cave_info[2][2] |= cave_flags.in_view;
    int destroyed = 0, set_off = 0;
    for (int seed = 0; seed < 1000; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        wipe_trap_list();
        // Refilled for each seed so that harm from earlier traps cannot add up over the thousand
        // rounds.
        player->hp_now = 30000;
        put_trap(2, 2, 10);  // gas: nothing but timed states
        new_messages();
        // True for success and failure alike, so the messages have to tell the two apart.
        EXPECT_TRUE(magic_disarm_grid(2, 2, 95));
        const strings seen = new_messages();
        if (has(seen, "There is a bright flash of light.")) {
            destroyed++;
            EXPECT_EQ(traps_on(2, 2), 0);
        } else {
            ASSERT_TRUE(has(seen, "Your magic was too weak!"));
            EXPECT_TRUE(has(seen, "You stumble upon a trap!"));
            // The list was wiped and holds a single trap, so slot 1 is the one set off. Going off
            // leaves it in place and marks it visible.
            EXPECT_TRUE(trap_list[1].flags & TRAP_VISIBLE);
            set_off++;
        }
    }
    EXPECT_EQ(destroyed + set_off, 1000);
    EXPECT_GE(destroyed, 930);
    EXPECT_LE(destroyed, 970);
    // Out of view a destroyed trap flashes unseen, and the magic still counts.
    cave_info[2][2] &= static_cast<uint16_t>(~cave_flags.in_view);
    wipe_trap_list();
    put_trap(2, 2, 10);
    new_messages();
    EXPECT_TRUE(magic_disarm_grid(2, 2, 100));
    EXPECT_EQ(traps_on(2, 2), 0);
    EXPECT_TRUE(new_messages().empty());
    cave_info[2][2] |= cave_flags.in_view;
    // Loose rocks, glyphs and monster traps are not touched, even at power 0.
    for (const int kind : {TRAP_LOOSE_ROCK, TRAP_GLYPH, TRAP_MONSTER_TRAP}) {
        wipe_trap_list();
        put_trap(2, 2, kind);
        new_messages();
        // Power 0 would fail on a trap it tried and set it off with a message. False, silence and
        // an unchanged count therefore show that the trap was passed over.
        EXPECT_FALSE(magic_disarm_grid(2, 2, 0)) << kind;
        EXPECT_EQ(traps_on(2, 2), 1) << kind;
        EXPECT_TRUE(new_messages().empty()) << kind;
    }
}

// Both traps stay after the failure. One "too weak" message shows that the second was not tried,
// and the plural text shows that the grid went off as a whole.
TEST_F(SalvageTest, AFailedDisarmSetsTheGridOffOnceAndTriesNoOtherTrap) {
    wipe_trap_list();
    put_trap(2, 2, 10);
    put_trap(2, 2, 10);
    new_messages();
    EXPECT_TRUE(magic_disarm_grid(2, 2, 0));
    const strings seen = new_messages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Your magic was too weak!"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "You stumble upon some traps!"), 1);
    EXPECT_EQ(traps_on(2, 2), 2);
}

TEST_F(SalvageTest, AFullPowerDisarmClicksEveryTrappedChest) {
    content->kind(6, "& Small wooden chest~", 10, 1);
    object_entry chest{};
    fill_object_from_kind(&chest, 6);
    // A chest level whose trap is not "none".
    int level = 1;
    // Looks for the first level that gives a trap. If none does, the loop ends at 60 and the
    // assertion below stops the test.
    for (; level < 60; level++) {
        chest.pval1 = static_cast<int16_t>(level);
        if (chest_trap_kind(chest, false) != 0) break;
    }
    ASSERT_LT(level, 60);
    ASSERT_GT(pile_object_at_grid(2, 2, &chest), 0);
    new_messages();
    EXPECT_TRUE(magic_disarm_grid(2, 2, 100));
    EXPECT_EQ(new_messages(), strings{"Click!"});
    const int i = grid_pile_index[2][2];
    // Disarming keeps the chest's level and flips its sign, so a level of 7 would become -7.
    EXPECT_EQ(object_list[i].pval1, -level);
    // A disarmed chest is left alone.
    EXPECT_FALSE(magic_disarm_grid(2, 2, 0));
    EXPECT_EQ(object_list[i].pval1, -level);
}

TEST_F(SalvageTest, AChestTheDisarmFailsOnGoesOffAndIsNotClicked) {
    content->kind(6, "& Small wooden chest~", 10, 1);
    object_entry chest{};
    fill_object_from_kind(&chest, 6);
    // A level whose trap is the gas (kind 1): each of its outcomes has a text.
    int level = 1;
    for (; level <= 29; level++) {
        chest.pval1 = static_cast<int16_t>(level);
        if (chest_trap_kind(chest, false) == 1) break;
    }
    ASSERT_LE(level, 29);
    const strings gas = {"The lock ejects a cloud of spores!", "A puff of yellow gas surrounds you.",
                         "A puff of green gas surrounds you!"};
    int went_off = 0, clicked_after = 0;
    const int tries = 400;
    for (int seed = 0; seed < tries; seed++) {
        SCOPED_TRACE(seed);
        rng_seed_table(static_cast<uint32_t>(seed));
        clear_floor();
        // The gas leaves these timers running; they are reset so that one seed's poisoning or
        // paralysis does not affect the next.
        player->counter_poisoned = 0;
        player->counter_paralyzed = 0;
        chest.pval1 = static_cast<int16_t>(level);
        ASSERT_GT(pile_object_at_grid(2, 2, &chest), 0);
        new_messages();
        EXPECT_TRUE(magic_disarm_grid(2, 2, 50));
        const strings seen = new_messages();
        ASSERT_FALSE(seen.empty());
        const int i = grid_pile_index[2][2];
        ASSERT_GT(i, 0);  // the gas leaves the chest where it was
        // Success gives exactly one message. The whole list is compared, so a click followed by
        // gas would count as a failure and be caught below.
        if (seen == strings{"Click!"}) {
            EXPECT_EQ(object_list[i].pval1, -level);
            continue;
        }
        went_off++;
        // Here the list is the set of allowed texts and the first message is looked up in it.
        EXPECT_TRUE(has(gas, seen[0])) << seen[0];
        EXPECT_FALSE(has(seen, "Click!"));
        // The trap's own click disarms it now and then; else it stays armed.
        if (has(seen, "You hear a click.")) {
            clicked_after++;
            EXPECT_EQ(object_list[i].pval1, -level);
        } else {
            EXPECT_EQ(object_list[i].pval1, level);
        }
    }
    // At power 50 about 200 of 400 chests go off, and 141 to 259 are accepted. With one in five
    // clicking shut afterwards, some 40 are expected, well under half of those.
    EXPECT_GT(went_off, tries / 2 - 60);
    EXPECT_LT(went_off, tries / 2 + 60);
    EXPECT_GT(clicked_after, 0);
    EXPECT_LT(clicked_after, went_off / 2);  // 1 in 5
}

}  // namespace
