// Stacking and merging, and the level's object list: piles, carried chains,
// slot allocation, compaction and packing.

#include <algorithm>
#include <map>
#include <set>

#include "level_picture.h"
#include "objects_fixture.h"
#include "state/level_storage.h"

namespace {

// ---------------------------------------------------------------------------
// Stacking

class StackingTest : public objects_test {};

// Every row edits a fresh pair of one kind and states whether the two may stack. Near-identical
// rows stand side by side, so that one changed field accounts for the different answer.
TEST_F(StackingTest, TheRulesOfEveryTypeAndStep) {
    const int sword = kind(tval.sword, 1);
    const int arrow = kind(tval.arrow, 2);
    const int wand = kind(tval.wand, 0);
    const int rod = kind(tval.rod, 0);
    const int ring = kind(tval.ring, 1);
    const int staff = kind(tval.staff, 0);
    const int chest = kind(tval.chest, 1);
    const int flask = kind(tval.flask, 0);
    // An unrecognised kind does not stack. The flask rows are about notes, prices and weights, so
    // that reason has to be out of the way.
    set_aware(flask, true);
    const int16_t note_a = intern_quark("keep");
    const int16_t note_b = intern_quark("sell");

    // force_notes lets an inscribed stack join a plain one, and force_costs lets different prices
    // join. Neither is a general override: two different inscriptions stay apart even with
    // force_notes on.
    struct stack_case {
        const char* what;
        int kind;
        void (*edit)(object_entry& a, object_entry& b);
        bool force_notes;
        bool force_costs;
        bool stacks;
    };
    const auto known = [](object_entry& a, object_entry& b) {
        a.knowledge |= object_knowledge.known;
        b.knowledge |= object_knowledge.known;
    };
    // The edits are plain function pointers, so their lambdas cannot capture anything. Static
    // variables can be reached without a capture.
    static int16_t q_a, q_b;
    q_a = note_a;
    q_b = note_b;
    // For unidentified swords an equal feeling is not enough: 6 with 6 stays apart, and only
    // average, 5 with 5, joins. Charges must fit a signed 16-bit field, so 16000 + 16767 = 32767
    // passes and one more does not.
    const stack_case cases[] = {
        {"unidentified swords, different feelings", sword,
         [](object_entry& a, object_entry& b) { a.feeling = 6; b.feeling = 7; }, true, false, false},
        {"unidentified swords, both good", sword,
         [](object_entry& a, object_entry& b) { a.feeling = 6; b.feeling = 6; }, true, false, false},
        {"unidentified swords, both average", sword,
         [](object_entry& a, object_entry& b) { a.feeling = 5; b.feeling = 5; }, true, false, true},
        {"handled swords, same feeling that is not average", sword,
         [](object_entry& a, object_entry& b) {
             // Once both swords have been handled, an equal feeling other than average is enough.
             // The next row handles only one of them, and they stay apart.
             a.feeling = b.feeling = 6;
             a.knowledge = b.knowledge = object_knowledge.handled;
         }, true, false, true},
        {"only one sword handled", sword,
         [](object_entry& a, object_entry& b) {
             a.feeling = b.feeling = 6;
             a.knowledge = object_knowledge.handled;
         }, true, false, false},
        {"known sword and average unknown one", sword,
         [](object_entry& a, object_entry& b) { a.knowledge = object_knowledge.known; b.feeling = 5; }, true, false,
         true},
        {"known swords with different to-hit", sword,
         [](object_entry& a, object_entry& b) {
             // Identified weapons must agree in their bonuses, as the player can see the
             // difference.
             a.knowledge = b.knowledge = object_knowledge.known;
             b.to_skill = 3;
         }, true, false, false},
        {"known swords, one charging", sword,
         [](object_entry& a, object_entry& b) {
             // A charging sword stays apart from a ready one. Rods are the exception further down,
             // because their recharge times can be added up.
             a.knowledge = b.knowledge = object_knowledge.known;
             b.timeout = 4;
         }, true, false, false},
        {"wands at 32767 charges", wand, [](object_entry& a, object_entry& b) { a.pval1 = 16000; b.pval1 = 16767; },
         true, false, true},
        {"wands at 32768 charges", wand, [](object_entry& a, object_entry& b) { a.pval1 = 16000; b.pval1 = 16768; },
         true, false, false},
        {"a charging rod joins a ready one", rod, [](object_entry&, object_entry& b) { b.timeout = 30; }, true,
         false, true},
        {"60 and 40 arrows", arrow,
         [](object_entry& a, object_entry& b) {
             // 60 + 40 = 100 is one more than a stack may hold; the following row, with a sum of
             // 99, is the largest that joins.
             a.knowledge = b.knowledge = object_knowledge.known;
             a.quantity = 60;
             b.quantity = 40;
         }, true, false, false},
        {"60 and 39 arrows", arrow,
         [](object_entry& a, object_entry& b) {
             a.knowledge = b.knowledge = object_knowledge.known;
             a.quantity = 60;
             b.quantity = 39;
         }, true, false, true},
        {"an inscribed and a plain stack, notes merged", flask, [](object_entry& a, object_entry&) { a.inscription = q_a; },
         true, false, true},
        {"an inscribed and a plain stack, notes kept apart", flask,
         [](object_entry& a, object_entry&) { a.inscription = q_a; }, false, false, false},
        {"two different inscriptions", flask,
         [](object_entry& a, object_entry& b) { a.inscription = q_a; b.inscription = q_b; }, true, false, false},
        {"the same inscription", flask,
         [](object_entry& a, object_entry& b) { a.inscription = b.inscription = q_a; }, false, false, true},
        {"discounted and full price", flask, [](object_entry& a, object_entry&) { a.price_percent = 50; }, true, false,
         false},
        {"discounted and full price, costs merged", flask, [](object_entry& a, object_entry&) { a.price_percent = 50; },
         true, true, true},
        {"different weights", flask, [](object_entry&, object_entry& b) { b.weight += 1; }, true, false, false},
        {"one known to be cursed", flask, [](object_entry& a, object_entry&) { a.knowledge |= object_knowledge.cursed; },
         true, false, false},
        {"identical staffs", staff, known, true, false, false},
        {"identical chests", chest, known, true, false, false},
        {"rings of an unrecognised kind", ring, [](object_entry&, object_entry&) {}, true, false, false},
        {"identified rings", ring, known, true, false, true},
        {"identified rings, different pvals", ring,
         [](object_entry& a, object_entry& b) {
             a.knowledge = b.knowledge = object_knowledge.known;
             b.pval2 = 1;
         }, true, false, false},
    };
    for (const stack_case& c : cases) {
        // New objects for each row, so no edit reaches the next one. Both options are set in every
        // row as well, since they would otherwise keep the value of the row before.
        object_entry a = make(c.kind), b = make(c.kind);
        c.edit(a, b);
        set_option(option_id::stack_force_notes, c.force_notes);
        set_option(option_id::stack_force_costs, c.force_costs);
        EXPECT_EQ(objects_stackable(a, b), c.stacks) << c.what;
    }
    // Different kinds never stack.
    set_aware(kind(tval.flask, 0), true);
    EXPECT_FALSE(objects_stackable(make(sword), make(kind(tval.sword, 2))));
}

// Merging adds the second object into the first, which keeps its place; the second is only read
// for its values. The test goes through the fields by how they combine: added, averaged, lowest,
// or taken from whichever side has one.
TEST_F(StackingTest, MergingUnitesKnowledgeAndSumsWhatAddsUp) {
    const int sword = kind(tval.sword, 1);
    object_entry d = make(sword, 3), s = make(sword, 1);
    // The knowledge flags follow two rules. Known and empty survive only if both sides have them,
    // while sensed and cursed survive if either side does.
    d.knowledge = object_knowledge.known | object_knowledge.empty | object_knowledge.sensed;
    s.knowledge = object_knowledge.empty | object_knowledge.cursed;
    d.base_armor = 10;
    s.base_armor = 20;
    d.price_percent = 80;
    s.price_percent = 60;
    // The first stack has no feeling and no inscription of its own, so it takes over those of the
    // second.
    s.feeling = 5;
    s.inscription = intern_quark("mine");
    merge_into_stack(&d, &s);
    EXPECT_EQ(d.quantity, 4);
    // One was not identified, so the stack is not; both were empty, so it is.
    EXPECT_EQ(d.knowledge, object_knowledge.empty | object_knowledge.sensed | object_knowledge.cursed);
    EXPECT_EQ(d.base_armor, 12);  // (10 x 3 + 20 x 1) / 4
    EXPECT_EQ(d.price_percent, 60);
    EXPECT_EQ(d.feeling, 5);
    EXPECT_EQ(d.inscription, s.inscription);

    // Both identified: known stays; empty only on one side goes.
    object_entry e = make(sword, 1), f = make(sword, 2);
    // The reverse case: here the first stack has the feeling and the note, and the blank ones of
    // the second must not wipe them out.
    e.knowledge = object_knowledge.known | object_knowledge.empty;
    f.knowledge = object_knowledge.known;
    e.feeling = 7;
    e.inscription = intern_quark("old");
    e.base_armor = -5;
    f.base_armor = 0;
    merge_into_stack(&e, &f);
    EXPECT_EQ(e.knowledge, object_knowledge.known);
    EXPECT_EQ(e.feeling, 7);
    EXPECT_STREQ(quark_text(e.inscription), "old");
    EXPECT_EQ(e.base_armor, -1);  // -5 / 3, toward zero

    // Rods add charges and recharge; wands add charges; quantities stop at 99.
    const int rod = kind(tval.rod, 0);
    // A stack of rods keeps totals for all its rods: charges 100 + 50 = 150 and recharge 30 + 20 =
    // 50.
    object_entry r1 = make(rod, 2), r2 = make(rod, 1);
    r1.pval1 = 100;
    r1.timeout = 30;
    r2.pval1 = 50;
    r2.timeout = 20;
    merge_into_stack(&r1, &r2);
    EXPECT_EQ(r1.pval1, 150);
    EXPECT_EQ(r1.timeout, 50);
    // 90 + 20 = 110 is cut to 99. No charges are set here, so the 20 expected below is the sum of
    // what make gave each stack. The timeout stays at 3, since only rods add theirs.
    object_entry w1 = make(kind(tval.wand, 0), 90), w2 = make(kind(tval.wand, 0), 20);
    w1.timeout = 3;
    w2.timeout = 4;
    merge_into_stack(&w1, &w2);
    EXPECT_EQ(w1.pval1, 20);
    EXPECT_EQ(w1.timeout, 3);
    EXPECT_EQ(w1.quantity, 99);
}

// ---------------------------------------------------------------------------
// The list

// Chain heads of two monsters and two traps, reached through the hooks.
std::array<int16_t, 3> monster_heads{};
// Indexed by holder number, so entry 0 is unused in both arrays.
std::array<int16_t, 3> trap_heads{};
// The hook hands out the address of the head, so the list code can relink a chain it does not own.
// For a number outside 1 to 2 it answers null, which also keeps the index within the array.
int16_t* monster_head(int m) { return m >= 1 && m <= 2 ? &monster_heads[m] : nullptr; }
int16_t* trap_head(int t) { return t >= 1 && t <= 2 ? &trap_heads[t] : nullptr; }

// Builds object lists whose contents can be followed through any change. Flasks get a number as
// tag and are put on the floor through the real placing code, or linked by hand into a monster's
// or trap's chain. After the call under test, chain() reads the tags back, so a test compares what
// a pile holds and in which order, whatever slots the objects moved to.
class ObjectListTest : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        ASSERT_TRUE(make_level_from_picture({
            "############",
            "#..........#",
            "#..........#",
            "#....#.....#",
            "#..........#",
            "############",
        }));
        // The heads are globals that outlive a test, and an old one would point into a list that
        // has since been emptied.
        monster_heads.fill(0);
        trap_heads.fill(0);
        monster_chain_head_hook = monster_head;
        trap_chain_head_hook = trap_head;
        // Unrecognised, flasks never stack, so tagged ones stay apart.
        flask = kind(tval.flask, 0);
    }
    // The limit is global, so a small list set by use_slots must be undone before the next test.
    // The list is allocated anew because its length has to match the limit.
    void TearDown() override {
        if (size_limits.objects != shipped_slots) {
            size_limits.objects = shipped_slots;
            allocate_object_list();
        }
        objects_test::TearDown();
    }
    // Slot 0 is included in n but never handed out, so use_slots(5) leaves room for four objects.
    // Call it before placing anything, as the list starts again empty.
    void use_slots(int n) {
        size_limits.objects = static_cast<uint16_t>(n);
        allocate_object_list();
    }

    // A flask tagged by its value, so that each object can be told apart.
    object_entry tagged(int value) {
        object_entry o = make(flask);
        // The tag is also the object's worth, so tests on compaction choose by it which object is
        // the cheapest.
        o.base_value = value;
        // Cut below 30000 to fit the 16-bit field: 1000000000 becomes 10000. base_value keeps the
        // full number.
        o.pval2 = static_cast<int16_t>(value % 30000);
        return o;
    }
    int16_t floor(int y, int x, int value) {
        object_entry o = tagged(value);
        return pile_object_at_grid(y, x, &o);
    }
    // Adds an object to the head of a monster's (holder > 0) or trap's chain.
    int16_t carried(int holder, int value) {
        const int16_t i = obtain_object_slot();
        // The assignment replaces the whole entry, so the holder and the link can only be set
        // after it.
        object_list[i] = tagged(value);
        object_list[i].holder = static_cast<int16_t>(holder);
        // Traps are held as negative numbers, so holder -2 uses trap_heads[2].
        int16_t* head = holder > 0 ? &monster_heads[holder] : &trap_heads[-holder];
        object_list[i].next_in_pile = *head;
        *head = i;
        return i;
    }
    // The tags of a chain, head first (at most the whole list, so a loop shows).
    static std::vector<int> chain(int16_t head) {
        std::vector<int> tags;
        // A healthy chain ends at index 0.
        for (int i = head, n = 0; i != 0 && n <= size_limits.objects; i = object_list[i].next_in_pile, n++) {
            tags.push_back(object_list[i].base_value);
        }
        return tags;
    }

    int flask = 0;
    // Read when the fixture is constructed, before a test can shrink the limit.
    const uint16_t shipped_slots = size_limits.objects;
};

