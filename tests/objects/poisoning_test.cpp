// Poisoning missiles: the testers, the missiles each poison item coats, the
// quantity prompt and the stacks left behind.

#include "crafting_fixture.h"

#include "objects/object_prices.h"
#include "objects/pack.h"
#include "objects/poisoning.h"

namespace {

// Runs the poisoning command on a hand-filled pack with scripted keys, then judges it by counting
// what remains. The builders make items the testers accept, `place` sets them into chosen slots,
// and the two checks read the whole pack, so no test relies on where a stack ends up. Ego 132
// marks a poisoned missile and ego 0 a plain one.
class PoisoningTest : public crafting_test {
protected:
    // Both knowledge steps come first because `can_poison_missile` refuses arrows left as `make`
    // returns them.
    object_entry arrows(int count) {
        object_entry o = make(17, 2, count);
        set_aware(o, true);
        set_object_identified(&o);
        return o;
    }
    object_entry mushrooms(int sub_type, int count) {
        object_entry o = make(80, sub_type, count);
        set_aware(o, true);
        return o;
    }
    // Puts objects into pack slots as a loaded savefile has them.
    static void place(int slot, const object_entry& o) {
        // Writes straight into the slot with no merging or sorting. The slot must be empty, since
        // the pack count rises on every call, even when an old stack is overwritten.
        inventory[static_cast<size_t>(slot)] = o;
        player->pack_count++;
        recompute_carried_weight();
    }
    static int count_of(int type, int sub_type, int ego) {
        int n = 0;
        for (int s = 0; s < INVENTORY_SIZE; s++) {
            const object_entry& o = inventory[static_cast<size_t>(s)];
            // A zero `k_idx` means an empty slot. The ego must match exactly, so plain and
            // poisoned arrows are counted apart even when they lie in several stacks.
            if (o.k_idx && o.tval == type && o.sval == sub_type && o.ego_idx == ego) n += o.quantity;
        }
        return n;
    }
    static void expect_no_empty_stack() {
        for (int s = 0; s < INVENTORY_SIZE; s++) {
            if (inventory[static_cast<size_t>(s)].k_idx) {
                EXPECT_GT(inventory[static_cast<size_t>(s)].quantity, 0) << s;
            }
        }
    }
};

TEST_F(PoisoningTest, TheTesters) {
    object_entry a = arrows(5);
    EXPECT_TRUE(can_poison_missile(a));
    object_entry thrown = a;
    // These flags do not bar coating, while a slay or a resistance does, as the next cases show.
    thrown.flags1 |= object_flags1.THROWING | object_flags1.TWO_HANDED_DES;
    thrown.flags2 |= object_flags2.IGNORE_FIRE;
    EXPECT_TRUE(can_poison_missile(thrown));
    object_entry slaying = a;
    slaying.flags1 |= object_flags1.SLAY_EVIL;
    EXPECT_FALSE(can_poison_missile(slaying));
    object_entry resisting = a;
    resisting.flags2 |= object_flags2.RES_FIRE;
    EXPECT_FALSE(can_poison_missile(resisting));
    object_entry ego = a;
    // The ego that poisoning itself gives, so a coated missile cannot be coated again.
    ego.ego_idx = 132;
    EXPECT_FALSE(can_poison_missile(ego));
    object_entry unknown = make(17, 2, 5);
    EXPECT_FALSE(can_poison_missile(unknown));
    EXPECT_FALSE(can_poison_missile(make(23, 1)));

    for (int sub_type : {6, 7, 8, 9}) EXPECT_TRUE(is_poison_source(mushrooms(sub_type, 1))) << sub_type;
    EXPECT_FALSE(is_poison_source(mushrooms(10, 1)));
    object_entry potion = make(75, 6);
    EXPECT_FALSE(is_poison_source(potion));
    // Awareness alone turns the same potion from refused to accepted.
    set_aware(potion, true);
    EXPECT_TRUE(is_poison_source(potion));
}

TEST_F(PoisoningTest, MissilesPerPoisonItem) {
    struct row_of_table {
        int type, sub_type, n, m;
    };
    // With n = 12 the sources give n divided by 3, 1, 4, 2 and 4. The result never drops below 1,
    // even for n = 0, and a mushroom that is no poison also gives 1.
    static constexpr row_of_table table[] = {
        {80, 6, 12, 4}, {80, 7, 12, 12}, {80, 8, 12, 3}, {80, 9, 12, 6}, {75, 6, 12, 3},
        {80, 6, 0, 1},  {80, 8, 0, 1},   {75, 6, 1, 1},  {80, 10, 12, 1},
    };
    for (const row_of_table& r : table) {
        EXPECT_EQ(missiles_per_poison(make(r.type, r.sub_type), r.n), r.m) << r.type << ":" << r.sub_type;
    }
}

TEST_F(PoisoningTest, TwoMushroomsPoisonAtMostEightOfTenArrows) {
    place(0, mushrooms(7, 2));  // Envenomation: m = n = 4
    place(1, arrows(10));
    // The letters pick the poison, then the missiles. The second dump catches the quantity prompt
    // before 9 is typed; two mushrooms at 4 each cap that at 8, leaving 2 plain arrows.
    keys("a{dump}b{dump}9\\r");
    EXPECT_TRUE(poison_missiles_command(4));
    const std::vector<std::string> d = dumped();
    ASSERT_GE(d.size(), 2u);
    EXPECT_NE(row(d[1], 0).find("Poison how many missiles (out of 10)?"), std::string::npos) << d[1];
    EXPECT_TRUE(said("You poison some missiles."));
    EXPECT_EQ(count_of(80, 7, 0), 0);
    EXPECT_EQ(count_of(17, 2, 0), 2);
    EXPECT_EQ(count_of(17, 2, 132), 8);
    for (const object_entry& o : inventory) {
        if (o.ego_idx == 132) {
            EXPECT_EQ(o.price_percent, 20);
        }
    }
    expect_no_empty_stack();
}

TEST_F(PoisoningTest, AFewMissilesTakeOnePoisonItem) {
    place(0, mushrooms(7, 2));
    place(1, arrows(3));
    // No quantity is typed: 3 arrows fit within the 4 that one mushroom coats, so the second
    // mushroom stays.
    keys("ab");
    EXPECT_TRUE(poison_missiles_command(4));
    EXPECT_EQ(count_of(80, 7, 0), 1);
    EXPECT_EQ(count_of(17, 2, 0), 0);
    EXPECT_EQ(count_of(17, 2, 132), 3);
    expect_no_empty_stack();
}

TEST_F(PoisoningTest, CancellingCostsNothing) {
    place(0, mushrooms(7, 2));
    place(1, arrows(10));
    // Backs out at each stage in turn: zero as the quantity, escape at the missiles, escape at the
    // poison. The counts afterwards cover all three attempts.
    keys("ab0\\r");
    EXPECT_FALSE(poison_missiles_command(4));
    keys("a\\e");
    EXPECT_FALSE(poison_missiles_command(4));
    keys("\\e");
    EXPECT_FALSE(poison_missiles_command(4));
    EXPECT_EQ(count_of(80, 7, 0), 2);
    EXPECT_EQ(count_of(17, 2, 0), 10);
    EXPECT_FALSE(said("You poison some missiles."));
}

TEST_F(PoisoningTest, BothStacksEmptyingLeaveTheRightStacks) {
    // The poison in slot 2 empties while arrows in slot 5 are split.
    place(0, make(23, 1));
    place(1, make(21, 1));
    place(2, mushrooms(7, 1));
    place(3, make(70, 8));
    place(4, make(75, 0));
    place(5, arrows(10));
    // The single mushroom coats exactly 4, so its stack is used up while 6 of the 10 arrows stay
    // plain.
    keys("cf4\\r");
    EXPECT_TRUE(poison_missiles_command(4));
    EXPECT_EQ(count_of(80, 7, 0), 0);
    EXPECT_EQ(count_of(17, 2, 0), 6);
    EXPECT_EQ(count_of(17, 2, 132), 4);
    for (auto [type, sub_type] : {std::pair{23, 1}, {21, 1}, {70, 8}, {75, 0}})
        EXPECT_EQ(count_of(type, sub_type, 0), 1) << type;
    expect_no_empty_stack();

    // Both empty, the missiles below the poison: each stack settles as itself.
    for (object_entry& o : inventory) o = object_entry{};
    // Must be cleared with the slots, because `place` only ever adds to it.
    player->pack_count = 0;
    place(0, make(23, 1));
    place(1, arrows(3));
    place(2, make(21, 1));
    place(3, mushrooms(7, 1));
    place(4, make(70, 8));
    // Here the poison is chosen from the higher slot, and all 3 arrows are coated, so neither
    // original stack survives.
    keys("db");
    EXPECT_TRUE(poison_missiles_command(4));
    EXPECT_EQ(count_of(80, 7, 0), 0);
    EXPECT_EQ(count_of(17, 2, 0), 0);
    EXPECT_EQ(count_of(17, 2, 132), 3);
    for (auto [type, sub_type] : {std::pair{23, 1}, {21, 1}, {70, 8}}) EXPECT_EQ(count_of(type, sub_type, 0), 1) << type;
    expect_no_empty_stack();
}

}  // namespace
