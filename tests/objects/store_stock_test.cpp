// Store prices and markups, what each store buys, the stock array (joining
// stacks, removing entries, room), owners, and stock turnover over many seeds.

#include "store_fixture.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

class StoreStock : public store_test {};

TEST_F(StoreStock, PricesByFactorDirectionAndSaturation) {
    struct price_case {
        int64_t value;
        int factor;
        int extra;
        bool store_buys;
        int32_t expected;
    };
    // With the race adjustment and charisma at 100 % the factor is the
    // argument plus the markup, clamped to 100..300.
    const price_case table[] = {
        {0, 150, 0, false, 0},
        {1, 150, 0, false, 2},            // (150 + 50) / 100
        {1, 150, 0, true, 1},             // (100 + 50) / 150
        {1, 300, 0, true, 1},             // 150 / 300 is 0, raised to 1
        {1000, 80, 0, false, 1000},       // the sum 80 charges at 100
        {1000, 350, 0, false, 3000},      // the sum 350 charges at 300
        {1000, 150, 0, true, 667},        // (100000 + 50) / 150
        {1000, 140, 10, false, 1500},     // the markup joins the factor
        {INT32_MAX, 300, 0, false, INT32_MAX},
        {INT32_MAX, 100, 0, true, INT32_MAX},
    };
    for (const price_case& c : table) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.factor << "+" << c.extra << (c.store_buys ? " buying" : " selling"));
        const object_entry o = valued(static_cast<int32_t>(c.value));
        ASSERT_EQ(object_shown_price(o), c.value);
        EXPECT_EQ(store_price(o, c.factor, c.store_buys, c.extra), c.expected);
    }
    // Both the owner's race against the player's and charisma count:
    // 110 + 140 + 150 - 200 = 200.
    store_race_price_adjust[1][1] = 110;
    player->stat_table_index[STAT_CHR] = 0;
    EXPECT_EQ(store_price(valued(1000), 150, false, 0), 2000);
}

TEST_F(StoreStock, MarkupByValueAndTheStoreLevels) {
    struct markup_case {
        int32_t value;
        int investment, price_level;
        int expected;
    };
    const markup_case table[] = {
        {249, 0, 0, 0},
        {250, 0, 0, 6},        // 2 * sqrt(1) + 4
        {600, 0, 0, 8},        // 2 * sqrt(4) + 4
        {600, 2, 0, 0},        // 8 - 4 is 4 or less
        {600, 1, 1, 11},       // 8 - 1 + 4
        {250, 0, 10, 33},      // capped
        {1000000, 0, 0, 33},   // 2 * 82 + 4, capped
    };
    for (const markup_case& c : table) {
        current_store->investment_level = static_cast<int16_t>(c.investment);
        current_store->price_level = static_cast<int16_t>(c.price_level);
        EXPECT_EQ(store_price_extra(c.value), c.expected) << c.value << " " << c.investment << " " << c.price_level;
    }
}

TEST_F(StoreStock, EachStoreBuysItsTrade) {
    object_entry blessed = valued(400, 23, 1);
    blessed.flags3 |= object_flags3.BLESSED;
    object_entry unknown_blessed = blessed;
    unknown_blessed.knowledge = 0;
    set_aware(blessed.k_idx, false);
    const object_entry plain_sword = valued(400, 23, 1);
    struct accept_case {
        int store;
        object_entry o;
        bool expected;
    };
    const accept_case table[] = {
        {0, valued(50, 36, 2), true},        // soft armour of sub-type 2 only
        {0, valued(50, 36, 1), false},
        {0, valued(50, 80, 1), true},
        {1, valued(50, 36, 1), true},
        {2, valued(50, 17, 1), true},        // arrows
        {2, valued(50, 36, 1), false},
        {3, blessed, true},
        {3, unknown_blessed, false},         // not known
        {3, plain_sword, false},             // not blessed
        {3, valued(50, 21, 1), true},
        {4, valued(50, 75, 4), true},
        {4, valued(0, 75, 4), false},        // worth nothing
        {5, valued(50, 65, 0), true},
        {6, valued(50, 92, 0), true},
        {6, valued(50, 75, 4), false},
        {STORE_HOME, valued(0, 2, 1), true}, // the home takes all
        {STORE_INN, valued(50, 80, 1), false},
    };
    for (const accept_case& c : table) {
        set_current_store(c.store);
        EXPECT_EQ(store_accepts_item(c.o), c.expected) << "store " << c.store << " " << name(c.o);
    }
}