// object_list_size is one past the highest slot ever used, while object_count is the number in
// use. New slots come from the top while there is room; only then are holes filled again, and 0
// means that no slot is left.
TEST_F(ObjectListTest, SlotsComeFromTheTopThenFromTheLowestHole) {
    use_slots(5);
    EXPECT_EQ(object_list_size, 1);
    EXPECT_EQ(grab_object_slot(), 1);
    EXPECT_EQ(grab_object_slot(), 2);
    EXPECT_EQ(grab_object_slot(), 3);
    // Grabbing only reserves the number, so the test fills the entries itself. The count of 3
    // comes from the grabs, since a plain assignment cannot change it.
    for (int i = 1; i <= 3; i++) object_list[i] = tagged(i);
    EXPECT_EQ(object_list_size, 4);
    EXPECT_EQ(object_count, 3);
    remove_object_by_index(2);
    remove_object_by_index(1);
    EXPECT_EQ(object_count, 1);
    EXPECT_EQ(object_list_size, 4);  // holes stay until packing
    EXPECT_EQ(grab_object_slot(), 4);
    object_list[4] = tagged(4);
    EXPECT_EQ(grab_object_slot(), 1);
    // Filled at once, because an entry without a kind looks like a hole and slot 1 would be found
    // again.
    object_list[1] = tagged(1);
    EXPECT_EQ(grab_object_slot(), 2);
    object_list[2] = tagged(2);
    EXPECT_EQ(grab_object_slot(), 0);
    EXPECT_EQ(object_count, 4);
}

