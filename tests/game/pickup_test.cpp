// Picking up: coins, the quiver, marked objects, the menu's costs, the
// walking commands' default and the pack overflow.

#include "movement_fixture.h"

#include "core/quarks.h"
#include "game/stairs_walk.h"
#include "objects/pack.h"

namespace {

// Lays objects under the player and checks where picking up sends them: gold, quiver, pack,
// essence counts or still on the floor. The level is one row of three floor grids with the player
// at row 1, column 2, the grid that floor_kind and pile_size work on. Tests call pick_up_objects
// directly or through the commands, then compare its result with the inventory, the pile, the
// energy spent and the message log. Its result counts what went into the pack or quiver, so coins
// and essences give 0.
class pickup_test : public movement_test {
protected:
    void SetUp() override {
        movement_test::SetUp();
        level({"#####", "#.@.#", "#####"});
    }
    // Finds the first named kind of a type. The scan starts at 1, which leaves 0 free to mean that
    // none was found; the failure is recorded but the test runs on.
    static int first_kind_of(int type) {
        for (int k = 1; k < size_limits.object_kinds; k++)
            if (object_kind_list[k].name && object_kind_list[k].tval == type) return k;
        ADD_FAILURE() << "no kind of type " << type;
        return 0;
    }
    // Known objects, so that like ones stack.
    static object_entry known(int k, int quantity) {
        object_entry o = make(k, quantity);
        o.knowledge |= object_knowledge.known;
        return o;
    }
    // Puts a known, already noticed object on the player's grid and returns its index in
    // object_list, which tests use to format its name or hand it to the quiver code.
    int16_t floor_kind(int k, int quantity = 1, const char* inscription = nullptr) {
        object_entry o = known(k, quantity);
        o.noticed = 1;
        if (inscription) o.inscription = intern_quark(inscription);
        return pile_object_at_grid(1, 2, &o);
    }
    static int pile_size() {
        int n = 0;
        // Index 0 marks both an empty grid and the end of a pile, so an empty grid counts as 0.
        for (int16_t i = grid_pile_index[1][2]; i; i = object_list[i].next_in_pile) n++;
        return n;
    }
    static std::string coin_name(int s) {
        char buffer[80];
        plain_kind_name(buffer, sizeof buffer, kind_index_of(tval.gold, s));
        return buffer;
    }
};

TEST_F(pickup_test, CoinsOfSeveralKindsMakeOneMessage) {
    struct coin_case {
        std::vector<int> kinds;
        std::string joined;
    };
    // One name stands alone, two are joined by "and", three take commas with one before the "and"
    // as well.
    const std::vector<coin_case> cases = {
        {{1}, coin_name(1)},
        {{1, 2}, coin_name(1) + " and " + coin_name(2)},
        {{1, 2, 3}, coin_name(1) + ", " + coin_name(2) + ", and " + coin_name(3)},
    };
    for (const coin_case& c : cases) {
        SCOPED_TRACE(c.joined);
        remove_all_objects();
        // The log is set up again for each case because logged() searches all of it.
        set_up_message_log();
        player->gold = 0;
        for (int s : c.kinds) {
            object_entry coins = make(tval.gold, s, 1);
            // Each coin object is worth 20, so the three cases pay 20, 40 and 60 in a single
            // message.
            coins.pval1 = 20;
            coins.noticed = 1;
            pile_object_at_grid(1, 2, &coins);
        }
        EXPECT_EQ(pick_up_objects(0), 0);
        const int total = 20 * static_cast<int>(c.kinds.size());
        EXPECT_EQ(player->gold, total);
        EXPECT_TRUE(logged("You have found " + std::to_string(total) + " gold pieces worth of " + c.joined + "."))
            << messages().back();
        EXPECT_EQ(grid_pile_index[1][2], 0);
    }
}

// Slot 37 is where the first ammunition goes. Once a like stack is there, arrows on the floor join
// it without any inscription.
TEST_F(pickup_test, TheQuiverTakesMarkedAmmunitionAndJoinsStacksUpTo99) {
    const int arrows = first_kind_of(17);
    // An empty quiver takes only what is inscribed "=g".
    floor_kind(arrows, 5);
    EXPECT_EQ(pick_up_objects(0), 0);
    EXPECT_EQ(inventory[37].k_idx, 0);
    remove_all_objects();
    floor_kind(arrows, 5, "=g");
    EXPECT_EQ(pick_up_objects(0), 1);
    EXPECT_EQ(inventory[37].k_idx, arrows);
    EXPECT_EQ(inventory[37].quantity, 5);

    struct join_case {
        int in_quiver, on_floor;
        bool joins;
    };
    // 94 + 5 fills the stack to exactly 99. 95 + 5 would be 100, and then nothing is split: all
    // five arrows stay on the floor.
    for (const join_case& c : std::vector<join_case>{{94, 5, true}, {95, 5, false}}) {
        SCOPED_TRACE(c.in_quiver);
        remove_all_objects();
        inventory[37] = known(arrows, c.in_quiver);
        // The slot was written directly, so the quiver's counts have to be brought up to date
        // before the pick-up relies on them.
        recount_quiver_slots();
        floor_kind(arrows, c.on_floor);
        EXPECT_EQ(pick_up_objects(0), c.joins ? 1 : 0);
        EXPECT_EQ(inventory[37].quantity, c.joins ? 99 : c.in_quiver);
        EXPECT_EQ(pile_size(), c.joins ? 0 : 1);
    }
}

TEST_F(pickup_test, TheQuiverKeepsRoomInThePack) {
    const int arrows = first_kind_of(17);
    // Five arrows round up to one pack slot, (5 + 98) / 99 = 1. With 22 slots in use that makes 23
    // and fits; with 23 it makes 24 and is refused.
    for (int pack : {22, 23}) {
        SCOPED_TRACE(pack);
        remove_all_objects();
        // The pass with 22 leaves arrows in the quiver, which would change the sum for the next
        // one.
        clear_object_entry(&inventory[37]);
        player->quiver_pack_slots = 0;
        player->pack_count = static_cast<int16_t>(pack);
        const int16_t i = floor_kind(arrows, 5, "=g");
        EXPECT_EQ(add_to_quiver(&object_list[i], i), pack == 22);  // (5 + 98) / 99 + pack <= 23
    }
}

TEST_F(pickup_test, AMarkedPackStackPicksUpItsLikeOnAnUndisturbedStep) {
    const int spikes = first_kind_of(tval.spike);
    inventory[0] = known(spikes, 2);
    // The mark is on the stack in the pack, not on the floor objects. It works only when
    // undisturbed_turn is set: 2 stay 2 at first, then 2 + 3 = 5.
    inventory[0].inscription = intern_quark("=g");
    player->pack_count = 1;
    floor_kind(spikes, 3);
    player->undisturbed_turn = 0;
    EXPECT_EQ(pick_up_objects(0), 0);
    EXPECT_EQ(inventory[0].quantity, 2);
    player->undisturbed_turn = 1;
    EXPECT_EQ(pick_up_objects(0), 1);
    EXPECT_EQ(inventory[0].quantity, 5);
}

TEST_F(pickup_test, ThePickUpCommandCostsTenAnObjectUpToAFullTurn) {
    pickup_command();
    EXPECT_EQ(player->command_energy, 0);  // nothing there

    const int first = first_kind_of(tval.spike);
    int placed = 0;
    // Takes eleven different kinds so that each fills its own pack slot. Gold, essences and
    // ammunition are passed over because they go elsewhere than the pack.
    for (int k = first; placed < 11 && k < size_limits.object_kinds; k++) {
        if (!object_kind_list[k].name || object_kind_list[k].tval == tval.gold ||
            object_kind_list[k].tval == tval.essence || object_kind_list[k].tval == tval.chest ||
            tval_is_ammo(object_kind_list[k].tval))
            continue;
        floor_kind(k, 1, "=g");
        placed++;
    }
    ASSERT_EQ(placed, 11);
    pickup_command();
    EXPECT_EQ(player->pack_count, 11);
    // Eleven objects at ten each would be 110; the cost stops at 100.
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(pickup_test, TwoObjectsFromTheMenuCostTwenty) {
    const int first = first_kind_of(tval.spike);
    floor_kind(first);
    floor_kind(first + 1);
    // These objects carry no mark, so the menu asks. After the first is taken the other moves up
    // to 'a', hence the same letter twice.
    keys("aa");
    pickup_command();
    EXPECT_EQ(player->pack_count, 2);
    EXPECT_EQ(pile_size(), 0);
    EXPECT_EQ(player->command_energy, 20);
}

TEST_F(pickup_test, AlwaysPickupDecidesWhichWalkingCommandPicksUp) {
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        set_option(option_id::always_pickup, always);
        for (char key : {';', '-'}) {
            // Drawn anew for each key, so that the step east starts from column 1 every time.
            level({"#####", "#@..#", "#####"});
            player->pending_notice = 0;
            player->command_direction = 6;
            if (key == ';') walk_command(); else jump_command();
            // The semicolon follows the option and the minus does the opposite: with the option
            // off, '-' picks up and ';' just looks at the floor.
            const bool picks = (key == ';') == always;
            EXPECT_EQ((player->pending_notice & pending_notice.pickup) != 0, picks) << key;
            EXPECT_EQ((player->pending_notice & pending_notice.floor_objects) != 0, !picks) << key;
        }
    }
}

TEST_F(pickup_test, AnOverflowingPackDropsTheHighestSlotWhenAllAreKept) {
    const int first = first_kind_of(tval.spike);
    // Fills slots 0 to 23, one more than the 23 the pack holds, and marks each with "!d" so that
    // none is preferred for dropping.
    for (int s = 0; s <= 23; s++) {
        inventory[s] = make(first + s % 5, 1);
        inventory[s].inscription = intern_quark("!d");
    }
    // A bottle in the last slot differs from the rest, so its type on the floor proves which slot
    // was dropped.
    inventory[23] = make(first_kind_of(tval.bottle), 1);
    inventory[23].inscription = intern_quark("!d");
    player->pack_count = 24;
    drop_pack_overflow();
    EXPECT_TRUE(logged("Your pack overflows!"));
    EXPECT_EQ(inventory[23].k_idx, 0);
    ASSERT_NE(grid_pile_index[1][2], 0);
    EXPECT_EQ(object_list[grid_pile_index[1][2]].tval, tval.bottle);

    // Without the marks elsewhere, the highest unmarked slot goes instead.
    remove_all_objects();
    inventory[23] = make(first_kind_of(tval.bottle), 1);
    inventory[23].inscription = intern_quark("!d");
    // Slot 5 is now the one unmarked slot, so it goes although the marked slot 23 is higher.
    inventory[5].inscription = 0;
    // Read before the drop, which changes what the slot holds.
    const int16_t unmarked = inventory[5].k_idx;
    player->pack_count = 24;
    drop_pack_overflow();
    ASSERT_NE(grid_pile_index[1][2], 0);
    EXPECT_EQ(object_list[grid_pile_index[1][2]].k_idx, unmarked);
}

}  // namespace

