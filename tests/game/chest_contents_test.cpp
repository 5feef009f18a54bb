// What a chest holds by its level and the character, and its traps: the same
// level always sets off the same trap, the click spends it, and the
// generator's state comes back as it was.

#include "grid_commands_fixture.h"

#include <set>

#include "objects/chest_traps.h"
#include "world/effects.h"
#include "world/monster_traps.h"

namespace {

// Each case runs twenty seeds on a rebuilt level, because the number and kind of items are rolled.
// Besides the count, it checks that the emptied chest is left in place and that the global
// generation settings are back where they were.
TEST_F(grid_commands_test, ChestContentsBySizeAndLevel) {
    struct contents_case {
        const char* name;
        int level;
        bool large;
        // Upper bound on the items dropped. A value of 0 also switches the lower check below from
        // "at least one" to "exactly none".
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
            // Taken before the drop, so that the check below compares against whatever mode the
            // fixture was in rather than a fixed value.
            const uint8_t quick = rng_quick_mode;
            drop_chest_contents(false, 2, 3, chest_index);
            // The chest itself stays on the level and is counted, so one is taken off to leave
            // just its contents.
            const int items = objects_on_level() - 1;
            EXPECT_LE(items, c.most);
            if (c.most) {
                EXPECT_GE(items, 1);
            } else {
                EXPECT_EQ(items, 0);
            }
            const object_entry& left = object_list[chest_index];
            EXPECT_EQ(left.tval, tval.chest);
            // A pval1 of 0 marks the chest as emptied. The sprung chest, which starts at -30, must
            // end at 0 like the others.
            EXPECT_EQ(left.pval1, 0);
            EXPECT_TRUE(left.knowledge & object_knowledge.known);
            EXPECT_EQ(required_object_type, 0);
            // The depth must be the dungeon's 3 again, not the level of the chest (10 or 30), or
            // later objects would be generated for the wrong depth.
            EXPECT_EQ(object_depth, 3);
            EXPECT_EQ(kind_filter_hook, nullptr);
            EXPECT_EQ(rng_quick_mode, quick);
            // One type per chest.
            std::set<int> types;
            for (int y = 0; y < level_height; y++)
                for (int x = 0; x < level_width; x++)
                    for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o))
                        if (o->tval != tval.chest) types.insert(o->tval);
            // At most one rather than exactly one, since the level 0 case drops nothing and leaves
            // the set empty. Chests are skipped above, or the emptied one would count as a second
            // type.
            EXPECT_LE(types.size(), 1u);
        }
    }
}

// With the first argument true the contents are scattered, so they are looked for in the piles of
// the whole map instead of around the chest.
TEST_F(grid_commands_test, ScatteredContentsLandOnObjectGrids) {
    grid_level({"#########", "#.......#", "#...@...#", "#.......#", "#########"});
    rng_seed_table(5);
    const int16_t c = chest(2, 4, 20, true);
    drop_chest_contents(true, 2, 4, c);
    int items = 0;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++)
            for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) {
                // Checked for the chest's pile as well as for the items: a grid with a pile must
                // carry the object flag.
                EXPECT_TRUE(grid_feature_flags(y, x) & TF_OBJECT);
                if (o->tval != tval.chest) items++;
            }
    EXPECT_GE(items, 1);
}