TEST_F(ObjectListTest, AFullListComplainsOnlyOnALiveLevel) {
    use_slots(2);  // one usable slot; compaction keeps it, for slot 0 counts as the cheapest
    ASSERT_NE(floor(1, 1, 5), 0);
    // The single object survives each attempt, so the second pass starts from the same full list
    // and only the live flag differs.
    for (const bool live : {false, true}) {
        set_up_message_log();
        level_is_live = live;
        EXPECT_EQ(obtain_object_slot(), 0);
        EXPECT_EQ(object_count, 1);
        const std::vector<std::string> shown = messages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Too many objects!"), live ? 1 : 0) << live;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Compacting objects..."), 1) << live;
    }
}

TEST_F(ObjectListTest, ObtainingFromAFullListDeletesTheCheapestFirst) {
    use_slots(4);
    floor(1, 1, 500);
    floor(1, 10, 20);
    floor(4, 10, 900);
    ASSERT_EQ(object_count, 3);
    // All three usable slots are taken, so one has to be freed first: the flask worth 20 goes. The
    // count is 3 again because the slot handed out is already included.
    const int16_t slot = obtain_object_slot();
    EXPECT_NE(slot, 0);
    EXPECT_EQ(object_count, 3);
    std::set<int> left;
    for (int i = 1; i < object_list_size; i++) {
        // The new slot is left out, as nothing has been put into it yet.
        if (object_list[i].k_idx && i != slot) left.insert(object_list[i].base_value);
    }
    EXPECT_EQ(left, (std::set<int>{500, 900}));
    // Compaction must also take the object off its grid, or the pile would start at a slot now
    // given to something else.
    EXPECT_EQ(chain(grid_pile_index[1][10]), std::vector<int>{});
}