namespace {

TEST_F(pickup_test, APlainStepTellsWhatLiesThereAndAFullPackSaysSo) {
    set_option(option_id::query_floor, false);
    const int first = first_kind_of(tval.spike);
    // Unaware on a dark grid: the player feels the object.
    const int16_t dark = floor_kind(first);
    EXPECT_EQ(pick_up_objects(0), 0);
    char felt[160];
    format_object_name(felt, sizeof felt, &object_list[dark], 1, 3);
    EXPECT_TRUE(logged(std::string("You feel ") + felt + "."));
    remove_all_objects();
    // With the grid glowing the same kind of object is seen instead of felt, which changes the
    // verb of the message.
    cave_info[1][2] |= cave_flags.glowing;
    const int16_t one = floor_kind(first);
    char name[160];
    format_object_name(name, sizeof name, &object_list[one], 1, 3);
    EXPECT_EQ(pick_up_objects(0), 0);
    EXPECT_TRUE(logged(std::string("You see ") + name + "."));
    floor_kind(first + 1);
    EXPECT_EQ(pick_up_objects(0), 0);
    EXPECT_TRUE(logged("You see a pile of 2 items."));

    // A full pack: one object is named, several are not.
    for (int s = 0; s < 23; s++) inventory[s] = known(first_kind_of(tval.bottle), 1);
    // Slot 0 gets a kind that is neither of the two on the floor, since an object that could stack
    // would still find room in a full pack.
    inventory[0].k_idx = static_cast<int16_t>(first + 2);  // nothing there stacks with the floor
    player->pack_count = 23;
    player->undisturbed_turn = 0;
    set_up_message_log();
    EXPECT_EQ(pick_up_objects(2), 0);
    EXPECT_TRUE(logged("You have no room for any of the items on the floor."));
    remove_all_objects();
    // A new object of the same kind as before, so the name formatted earlier still fits the
    // message.
    floor_kind(first);
    EXPECT_EQ(pick_up_objects(2), 0);
    EXPECT_TRUE(logged(std::string("You have no room for ") + name + "."));
}

}  // namespace

