// Opening and closing doors and chests through the command keys: lock
// picking, the automatic direction, chest traps, broken doors and the slam.

#include "grid_commands_fixture.h"

#include "objects/chest_traps.h"

namespace {

// Drives the opening and closing of doors and chests on tiny levels drawn as text, and reads the
// outcome from the cave arrays, the object list, the message log and the energy spent. The lock
// test calls open_door_at directly, thousands of times, to measure a chance; the tests after it
// send real command keys, with any direction key given as a second argument. Player and cave are
// globals, so a test that sets blindness or free action takes it off again at its end. The last
// test needs no level and checks only the push table.
struct lock_case {
    const char* name;
    int strength;
    int disarm;        // the ability; s is this + 5
    bool blind;
    int tries;
    // Both bounds are inclusive and leave room for chance: 4 percent over 10000 tries has a
    // standard deviation near 0.2 points, so 0.03 to 0.05 is about five deviations each way.
    double low, high;  // share of successes
    bool fumbles;
};

TEST_F(grid_commands_test, LockPickingChanceFumblesAndDivisions) {
    const std::vector<lock_case> cases = {
        {"strength 7 with s 40 fumbles", 7, 35, false, 200, 0.0, 0.0, true},
        {"strength 7 with s 45 has the floor of 4", 7, 40, false, 10000, 0.03, 0.05, false},
        {"strength 1 with s 55 has 49", 1, 50, false, 4000, 0.45, 0.53, false},
        {"blindness divides s 105 to 10: chance 4", 1, 100, true, 10000, 0.03, 0.05, false},
    };
    for (const lock_case& c : cases) {
        SCOPED_TRACE(c.name);
        player->ability_disarm = static_cast<int16_t>(c.disarm);
        // Set for each case, not just the blind one, so that no case inherits the state of the one
        // before.
        player->counter_blind = c.blind ? 10 : 0;
        grid_level({"####", "#@+#", "####"});
        cave_info[1][1] |= CAVE_INFO_LIT;
        int opened = 0, fumbled = 0, repeats_kept = 0;
        for (int i = 0; i < c.tries; i++) {
            // A success turns the grid into an open door, so the lock is put back before each try.
            // The strength is part of the feature number: strength 7 is closed_door + 7.
            set_grid_feature(1, 2, feat.closed_door + c.strength);
            message_line_busy = 0;
            message_column = 0;
            player->command_repeats = 5;
            // The result tells whether the counted command should go on repeating.
            const bool again = open_door_at(1, 2);
            if (cave_feat[1][2] == feat.open_door) opened++;
            if (again) repeats_kept++;
            // This reads the newest message, whichever try logged it; the count is only compared
            // with zero afterwards.
            if (std::string(logged_message_text(0)) == "You fumble with the lock, getting nowhere.") fumbled++;
        }
        const double share = static_cast<double>(opened) / c.tries;
        EXPECT_GE(share, c.low);
        EXPECT_LE(share, c.high);
        EXPECT_EQ(fumbled > 0, c.fumbles);
        if (c.fumbles) {
            EXPECT_EQ(repeats_kept, 0);
        } else {
            // An ordinary failure keeps the repeats and a success ends them, so 400 openings in
            // 10000 tries must leave 9600 kept. A fumble ends them too, hence the zero above.
            EXPECT_EQ(repeats_kept, c.tries - opened);
        }
    }
    player->counter_blind = 0;
}

TEST_F(grid_commands_test, OpenAsksNoDirectionForOneThingAroundAndAsksForTwo) {
    grid_level({"#####", "#@+.#", "#.+.#", "#####"});
    command('o', "\x1b");  // two doors: the prompt takes the Escape
    EXPECT_EQ(cave_feat[1][2], feat.closed_door);
    EXPECT_EQ(cave_feat[2][2], feat.closed_door);
    // Zero energy means that the cancelled prompt cost no turn.
    EXPECT_EQ(player->command_energy, 0);

    set_grid_feature(2, 2, feat.floor);
    command('o');  // one door: no key needed
    EXPECT_EQ(cave_feat[1][2], feat.open_door);
    EXPECT_EQ(player->command_energy, 100);

    // A chest counts as one more thing to open.
    set_grid_feature(1, 2, feat.closed_door);
    // A negative value is a disarmed chest, which opens at the first try without setting anything
    // off.
    chest(2, 1, -5);
    command('o', "\x1b");
    EXPECT_EQ(cave_feat[1][2], feat.closed_door);
    command('o', "2");
    EXPECT_EQ(object_list[find_chest_at(2, 1)].pval1, 0);  // emptied
}

TEST_F(grid_commands_test, UnrememberedOrWrongGridsCostNothing) {
    grid_level({"#####", "#@..#", "#####"});
    forget(1, 2);
    command('o', "6");
    EXPECT_TRUE(logged("You see nothing there."));
    EXPECT_EQ(player->command_energy, 0);
    // Only the remembered flag changes between the two tries, which turns the general refusal into
    // the one about opening.
    cave_info[1][2] |= cave_flags.remembered;
    command('o', "6");
    EXPECT_TRUE(logged("You see nothing there to open."));
    command('c', "6");
    EXPECT_TRUE(logged("You see nothing there to close."));
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(grid_commands_test, JammedStuckBrokenFreeAndOpenDoorCloses) {
    grid_level({"######", "#J@b'#", "######"});
    command('o', "4");
    EXPECT_TRUE(logged("The door appears to be stuck."));
    EXPECT_EQ(cave_feat[1][1], feat.jammed_door);
    command('c', "6");
    EXPECT_TRUE(logged("The door appears to be broken."));
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(cave_feat[1][3], feat.broken_door);
    // The player is moved by hand onto the broken door's grid, so that the open door in column 4
    // is now the one to the east. The old grid's index is cleared, as nobody stands there any
    // more.
    player->pos_x = 3;
    cave_monster_index[1][2] = 0;
    command('c', "6");
    EXPECT_EQ(cave_feat[1][4], feat.closed_door);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(grid_commands_test, TrappedChestFiresOnEveryOpenUntilItClicks) {
    grid_level({"#####", "#@..#", "#####"});
    // A level whose trap is the gas (kind 1): no projection needed.
    int level = 0;
    for (int v = 1; v < 30 && !level; v++) {
        object_entry probe = make(tval.chest, 2, 1);
        probe.pval1 = static_cast<int16_t>(v);
        if (chest_trap_kind(probe, false) == 1) level = v;
    }
    ASSERT_NE(level, 0);
    const int16_t c = chest(1, 2, level);
    player->has_free_action = 1;
    int fired = 0;
    // The click makes pval1 negative and ends the loop; the limit of 200 keeps a chest that never
    // clicks from hanging the test.
    for (int i = 0; i < 200 && object_list[c].pval1 > 0; i++) {
        command('o', "6");
        fired++;
        EXPECT_EQ(player->command_energy, 100);
    }
    ASSERT_LT(object_list[c].pval1, 0) << "no click in 200 tries";
    // The try that clicks sets off the trap as well, so three tries would give three trap messages
    // and one click.
    EXPECT_EQ(last_count("You set off a trap!"), fired);
    EXPECT_EQ(last_count("You hear a click."), 1);
    EXPECT_TRUE(object_list[c].knowledge & object_knowledge.known);
    EXPECT_EQ(chest_trap_kind(object_list[c], false), 0);
    // With true the function still names the trap that a disarmed chest once had; with false it
    // reports none.
    EXPECT_EQ(chest_trap_kind(object_list[c], true), 1);
    command('o', "6");  // now it opens
    EXPECT_EQ(object_list[c].pval1, 0);
    // The emptied chest stays on the level, so it is taken off the count.
    const int items = objects_on_level() - 1;
    EXPECT_GE(items, 1);  // like items of the one type may stack
    EXPECT_LE(items, 4);
    player->has_free_action = 0;
}

TEST_F(grid_commands_test, SlamPushesTheMonsterInPushOrder) {
    // Every row holds each of the eight directions once.
    for (int row : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19}) {
        std::array<int, 10> seen{};
        for (uint8_t d : push_back_order[row]) seen[d]++;
        for (int d = 1; d <= 9; d++) EXPECT_EQ(seen[d], d == 5 ? 0 : 1) << "row " << row;
        // A push first tries the row number's last digit: row 16 starts with direction 6, just
        // like row 6.
        EXPECT_EQ(push_back_order[row][0], row % 10);
    }
}

}  // namespace
