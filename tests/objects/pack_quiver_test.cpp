// The pack, the equipment and the quiver: slots, space, putting in, order,
// counts, taking off, dropping, merging and the quiver's own order.

#include <gtest/gtest.h>

#include <vector>

#include "core/quarks.h"
#include "objects/creation.h"
#include "objects/item_prompt.h"
#include "objects/pack.h"
#include "pack_fixture.h"

namespace {

// Adds short builders to the pack fixture. Each hands back an object by value, so a test can put
// copies into several slots and change one without touching the others. Kinds are made aware and
// objects known, because an unrecognised kind or an unidentified object stacks and sorts by other
// rules.
class PackTest : public pack_test {
protected:
    // Distinct kinds of food that never stack with each other.
    std::vector<int> food_kinds() {
        std::vector<int> out;
        // Starts at 1 because kind 0 marks an empty entry. The result keeps the order of the kind
        // list, so the same n names the same food on each call.
        for (int k = 1; k < size_limits.object_kinds; k++) {
            if (object_kind_list[k].name && object_kind_list[k].tval == tval.food) out.push_back(k);
        }
        return out;
    }
    object_entry food(int n, int quantity = 1) {
        // With two arguments make takes a kind index and a quantity; with three it takes type,
        // sub-type and quantity. The at() throws when there are too few foods, so a test fails
        // there instead of reading past the list.
        object_entry o = make(food_kinds().at(n), quantity);
        set_aware(o.k_idx, true);
        o.knowledge |= object_knowledge.known;
        return o;
    }
    object_entry arrows(int n) { return known(tval.arrow, 2, n); }
    object_entry daggers(int n) { return known(tval.sword, 1, n); }
    // The entry holds only the number of the interned text, and 0 stands for no inscription.
    static void inscribe(object_entry& o, const char* text) { o.inscription = intern_quark(text); }
};

// Checks how many pack slots the quiver takes up. A thrown weapon needs more room than an arrow:
// 20 daggers cost 2 slots, while 99 arrows cost 1.
TEST_F(PackTest, QuiverLoadTakesPackSlots) {
    struct load_case {
        const char* what;
        int arrows, daggers, slots;
    } table[] = {
        {"99 arrows", 99, 0, 1}, {"100 arrows", 100, 0, 2}, {"20 throwing daggers", 0, 20, 2},
        {"nothing", 0, 0, 0},    {"1 dagger", 0, 1, 1},
    };
    for (const load_case& c : table) {
        SCOPED_TRACE(c.what);
        for (object_entry& o : inventory) clear_object_entry(&o);
        // Needed for the "nothing" row, which never calls place(): without it the 2 slots of the
        // row before would still be counted.
        recount();
        // A stack ends at 99, so 100 arrows go in as 99 in slot 37 and 1 in slot 38.
        if (c.arrows > 99) {
            place(37, arrows(99));
            place(38, arrows(c.arrows - 99));
        } else if (c.arrows) {
            place(37, arrows(c.arrows));
        }
        if (c.daggers) place(39, daggers(c.daggers));
        EXPECT_EQ(player->quiver_pack_slots, c.slots);
    }
    // A dagger goes to the quiver, a sword to the hand, rings to the free hand.
    EXPECT_EQ(wield_slot_of(daggers(1)), 37);
    EXPECT_EQ(wield_slot_of(known(tval.sword, 4)), 24);
    EXPECT_EQ(wield_slot_of(known(tval.ring, 1)), 27);
    // The hand in slot 27 is now taken by another ring, so the next ring is sent to 26. Food
    // cannot be worn or wielded, which the -1 below reports.
    place(27, known(tval.ring, 2));
    EXPECT_EQ(wield_slot_of(known(tval.ring, 1)), 26);
    EXPECT_EQ(wield_slot_of(food(0)), -1);
}

// The pack has 23 usable slots, less those the quiver takes, plus slot 23 as overflow. The test
// fills it both ways and checks who is still let in.
TEST_F(PackTest, FullPackTakesOnlyWhatStacksAndTheOverflowSlot) {
    // 22 different foods fill the usable pack beside one quiver slot.
    for (int s = 0; s < 22; s++) place(s, food(s, 2));
    place(37, arrows(40));
    ASSERT_EQ(player->quiver_pack_slots, 1);
    // 22 foods and 1 quiver slot make 23, so a new kind finds no room, while food(3) can join its
    // own stack without a slot.
    EXPECT_FALSE(pack_has_space_for(food(25)));
    EXPECT_TRUE(pack_has_space_for(food(3)));

    // Without the quiver a 23-object pack takes a 24th into the overflow slot.
    for (object_entry& o : inventory) clear_object_entry(&o);
    // Clearing the entries left the old counts in place; the first place() counts again, and from
    // then on the quiver takes no pack slot.
    for (int s = 0; s < 23; s++) place(s, food(s));
    const object_entry extra = food(25);
    // Slots 0 to 22 are taken, so the extra food lands in 23 and the count becomes 24. That is the
    // last one accepted, as the next call shows with -1.
    EXPECT_EQ(put_into_pack(&extra), 23);
    EXPECT_EQ(player->pack_count, 24);
    EXPECT_EQ(inventory[23].k_idx, extra.k_idx);
    // Past the overflow nothing more goes in.
    const object_entry more = food(26);
    EXPECT_EQ(put_into_pack(&more), -1);
    EXPECT_EQ(player->pack_count, 24);
}

TEST_F(PackTest, PutIntoPackMergesOrSortsAndTracksTheNewSlot) {
    // The sword is deliberately put ahead of the food, against the pack's order, so the next
    // insertion also has to sort what was already there.
    place(0, known(tval.sword, 4));
    place(1, food(0, 3));
    // Higher types first: the ring goes between the food (80) and the sword (23).
    const object_entry ring = known(tval.ring, 3);
    // The answer is the ring's slot after sorting: the food moves up to 0, the ring stands at 1
    // and the sword at 2.
    EXPECT_EQ(put_into_pack(&ring), 1);
    EXPECT_EQ(inventory[0].tval, tval.food);
    EXPECT_EQ(inventory[1].tval, tval.ring);
    EXPECT_EQ(inventory[2].tval, tval.sword);
    const object_entry more = food(0, 2);
    // 3 and 2 of the same food become 5 in slot 0. A merge takes no slot, so the pack still counts
    // 3 objects.
    EXPECT_EQ(put_into_pack(&more), 0);
    EXPECT_EQ(inventory[0].quantity, 5);
    EXPECT_EQ(player->pack_count, 3);
    // The running weight must agree with the sum of weight times quantity over all slots, both
    // after an insertion and after a merge.
    EXPECT_EQ(player->carried_weight, slot_weight_sum());
    // The new object comes in clean of its floor links.
    object_entry floor = food(4);
    floor.grid_y = 2;
    floor.grid_x = 3;
    floor.next_in_pile = 7;
    floor.noticed = 1;
    const int s = put_into_pack(&floor);
    // A refusal would be -1, so the test stops here before using s as an index.
    ASSERT_GE(s, 0);
    EXPECT_EQ(inventory[s].grid_y, 0);
    EXPECT_EQ(inventory[s].next_in_pile, 0);
    EXPECT_EQ(inventory[s].noticed, 0);
}

// Each row asks whether a goes ahead of b. The store number picks the rules: -1 is the pack, 7 the
// home, and 1 a store where artifacts and egos come first.
TEST_F(PackTest, EachOrderRuleDecidesAPair) {
    struct order_case {
        const char* rule;
        object_entry a, b;
        int store;
        bool a_first;
    };
    // Awareness belongs to the kind and not to the single object, so the aware and unaware wands
    // need different sub-types.
    object_entry aware_wand = known(tval.wand, 3), unaware_wand = make(tval.wand, 4, 1);
    set_aware(unaware_wand.k_idx, false);
    // Sub-type 2 would go ahead of 4 by the sub-type rule. Its row expects false, which shows that
    // an unaware object is settled before sub-types are compared.
    object_entry unaware_wand2 = make(tval.wand, 2, 1);
    set_aware(unaware_wand2.k_idx, false);
    // Three swords of one kind, so type and sub-type cannot decide between them and only the ego
    // or artifact number is left.
    object_entry plain_sword = known(tval.sword, 4), ego_sword = known(tval.sword, 4), art_sword = known(tval.sword, 4);
    ego_sword.ego_idx = 3;
    art_sword.artifact_idx = 5;
    object_entry unknown_sword = make(tval.sword, 4, 1);
    object_entry cheap = known(tval.sword, 4), dear = known(tval.sword, 4);
    // The bonuses raise the value of an otherwise equal sword, which leaves price as the deciding
    // rule.
    dear.to_skill = 10;
    dear.to_deadliness = 10;
    object_entry light_boulder = known(tval.junk, 3), heavy_boulder = known(tval.junk, 3);
    heavy_boulder.weight = light_boulder.weight + 100;
    object_entry dim = known(tval.light, 0), bright = known(tval.light, 0);
    dim.pval1 = 100;
    bright.pval1 = 4000;
    object_entry book = known(tval.prayer_book, 0), ring = known(tval.ring, 1);
    order_case table[] = {
        {"an empty entry comes last", food(0), object_entry{}, -1, true},
        {"the realm's books first", book, ring, -1, true},
        {"artifacts first in a store", art_sword, ego_sword, 1, true},
        {"egos first in a store", ego_sword, plain_sword, 1, true},
        {"no artifact rule in the home", plain_sword, ego_sword, 7, false},
        {"no artifact rule in the pack", plain_sword, art_sword, -1, false},
        {"higher type first", ring, plain_sword, -1, true},
        {"aware kinds first", aware_wand, unaware_wand, -1, true},
        {"unaware never moves ahead of its type", unaware_wand2, unaware_wand, -1, false},
        {"lower sub-type first", known(tval.wand, 1), aware_wand, -1, true},
        {"known first", plain_sword, unknown_sword, -1, true},
        {"dearer first", dear, cheap, -1, true},
        {"heavier boulders first", heavy_boulder, light_boulder, -1, true},
        {"brighter lights first", bright, dim, -1, true},
        {"equal: stays behind", cheap, plain_sword, -1, false},
    };
    // The row with the prayer book depends on this realm, so it has to be set before the loop
    // runs.
    player->realm = 2;
    for (const order_case& c : table) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(object_sorts_before(c.a, c.b, c.store), c.a_first);
    }
    // A store's stock is sorted over the caller's list with the tracked entry.
    object_entry stock[3] = {plain_sword, ego_sword, art_sword};
    // Entry 0, the plain sword, is the tracked one. The artifact and the ego pass it, so it ends
    // at index 2, and that new index is returned.
    EXPECT_EQ(order_list_of(stock, 3, 0, 2, false), 2);
    EXPECT_EQ(stock[0].artifact_idx, 5);
    EXPECT_EQ(stock[1].ego_idx, 3);
}

