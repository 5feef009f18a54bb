// What a chest holds by its level and the character, and its traps: the same
// level always sets off the same trap, the click spends it, and the
// generator's state comes back as it was.

#include "grid_commands_fixture.h"

#include <set>

#include "objects/chest_traps.h"

namespace {

TEST_F(grid_commands_test, ChestContentsBySizeAndLevel) {
    struct contents_case {
        const char* name;
        int level;
        bool large;
        int most;
    };
    const std::vector<contents_case> cases = {
        {"level 0 holds nothing", 0, false, 0},
        {"small at 10", 10, false, 4},
        {"large at 10", 10, true, 6},
        {"a sprung small chest at 30", -30, false, 4},
    };
    for (const contents_case& c : cases) {
        for (uint32_t seed = 1; seed <= 20; seed++) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            grid_level({"#######", "#.....#", "#..@..#", "#.....#", "#######"});
            rng_seed_table(seed);
            player->dungeon_level = 3;
            const int16_t chest_index = chest(2, 3, c.level, c.large);
            const uint8_t quick = rng_quick_mode;
            drop_chest_contents(false, 2, 3, chest_index);
            const int items = objects_on_level() - 1;
            EXPECT_LE(items, c.most);
            if (c.most) {
                EXPECT_GE(items, 1);
            } else {
                EXPECT_EQ(items, 0);
            }
            const object_entry& left = object_list[chest_index];
            EXPECT_EQ(left.tval, tval.chest);
            EXPECT_EQ(left.pval1, 0);
            EXPECT_TRUE(left.knowledge & object_knowledge.known);
            EXPECT_EQ(required_object_type, 0);
            EXPECT_EQ(object_depth, 3);
            EXPECT_EQ(kind_filter_hook, nullptr);
            EXPECT_EQ(rng_quick_mode, quick);
            // One type per chest.
            std::set<int> types;
            for (int y = 0; y < level_height; y++)
                for (int x = 0; x < level_width; x++)
                    for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o))
                        if (o->tval != tval.chest) types.insert(o->tval);
            EXPECT_LE(types.size(), 1u);
        }
    }
}

TEST_F(grid_commands_test, ScatteredContentsLandOnObjectGrids) {
    grid_level({"#########", "#.......#", "#...@...#", "#.......#", "#########"});
    rng_seed_table(5);
    const int16_t c = chest(2, 4, 20, true);
    drop_chest_contents(true, 2, 4, c);
    int items = 0;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++)
            for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) {
                EXPECT_TRUE(grid_feature_flags(y, x) & TF_OBJECT);
                if (o->tval != tval.chest) items++;
            }
    EXPECT_GE(items, 1);
}

TEST_F(grid_commands_test, ChestItemTypesFollowTheCharacter) {
    grid_level({"#####", "#@..#", "#####"});
    player->power = 2;  // p = 1: no skill reaches it
    const std::set<int> allowed = {30, 31, 32, 33, 34, 35, 36, 37, 39, 40, 45, 70, 75};
    std::set<int> seen, seen_deep;
    rng_seed_table(11);
    for (int i = 0; i < 10000; i++) seen.insert(choose_chest_item_kind(10));
    for (int i = 0; i < 10000; i++) seen_deep.insert(choose_chest_item_kind(40));
    for (int t : seen) EXPECT_TRUE(allowed.count(t)) << t;
    EXPECT_EQ(seen, allowed);
    EXPECT_FALSE(seen_deep.count(39));
    EXPECT_FALSE(seen_deep.count(5));
    player->realm = 1;
    std::set<int> wizard;
    for (int i = 0; i < 10000; i++) wizard.insert(choose_chest_item_kind(10));
    EXPECT_TRUE(wizard.count(90));
    EXPECT_FALSE(wizard.count(91));
    // A skill at p opens its types.
    player->realm = 0;
    skill(SKILL_ARCHERY_BOWS, 1);
    std::set<int> archer;
    for (int i = 0; i < 10000; i++) archer.insert(choose_chest_item_kind(10));
    EXPECT_TRUE(archer.count(tval.arrow));
    EXPECT_TRUE(archer.count(tval.bow));
    EXPECT_FALSE(archer.count(tval.sling));
    EXPECT_FALSE(archer.count(tval.bolt));
}

TEST_F(grid_commands_test, ChestTrapsRepeatByLevelAndRestoreTheGenerator) {
    grid_level({"#######", "#.....#", "#..@..#", "#.....#", "#######"});
    player->has_free_action = 1;
    player->hp_max = player->hp_now = 30000;
    for (int level = 1; level <= 127; level++) {
        SCOPED_TRACE(level);
        std::string first[2];
        for (int run = 0; run < 2; run++) {
            grid_level({"#######", "#.....#", "#..@..#", "#.....#", "#######"});
            rng_seed_table(run == 0 ? 3 : 99);
            rng_quick_mode = 0;
            const int16_t c = chest(2, 3, level);
            message_add_quiet("(run)");  // a mark, so a repeated text is not merged away
            const int count_before = logged_message_count();
            message_line_busy = 0;
            message_column = 0;
            const bool gone = trigger_chest_trap(2, 3, c);
            EXPECT_EQ(rng_quick_mode, 0);
            const int added = logged_message_count() - count_before;
            // The trap's own first text (the closing click is a normal draw).
            for (int age = added - 1; age >= 0 && first[run].empty(); age--)
                if (std::string(logged_message_text(age)) != "You hear a click.") first[run] = logged_message_text(age);
            if (!gone && object_list[c].tval == tval.chest && object_list[c].pval1 < 0) {
                EXPECT_EQ(chest_trap_kind(object_list[c], false), 0);
                EXPECT_NE(chest_trap_kind(object_list[c], true), 0);
                EXPECT_TRUE(logged("You hear a click."));
            }
            if (gone && object_list[c].tval == tval.chest) remove_object_by_index(c);
        }
        // The tricks leave the quick draws at once, so only their own
        // messages may differ.
        object_entry probe = make(tval.chest, 2, 1);
        probe.pval1 = static_cast<int16_t>(level);
        if (chest_trap_kind(probe, false) != 4) {
            EXPECT_EQ(first[0], first[1]);
        }
    }
    // The quick mode is left as found.
    grid_level({"#####", "#@..#", "#####"});
    const int16_t c = chest(1, 2, 7);
    rng_quick_mode = 1;
    rng_quick_state = 1234;
    trigger_chest_trap(1, 2, c);
    EXPECT_EQ(rng_quick_mode, 1);
    EXPECT_EQ(rng_quick_state, 1234u);
    player->has_free_action = 0;
}

TEST_F(grid_commands_test, TricksWithoutARoomLeaveTheChestSilently) {
    // A level holding only the chest's grid: the blink finds no other grid.
    int level = 0;
    for (int v = 17; v < 127 && !level; v++) {
        object_entry probe = make(tval.chest, 2, 1);
        probe.pval1 = static_cast<int16_t>(v);
        if (chest_trap_kind(probe, false) == 4) level = v;
    }
    ASSERT_NE(level, 0);
    int silent = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        grid_level({"###", "#@#", "###"});
        rng_seed_table(seed);
        const int16_t c = chest(1, 1, level);
        const int before = logged_message_count();
        const bool gone = trigger_chest_trap(1, 1, c);
        if (!gone && logged_message_count() - before <= 1 && object_list[c].tval == tval.chest) silent++;
        EXPECT_FALSE(logged("The chest blinks away!"));
        EXPECT_FALSE(logged("The chest vanishes!"));
    }
    EXPECT_GT(silent, 0);
}

}  // namespace