TEST_F(grid_commands_test, ChestItemTypesFollowTheCharacter) {
    grid_level({"#####", "#@..#", "#####"});
    player->power = 2;  // p = 1: no skill reaches it
    // The thirteen types open to a character without skills or a realm. At level 10 the drawn set
    // must equal this one, so 10000 draws have to turn up each type at least once.
    const std::set<int> allowed = {30, 31, 32, 33, 34, 35, 36, 37, 39, 40, 45, 70, 75};
    std::set<int> seen, seen_deep;
    rng_seed_table(11);
    for (int i = 0; i < 10000; i++) seen.insert(choose_chest_item_kind(10));
    for (int i = 0; i < 10000; i++) seen_deep.insert(choose_chest_item_kind(40));
    // The equality below already covers this, but the loop prints the number of a stray type when
    // there is one.
    for (int t : seen) EXPECT_TRUE(allowed.count(t)) << t;
    EXPECT_EQ(seen, allowed);
    // Type 39 is in the level 10 set, which equals the allowed one, yet must be gone at level 40.
    // The choice therefore depends on the level as well as on the character.
    EXPECT_FALSE(seen_deep.count(39));
    EXPECT_FALSE(seen_deep.count(5));
    player->realm = 1;
    std::set<int> wizard;
    for (int i = 0; i < 10000; i++) wizard.insert(choose_chest_item_kind(10));
    // Realm 1 opens type 90 while 91 stays shut, so a realm adds its own type and not the other
    // one.
    EXPECT_TRUE(wizard.count(90));
    EXPECT_FALSE(wizard.count(91));
    // A skill at p opens its types.
    player->realm = 0;
    // One point is enough here because power 2 puts the threshold at 1. Bows bring arrows with
    // them, while slings and bolts stay closed.
    skill(SKILL_ARCHERY_BOWS, 1);
    std::set<int> archer;
    for (int i = 0; i < 10000; i++) archer.insert(choose_chest_item_kind(10));
    EXPECT_TRUE(archer.count(tval.arrow));
    EXPECT_TRUE(archer.count(tval.bow));
    EXPECT_FALSE(archer.count(tval.sling));
    EXPECT_FALSE(archer.count(tval.bolt));
}

// Each level from 1 to 127 is set off twice under different seeds, and the first message of the
// two runs is compared. A last part starts with the quick generator already on and checks that its
// state survives.
TEST_F(grid_commands_test, ChestTrapsRepeatByLevelAndRestoreTheGenerator) {
    grid_level({"#######", "#.....#", "#..@..#", "#.....#", "#######"});
    player->has_free_action = 1;
    // Set once for the whole test, so the hit points have to outlast the 254 traps of the loop and
    // the one after it.
    player->hp_max = player->hp_now = 30000;
    for (int level = 1; level <= 127; level++) {
        SCOPED_TRACE(level);
        std::string first[2];
        for (int run = 0; run < 2; run++) {
            grid_level({"#######", "#.....#", "#..@..#", "#.....#", "#######"});
            // The seeds differ on purpose: if the two runs still give the same text, it came from
            // the chest's level and not from the seeded table.
            rng_seed_table(run == 0 ? 3 : 99);
            rng_quick_mode = 0;
            const int16_t c = chest(2, 3, level);
            message_add_quiet("(run)");  // a mark, so a repeated text is not merged away
            const int count_before = logged_message_count();
            message_line_busy = 0;
            message_column = 0;
            const bool gone = trigger_chest_trap(2, 3, c);
            EXPECT_EQ(rng_quick_mode, 0);
            // Messages are read by age, with 0 the newest. With three added, the walk goes 2, 1, 0
            // and so stops at the oldest text that is not the click.
            const int added = logged_message_count() - count_before;
            // The trap's own first text (the closing click is a normal draw).
            for (int age = added - 1; age >= 0 && first[run].empty(); age--)
                if (std::string(logged_message_text(age)) != "You hear a click.") first[run] = logged_message_text(age);
            // The checks on a spent trap apply only while slot c still holds the chest with a
            // negative pval1. A trap may have taken the chest away or left it otherwise.
            if (!gone && object_list[c].tval == tval.chest && object_list[c].pval1 < 0) {
                // With false a sprung chest reports no trap. With true the same negative level
                // still tells which trap it had.
                EXPECT_EQ(chest_trap_kind(object_list[c], false), 0);
                EXPECT_NE(chest_trap_kind(object_list[c], true), 0);
                EXPECT_TRUE(logged("You hear a click."));
            }
            // A trap can report the chest gone while its slot still holds it. It is removed here
            // so that it does not linger into the next run.
            if (gone && object_list[c].tval == tval.chest) remove_object_by_index(c);
        }
        // The tricks leave the quick draws at once, so only their own
        // messages may differ.
        object_entry probe = make(tval.chest, 2, 1);
        // The probe is never placed on the level. It only serves to ask which trap this level has
        // without setting it off.
        probe.pval1 = static_cast<int16_t>(level);
        if (chest_trap_kind(probe, false) != 4) {
            EXPECT_EQ(first[0], first[1]);
        }
    }
    // The quick mode is left as found.
    grid_level({"#####", "#@..#", "#####"});
    const int16_t c = chest(1, 2, 7);
    // Starting with the mode on and a known state shows whether the trap puts back both values,
    // not just a mode of 0 as in the loop above.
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
    // Stops at the first level whose trap is kind 4, asking the probe so that no trap goes off. A
    // level still 0 afterwards means that none was found, and the assertion ends the test.
    for (int v = 17; v < 127 && !level; v++) {
        object_entry probe = make(tval.chest, 2, 1);
        probe.pval1 = static_cast<int16_t>(v);
        if (chest_trap_kind(probe, false) == 4) level = v;
    }
    ASSERT_NE(level, 0);
    int silent = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        // One floor grid only, so the player and the chest share it and there is nowhere for
        // either to be moved.
        grid_level({"###", "#@#", "###"});
        rng_seed_table(seed);
        const int16_t c = chest(1, 1, level);
        const int before = logged_message_count();
        const bool gone = trigger_chest_trap(1, 1, c);
        // One message is allowed, which leaves room for the click. Anything more means that the
        // trick did something it spoke about.
        if (!gone && logged_message_count() - before <= 1 && object_list[c].tval == tval.chest) silent++;
        EXPECT_FALSE(logged("The chest blinks away!"));
        EXPECT_FALSE(logged("The chest vanishes!"));
    }
    // One silent run in forty is enough, as the trap may roll another trick. The two texts about
    // the chest moving away must not appear in any run.
    EXPECT_GT(silent, 0);
}

}  // namespace

