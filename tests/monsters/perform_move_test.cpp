// Carrying out a monster's move: doors, walls and rubble, glyphs, other
// monsters, objects on the new grid and what the player learns.

#include <gtest/gtest.h>

#include "monsters/perform_move.h"
#include "objects/objects_fixture.h"
#include "turn_fixture.h"

using namespace monster_test_flags;
using namespace turn_test_flags;

namespace {

// Drives monster_perform_move() one step at a time on tiny levels drawn as text, then reads the
// outcome back from the cave grids, the monster list, the object piles and the message log. The
// mover mostly comes from corridor(), which puts race 1 at (1,1) facing (1,2); a test then varies
// the target grid, the race's flags or what the player can see. All of this is global state, so
// loops that build a level per pass clear the monsters, and where needed the objects and the log,
// before the next pass. Outcomes left to chance are run over a fixed range of seeds and counted.
class PerformMoveTest : public turn_test {
protected:
    void SetUp() override {
        load_shipped_objects();
        turn_test::SetUp();
        allocate_trap_list();
        install_trap_list_hooks();
    }
    void TearDown() override {
        // The hooks are globals, so they go back to null before the trap list is freed; a hook
        // left in place could still be called by whatever runs after this test.
        trap_chain_head_hook = nullptr;
        drop_object_near_hook = nullptr;
        free_trap_list();
        turn_test::TearDown();
    }
    // A corridor with the mover 'a' west of the grid it steps into.
    std::vector<int> corridor(uint32_t behaviour, int feature_east = 0, int experience = 10) {
        race(1, "mover", 'p', 10).behaviour_flags = behaviour;
        races[1].experience = static_cast<int16_t>(experience);
        std::vector<int> ids = build({"##########", "#a.......#", "#.......@#", "##########"}, "a", {1});
        // Zero keeps the plain floor of the picture. The feature is set after build(), so one
        // drawing serves for doors, rubble and granite alike.
        if (feature_east) set_grid_feature(1, 2, feature_east);
        return ids;
    }
    static int16_t put_object(int y, int x, int tval_, int sval_) {
        object_entry o{};
        o.k_idx = kind_index_of(tval_, sval_);
        o.tval = static_cast<uint8_t>(tval_);
        o.sval = static_cast<uint8_t>(sval_);
        o.quantity = 1;
        o.pval1 = 10;
        // Swords get one four-sided die here, which is where the "(1d4)" in the expected dagger
        // messages comes from.
        if (tval_ == tval.sword) {
            o.dice_count = 1;
            o.dice_sides = 4;
        }
        return pile_object_at_grid(y, x, &o);
    }
    static int pile_size(int y, int x) {
        int n = 0;
        for (const object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) n++;
        return n;
    }
};

TEST_F(PerformMoveTest, Doors) {
    // A plain door opens; the monster steps in about one time in five.
    int stepped = 0;
    // Seeding on every pass makes the count repeatable. One step in five over 2000 seeds would
    // give about 400, and the band of 300 to 500 leaves room for chance while still ruling out a
    // quarter (500) or a tenth (200). The door must be open on every seed, whether or not the
    // monster follows through it.
    for (int seed = 1; seed <= 2000; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        corridor(OPEN_DOOR, feat.closed_door);
        monster_perform_move(1, 1, 2, false);
        EXPECT_EQ(cave_feat[1][2], feat.open_door);
        stepped += mon(1).x == 2;
        clear_monster_list();
    }
    EXPECT_GT(stepped, 300);
    EXPECT_LT(stepped, 500);

    // A locked door is unlocked to a plain closed door and the turn is spent.
    corridor(OPEN_DOOR, feat.locked_door + 2);
    // The target lies two features above feat.locked_door and still counts as locked. The mover
    // must stay at x = 1, since undoing the lock uses up the move and leaves a door that is still
    // shut.
    monster_perform_move(1, 1, 2, false);
    EXPECT_EQ(cave_feat[1][2], feat.closed_door);
    EXPECT_EQ(mon(1).x, 1);
    clear_monster_list();

    // A forced door bursts open or breaks, and the monster moves in.
    int broken = 0;
    for (int seed = 1; seed <= 200; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        corridor(BASH_DOOR, feat.closed_door);
        // The last argument is true here and false for plain opening: it asks for the door to be
        // forced. Both door results are allowed on any seed, but the step to x = 2 is certain,
        // unlike the one in five above.
        monster_perform_move(1, 1, 2, true);
        EXPECT_TRUE(cave_feat[1][2] == feat.open_door || cave_feat[1][2] == feat.broken_door);
        broken += cave_feat[1][2] == feat.broken_door;
        EXPECT_EQ(mon(1).x, 2);
        clear_monster_list();
    }
    // 200 seeds with an even chance give about 100 broken doors, hence 60 to 140.
    EXPECT_GT(broken, 60);
    EXPECT_LT(broken, 140);
    // The log is not emptied inside the loop, so this asks for the message from at least one of
    // the 200 runs, not from each.
    EXPECT_TRUE(logged("You hear a door burst open!"));

    // An unseen secret door: through it onto the grid beyond one time in three, else waiting.
    int passed = 0;
    for (int seed = 1; seed <= 300; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        corridor(OPEN_DOOR, feat.secret_door);
        monster_perform_move(1, 1, 2, false);
        EXPECT_EQ(cave_feat[1][2], feat.secret_door);
        // The monster may be found at x = 1 or x = 3 but not at x = 2: it crosses the hidden door
        // in a single move and does not stop on it. The door stays secret either way, so the
        // player learns nothing from the grid.
        EXPECT_TRUE(mon(1).x == 1 || (mon(1).x == 3 && mon(1).y == 1));
        passed += mon(1).x == 3;
        clear_monster_list();
    }
    EXPECT_GT(passed, 70);
    EXPECT_LT(passed, 130);
    // Seen, it is opened like a plain door.
    corridor(OPEN_DOOR, feat.secret_door);
    // The seen flag on the door's own grid is the one difference from the loop above. The final
    // position is not checked, because stepping through an opened door is a matter of chance.
    cave_info[1][2] |= cave_flags.seen;
    monster_perform_move(1, 1, 2, false);
    EXPECT_EQ(cave_feat[1][2], feat.open_door);
}

TEST_F(PerformMoveTest, WallsAndRubble) {
    // A tunneller leaves rubble behind; the grinding is heard only when it is unseen within 6.
    struct tunnel_case {
        uint8_t visibility;
        int player_x;
        bool heard;
    };
    for (const tunnel_case& c : std::vector<tunnel_case>{{0, 8, true}, {2, 8, false}, {0, 8 + 0, true}}) {
        corridor(KILL_WALL, feat.granite);
        mon(1).visibility = c.visibility;
        // The distance is written by hand instead of being worked out from the map, so that 6 here
        // and 7 further down test both sides of the hearing limit.
        mon(1).distance = 6;
        monster_perform_move(1, 1, 2, false);
        EXPECT_EQ(cave_feat[1][2], feat.rubble);
        EXPECT_EQ(mon(1).x, 2);
        EXPECT_EQ(logged("You hear grinding noises."), c.heard);
        clear_monster_list();
        // Without a fresh log the message heard in the first case would still be found in the
        // second, where the tunneller is visible and silence is expected.
        set_up_message_log();
    }
    corridor(KILL_WALL, feat.granite);
    mon(1).distance = 7;
    monster_perform_move(1, 1, 2, false);
    EXPECT_FALSE(logged("You hear grinding noises.")) << "too far";
    clear_monster_list();

    // Rubble: cleared one time in three by a tunneller, entered either way.
    int cleared = 0;
    for (int seed = 1; seed <= 300; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        corridor(KILL_WALL, feat.rubble);
        monster_perform_move(1, 1, 2, false);
        // Entering does not depend on the clearing roll. A third of 300 seeds is about 100 cleared
        // grids, so the count must fall between 70 and 130.
        EXPECT_EQ(mon(1).x, 2);
        cleared += cave_feat[1][2] != feat.rubble;
        clear_monster_list();
    }
    EXPECT_GT(cleared, 70);
    EXPECT_LT(cleared, 130);

    // A plain wall stops the monster.
    corridor(0, feat.granite);
    monster_perform_move(1, 1, 2, false);
    EXPECT_EQ(mon(1).x, 1);
    EXPECT_EQ(cave_feat[1][2], feat.granite);
    // A wall-passer walks in and leaves the wall.
    races[1].behaviour_flags = PASS_WALL;
    monster_perform_move(1, 1, 2, false);
    EXPECT_EQ(mon(1).x, 2);
    EXPECT_EQ(cave_feat[1][2], feat.granite);
}

TEST_F(PerformMoveTest, TheGlyphUnderThePlayerBreaksBeforeTheAttack) {
    race(1, "attacker", 'p', 10);
    build({"######", "#a@..#", "######"}, "a", {1});
    ASSERT_TRUE(place_glyph(1, 2));
    cave_info[1][2] |= cave_flags.remembered;
    ASSERT_TRUE(cave_glyph(1, 2));
    monster_perform_move(1, 1, 2, false);
    EXPECT_TRUE(logged("The rune of protection is broken!"));
    // The glyph on the grid and the running total are kept separately, so both must drop; a total
    // left at 1 would claim a glyph that no longer exists.
    EXPECT_FALSE(cave_glyph(1, 2));
    EXPECT_EQ(glyph_count, 0);
    EXPECT_EQ(mon(1).x, 1) << "an attack does not move";
}

TEST_F(PerformMoveTest, KillingSwappingAndPushing) {
    // KILL_BODY kills a lesser monster and moves in.
    race(1, "brute", 'p', 10).behaviour_flags = KILL_BODY;
    races[1].experience = 100;
    race(2, "weakling", 'p', 1).experience = 10;
    build({"######", "#ab..#", "#...@#", "######"}, "ab", {1, 2});
    // Both monsters are made visible, so the expected message can name killer and victim.
    mon(1).status |= monster_status.in_view;
    mon(1).visibility = mon(2).visibility = 2;
    monster_perform_move(1, 1, 2, false);
    EXPECT_TRUE(logged("The brute kills the weakling."));
    EXPECT_EQ(mon(1).x, 2);
    EXPECT_EQ(monster_count, 1);
    expect_sound_list();
    clear_monster_list();

    // Not enough experience to kill: the two swap places.
    races[1].experience = 20;
    build({"######", "#ab..#", "#...@#", "######"}, "ab", {1, 2});
    monster_perform_move(1, 1, 2, false);
    EXPECT_EQ(mon(1).x, 2);
    EXPECT_EQ(mon(2).x, 1);
    clear_monster_list();

    // The other cannot stand on the mover's water: it is pushed aside, by row parity.
    race(2, "fire-breather", 'p', 1).innate_spells = BRTH_FIRE;
    races[2].experience = 10;
    for (int parity = 0; parity < 2; parity++) {
        build({"#######", "#.....#", "#ab#..#", "#.....#", "#....@#", "#######"}, "ab", {1, 2});
        // The water goes under the mover at (2,1), the grid a swap would hand to the
        // fire-breather. That rules out the exchange and forces the search for a grid beyond.
        set_grid_feature(2, 1, feat.water);
        turn = 500 + parity;
        monster_perform_move(1, 2, 2, false);
        EXPECT_EQ(mon(1).y, 2);
        EXPECT_EQ(mon(1).x, 2);
        // East is walled: row 16 on even turns tries north-east first, row 6 south-east.
        EXPECT_EQ(mon(2).y, parity == 0 ? 1 : 3) << "parity " << parity;
        EXPECT_EQ(mon(2).x, 3);
        expect_sound_list();
        clear_monster_list();
    }

    // Nowhere to push: nothing moves.
    build({"#####", "#ab##", "#####", "#..@#", "#####"}, "ab", {1, 2});
    // The swap is barred by the water, and every other grid around (1,2) is wall. The mover must
    // then stay put too, or two monsters would share a grid.
    set_grid_feature(1, 1, feat.water);
    monster_perform_move(1, 1, 2, false);
    EXPECT_EQ(mon(1).x, 1);
    EXPECT_EQ(mon(2).x, 2);
}

TEST_F(PerformMoveTest, ObjectsOnTheNewGrid) {
    struct object_case {
        const char* what;
        uint32_t behaviour;
        int tval_, sval_;
        uint32_t slays;
        bool artifact;
        const char* message;  // null: none
        bool stays;
    };
    const std::vector<object_case> cases = {
        {"copper", TAKE_ITEM, 100, 1, 0, false, "The mover picks up some copper.", false},
        {"rubies", TAKE_ITEM, 100, 18, 0, false, nullptr, false},
        {"a dagger", TAKE_ITEM, 23, 1, 0, false, "The mover picks up a Dagger (1d4) (+0,+0).", false},
        {"an orc-slaying dagger", TAKE_ITEM, 23, 1, object_flags1.SLAY_ORC, false,
         "The mover goes to pick up a Dagger (1d4) (+0,+0), but drops it again hastily.", true},
        {"an artifact", TAKE_ITEM, 23, 1, 0, true, nullptr, true},
        {"an artifact, crusher", KILL_ITEM, 23, 1, 0, true, nullptr, true},
        {"an essence", TAKE_ITEM, 98, 0, 0, false, nullptr, true},
        {"gold, crusher", KILL_ITEM, 100, 1, 0, false, nullptr, true},
        {"a dagger, crusher", KILL_ITEM, 23, 1, 0, false, "The mover crushes a Dagger (1d4) (+0,+0).", false},
        // A race that both takes and crushes picks objects up but leaves gold.
        {"gold, taker and crusher", TAKE_ITEM | KILL_ITEM, 100, 1, 0, false, nullptr, true},
        {"a dagger, taker and crusher", TAKE_ITEM | KILL_ITEM, 23, 1, 0, false,
         "The mover picks up a Dagger (1d4) (+0,+0).", false},
    };
    for (const object_case& c : cases) {
        corridor(c.behaviour);
        // Making the mover an orc is what turns the SLAY_ORC dagger against it. The other daggers
        // carry no such flag, so the same race can pick them up.
        races[1].kind_flags = ORC;
        mark_all(cave_flags.in_view | cave_flags.seen);
        mon(1).status |= monster_status.in_view;
        mon(1).visibility = 2;
        const int16_t o = put_object(1, 2, c.tval_, c.sval_);
        ASSERT_GT(o, 0) << c.what;
        object_list[o].flags1 |= c.slays;
        object_list[o].knowledge = 0xff;
        if (c.artifact) object_list[o].artifact_idx = 1;
        monster_perform_move(1, 1, 2, false);
        ASSERT_EQ(mon(1).x, 2) << c.what;
        EXPECT_EQ(pile_size(1, 2), c.stays ? 1 : 0) << c.what;
        // A null message skips this check; those rows are judged by the pile and the held object
        // alone.
        if (c.message) {
            EXPECT_TRUE(logged(c.message)) << c.what << ": " << logged_message_text(0);
        }
        // A crushed object also leaves the pile, so an empty grid does not prove a pick-up. A race
        // that takes must hold something afterwards; a pure crusher is left out of this check.
        if (!c.stays && (c.behaviour & TAKE_ITEM)) {
            EXPECT_NE(mon(1).held_object, 0) << c.what;
        }
        clear_monster_list();
        remove_all_objects();
        // The plain dagger row and the taker-and-crusher row expect the same text, so a message
        // left over from the first would satisfy the second.
        set_up_message_log();
    }
}

TEST_F(PerformMoveTest, PickingUpFromAFullObjectListKeepsEveryObject) {
    corridor(TAKE_ITEM);
    mark_all(cave_flags.in_view | cave_flags.seen);
    mon(1).status |= monster_status.in_view;
    const int16_t o = put_object(1, 2, 23, 1);
    ASSERT_GT(o, 0);
    int fillers = 0;
    // The dagger is laid down first, because no slot is free once this loop ends:
    // grab_object_slot() returns 0 when the list is full. Each filler gets a kind and a quantity,
    // so that it is a real object and not an empty record.
    for (int16_t slot = grab_object_slot(); slot != 0; slot = grab_object_slot()) {
        object_list[slot].k_idx = kind_index_of(100, 1);
        object_list[slot].tval = 100;
        object_list[slot].quantity = 1;
        fillers++;
    }
    ASSERT_GT(fillers, 100);
    const int before = object_count;
    monster_perform_move(1, 1, 2, false);
    EXPECT_EQ(mon(1).x, 2);
    EXPECT_EQ(pile_size(1, 2), 0);
    ASSERT_GT(mon(1).held_object, 0);
    EXPECT_EQ(object_list[mon(1).held_object].tval, tval.sword);
    // The total must match exactly. The dagger changes from lying in the pile to being held
    // without needing a second slot, so a full list costs neither it nor any filler.
    EXPECT_EQ(object_count, before) << "nothing compacted away, nothing lost";
    EXPECT_FALSE(logged("Compacting objects..."));
}

TEST_F(PerformMoveTest, TheRaceIsLearnedOnlyWhileFullyVisible) {
    for (uint8_t visibility : {uint8_t{1}, uint8_t{2}}) {
        // The memory is wiped on each pass, so a flag found afterwards was learned from this one
        // move. Opening the door is certain, which makes the result independent of whether the
        // monster then steps in.
        monster_memory_list[1] = monster_memory{};
        corridor(OPEN_DOOR, feat.closed_door);
        mark_all(cave_flags.in_view | cave_flags.seen);
        player->pos_y = 2;
        mon(1).visibility = visibility;
        monster_perform_move(1, 1, 2, false);
        EXPECT_EQ((monster_memory_list[1].known_behaviour_flags & OPEN_DOOR) != 0, visibility == 2);
        clear_monster_list();
    }
}

}  // namespace