TEST_F(PackTest, ReorderAnnouncesAndMovesTheSecondWeapon) {
    place(0, known(tval.ring, 1));
    place(1, food(0));
    place(32, known(tval.sword, 4));
    // Slot 0 is tracked: the ring there goes behind the food, so the answer is 1. The same call
    // finds the weapon slot 24 empty and fills it from slot 32.
    EXPECT_EQ(order_object_list(0, -1, true), 1);
    EXPECT_TRUE(logged("You reorder some items in your pack."));
    EXPECT_EQ(inventory[24].tval, tval.sword);
    EXPECT_EQ(inventory[32].k_idx, 0);
    // A shield stays on the arm.
    clear_object_entry(&inventory[24]);
    place(32, known(tval.shield, 2));
    order_object_list(-1, -1, true);
    EXPECT_EQ(inventory[24].k_idx, 0);
    EXPECT_EQ(inventory[32].tval, tval.shield);
}

TEST_F(PackTest, CountsChargesMergingAndSettling) {
    // 3 of 5 wands with 10 charges take 6 charges to the floor.
    object_entry wands = known(tval.wand, 7, 5);
    wands.pval1 = 10;
    place(0, wands);
    drop_from_pack(0, 3);
    EXPECT_EQ(inventory[0].quantity, 2);
    EXPECT_EQ(inventory[0].pval1, 4);
    const object_entry* dropped = grid_pile_top(player->pos_y, player->pos_x);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->quantity, 3);
    EXPECT_EQ(dropped->pval1, 6);
    EXPECT_TRUE(logged("You drop 3 Wands"));

    // Stacks in slots 0 and 5 combine into 0 and the pack closes up.
    for (object_entry& o : inventory) clear_object_entry(&o);
    // The two stacks of one food have four other foods between them, so the merge must look past
    // its neighbours: 2 + 3 = 5 in slot 0, leaving five objects.
    place(0, food(1, 2));
    for (int s = 1; s < 5; s++) place(s, food(s + 2));
    place(5, food(1, 3));
    merge_pack_stacks();
    EXPECT_EQ(inventory[0].quantity, 5);
    EXPECT_EQ(player->pack_count, 5);
    EXPECT_EQ(inventory[5].k_idx, 0);
    EXPECT_TRUE(logged("You combine some items in your pack."));

    // Using the last one empties the slot; the pack closes up again.
    clear_object_entry(&inventory[0]);
    for (object_entry& o : inventory) clear_object_entry(&o);
    place(0, food(1, 1));
    place(1, food(2, 1));
    // The slot is emptied and closed before the call returns, so slot 0 already holds the next
    // food. Callers must not go on using the old index.
    consume_pack_item(0);
    EXPECT_EQ(inventory[0].k_idx, food(2).k_idx);
    EXPECT_EQ(player->pack_count, 1);
    EXPECT_TRUE(logged("You have no more"));
    EXPECT_EQ(player->carried_weight, slot_weight_sum());

    // Counts are clamped; slots outside the inventory do nothing.
    adjust_pack_count(0, 1000);
    EXPECT_EQ(inventory[0].quantity, 255);
    adjust_pack_count(0, -1000);
    EXPECT_EQ(inventory[0].quantity, 0);
    adjust_pack_count(47, 1);
    adjust_pack_count(-3, 1);
    settle_pack_slot(99);
    EXPECT_EQ(remove_equipment_item(47, 1), -1);
    EXPECT_EQ(remove_equipment_item(-2, 1), -1);
}