namespace {

// Every live slot is counted and lies on a grid's pile, and every pile
// holds only live objects.
void expect_object_list_whole() {
    int live = 0;
    // Counting starts at slot 1, and a k_idx of 0 marks a free slot.
    for (int i = 1; i < object_list_size; i++) live += object_list[i].k_idx != 0;
    EXPECT_EQ(live, object_count);
    // The pile walk also stops once piled exceeds live, so a pile linked into a ring cannot hang
    // the test. With 2 live objects it ends at 3, and the final comparison fails.
    int piled = 0;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++)
            for (object_entry* o = grid_pile_top(y, x); o && piled <= live; o = pile_next(o)) {
                EXPECT_NE(o->k_idx, 0);
                // Row and column are packed into one number, so (1, 2) becomes 1002 and a single
                // comparison checks both.
                EXPECT_EQ(o->grid_y * 1000 + o->grid_x, y * 1000 + x);
                piled++;
            }
    EXPECT_EQ(piled, live);
}

}  // namespace

TEST_F(grid_commands_test, ADemonTrapThatBurnsItsChestLeavesTheObjectListWhole) {
    player->hp_max = player->hp_now = 30000;
    // The level whose trap is the demons' fire, by setting each one off.
    int level = 0;
    const char* demons = "Demons materialize in clouds of fire and brimstone!";
    // The level is found by setting traps off and watching whether the count for the demons' text
    // rises. The first level that raises it is kept for the three ways below.
    for (int v = 1; v <= 127 && !level; v++) {
        grid_level({"#####", "#@..#", "#####"});
        const int before = last_count(demons);
        const int16_t c = chest(1, 2, v);
        trigger_chest_trap(1, 2, c);
        if (last_count(demons) > before) level = v;
    }
    ASSERT_NE(level, 0);
    // Opening, a failed disarm that sets it off, and a failed magical disarm.
    enum { OPEN, DISARM, MAGIC };
    for (int way : {OPEN, DISARM, MAGIC}) {
        SCOPED_TRACE(way);
        int burnt = 0, kept = 0;
        for (uint32_t seed = 1; seed <= 60; seed++) {
            grid_level({"#####", "#@..#", "#####"});
            // Clears the list between seeds, so that the whole-list check sees only what this
            // round made.
            remove_all_objects();
            rng_seed_table(seed);
            const int before = last_count(demons);
            const int16_t c = chest(1, 2, level);
            set_object_identified(&object_list[c]);
            object_entry other = make(tval.chest, 2, 1);
            other.noticed = 1;
            // Made after the trapped chest and on another grid, so the list holds a second live
            // object that must come through the burning of the first.
            pile_object_at_grid(1, 3, &other);  // a trapless chest beside it
            // Direction 6 is east: the player stands at (1, 1) and the trapped chest at (1, 2).
            if (way == OPEN) command('o', "6");
            if (way == DISARM) command('D', "6");
            if (way == MAGIC) magic_disarm_grid(1, 2, 0);
            // Runs before the skip below, so the list is also checked in rounds where the trap did
            // not go off or was another one.
            expect_object_list_whole();
            if (last_count(demons) == before) continue;
            bool chest_left = false;
            // The grid's pile is searched instead of reading slot c, because once the chest is
            // removed its slot need not hold the same object.
            for (object_entry* o = grid_pile_top(1, 2); o; o = pile_next(o)) chest_left |= o->tval == tval.chest;
            if (chest_left) kept++;
            else burnt++;
        }
        EXPECT_GT(burnt, 0);
        // A burnt chest is required of each way, but a chest that survives the fire only of
        // opening and of magic.
        if (way != DISARM) {
            EXPECT_GT(kept, 0);
        }
    }
}