TEST_F(ObjectListTest, PackingKeepsEveryPileAndChainWhole) {
    // Floor piles, a monster's chain and a trap's chain, interleaved in the list.
    floor(1, 1, 1);
    carried(1, 2);
    floor(1, 1, 3);
    carried(-2, 4);
    floor(2, 5, 5);
    carried(1, 6);
    floor(1, 1, 7);
    carried(-2, 8);
    floor(4, 9, 9);
    carried(2, 10);
    ASSERT_EQ(object_count, 10);
    // Holes below, between and at the top of the chains.
    const std::vector<int> removed_tags = {1, 4, 5, 10};
    for (int i = 1; i < object_list_size; i++) {
        const int tag = object_list[i].base_value;
        if (std::find(removed_tags.begin(), removed_tags.end(), tag) != removed_tags.end()) remove_object_by_index(i);
    }
    set_up_message_log();
    player->pending_redraw = player->pending_window = 0;
    // With a goal of 0 nothing is deleted and entries are only moved into the holes. A moved
    // object gets a new index, so whatever pointed to it, a grid, a chain head or the object
    // before it, has to be changed too.
    squeeze_object_list(0);

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(player->pending_redraw, 0u);
    EXPECT_EQ(object_count, 6);
    // Six objects fill slots 1 to 6 without a gap, so the size is 7.
    EXPECT_EQ(object_list_size, 7);
    for (int i = 1; i < object_list_size; i++) EXPECT_NE(object_list[i].k_idx, 0) << i;
    // Newest first, as before the packing, with tag 1 gone from the end.
    EXPECT_EQ(chain(grid_pile_index[1][1]), (std::vector<int>{7, 3}));
    EXPECT_EQ(chain(grid_pile_index[2][5]), std::vector<int>{});
    EXPECT_EQ(chain(grid_pile_index[4][9]), std::vector<int>{9});
    EXPECT_EQ(chain(monster_heads[1]), (std::vector<int>{6, 2}));
    EXPECT_EQ(chain(monster_heads[2]), std::vector<int>{});
    EXPECT_EQ(chain(trap_heads[2]), std::vector<int>{8});
    for (int i = 1; i < object_list_size; i++) {
        const object_entry& o = object_list[i];
        const int tag = o.base_value;
        const bool on_floor = tag == 3 || tag == 7 || tag == 9;
        // A moved entry must keep who holds it: 0 for the floor, 1 for the monster, -2 for the
        // trap.
        EXPECT_EQ(o.holder, on_floor ? 0 : tag == 8 ? -2 : 1) << tag;
        if (on_floor) {
            // Row and column in one number: 409 is row 4, column 9, and 101 is row 1, column 1.
            EXPECT_EQ(o.grid_y * 100 + o.grid_x, tag == 9 ? 409 : 101) << tag;
        }
    }

    // A second packing changes nothing; an empty list stays at size 1.
    squeeze_object_list(0);
    EXPECT_EQ(object_list_size, 7);
    remove_all_objects();
    squeeze_object_list(0);
    EXPECT_EQ(object_list_size, 1);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ObjectListTest, PackingLeavesCarriedObjectsAloneWithoutTheirHooks) {
    monster_chain_head_hook = nullptr;
    const int16_t hole = floor(1, 1, 1);
    floor(1, 1, 2);
    // The carried object has to be in the top slot, so that it is the one moved into the hole.
    ASSERT_EQ(carried(1, 3), 3);
    remove_object_by_index(hole);
    remove_object_by_index(7);  // beyond the list in use: nothing happens
    squeeze_object_list(0);
    EXPECT_EQ(object_list[1].base_value, 3);  // the top object filled the hole
    EXPECT_EQ(monster_heads[1], 3);           // no hook: the chain is not reached
    EXPECT_EQ(chain(grid_pile_index[1][1]), std::vector<int>{2});
    // Deleting a carried object without its hook frees the entry but cannot reach the head, so the
    // holder's side is left as it was.
    remove_object_by_index(1);
    EXPECT_EQ(monster_heads[1], 3);
    EXPECT_EQ(object_count, 1);
}