// Quiver slots 37 to 46 carry the labels 1 to 9 and then 0. A tag in an inscription fixes an
// object to the slot with that label, and the untagged ones are sorted around it.
TEST_F(PackTest, QuiverTagsSwapFixAndStrip) {
    // "@0" goes to slot 46, labelled "0".
    object_entry tagged = arrows(10);
    inscribe(tagged, "@0");
    place(37, tagged);
    tidy_quiver(0, nullptr);
    EXPECT_EQ(inventory[46].quantity, 10);
    EXPECT_EQ(inventory[37].k_idx, 0);
    EXPECT_EQ(slot_label(46), '0');
    EXPECT_TRUE(logged("You reorganize your quiver."));

    // "@f3" names slot 39; the object there moves out and the slot is fixed.
    for (object_entry& o : inventory) clear_object_entry(&o);
    object_entry shots = known(tval.shot, 2, 20), seekers = known(tval.arrow, 3, 5);
    // The tag may follow other text, and a command letter may stand before the digit. The digit is
    // reported from zero: label 3 gives 2, and 37 + 2 = 39.
    inscribe(seekers, "x@f3");
    place(37, shots);
    place(38, arrows(7));
    place(39, seekers);
    int digit = -1;
    EXPECT_EQ(quiver_tag_digit(39, &digit), 1);
    EXPECT_EQ(digit, 2);
    // Untagged, the seekers would sort ahead of the shots, arrows being the higher type. The tag
    // holds them in 39 while the plain arrows and the shots change places.
    tidy_quiver(0, nullptr);
    EXPECT_EQ(inventory[39].sval, 3);  // fixed where its tag says
    EXPECT_EQ(inventory[37].tval, tval.arrow);  // higher type first
    EXPECT_EQ(inventory[38].tval, tval.shot);

    // Two objects with the same tag: the second loses its inscription.
    for (object_entry& o : inventory) clear_object_entry(&o);
    object_entry first = known(tval.arrow, 1, 3), second = known(tval.shot, 1, 4);
    inscribe(first, "@2");
    inscribe(second, "@2");
    place(37, first);
    place(38, second);
    // Both ask for slot 38. The arrows are met first, in slot 37, so they win it although the
    // shots already stand there.
    tidy_quiver(0, nullptr);
    EXPECT_EQ(inventory[38].tval, tval.arrow);
    EXPECT_NE(inventory[38].inscription, 0);
    EXPECT_EQ(inventory[37].tval, tval.shot);
    EXPECT_EQ(inventory[37].inscription, 0);

    // The launcher's ammunition comes first.
    for (object_entry& o : inventory) clear_object_entry(&o);
    place(37, arrows(5));
    place(38, known(tval.shot, 2, 5));
    // Set before tidying, since this overrides the order by type that would otherwise put the
    // arrows first.
    player->launcher_ammo_tval = tval.shot;
    tidy_quiver(0, nullptr);
    EXPECT_EQ(inventory[37].tval, tval.shot);
}