namespace {

// The key that answers a floor prompt is not lost: unless it confirms the pick-up, it is kept in
// queued_command as the next command.
TEST_F(pickup_test, TheFloorListQueuesItsKeyAndTheConfirmationTakesOnReturn) {
    cave_info[1][2] |= cave_flags.glowing;
    set_option(option_id::query_floor, true);
    const int first = first_kind_of(tval.spike);
    floor_kind(first);
    floor_kind(first + 1);
    keys("x");
    EXPECT_EQ(pick_up_objects(0), 0);
    EXPECT_EQ(player->queued_command, 'x');
    EXPECT_EQ(pile_size(), 2);

    // One object after a step with pick-up: a key other than Return or 'g'
    // is queued and nothing is taken; 'g' takes it.
    remove_all_objects();
    // Cleared so that the 'q' checked below cannot be confused with the earlier key.
    player->queued_command = 0;
    floor_kind(first);
    keys("q");
    EXPECT_EQ(pick_up_objects(1), 0);
    EXPECT_EQ(player->queued_command, 'q');
    EXPECT_EQ(pile_size(), 1);
    keys("g");
    EXPECT_EQ(pick_up_objects(1), 1);
    EXPECT_EQ(pile_size(), 0);
    EXPECT_EQ(player->pack_count, 1);
}

TEST_F(pickup_test, ALongPileListsItsFirst23) {
    cave_info[1][2] |= cave_flags.glowing;
    set_option(option_id::query_floor, false);
    const int first = first_kind_of(tval.spike);
    for (int i = 0; i < 25; i++) {
        object_entry o = make(first, 1);  // unknown, so none of them stack
        o.noticed = 1;
        pile_object_at_grid(1, 2, &o);
    }
    // Makes sure that all 25 lie there as separate entries; the message below still counts 23.
    EXPECT_EQ(pile_size(), 25);
    EXPECT_EQ(pick_up_objects(0), 0);
    EXPECT_TRUE(logged("You see a pile of 23 items."));
}

}  // namespace