// Coins of different kinds may join if they see each other and the sum fits. 5000 + 4999 = 9999 is
// the largest that does; 5000 + 5000 is one too many.
TEST_F(ObjectListTest, GoldMergesWithGoldInSightUpToTheSumOf9999) {
    const int copper = kind(tval.gold, 1), silver = kind(tval.gold, 2);
    struct gold_case {
        int first;
        int second;
        bool wall_between;
        bool merged;
    };
    const gold_case cases[] = {{5000, 4999, false, true}, {5000, 5000, false, false}, {5000, 4999, true, false}};
    for (const gold_case& c : cases) {
        remove_all_objects();
        // (3,2) and (3,4) see each other; the wall at (3,5) stands between (3,4) and (3,6).
        const int y = 3, x1 = c.wall_between ? 4 : 2, x2 = c.wall_between ? 6 : 4;
        object_entry a = make(silver), b = make(copper);
        a.pval1 = static_cast<int16_t>(c.first);
        b.pval1 = static_cast<int16_t>(c.second);
        const int16_t ia = pile_object_at_grid(y, x1, &a);
        const int16_t ib = pile_object_at_grid(y, x2, &b);
        ASSERT_TRUE(ia && ib);
        // Asks for one slot to be freed. Where no merge is possible, slot 0 counts as the cheapest
        // and meets the goal, so both coins are still there.
        squeeze_object_list(1);
        if (c.merged) {
            EXPECT_EQ(object_count, 1);
            // The sum lies where the second coin was, yet has the kind of the first. Place and
            // kind are chosen separately, so neither follows from the other.
            const object_entry* left = grid_pile_top(y, x2);
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(left->pval1, 9999);
            EXPECT_EQ(left->k_idx, silver);  // the higher coin
            EXPECT_EQ(left->sval, 2);
            EXPECT_EQ(grid_pile_index[y][x1], 0);
        } else {
            EXPECT_EQ(object_count, 2) << c.first + c.second << " wall " << c.wall_between;
        }
    }
}

