// Running: following corridors, stopping where something deserves attention.

#include "movement_fixture.h"

namespace {

// Drives a run to its end by calling continue_running again and again. Positions are (row, column)
// pairs counted from 0 at the top left of the drawn level, and directions follow the keypad, so 6
// is east.
class running_test : public movement_test {
protected:
    // Starts a run and takes steps until it stops; the steps taken.
    int run(int d, int count = 0) {
        // A count of 0 sets no limit; it is written on each call so that a limit from an earlier
        // run can't carry over.
        player->command_quantity = static_cast<int16_t>(count);
        const auto start = at();
        int steps = 0;
        auto before = at();
        player->command_energy = 0;
        // A nonzero direction begins the run; the calls in the loop pass 0 to go on with it.
        continue_running(d);
        // Steps are counted by change of position, so a call that only ends the run adds nothing.
        if (at() != before) steps++;
        // The guard bounds the loop at 200 further calls, so a run that never ends fails a test
        // instead of hanging it.
        for (int guard = 0; player->run_steps > 0 && guard < 200; guard++) {
            before = at();
            player->command_energy = 0;
            continue_running(0);
            if (at() != before) steps++;
            else break;
        }
        (void)start;
        return steps;
    }
};

// One drawn level, the direction to run in and the grid where the run must end.
struct run_case {
    const char* name;
    std::vector<std::string> picture;
    int direction;
    std::pair<int, int> stop;
    // Left at -1, the case runs with all three run options off.
    int option = -1;  // an option turned on
};

// In the first case the run goes from (1,1) east to (1,4), then turns south without a new command
// and ends at (3,4). At the T-junction it stops at column 3, one grid before the openings at
// column 4, but a single side opening at column 5 is reached before it stops.
TEST_F(running_test, RunsFollowCorridorsAndStopWhereTheyShould) {
    const std::vector<run_case> cases = {
        {"a bend is followed",
         {"#######",
          "#@...##",
          "####.##",
          "####.##",
          "#######"},
         6, {3, 4}},
        {"a T-junction stops",
         {"#########",
          "####.####",
          "#@......#",
          "####.####",
          "#########"},
         6, {2, 3}},
        {"an opening to one side stops",
         {"########",
          "#####.##",
          "#@.....#",
          "########"},
         6, {2, 5}},
        {"stairs beside the corridor stop",
         {"#########",
          "####>####",
          "#@......#",
          "#########"},
         6, {2, 3}},
        {"stairs beside the corridor ignored",
         {"#########",
          "####>####",
          "#@......#",
          "#########"},
         6, {2, 7}, static_cast<int>(option_id::run_ignore_stairs)},
        {"a door beside the corridor ignored",
         {"#########",
          "####+####",
          "#@......#",
          "#########"},
         6, {2, 7}, static_cast<int>(option_id::run_ignore_doors)},
        {"a door stops",
         {"#######",
          "#@..+.#",
          "#######"},
         6, {1, 3}},
        {"an open area stops where the wall on one side ends",
         {"#########",
          "#####....",
          "#@.......",
          "#........",
          "#........",
          "#########"},
         6, {2, 4}},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Options outlast a case, so each pass clears them before turning on its own.
        set_option(option_id::run_ignore_stairs, false);
        set_option(option_id::run_ignore_doors, false);
        set_option(option_id::run_cut_corners, false);
        if (c.option >= 0) set_option(static_cast<option_id>(c.option), true);
        level(c.picture);
        run(c.direction);
        EXPECT_EQ(at(), c.stop);
        // Also catches a run that stands still while run_steps is still positive, since run()
        // leaves its loop then too.
        EXPECT_EQ(player->run_steps, 0);
    }
}

// With the object at column 4, a noticed one stops the run beside it at column 3; an unnoticed one
// is run over, up to the wall at column 6.
TEST_F(running_test, OnlyANoticedObjectStopsTheRun) {
    for (bool noticed : {false, true}) {
        SCOPED_TRACE(noticed ? "noticed" : "not noticed");
        level({"########", "#@.....#", "########"});
        floor_object(1, 4, tval.spike, 0, 1, noticed);
        run(6);
        EXPECT_EQ(at(), noticed ? std::make_pair(1, 3) : std::make_pair(1, 6));
    }
}

// The run takes three steps and leaves column 5 free between player and monster.
TEST_F(running_test, APerceivedMonsterStopsTheRun) {
    level({"#########", "#@......#", "#########"});
    perceived_monster(1, 1, 6);
    run(6);
    EXPECT_EQ(at(), std::make_pair(1, 4));  // the monster one grid beyond the next
}

// Both settings would finish at (3,3), so the second half is stepped by hand to see the grid after
// two calls: (2,3) when cutting, where following the corridor would give (1,3).
TEST_F(running_test, CuttingCornersTakesAClosedInsideCornerDiagonally) {
    const std::vector<std::string> picture = {
        "#######",
        "#@..###",
        "###.###",
        "###.###",
        "#######",
    };
    set_option(option_id::run_cut_corners, false);
    level(picture);
    run(6);
    EXPECT_EQ(at(), std::make_pair(3, 3));
    set_option(option_id::run_cut_corners, true);
    level(picture);
    // These calls bypass run(), which otherwise sets the count.
    player->command_quantity = 0;
    continue_running(6);     // (1,2)
    continue_running(0);     // the corner at (1,3) is cut: (2,3)
    EXPECT_EQ(at(), std::make_pair(2, 3));
}

TEST_F(running_test, ACountLimitsTheSteps) {
    level({"##############", "#@...........#", "##############"});
    EXPECT_EQ(run(6, 5), 5);
    EXPECT_EQ(at(), std::make_pair(1, 6));
    // Starts where the limited run stopped: column 6 to column 12 is six steps.
    EXPECT_EQ(run(6), 6);  // without a count the run goes to the end
}

TEST_F(running_test, ABadDirectionStartsNoRun) {
    level({"#####", "#.@.#", "#####"});
    // 0 is not among the bad values because it means continuing a run.
    for (int d : {5, 10, -3}) {
        continue_running(d);
        EXPECT_EQ(at(), std::make_pair(1, 2)) << d;
        EXPECT_EQ(player->run_steps, 0) << d;
    }
    // A stored direction that is not one stops the run.
    player->run_steps = 3;
    player->run_state.previous_direction = 42;
    continue_running(0);
    EXPECT_EQ(player->run_steps, 0);
    EXPECT_EQ(at(), std::make_pair(1, 2));
}

// A refused run costs no energy. Once the confusion is gone, one run_command takes just the first
// step, (1,1) to (1,2), for 100 energy, though the corridor goes on to column 4.
TEST_F(running_test, TheRunCommandRefusesWhileConfused) {
    level({"######", "#@...#", "######"});
    player->counter_confused = 3;
    player->command_direction = 6;
    run_command();
    EXPECT_TRUE(logged("You are too confused!"));
    EXPECT_EQ(player->command_energy, 0);
    player->counter_confused = 0;
    run_command();
    EXPECT_EQ(at(), std::make_pair(1, 2));
    EXPECT_EQ(player->command_energy, 100);
}

}  // namespace