// With a quantity and an object, tidy_quiver answers where that many would go, instead of just
// tidying.
TEST_F(PackTest, QuiverPlacementQuery) {
    place(37, arrows(40));
    place(38, known(tval.shot, 2, 30));
    // Joins its stack while the two stay below 100.
    EXPECT_EQ(tidy_quiver(50, &inventory[37]), 37);
    EXPECT_EQ(tidy_quiver(60, &inventory[37]) != 37, true);
    // A new kind gets the slot where the order would put it, then the probe goes.
    const object_entry bolts = known(tval.bolt, 2, 10);
    // The query really makes room. The arrows shift to 38 and slot 37 is left empty for the caller
    // to fill, without any message.
    const int at = tidy_quiver(10, &bolts);
    EXPECT_EQ(at, 37);
    EXPECT_EQ(inventory[at].k_idx, 0);
    EXPECT_EQ(inventory[38].tval, tval.arrow);
    EXPECT_FALSE(logged("You reorganize your quiver."));
    // A full quiver of different objects has no room.
    for (object_entry& o : inventory) clear_object_entry(&o);
    for (int s = 37; s <= 46; s++) {
        object_entry o = arrows(1);
        // The letters keep the ten single arrows from stacking, and without an @ they are not
        // tags. The query then answers 0, which is no quiver slot and so can mean no room.
        inscribe(o, s == 37 ? "a" : s == 38 ? "b" : s == 39 ? "c" : s == 40 ? "d" : s == 41 ? "e" : s == 42 ? "f" : s == 43 ? "g" : s == 44 ? "h" : s == 45 ? "i" : "j");
        place(s, o);
    }
    EXPECT_EQ(tidy_quiver(1, &bolts), 0);
    for (int s = 37; s <= 46; s++) EXPECT_EQ(inventory[s].tval, tval.arrow);
}