TEST_F(ObjectListTest, LikeObjectsNearbyMergeBeforeAnythingIsDeleted) {
    // Recognised flasks can stack; with the kind left unaware there would be nothing to merge.
    set_aware(flask, true);
    object_entry a = make(flask, 5), b = make(flask, 7);
    pile_object_at_grid(1, 1, &a);
    pile_object_at_grid(2, 3, &b);
    floor(4, 10, 1);  // the cheapest, kept because merging reached the goal
    // 5 and 7 flasks become 12 on the grid of the later stack. That frees one slot, which is the
    // whole goal.
    squeeze_object_list(1);
    EXPECT_EQ(object_count, 2);
    ASSERT_NE(grid_pile_top(2, 3), nullptr);
    EXPECT_EQ(grid_pile_top(2, 3)->quantity, 12);
    EXPECT_EQ(grid_pile_top(1, 1), nullptr);
    EXPECT_NE(grid_pile_top(4, 10), nullptr);

    // A like object on the same grid joins the pile when it is placed.
    object_entry c = make(flask, 2);
    // Joining takes no new slot: the answer is the index of the stack already lying there, now 12
    // + 2 = 14.
    EXPECT_EQ(pile_object_at_grid(2, 3, &c), grid_pile_index[2][3]);
    EXPECT_EQ(grid_pile_top(2, 3)->quantity, 14);
}

TEST_F(ObjectListTest, TheCheapestGoFirstWithTiesBySlotAndInscriptionsWorth10000) {
    // Five usable slots for five objects, so the numbers below are certain and the list is full.
    use_slots(6);
    carried(1, 5);      // slot 1
    carried(1, 5);      // slot 2: ties with slot 1 and stays
    carried(-1, 3);     // slot 3: the cheapest
    const int16_t inscribed = carried(2, 1);  // slot 4
    // A note makes the object count as worth 10000, so this one outlasts the others although its
    // own value of 1 is the lowest of all.
    object_list[inscribed].inscription = intern_quark("keep");
    carried(2, 20000);  // slot 5
    squeeze_object_list(3);  // slot 0, then the objects worth 3 and 5 (slot 1)
    std::vector<int> left;
    for (int i = 1; i < object_list_size; i++) left.push_back(object_list[i].base_value);
    // Packing may change the slots, so the values are compared without regard to order. The chains
    // below, however, must keep theirs.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int>{1, 5, 20000}));
    EXPECT_EQ(chain(monster_heads[1]), std::vector<int>{5});
    EXPECT_EQ(chain(trap_heads[1]), std::vector<int>{});
    EXPECT_EQ(chain(monster_heads[2]), (std::vector<int>{20000, 1}));
    EXPECT_EQ(object_count, 3);
}