TEST_F(StoreStock, StacksJoinEntriesLeaveAndAFullStoreRefuses) {
    // 60 and 60 potions make 99 at the higher price percent.
    set_current_store(4);
    stock({});
    object_entry a = valued(50, 75, 4, 60);
    a.price_percent = 75;
    object_entry b = a;
    b.price_percent = 90;
    b.inscription = intern_quark("mine");
    EXPECT_EQ(add_to_store_stock(&a), 0);
    EXPECT_EQ(add_to_store_stock(&b), 0);
    EXPECT_EQ(current_store->stock_count, 1);
    EXPECT_EQ(current_store->stock[0].quantity, 99);
    EXPECT_EQ(current_store->stock[0].price_percent, 90);
    EXPECT_EQ(current_store->stock[0].inscription, 0);

    // Wands of different charges join with their charges summed; staffs do
    // not; a charging rod never does.
    set_current_store(5);
    stock({});
    object_entry wand = valued(200, 65, 0);
    wand.pval1 = 5;
    object_entry other_wand = wand;
    other_wand.pval1 = 7;
    object_entry staff = valued(200, 55, 0);
    staff.pval1 = 4;
    object_entry other_staff = staff;
    other_staff.pval1 = 6;
    object_entry rod = valued(300, 66, 0);
    object_entry charging_rod = rod;
    charging_rod.timeout = 10;
    for (object_entry* o : {&wand, &other_wand, &staff, &other_staff, &rod, &charging_rod}) ASSERT_GE(add_to_store_stock(o), 0);
    int wands = 0, staffs = 0, rods = 0;
    for (int i = 0; i < current_store->stock_count; i++) {
        const object_entry& e = current_store->stock[i];
        if (e.tval == 65) {
            wands++;
            EXPECT_EQ(e.quantity, 2);
            EXPECT_EQ(e.pval1, 12);
        }
        staffs += e.tval == 55;
        rods += e.tval == 66;
    }
    EXPECT_EQ(wands, 1);
    EXPECT_EQ(staffs, 2);
    EXPECT_EQ(rods, 2);

    // The last item of the middle of five entries: the two behind move up.
    set_current_store(4);
    std::vector<object_entry> five;
    for (int v = 0; v < 4; v++) five.push_back(valued(100 + v, 75, 4 + v));
    five.push_back(valued(104, 70, 0));
    stock(five);
    change_stock_count(2, -1);
    tidy_stock_entry(2);
    EXPECT_EQ(current_store->stock_count, 4);
    EXPECT_EQ(current_store->stock[1].k_idx, five[1].k_idx);
    EXPECT_EQ(current_store->stock[2].k_idx, five[3].k_idx);
    EXPECT_EQ(current_store->stock[3].k_idx, five[4].k_idx);
    EXPECT_EQ(current_store->stock[4].k_idx, 0);
    // A quantity of 0 changes without dividing, and an index past the
    // entries in use does nothing.
    five[0].quantity = 0;
    five[0].tval = 65;
    stock({five[0]});
    change_stock_count(0, 3);
    EXPECT_EQ(current_store->stock[0].quantity, 3);
    change_stock_count(5, -1);
    tidy_stock_entry(5);

    // 24 entries and an object that stacks with none: refused.
    std::vector<object_entry> full;
    for (int v = 0; v < STORE_STOCK_SIZE; v++) full.push_back(valued(100 + v, 75, 4));
    stock(full);
    const object_entry newcomer = valued(50, 75, 5);
    EXPECT_FALSE(store_has_room(newcomer));
    EXPECT_EQ(add_to_store_stock(&newcomer), -1);
    EXPECT_EQ(current_store->stock_count, STORE_STOCK_SIZE);
    // One that joins a stack still fits.
    const object_entry twin = full[3];
    EXPECT_TRUE(store_has_room(twin));

    // The home merges by the pack's rule and takes what has no value.
    set_current_store(STORE_HOME);
    stock({valued(50, 75, 4, 3)});
    object_entry more = valued(50, 75, 4, 2);
    EXPECT_EQ(add_to_store_stock(&more), 0);
    EXPECT_EQ(current_store->stock[0].quantity, 5);
    const object_entry junk = valued(0, 2, 1);
    EXPECT_GE(add_to_store_stock(&junk), 0);
    EXPECT_EQ(current_store->stock_count, 2);
}

TEST_F(StoreStock, ANewOwnerIsAnotherAndPutsTheStockOnSale) {
    for (int seed = 1; seed <= 200; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        for (int s = 0; s < STORE_COUNT; s++) {
            store_record& st = store_list[s];
            st.owner = static_cast<uint8_t>(seed % STORE_OWNER_CHOICES);
            st.investment_level = 9;
            st.price_level = -5;
            st.insults = 3;
            st.closed_until = 123;
            set_current_store(s);
            object_entry o = valued(100);
            o.knowledge |= object_knowledge.price_fixed;
            stock({o});
            const int old = st.owner;
            replace_store_owner(s);
            if (s == STORE_HOME || s == STORE_INN) {
                EXPECT_EQ(st.owner, old);
                EXPECT_EQ(st.investment_level, 9);
                continue;
            }
            EXPECT_NE(st.owner, old);
            EXPECT_LT(st.owner, STORE_OWNER_CHOICES);
            EXPECT_EQ(st.investment_level, 6);
            EXPECT_EQ(st.price_level, -3);
            EXPECT_EQ(st.insults, 0);
            EXPECT_EQ(st.closed_until, 0);
            EXPECT_EQ(st.stock[0].price_percent, 50);
            EXPECT_FALSE(st.stock[0].knowledge & object_knowledge.price_fixed);
            EXPECT_STREQ(quark_text(st.stock[0].inscription), "on sale");
            EXPECT_EQ(current_owner, &store_owners[static_cast<size_t>(s)][st.owner]);
        }
    }
}