TEST_F(PackTest, TakingOffSaysWhatTheSlotWas) {
    struct verb_case {
        int slot;
        object_entry o;
        const char* text;
    } table[] = {
        {24, known(tval.sword, 4), "You were wielding a Short Sword"},
        {25, known(tval.sling, 2), "You were holding"},
        {29, known(tval.light, 0), "You were holding a Wooden Torch"},
        {30, known(tval.soft_armor, 2), "You were wearing"},
        {40, arrows(12), "You removed 12 Arrows"},
    };
    for (const verb_case& c : table) {
        SCOPED_TRACE(c.text);
        for (object_entry& o : inventory) clear_object_entry(&o);
        // A fresh log for each row, so that the last message can only come from this removal.
        set_up_message_log();
        place(c.slot, c.o);
        // 255 is more than any row holds, so the whole stack comes off. The answer is the pack
        // slot it went to, here the first one, labelled (a).
        const int to = remove_equipment_item(c.slot, 255);
        ASSERT_GE(to, 0);
        EXPECT_EQ(inventory[c.slot].k_idx, 0);
        EXPECT_EQ(inventory[to].k_idx, c.o.k_idx);
        EXPECT_EQ(player->worn_count, 0);
        EXPECT_EQ(player->pack_count, 1);
        ASSERT_FALSE(messages().empty());
        const std::string last = messages().back();
        EXPECT_NE(last.find(c.text), std::string::npos) << last;
        EXPECT_EQ(last.find("from your quiver") != std::string::npos, c.slot >= 37) << last;
        EXPECT_NE(last.find("(a)"), std::string::npos) << last;
    }
    // Part of a quiver stack comes off.
    for (object_entry& o : inventory) clear_object_entry(&o);
    place(37, arrows(30));
    // Only 10 of the 30 leave, so the quiver slot keeps its object and goes on costing one pack
    // slot.
    remove_equipment_item(37, 10);
    EXPECT_EQ(inventory[37].quantity, 20);
    EXPECT_EQ(inventory[0].quantity, 10);
    EXPECT_EQ(player->quiver_pack_slots, 1);
}

