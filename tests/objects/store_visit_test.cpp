// The store visit on the headless screen: entering (and the refusals),
// pages, choosing an entry, buying (a staff singly, retirement), selling
// (a hidden curse, a worthless object sold dear), investing, the home, and
// a pack that overflows.

#include "store_fixture.h"

#include <array>
#include <cstring>

#include "game/dispatcher.h"
#include "platform/headless.h"

namespace {

class StoreVisit : public store_test {
protected:
    // A known object of the kind into the pack; its slot.
    static int carry(object_entry o) {
        o.knowledge |= object_knowledge.known;
        return put_into_pack(&o);
    }
    static int pack_quantity(int k) {
        int n = 0;
        for (int s = 0; s <= inventory_slot.overflow; s++)
            if (inventory[static_cast<size_t>(s)].k_idx == k) n += inventory[static_cast<size_t>(s)].quantity;
        return n;
    }
    // The screen row as text.
    static std::string screen_row(int r) { return machine_row_text(r); }
};

TEST_F(StoreVisit, RefusalsAtTheDoor) {
    level({"#####", "#.@.#", "#####"});
    player->command_energy = 0;
    visit("");
    EXPECT_TRUE(logged("You see no store here."));
    EXPECT_EQ(player->command_energy, 0);
    // A shop feature outside the entrances is no store either.
    const uint32_t floor_flags = feature_list[feat.floor].flags;
    feature_list[feat.floor].flags |= TF_SHOP;
    set_up_message_log();
    visit("");
    EXPECT_TRUE(logged("You see no store here."));
    feature_list[feat.floor].flags = floor_flags;
    // Without stores even the home is locked.
    inside(STORE_HOME);
    set_option(option_id::birth_no_stores, true);
    visit("");
    EXPECT_TRUE(logged("The doors are locked."));
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(StoreVisit, TheScreenAndLeavingTakeATurn) {
    inside(4);
    stock({valued(100, 75, 1, 3), valued(300, 75, 2)});
    visit("{dump}\\e");
    const std::string d = dumps().at(0);
    EXPECT_TRUE(has(row(d, 3), "Marta Quillon (Elf)")) << d;
    EXPECT_TRUE(has(row(d, 3), "Alchemy shop (10000)")) << d;
    EXPECT_EQ(row(d, 3).find("Alchemy shop"), 50u);
    EXPECT_TRUE(has(row(d, 5), "Item Description")) << d;
    EXPECT_TRUE(has(row(d, 5), "Price")) << d;
    EXPECT_EQ(row(d, 6).rfind("a) ", 0), 0u) << d;
    EXPECT_EQ(row(d, 7).rfind("b) ", 0), 0u) << d;
    // The markup-free entry shows its limit: (100 * 110 + 50) / 100.
    EXPECT_TRUE(has(row(d, 6), "     110")) << d;
    EXPECT_TRUE(has(d, "Gold Remaining:")) << d;
    EXPECT_TRUE(has(d, " g) Purchase an item")) << d;
    EXPECT_TRUE(has(d, " *) Use special commands")) << d;
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(offset_stack_depth, 0);
}

TEST_F(StoreVisit, PagesOfTwelveOnAShortWindow) {
    set_current_store(4);
    std::vector<object_entry> full;
    for (int i = 0; i < STORE_STOCK_SIZE; i++) full.push_back(valued(100 + i, 75, 1));
    stock(full);
    store_page_size = 12;
    store_page_top = 0;
    draw_store_screen();
    terminal_refresh();
    EXPECT_TRUE(has(screen_row(5), "(Page 1)"));
    EXPECT_EQ(screen_row(6).rfind("a) ", 0), 0u);
    EXPECT_EQ(screen_row(17).rfind("l) ", 0), 0u);
    EXPECT_TRUE(has(screen_row(18), "-more-"));
    store_next_page();
    terminal_refresh();
    EXPECT_TRUE(has(screen_row(5), "(Page 2)"));
    EXPECT_EQ(screen_row(6).rfind("m) ", 0), 0u);
    EXPECT_EQ(screen_row(17).rfind("x) ", 0), 0u);
    store_next_page();
    terminal_refresh();
    EXPECT_TRUE(has(screen_row(5), "(Page 1)"));
    // A stock that fits: no pages.
    stock({valued(100, 75, 1)});
    store_next_page();
    EXPECT_TRUE(logged("Entire inventory is shown."));
}

TEST_F(StoreVisit, ATallWindowShowsTheWholeStock) {
    inside(4);
    std::vector<object_entry> full;
    for (int i = 0; i < STORE_STOCK_SIZE; i++) full.push_back(valued(100 + i, 75, 1));
    stock(full);
    switch_display_mode(false, true);
    visit("{dump}\\e");
    const std::string d = dumps().at(0);
    EXPECT_EQ(row(d, 6 + 23).rfind("x) ", 0), 0u) << d;
    EXPECT_FALSE(has(d, "-more-")) << d;
    EXPECT_EQ(store_page_size, 50 - 12);
    // Leaving gives the short display back.
    EXPECT_EQ(tall_display_active, 0);
    switch_display_mode(true, true);
}

TEST_F(StoreVisit, ChoosingAnEntry) {
    inside(4);
    stock({valued(100, 75, 1), valued(100, 75, 2), valued(100, 70, 8)});
    machine_reset_counters();
    // 'z' names no entry of three: the bell; 'B' asks first and 'n' ends.
    visit("gz{dump}\\eg{dump}B{dump}n\\e");
    EXPECT_EQ(machine_counters().bells, 1u);
    EXPECT_TRUE(logged("Illegal store object choice!"));
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 3u);
    EXPECT_TRUE(has(row(d[1], 0), "(Items a-c, ESC to exit) Which item are you interested in?")) << d[1];
    EXPECT_TRUE(has(row(d[2], 0), "Try ")) << d[2];
    EXPECT_TRUE(has(row(d[2], 0), "? [y/n]")) << d[2];
    EXPECT_EQ(pack_quantity(kind(75, 2)), 0);
}

TEST_F(StoreVisit, AStaffIsBoughtSingly) {
    inside(5);
    object_entry staves = valued(200, 55, 0, 3);
    staves.pval1 = 0;
    stock({staves});
    player->gold = 1000;
    // No quantity prompt: the Final price, then leave.
    visit("ga{dump}\\r\\e");
    EXPECT_TRUE(has(row(dumps().at(0), 1), "Final price : 220")) << dumps().at(0);
    EXPECT_EQ(pack_quantity(staves.k_idx), 1);
    EXPECT_EQ(current_store->stock[0].quantity, 2);
    EXPECT_EQ(player->gold, 1000 - 220);
    // The entry's price was not fixed, so the store keeps the gold.
    EXPECT_EQ(current_store->invested_gold, 220);
    EXPECT_TRUE(logged(") (a) for 220 gold."));
}

TEST_F(StoreVisit, RetirementOfferedAndRefusedStillRestocks) {
    inside(4);
    stock({valued(100, 75, 1)});
    // Purse 10000: the owner retires for 10 * 10000 + 50000.
    player->gold = 150000 + 110;
    // The bought potion, then the offer: each message waits at "(+)".
    visit("ga\\rzzzz{dump}n\\e");
    EXPECT_EQ(player->gold, 150000);
    EXPECT_TRUE(logged("Marta may be willing to retire if you offer enough incentive:  150000 in gold should be sufficient."));
    EXPECT_TRUE(has(row(dumps().at(0), 0), "Offer 150000 gold? [y/n]")) << dumps().at(0);
    EXPECT_TRUE(logged("Marta brings in some new stock."));
    EXPECT_GT(current_store->stock_count, 0);
}

TEST_F(StoreVisit, RetirementAcceptedBringsANewOwner) {
    inside(4);
    for (int seed = 1; seed <= 8; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        set_up_message_log();
        stock({valued(100, 75, 1)});
        current_store->owner = 0;
        player->gold = 150000 + 110;
        visit("ga\\rzzzzy\\e\\e\\e\\e");
        if (logged("Marta thanks you for the offer, but declines to retire.")) {
            EXPECT_EQ(player->gold, 150000);
            continue;
        }
        ASSERT_TRUE(logged("Marta retires.")) << testing::PrintToString(messages());
        EXPECT_NE(current_store->owner, 0);
        EXPECT_EQ(player->gold, 0);
        EXPECT_TRUE(logged("Marta, the new shopkeeper, brings in things to sell."));
        return;
    }
    ADD_FAILURE() << "no retirement in eight seeds";
}

TEST_F(StoreVisit, InvestingThanksByAmount) {
    inside(4);
    stock({valued(100, 75, 1)});
    player->gold = 1000;
    visit("*I99\\r*i100\\r*x\\e");
    EXPECT_TRUE(logged("Marta says \"Well, every little bit helps.\"."));
    EXPECT_TRUE(logged("Marta thanks you for your investment."));
    EXPECT_EQ(player->gold, 801);
    EXPECT_EQ(current_store->invested_gold, 199);
    // 99 and 100 are well below a level's 10000: the levels stay.
    EXPECT_EQ(current_store->investment_level, 0);
    // The home and the inn take no investment.
    inside(STORE_HOME);
    visit("*\\e");
    EXPECT_EQ(player->gold, 801);
}

TEST_F(StoreVisit, AHiddenCurseInAPoorStoreLocksIt) {
    // Half the time the shopkeeper spots the curse before haggling; in a
    // store with little gold invested he throws the player out.
    inside(2);
    // Deep enough for the cursed egos the shopkeeper's reroll needs (its
    // roll is at the deepest level, its egos for object_depth).
    player->deepest_level = 40;
    object_depth = 40;
    bool locked = false;
    for (int seed = 1; seed <= 40 && !locked; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        for (object_entry& o : inventory) clear_object_entry(&o);
        player->pack_count = 0;
        current_store->closed_until = 0;
        current_store->invested_gold = 49 * 49;
        stock({});
        object_entry sword = valued(400, 23, 1);
        sword.flags3 |= object_flags3.HIDDEN_CURSE;
        const int slot = carry(sword);
        ASSERT_EQ(slot, 0);
        set_up_message_log();
        visit("dazzzz");
        if (!logged("How dare you peddle this hideous crap here?  GET OUT OF MY STORE!")) continue;
        locked = true;
        EXPECT_GE(current_store->closed_until, turn + 2000);
        EXPECT_LE(current_store->closed_until, turn + 4000);
        EXPECT_TRUE(inventory[0].knowledge & object_knowledge.cursed);
        EXPECT_FALSE(inventory[0].flags3 & object_flags3.HIDDEN_CURSE);
        EXPECT_EQ(current_store->stock_count, 0);
        set_up_message_log();
        visit("");
        EXPECT_TRUE(logged("The doors are locked."));
    }
    EXPECT_TRUE(locked);
}

TEST_F(StoreVisit, AWorthlessObjectSoldDearMakesTheOwnerWail) {
    // A cursed sword not yet identified shows its kind's worth; once known
    // it is worth nothing, and the store paid at least 250.
    inside(2);
    player->deepest_level = 0;
    set_option(option_id::never_haggle, true);
    object_entry sword = valued(0, 21, 16);  // a sceptre, worth 1200
    sword.knowledge = 0;
    sword.flags3 |= object_flags3.LIGHT_CURSE;
    set_aware(sword.k_idx, true);
    const int k = sword.k_idx;
    const int32_t cost = object_kind_list[k].cost;
    ASSERT_GT(cost, 400) << "the sword kind must be worth at least 400";
    inventory[0] = sword;
    player->pack_count = 1;
    visit("daz\\rz{dump}z\\e");
    const std::string line = row(dumps().at(0), 0);
    static constexpr std::array<const char*, 11> wails = {
        "beats his head against the counter.  AARRGH!", "wails in anguish!", ":  Curse it and crush it!",
        ":  How did I let myself get robbed like this?", ":  Identify your crap before you sell it, bastard!",
        "breaks down, weeping piteously about imminent bankruptcy.",
        ":  Sell the dreck you find on the floor to someone else!", ":  NO!  This can't be happening to me!",
        ":  Aii!  I'm ruined, ruined!", "screams and throws his purchase across the store.", "howls in agony!"};
    bool wailed = false;
    for (const char* w : wails) wailed = wailed || (has(line, "Marta") && has(line, w));
    EXPECT_TRUE(wailed) << line;
    EXPECT_EQ(pack_quantity(k), 0);
    // Worthless once known, the sold sword is gone rather than stocked.
    EXPECT_EQ(current_store->stock_count, 0);
}

TEST_F(StoreVisit, TheHomeTakesAndGives) {
    inside(STORE_HOME);
    const int k = kind(75, 1);
    set_aware(k, true);
    carry(make(k, 3));
    visit("da2\\rz{dump}ga1\\r\\e");
    EXPECT_TRUE(logged("You drop 2 Potions of Fruit Juice (a)."));
    EXPECT_TRUE(logged("You have 2 Potions of Fruit Juice (a)."));
    EXPECT_EQ(pack_quantity(k), 2);
    ASSERT_EQ(current_store->stock_count, 1);
    EXPECT_EQ(current_store->stock[0].quantity, 1);
    const std::string d = dumps().at(0);
    EXPECT_TRUE(has(row(d, 3), "Your Home")) << d;
    EXPECT_TRUE(has(d, " g) Get an item")) << d;
    EXPECT_FALSE(has(row(d, 5), "Price")) << d;
    // Nothing left at home to take: the message.
    stock({});
    visit("g\\e");
    EXPECT_TRUE(logged("Your home is empty."));
}

TEST_F(StoreVisit, AnOverflowingPackFleesAStoreButFillsTheHome) {
    inside(4);
    stock({valued(100, 75, 1)});
    inventory[static_cast<size_t>(inventory_slot.overflow)] = make(kind(75, 2), 1);
    visit("\\r");
    EXPECT_TRUE(logged("Your pack is so full that you flee the store..."));
    // The home takes it.
    inside(STORE_HOME);
    stock({});
    visit("\\r\\e");
    EXPECT_TRUE(logged("Your pack overflows!"));
    EXPECT_EQ(inventory[static_cast<size_t>(inventory_slot.overflow)].k_idx, 0);
    EXPECT_EQ(current_store->stock_count, 1);
}

TEST_F(StoreVisit, ExaminingShowsTheInformationAndBrowsesARealmBook) {
    inside(6);
    player->realm = 1;
    const object_entry book = valued(100, 90, 0);
    stock({book, valued(100, 91, 0)});
    static int browsed = 0;
    static int browsed_type = 0;
    browsed = 0;
    void (*const real_browser)(const object_entry*) = browse_book_spells_hook;
    browse_book_spells_hook = [](const object_entry* o) {
        browsed++;
        browsed_type = o->tval;
    };
    // The book of the Wizard's realm is browsed first, the priest's book not.
    visit("Ia{dump}zIbz\\e");
    browse_book_spells_hook = real_browser;
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(browsed_type, 90);
    EXPECT_TRUE(has(row(dumps().at(0), 1), "Item Information:")) << dumps().at(0);
    // Nothing to examine.
    stock({});
    visit("I\\e");
    EXPECT_TRUE(logged("I am currently out of stock."));
}

TEST_F(StoreVisit, ExaminingARealmBookOpensTheSpellBrowser) {
    inside(6);
    player->realm = 1;
    bind_player_table_rows();
    player->spell_level = 1;
    stock({valued(100, 90, 0)});
    visit("Ia{dump}\\e\\e\\e");
    const auto d = dumps();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(row(d.at(0), 0), "(Spells a-j, *=List, ESC=exit) Browse which spell?") << d.at(0);
    EXPECT_TRUE(has(row(d.at(0), 1), "(First Lessons)")) << d.at(0);
    EXPECT_TRUE(has(row(d.at(0), 3), "Magic Missile")) << d.at(0);
}

TEST_F(StoreVisit, RefusedCommandsNameTheBuilding) {
    inside(4);
    stock({valued(100, 75, 1)});
    visit("Q\\e");
    EXPECT_TRUE(logged("That command does not work in stores."));
    // A general command runs the dispatcher's routine once it exists, and is
    // refused until then.
    set_up_message_log();
    const command_routine saved = command_table['V'];
    command_table['V'] = [] { message_show("version shown"); };
    command_routine& colours = command_table['&'];
    const command_routine saved_colours = colours;
    colours = nullptr;
    visit("Vz&\\e");
    command_table['V'] = saved;
    colours = saved_colours;
    EXPECT_TRUE(logged("version shown"));
    EXPECT_TRUE(logged("That command does not work in stores."));
    inside(STORE_HOME);
    visit("r\\e");
    EXPECT_TRUE(logged("That command does not work in your home."));
    inside(STORE_INN);
    set_up_message_log();
    visit("dI\\e");
    EXPECT_TRUE(logged("That command does not work in the Inn."));
}

}  // namespace