// Every kind of a fixture section at chance 100 and no investment: the
// first stocking holds exactly those kinds, whatever the seed.
TEST_F(StoreStock, FullStockingHoldsEveryEntryOfItsSection) {
    const std::vector<int> kinds = {kind(75, 1), kind(75, 2), kind(70, 8), kind(70, 12), kind(77, 0)};
    store_stock_table.fill(store_stock_entry{});
    store_stock_table[0] = {STORE_STOCK_MARKER, 4, 0};
    for (size_t i = 0; i < kinds.size(); i++)
        store_stock_table[i + 1] = {static_cast<int16_t>(kinds[i]), 100, 3};
    store_stock_table[kinds.size() + 1] = {STORE_STOCK_MARKER, 9, 0};
    for (int seed = 1; seed <= 200; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        reset_store(4);
        store_list[4].stock_table_first = 1;
        store_list[4].stock_table_last = static_cast<int16_t>(kinds.size());
        level_rating = 7;
        store_restock(4, true);
        EXPECT_EQ(level_rating, 7);
        std::set<int> held;
        for (int i = 0; i < store_list[4].stock_count; i++) held.insert(store_list[4].stock[i].k_idx);
        EXPECT_EQ(held, std::set<int>(kinds.begin(), kinds.end())) << "seed " << seed;
        EXPECT_EQ(store_list[4].stock_count, kinds.size()) << "seed " << seed;
    }
    EXPECT_EQ(magic_roll_mode, 0);
}

// The shipped stores over 1000 days of upkeep, two of them rich: every
// stock stays a sorted, contiguous list of sound stock objects.
TEST_F(StoreStock, ThousandDaysKeepEveryStockSound) {
    allocate_store_list();
    rng_seed_table(51);
    for (int s = 0; s < STORE_COUNT; s++) {
        reset_store(s);
        store_restock(s, true);
    }
    store_list[5].invested_gold = 4000000;
    store_list[6].invested_gold = 2000000;
    object_depth = 3;
    const uint32_t curses = object_flags3.LIGHT_CURSE | object_flags3.HEAVY_CURSE | object_flags3.PERMA_CURSE;
    for (int day = 0; day < 1000; day++) {
        for (int s = 0; s < STORE_COUNT; s++) store_restock(s, false);
        if (day % 100 != 99) continue;
        for (int s = 0; s < STORE_COUNT; s++) {
            const store_record& st = store_list[s];
            SCOPED_TRACE(testing::Message() << "day " << day << " store " << s);
            ASSERT_LE(st.stock_count, STORE_STOCK_SIZE);
            if (s == STORE_HOME || s == STORE_INN) {
                EXPECT_EQ(st.stock_count, 0);
            }
            for (int i = 0; i < STORE_STOCK_SIZE; i++) {
                const object_entry& o = st.stock[i];
                if (i >= st.stock_count) {
                    EXPECT_EQ(o.k_idx, 0);
                    continue;
                }
                ASSERT_GT(o.k_idx, 0);
                EXPECT_GE(o.quantity, 1);
                EXPECT_LE(o.quantity, 99);
                EXPECT_TRUE(object_is_known(o)) << name(o);
                EXPECT_GT(object_shown_price(o), 0) << name(o);
                EXPECT_FALSE((o.flags3 & curses) || (o.knowledge & object_knowledge.cursed)) << name(o);
                if (i > 0) {
                    EXPECT_FALSE(object_sorts_before(o, st.stock[i - 1], s)) << name(o);
                }
            }
        }
    }
    EXPECT_EQ(object_depth, 3);
    EXPECT_EQ(magic_roll_mode, 0);
    // The rich stores raised the others to a ninth of the best.
    for (int s = 0; s < STORE_COUNT; s++) {
        if (s != STORE_HOME && s != STORE_INN) {
            EXPECT_GE(store_list[s].invested_gold, 4000000 / 9) << s;
        }
    }
}

TEST_F(StoreStock, DiscardingKeepsStaplesUntilTheStoreIsCrowded) {
    // Store 4's section lists the potion kind: a staple, never sold off
    // while the store holds few entries.
    store_stock_table.fill(store_stock_entry{});
    store_stock_table[1] = {static_cast<int16_t>(kind(75, 4)), 50, 3};
    set_current_store(4);
    current_store->stock_table_first = current_store->stock_table_last = 1;
    for (int seed = 1; seed <= 50; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        stock({valued(50, 75, 4, 5)});
        discard_random_stock();
        EXPECT_EQ(current_store->stock[0].quantity, 5);
        // Crowded past 18 entries, the last tries sell even staples.
        std::vector<object_entry> crowd(20, valued(50, 75, 4, 5));
        stock(crowd);
        discard_random_stock();
        int left = 0;
        for (int i = 0; i < current_store->stock_count; i++) left += current_store->stock[i].quantity;
        EXPECT_LT(left, 100);
    }
}

}  // namespace