TEST_F(PackTest, ARefusedPackDropsAtTheFeetAndTheWeightAddsUp) {
    for (int s = 0; s < 23; s++) place(s, food(s));
    place(23, food(24));
    place(24, known(tval.sword, 4));
    ASSERT_EQ(player->pack_count, 24);
    // The pack is full up to its overflow slot, so the sword goes to the floor. The -1 says that
    // no pack slot holds it, not that nothing was taken off.
    EXPECT_EQ(remove_equipment_item(24, 1), -1);
    EXPECT_EQ(inventory[24].k_idx, 0);
    const object_entry* on_floor = grid_pile_top(player->pos_y, player->pos_x);
    ASSERT_NE(on_floor, nullptr);
    EXPECT_EQ(on_floor->tval, tval.sword);
    EXPECT_TRUE(logged("You drop a Short Sword"));
    EXPECT_NE(messages().back().find("(a)."), std::string::npos) << messages().back();
    EXPECT_EQ(player->carried_weight, slot_weight_sum());
    EXPECT_EQ(player->worn_count, 0);
    // Dropping worn gear that the pack refuses stops at the floor.
    place(25, known(tval.sling, 2));
    drop_from_pack(25, 1);
    EXPECT_EQ(inventory[25].k_idx, 0);
    EXPECT_EQ(player->pack_count, 24);

    // 99 heavy objects would overflow the field: the weight is capped.
    for (object_entry& o : inventory) clear_object_entry(&o);
    // Two stacks of 99 x 2000 weigh 396000, far beyond 32767, the largest signed 16-bit value.
    object_entry boulders = known(tval.junk, 3, 99);
    boulders.weight = 2000;
    place(0, boulders);
    place(1, boulders);
    EXPECT_EQ(player->carried_weight, 32767);
}

// The quantity in the slot is what remains after the shot, while the name in the message stays
// singular. Kind 1 fires and kind 2 throws.
TEST_F(PackTest, ShotAndThrowMessages) {
    struct shot_case {
        int slot;
        int kind;
        object_entry o;
        const char* start;
        const char* end;
    };
    shot_case table[] = {
        {37, 1, arrows(5), "You fire an Arrow", " (1) (5 left)."},
        {37, 1, arrows(0), "You fire an Arrow", " (1) (none left)."},
        {0, 2, daggers(1), "You throw a Dagger", " (a) (1 left)."},
        {-1, 2, daggers(2), "You throw a Dagger", " (-) (2 left)."},
    };
    for (const shot_case& c : table) {
        SCOPED_TRACE(c.start);
        set_up_message_log();
        for (object_entry& o : inventory) clear_object_entry(&o);
        int slot = c.slot;
        if (slot >= 0) {
            place(slot, c.o);
            // A row with 0 left keeps its kind in the slot, because the name is still needed after
            // the last one has gone.
            inventory[slot].quantity = c.o.quantity;
        } else {
            // An object on the floor is passed as its negated list index, which the message shows
            // as (-).
            slot = -on_floor(c.o);
        }
        tell_shot_or_throw(slot, c.kind);
        ASSERT_FALSE(messages().empty());
        const std::string m = messages().back();
        EXPECT_EQ(m.rfind(c.start, 0), 0u) << m;
        // Without this check a message shorter than the expected end would make the unsigned
        // subtraction below wrap round.
        ASSERT_GE(m.size(), std::string(c.end).size());
        EXPECT_EQ(m.substr(m.size() - std::string(c.end).size()), c.end) << m;
    }
    // A name holding "the " says nothing when none are left.
    set_up_message_log();
    for (object_entry& o : inventory) clear_object_entry(&o);
    object_entry art{};
    // Stops at the first named weapon that fills the entry, since a filled entry has a kind other
    // than 0.
    for (int a = 23; a < size_limits.artifacts && art.k_idx == 0; a++) {
        if (artifact_list[a].name && tval_is_weapon(artifact_list[a].tval)) fill_object_from_artifact(&art, a);
    }
    ASSERT_NE(art.k_idx, 0);
    // Aware and known, so that the message uses the artifact's own name, the one holding "the ".
    set_aware(art.k_idx, true);
    art.knowledge |= object_knowledge.known;
    place(37, art);
    inventory[37].quantity = 0;
    tell_shot_or_throw(37, 2);
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().back().find("the "), std::string::npos) << messages().back();
    EXPECT_EQ(messages().back().find("left"), std::string::npos) << messages().back();
}

}  // namespace