// An artifact marked as created cannot turn up again. If it is deleted before the player
// identified it, the mark is taken back; an identified one keeps it and stays lost.
TEST_F(ObjectListTest, ArtifactsLeftBehindUnidentifiedCanBeFoundAgain) {
    int found[2] = {0, 0};
    for (int a = 1, n = 0; a < size_limits.artifacts && n < 2; a++) {
        if (artifact_list[a].name) found[n++] = a;
    }
    ASSERT_TRUE(found[0] && found[1]);
    // Both are marked first, so that a 0 later on can only come from the deletion.
    for (int a : found) artifact_list[a].created = 1;
    object_entry identified = make(kind(tval.sword, 1));
    identified.artifact_idx = static_cast<uint8_t>(found[0]);
    identified.knowledge = object_knowledge.known;
    pile_object_at_grid(1, 1, &identified);
    // This one is never marked as known, and a monster carries it, so the release must also work
    // for objects off the floor.
    const int16_t held = carried(1, 7);
    object_list[held].artifact_idx = static_cast<uint8_t>(found[1]);
    trap_heads[1] = carried(-1, 8);
    EXPECT_TRUE(grid_holds_artifact(1, 1));
    // An artifact on the floor protects its grid from being cleared; once it is gone, the grid can
    // be cleared again.
    EXPECT_FALSE(grid_is_clearable(1, 1));
    remove_all_objects();
    EXPECT_EQ(artifact_list[found[0]].created, 1);
    EXPECT_EQ(artifact_list[found[1]].created, 0);
    EXPECT_EQ(grid_pile_index[1][1], 0);
    EXPECT_EQ(monster_heads[1], 0);
    EXPECT_EQ(trap_heads[1], 0);
    EXPECT_EQ(object_list_size, 1);
    EXPECT_EQ(object_count, 0);
    EXPECT_FALSE(grid_holds_artifact(1, 1));
    EXPECT_TRUE(grid_is_clearable(1, 1));

    // Deleted as one of the cheapest, an unidentified artifact is released too.
    artifact_list[found[1]].created = 1;
    use_slots(4);
    const int16_t art = carried(1, 0);
    object_list[art].artifact_idx = static_cast<uint8_t>(found[1]);
    object_list[art].base_value = 0;
    carried(1, 1000000000);
    carried(1, 1000000000);
    // Two are to go: slot 0 and the artifact, worth 0. The other two are worth so much that they
    // cannot be chosen before it.
    squeeze_object_list(2);
    EXPECT_EQ(artifact_list[found[1]].created, 0);
}

TEST_F(ObjectListTest, UnlinkingTakesOnlyWhatTheChainHolds) {
    const int16_t a = floor(2, 2, 1), b = floor(2, 2, 2), c = floor(2, 2, 3);
    // The pile runs 3, 2, 1 from its head, so b is in the middle: the object before it must be
    // linked to the one after it.
    unlink_object(b);
    EXPECT_EQ(chain(grid_pile_index[2][2]), (std::vector<int>{3, 1}));
    EXPECT_EQ(object_list[b].next_in_pile, 0);
    // An object whose chain does not hold it changes nothing.
    object_list[b].next_in_pile = a;
    unlink_object(b);
    EXPECT_EQ(object_list[b].next_in_pile, a);
    EXPECT_EQ(chain(grid_pile_index[2][2]), (std::vector<int>{3, 1}));
    // The head goes last: the pile starts at the next one.
    unlink_object(c);
    EXPECT_EQ(grid_pile_index[2][2], a);
    // A floor object's removal redraws and lists; a carried one's does not.
    player->pending_window = 0;
    remove_object_by_index(a);
    EXPECT_TRUE(player->pending_window & pending_window.nearby_objects);
    player->pending_window = 0;
    remove_object_by_index(carried(1, 9));
    EXPECT_FALSE(player->pending_window & pending_window.nearby_objects);
}

// Sends a damaged pile through each function that walks one. The test passes simply by finishing,
// besides leaving no object behind.
TEST_F(ObjectListTest, ACyclicChainIsCutShortNotFollowedForever) {
    const int16_t a = floor(2, 2, 1), b = floor(2, 2, 2);
    const int16_t stray = floor(3, 3, 3);
    object_list[a].next_in_pile = b;  // b -> a -> b -> ...
    object_list[stray].grid_y = 2;    // claims the looping pile
    object_list[stray].grid_x = 2;
    // The stray is not in the loop, so the search never meets it and never reaches an end. Only a
    // limit on the steps can stop it.
    unlink_object(stray);
    EXPECT_NE(first_noticed_object_at(2, 2), &object_list[stray]);
    EXPECT_FALSE(grid_holds_artifact(2, 2));
    object_entry c = tagged(4);
    // Placing looks through the pile for a stack to join, so it meets the loop as well. The new
    // object goes in front of it.
    EXPECT_NE(pile_object_at_grid(2, 2, &c), 0);
    remove_object_by_index(stray);
    squeeze_object_list(0);
    // Each object in the loop must be deleted once and no more, which the count of 0 confirms.
    clear_grid_pile(2, 2);
    EXPECT_EQ(grid_pile_index[2][2], 0);
    EXPECT_EQ(object_count, 0);
}

TEST_F(ObjectListTest, ClearingAPileEmptiesOnlyThatGrid) {
    floor(2, 2, 1);
    floor(2, 2, 2);
    floor(4, 4, 3);
    clear_grid_pile(2, 2);
    clear_grid_pile(200, 2);  // outside the level: ignored
    EXPECT_EQ(grid_pile_index[2][2], 0);
    EXPECT_EQ(object_count, 1);
    EXPECT_EQ(chain(grid_pile_index[4][4]), std::vector<int>{3});
}