TEST_F(grid_commands_test, AGasTrapsVenomCloudTakesAFreeSlotOrIsSkippedSilently) {
    player->hp_max = player->hp_now = 30000;
    allocate_effect_list();
    const std::string venom = "You are surrounded by a deadly cloud of venom!";
    // The levels whose gas brings the cloud (the roll is the level's own).
    int level = 0;
    // Effects and messages are cleared before each level, so a venom text found here can only come
    // from the trap just set off.
    for (int v = 20; v <= 29 && !level; v++) {
        grid_level({"#####", "#@..#", "#####"});
        wipe_effect_list();
        set_up_message_log();
        trigger_chest_trap(1, 2, chest(1, 2, v));
        if (logged(venom)) level = v;
    }
    ASSERT_NE(level, 0);
    wipe_effect_list();

    grid_level({"#####", "#@..#", "#####"});
    set_up_message_log();
    // The generator has moved on since the search, yet the same level must bring the cloud again.
    trigger_chest_trap(1, 2, chest(1, 2, level));
    EXPECT_TRUE(logged(venom));
    int clouds = 0;
    for (int i = 0; i < size_limits.effects; i++) {
        const effect_record& e = effect_list[i];
        if (!e.kind) continue;
        clouds++;
        EXPECT_EQ(e.kind, EFFECT_LINGERING_CLOUD);
        EXPECT_EQ(e.projection, 12);
        // The cloud starts and ends on the player's own grid, (1, 1), not on the chest's grid at
        // (1, 2).
        EXPECT_EQ(e.y * 1000 + e.x, player->pos_y * 1000 + player->pos_x);
        EXPECT_EQ(e.target_y * 1000 + e.target_x, player->pos_y * 1000 + player->pos_x);
        EXPECT_EQ(e.source, 255);
        EXPECT_EQ(e.interval, 10);
        EXPECT_EQ(e.lifetime, 25);
        EXPECT_EQ(e.power, 10);
        EXPECT_EQ(e.radius, 7);
    }
    EXPECT_EQ(clouds, 1);

    // Every slot taken: no cloud, no word of it, and the gas goes on.
    for (int i = 0; i < size_limits.effects; i++) effect_list[i].kind = 200;
    grid_level({"#####", "#@..#", "#####"});
    set_up_message_log();
    trigger_chest_trap(1, 2, chest(1, 2, level));
    EXPECT_FALSE(logged(venom));
    // Something must still be said, which shows that the missing slot stops the cloud but not the
    // rest of the trap.
    EXPECT_FALSE(messages().empty());
    free_effect_list();
}
