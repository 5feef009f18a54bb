// Eating, quaffing and reading: the refusals, identification and learning by
// use, nourishment, the count, and the empty bottles and parchments.
#include "use_fixture.h"

#include "world/view.h"

namespace {

class UseObjectTest : public use_test {
protected:
    void SetUp() override {
        use_test::SetUp();
        set_option(option_id::show_flavors, false);
    }
    // The pack's objects of a type, counted.
    static int carried(int type) {
        int n = 0;
        for (int s = 0; s <= inventory_slot.pack_last; s++)
            if (inventory[static_cast<size_t>(s)].k_idx && inventory[static_cast<size_t>(s)].tval == type)
                n += inventory[static_cast<size_t>(s)].quantity;
        return n;
    }
    static int on_floor(int type) {
        int n = 0;
        for (int i = 1; i < object_list_size; i++)
            if (object_list[i].k_idx && object_list[i].tval == type) n += object_list[i].quantity;
        return n;
    }
    void darken_player_grid() {
        cave_info[player->pos_y][player->pos_x] &= static_cast<uint16_t>(~cave_flags.glowing);
        recompute_view_and_light();
    }
};

TEST_F(UseObjectTest, ReadingIsRefusedBeforeThePromptAndCostsNothing) {
    carry(make(70, 24, 2));
    keys("a");
    struct row {
        bool blind, dark, confused;
        const char* said;
    };
    for (const row r : {row{true, true, true, "You can't see anything."}, row{false, true, true, "You have no light to read by."},
                        row{false, false, true, "You are too confused!"}}) {
        SCOPED_TRACE(r.said);
        player->counter_blind = r.blind ? 5 : 0;
        player->counter_confused = r.confused ? 5 : 0;
        if (r.dark) darken_player_grid();
        player->command_energy = 0;
        use_object(70);
        EXPECT_EQ(last_message(), r.said);
        EXPECT_EQ(player->command_energy, 0);
        EXPECT_EQ(inventory[0].quantity, 2);
        cave_info[player->pos_y][player->pos_x] |= cave_flags.glowing;
        recompute_view_and_light();
    }
    // The key typed for the prompt is still there for the next read.
    player->counter_blind = player->counter_confused = 0;
    use_object(70);
    EXPECT_EQ(inventory[0].quantity, 1);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(UseObjectTest, AnUnknownTypeIsReported) {
    use_object(55);
    EXPECT_EQ(last_message(), "Unknown object type in \"use_object()\".");
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(UseObjectTest, AFirstIdentificationByEachLearnState) {
    struct row {
        int type, sub_type;
        bool sensed, aware;
        const char* realize;  // null: no realize message
        int32_t experience;
        const char* also;  // a message the row's own effect gives
    };
    const row rows[] = {
        {75, 36, false, false, "You realize that you have quaffed a Potion of Recovery.  Your experience rises.", 50, nullptr},
        {75, 36, true, false, "You realize that you have quaffed a Potion of Recovery.", 5, nullptr},
        {80, 14, false, false, "You realize that you have eaten a Mushroom of Clarity.  Your experience rises.", 112, nullptr},
        {70, 25, false, false, "You realize that you have read a Scroll of Cartography.  Your experience rises.", 50,
         "You see a map of your surroundings."},
        // Learn state 1: the kind named itself; the experience still comes.
        {80, 8, false, false, nullptr, 50, "Arghh!  It was a Mushroom of Sickness!"},
        // Learn state 2: neither message nor experience.
        {75, 13, false, false, nullptr, 0, "Arghh!  It was a Potion of Lose Memories!"},
        // An aware kind gives neither.
        {75, 36, false, true, nullptr, 0, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << ":" << r.sub_type << (r.sensed ? " sensed" : "")
                                        << (r.aware ? " aware" : ""));
        restore_content();
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        set_up_message_log();
        object_entry o = make(r.type, r.sub_type);
        if (r.sensed) {
            o.knowledge |= object_knowledge.sensed;
            o.feeling = object_feeling.average;
        }
        set_aware(o, r.aware);
        carry(o);
        player->hp_now = 100;
        player->mana_now = 0;
        player->unspent_exp = 0;
        player->command_energy = 0;
        keys("a");
        use_object(r.type);
        EXPECT_TRUE(has_memory(o, object_memory.aware));
        EXPECT_TRUE(has_memory(o, object_memory.tried));
        EXPECT_TRUE(has_memory(o, object_memory.used));
        EXPECT_EQ(count_said("You realize"), r.realize ? 1 : 0);
        if (r.realize) {
            EXPECT_TRUE(said(r.realize));
        }
        if (r.also) {
            EXPECT_TRUE(said(r.also));
        }
        EXPECT_EQ(player->unspent_exp, r.experience);
        EXPECT_EQ(player->command_energy, 100);
        EXPECT_EQ(inventory[0].k_idx, 0) << "the one object was used up";
    }
}

TEST_F(UseObjectTest, AKeptScrollCostsATurnOnlyWhenItWasIdentified) {
    for (const bool aware : {false, true}) {
        SCOPED_TRACE(aware ? "aware" : "unknown");
        restore_content();
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        const object_entry scroll = make(70, 13, 2);
        set_aware(scroll, aware);
        carry(scroll);
        player->command_energy = 0;
        keys("a\\e");  // the scroll, then Escape at the identify prompt
        use_object(70);
        EXPECT_TRUE(has_memory(scroll, object_memory.aware));
        EXPECT_FALSE(has_memory(scroll, object_memory.used));
        EXPECT_EQ(inventory[0].quantity, 2);
        EXPECT_EQ(player->command_energy, aware ? 0 : 100);
    }
}

TEST_F(UseObjectTest, NourishmentComesFromTheObjectButNotFromDistillation) {
    struct row {
        int command, type, sub_type, pval;
        int32_t nourishment;
    };
    // Drinkable food quaffed feeds like food eaten; a potion of sval 3 never
    // feeds; nor does a scroll.
    for (const row r : {row{80, 80, 32, 5000, 10000}, row{75, 80, 35, 1000, 6000}, row{75, 75, 0, 500, 5500},
                        row{75, 75, 3, 500, 5000}}) {
        SCOPED_TRACE(testing::Message() << r.command << " " << r.type << ":" << r.sub_type);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        object_entry o = make(r.type, r.sub_type);
        o.pval1 = static_cast<int16_t>(r.pval);
        set_aware(o, true);
        carry(o);
        player->nourishment = 5000;
        keys("a");
        use_object(r.command);
        EXPECT_EQ(player->nourishment, r.nourishment);
    }
    EXPECT_TRUE(said("Glugglugglug."));
}

TEST_F(UseObjectTest, EmptyContainersBySkillOrLevelWhileSaving) {
    struct row {
        int command, type, sub_type;
        int saving, alchemy, level;
        bool from_floor;
        int bottles, parchments, floor_containers;
    };
    // power 20: a kind above level 40 always leaves its container.
    const row rows[] = {
        {75, 75, 34, 1, 100, 1, false, 0, 0, 0},  // saving switched off
        {75, 75, 34, 0, 10, 1, false, 1, 0, 0},   // Alchemy blended to 10
        {75, 75, 34, 0, 9, 1, false, 0, 0, 0},
        {75, 75, 34, 0, 0, 41, false, 1, 0, 0},   // by the kind's level
        {75, 75, 34, 0, 0, 40, false, 0, 0, 0},
        {70, 70, 24, 0, 10, 1, false, 0, 1, 0},   // reading leaves a parchment
        {80, 80, 35, 0, 10, 1, false, 0, 0, 0},   // eaten wine leaves nothing
        {75, 80, 35, 0, 10, 1, false, 1, 0, 0},   // quaffed wine leaves a bottle
        {75, 75, 34, 0, 10, 1, true, 0, 0, 1},    // from the floor: at the player's feet
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.command << " " << r.type << ":" << r.sub_type << " saving " << r.saving
                                        << " alchemy " << r.alchemy << " level " << r.level);
        restore_content();
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        remove_all_objects();
        player->container_saving = static_cast<uint8_t>(r.saving);
        skill(SKILL_ALCHEMY, r.alchemy);
        object_entry o = make(r.type, r.sub_type);
        kind_of(o).level = static_cast<uint8_t>(r.level);
        set_aware(o, true);
        if (r.from_floor) {
            drop_here(o);
            keys("-,");
        } else {
            carry(o);
            keys("a");
        }
        use_object(r.command);
        EXPECT_EQ(carried(tval.bottle), r.bottles);
        EXPECT_EQ(carried(tval.parchment), r.parchments);
        EXPECT_EQ(on_floor(tval.bottle) + on_floor(tval.parchment), r.floor_containers);
    }
}

TEST_F(UseObjectTest, ABottleForAFullPackFallsAtTheFeet) {
    player->container_saving = 0;
    skill(SKILL_ALCHEMY, 50);
    // 23 different objects fill every pack slot.
    for (int s = 0; s < 23; s++) {
        object_entry o = make(75, 24 + s, 2);
        set_aware(o, true);
        ASSERT_GE(carry(o), 0);
    }
    ASSERT_EQ(player->pack_count, 23);
    keys("a");
    use_object(75);
    EXPECT_EQ(carried(tval.bottle), 0);
    EXPECT_EQ(on_floor(tval.bottle), 1);
}

}  // namespace

namespace {

// A recharge that consumes its wand closes the pack's gap below the scroll
// being read: the one scroll read is still the one used up.
TEST_F(UseObjectTest, AScrollFollowsItsSlotWhenItsEffectDestroysAnotherObject) {
    object_entry wand = make(65, 14);
    wand.pval1 = 20;  // too charged to take more: the recharge backfires
    object_entry scrolls = make(70, 22, 2);
    object_entry potions = make(75, 34, 3);
    for (const object_entry* o : {&wand, &scrolls, &potions}) set_aware(*o, true);
    // Not the pack's own order: the wand stands above the scrolls.
    inventory[0] = wand;
    inventory[1] = scrolls;
    inventory[2] = potions;
    player->pack_count = 3;
    skill(SKILL_MAGICAL_DEVICE, 0);  // a backfire always takes a single wand
    keys("ba");
    use_object(70);
    ASSERT_TRUE(said("Wild magic consumes your "));
    EXPECT_EQ(inventory[0].k_idx, scrolls.k_idx);
    EXPECT_EQ(inventory[0].quantity, 1);
    EXPECT_EQ(inventory[1].k_idx, potions.k_idx);
    EXPECT_EQ(inventory[1].quantity, 3);
    EXPECT_EQ(inventory[2].k_idx, 0);
    EXPECT_EQ(player->pack_count, 2);
}

// A potion that shatters itself on the floor is not used up a second time,
// and the floor object beside it keeps its count.
TEST_F(UseObjectTest, APotionItsOwnExplosionDestroyedIsNotReducedAgain) {
    object_entry distillation = make(75, 3);
    distillation.pval1 = 3;  // the essence of frost: potions shatter in it
    distillation.dice_count = 20;
    distillation.dice_sides = 10;
    set_aware(distillation, true);
    const int index = -drop_here(distillation);
    object_entry food = make(80, 32, 4);
    drop_here(food);
    keys("-a");
    bool destroyed = false;
    for (int tries = 0; tries < 20 && !destroyed; tries++) {
        set_up_message_log();
        if (!object_list[index].k_idx) break;
        object_list[index].quantity = 1;
        keys("-,");
        use_object(75);
        destroyed = said("The potion explodes!") && !object_list[index].k_idx;
    }
    ASSERT_TRUE(destroyed);
    int rations = 0;
    for (int i = 1; i < object_list_size; i++)
        if (object_list[i].k_idx && object_list[i].tval == tval.food) rations += object_list[i].quantity;
    EXPECT_EQ(rations, 4);
}

}  // namespace