// Two ways of noticing are compared: one for the pile on a grid, one for the whole floor. Essences
// are passed over by both, and the second can leave out vaults.
TEST_F(ObjectListTest, NoticingFollowsThePilesAndLeavesEssencesAndCarriedObjects) {
    const int16_t a = floor(2, 2, 1), b = floor(2, 2, 2);
    object_entry essence = make(kind(tval.essence, 0));
    // Placed last, so the essence is the head of the pile, and finding a noticed object means
    // stepping past it.
    const int16_t e = pile_object_at_grid(2, 2, &essence);
    const int16_t held = carried(1, 5);
    const int16_t vault_object = floor(4, 4, 6);
    cave_info[4][4] |= cave_flags.vault;
    EXPECT_EQ(first_noticed_object_at(2, 2), nullptr);
    object_list[a].noticed = 230;  // shimmering
    EXPECT_EQ(first_noticed_object_at(2, 2), &object_list[a]);
    // Only a value of 0 is raised to 1; the 230 of a is already noticed and must not be lost.
    notice_pile_at(2, 2);
    EXPECT_EQ(object_list[a].noticed, 230);
    EXPECT_EQ(object_list[b].noticed, 1);
    EXPECT_EQ(object_list[e].noticed, 0);
    EXPECT_EQ(first_noticed_object_at(2, 2), &object_list[b]);  // the head is the newest
    int16_t k = 0;
    uint8_t value = 0;
    // Gives the kind and the noticed value of that same object, here b with 1, and answers false
    // for an empty grid.
    EXPECT_TRUE(pile_first_noticed(2, 2, &k, &value));
    EXPECT_EQ(k, flask);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(pile_first_noticed(3, 3, &k, &value));

    mark_floor_objects_noticed(false);
    EXPECT_EQ(object_list[a].noticed + object_list[b].noticed, 0);
    // Set by hand, to show at the end that clearing the floor does not reach what a monster
    // carries.
    object_list[held].noticed = 1;
    // The second argument leaves out objects on vault grids, so the one at (4,4) stays at 0 until
    // the call without it.
    mark_floor_objects_noticed(true, false);
    EXPECT_EQ(object_list[a].noticed, 1);
    EXPECT_EQ(object_list[e].noticed, 0);
    EXPECT_EQ(object_list[vault_object].noticed, 0);
    mark_floor_objects_noticed(true);
    EXPECT_EQ(object_list[vault_object].noticed, 1);
    mark_floor_objects_noticed(false);
    EXPECT_EQ(object_list[held].noticed, 1);
}

TEST_F(ObjectListTest, KindsAreFoundByTypeAndSubType) {
    EXPECT_EQ(kind_index_of(tval.flask, 0), flask);
    EXPECT_EQ(kind_index_of(tval.sword, 1), kind(tval.sword, 1));
    // Kind 0 is the empty kind, so it can report that nothing was found; the message names the
    // type and sub-type asked for.
    EXPECT_EQ(kind_index_of(200, 7), 0);
    EXPECT_EQ(messages().back(), "No object (200,7)");
}

}  // namespace

namespace {

class InventoryTest : public objects_test {};

// The reader asks by slot number and gets either the text or null. Null covers an empty slot, an
// object without a note and a number outside the inventory, so the caller has a single case to
// check.
TEST_F(InventoryTest, TheCommandReaderSeesTheInscriptionsOfWornObjects) {
    EXPECT_EQ(inventory.size(), 47u);
    EXPECT_EQ(inventory_slot.weapon, 24);
    EXPECT_EQ(inventory_slot.feet, 35);
    EXPECT_EQ(inventory_slot.quiver_last, INVENTORY_SIZE - 1);
    inventory[inventory_slot.body] = make(kind(tval.soft_armor, 1));
    inventory[inventory_slot.body].inscription = intern_quark("!t");
    inventory[inventory_slot.cloak] = make(kind(tval.cloak, 1));
    // Only the inscription is set and the kind stays 0. The lookup has to check for an object
    // first, or it would hand out this old text.
    inventory[inventory_slot.light].inscription = intern_quark("left behind");  // no object there
    EXPECT_STREQ(inventory_inscription(inventory_slot.body), "!t");
    EXPECT_EQ(inventory_inscription(inventory_slot.cloak), nullptr);
    EXPECT_EQ(inventory_inscription(inventory_slot.light), nullptr);
    EXPECT_EQ(inventory_inscription(-1), nullptr);
    EXPECT_EQ(inventory_inscription(INVENTORY_SIZE), nullptr);
}

}  // namespace