namespace {

TEST_F(pickup_test, EssencesCountUpTo250AndBringThePouch) {
    const int essence = first_kind_of(tval.essence);
    const int sub_type = object_kind_list[essence].sval;
    // 248 + 5 would be 253 and is held at 250. The whole stack leaves the floor all the same,
    // including the three that do not count.
    player->essences[sub_type] = 248;
    floor_kind(essence, 5);
    EXPECT_EQ(pick_up_objects(0), 0);  // not a pack object
    EXPECT_EQ(player->essences[sub_type], 250);
    EXPECT_EQ(pile_size(), 0);
    const object_entry& pouch = inventory[inventory_slot.pouch];
    ASSERT_NE(pouch.k_idx, 0);
    EXPECT_EQ(pouch.tval, 99);
    EXPECT_TRUE(pouch.knowledge & object_knowledge.known);
    EXPECT_EQ(player->worn_count, 1);
    // The weight carried is the pouch's own, so the essences add nothing to it.
    EXPECT_EQ(player->carried_weight, pouch.weight);

    // A second find keeps the one pouch.
    floor_kind(essence, 1);
    pick_up_objects(0);
    EXPECT_EQ(player->worn_count, 1);
    EXPECT_EQ(player->essences[sub_type], 250);
}

}  // namespace
