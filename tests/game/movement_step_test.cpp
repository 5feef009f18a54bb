// One step: crossing difficult terrain, bumping, lava, passing walls, pits
// and doors handed to the alter command.

#include "movement_fixture.h"

#include "state/char_tables.h"
#include "world/level_mapping.h"

namespace {

// Takes single steps with walk() on drawn levels and checks where the player ends up, what the
// step cost and which message came. walk() sets the energy to 100 before the step, so 100
// afterwards means a full turn was spent and 0 means the step was given back. A crossing lasts
// over several walks through player->crossing and crossing_direction, so these must be cleared
// between unrelated cases. The terrain flags in feature_list are shared as well, and a test that
// changes them has to restore them.
struct crossing_case {
    const char* name;
    std::vector<std::string> picture;
    const char* script;    // directions, or 'I' for an interruption between walks
    const char* expected;  // per walk: 'm' moved, 's' stayed
    uint8_t realm = 0;
    int weight_below_limit = -1;  // >= 0: carried weight = limit - this
};

TEST_F(movement_test, CrossingTakesItsWalksAndRestartsWhenBroken) {
    const int limit = 50 * stat_adj_carry_weight[0];
    // In "6686666" the two walks before the 8 are lost, and the four after it start from nothing,
    // so only the seventh moves. In "66I6666" the interruption does the same without a walk, so
    // the expected text is one letter shorter than the script.
    const std::vector<crossing_case> cases = {
        {"rubble takes four walks", {"#####", "#@:.#", "#####"}, "6666", "sssm"},
        {"a change of direction restarts",
         {"#####", "#@:.#", "#####"}, "6686666", "ssssssm"},
        {"the next rubble takes four again", {"######", "#@::.#", "######"}, "66666666", "sssmsssm"},
        {"an interruption restarts", {"#####", "#@:.#", "#####"}, "66I6666", "sssssm"},
        {"trees take two walks", {"#####", "#@**#", "#####"}, "6666", "smsm"},
        {"a Druid crosses trees at once", {"#####", "#@**#", "#####"}, "66", "mm", 3},
        {"water one below the weight limit is as trees", {"#####", "#@~.#", "#####"}, "66", "sm", 0, 1},
        {"water at the weight limit refuses", {"#####", "#@~.#", "#####"}, "666", "sss", 0, 0},
    };
    for (const crossing_case& c : cases) {
        SCOPED_TRACE(c.name);
        level(c.picture);
        player->realm = c.realm;
        // With weight_below_limit at 1 the player carries limit - 1 and crosses water in two
        // walks; at 0 the weight equals the limit and the water refuses. Cases that leave the
        // field at -1 carry nothing.
        player->carried_weight = static_cast<int16_t>(c.weight_below_limit >= 0 ? limit - c.weight_below_limit : 0);
        // A case can end in the middle of a crossing, and its count would shorten the next case's
        // first crossing in the same direction.
        player->crossing = player->crossing_direction = 0;
        std::string got;
        for (const char* p = c.script; *p; p++) {
            if (*p == 'I') {
                interrupt_player(0);
                continue;
            }
            const auto before = at();
            walk(*p - '0');
            // Only a changed position counts as a move, so a bump into a wall and a walk spent on
            // rubble both give 's'.
            got += at() != before ? 'm' : 's';
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(movement_test, RubbleSetsUpTheRepeatedWalkAndStopsARun) {
    level({"#####", "#@:.#", "#####"});
    player->run_steps = 10;
    walk(6);
    EXPECT_EQ(player->run_steps, 0);
    EXPECT_EQ(player->crossing, 1);  // the stop came before the count
    // The step itself fills in the walk command, its direction and its repeats, which lets the
    // following turns go on crossing without another key.
    EXPECT_EQ(player->current_command, ';');
    EXPECT_EQ(player->command_direction, 6);
    EXPECT_EQ(player->command_repeats, 2);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(movement_test, BumpingCostsOnlyWhatWasNotKnown) {
    // Type 15 ("hitwall") is for a seen wall and for doors, known or felt.
    constexpr int HITWALL = 15;
    level({"#####", "#.@+#", "#...#", "#####"});
    walk(8);  // remembered wall
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_TRUE(logged("There is a wall in your way."));
    EXPECT_EQ(message_type_of(0), HITWALL);

    // Direction 7 from (1,2) leads to (0,1), so only that wall is forgotten and the one above the
    // player stays known.
    forget(0, 1);
    walk(7);  // unknown wall
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("You feel a wall blocking your way."));
    EXPECT_EQ(message_type_of(0), 0);
    // Feeling the wall makes it known, so the turn is paid for learning about it.
    EXPECT_TRUE(cave_info[0][1] & cave_flags.remembered);

    // An unknown closed door is felt, not opened.
    forget(1, 3);
    walk(6);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("You feel a door blocking your way."));
    EXPECT_EQ(message_type_of(0), HITWALL);
    EXPECT_EQ(cave_feat[1][3], feat.closed_door);
    EXPECT_EQ(at(), std::make_pair(1, 2));

    // Terrain that is neither wall nor door and cannot be crossed.
    const uint32_t lava_flags = feature_list[feat.lava].flags;
    // Lava stands in the grid below the player, and with these three flags off it is neither
    // passable, wall nor door, which leads to the general refusal.
    feature_list[feat.lava].flags &= ~(TF_PASSABLE | TF_WALL | TF_DOOR_CLOSED);
    cave_feat[2][2] = static_cast<uint8_t>(feat.lava);
    walk(2);
    // feature_list outlives this level, so the flags go back right after the walk, before anything
    // else can meet the altered lava.
    feature_list[feat.lava].flags = lava_flags;
    EXPECT_EQ(std::string(logged_message_text(0)).rfind("You cannot cross ", 0), 0u) << logged_message_text(0);
    EXPECT_EQ(message_type_of(0), 0);

    // Confused, a remembered wall still costs the turn.
    player->counter_confused = 5;
    walk(8);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(movement_test, LavaAsksBurnsAndMoves) {
    struct lava_case {
        const char* name;
        const char* reply;
        bool feather;
        bool resistant;
        bool moves;
        int low, high;  // hit points lost
    };
    // The ranges follow from the plain loss of 125 to 250. Feather fall leaves two fifths, 50 to
    // 100; resistance leaves a third rounded up, so 41.67 becomes 42 and 83.33 becomes 84.
    const std::vector<lava_case> cases = {
        {"declined", "n", false, false, false, 0, 0},
        {"accepted", "y", false, false, true, 125, 250},
        {"with feather fall", "y", true, false, true, 50, 100},
        {"resistant, not asked", "", false, true, true, 42, 84},
    };
    for (const lava_case& c : cases) {
        SCOPED_TRACE(c.name);
        level({"#####", "#@%.#", "#####"});
        keys(c.reply);
        // Each case starts from 500 again, so the loss is that of one step alone.
        player->hp_now = 500;
        player->falls_softly = c.feather;
        player->resist_flags[2] = c.resistant;
        walk(6);
        EXPECT_EQ(at() != std::make_pair(1, 1), c.moves);
        EXPECT_EQ(player->command_energy, c.moves ? 100 : 0);
        const int lost = 500 - player->hp_now;
        EXPECT_GE(lost, c.low);
        EXPECT_LE(lost, c.high);
    }
    // Running onto lava stops at no cost.
    level({"#####", "#@%.#", "#####"});
    // The last case's resistance is still set, so the run stops even for a player whom a walk
    // would carry onto the lava unasked.
    player->run_steps = 5;
    walk(6);
    EXPECT_EQ(player->run_steps, 0);
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(at(), std::make_pair(1, 1));
}

TEST_F(movement_test, DecorporealPassesWallsButNotPermanentOnes) {
    level({"#####", "=@#.#", "#####"});
    player->counter_decorporeal = 10;
    player->power = 30;
    walk(4);
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_TRUE(logged("You feel a solid wall blocking your way."));
    EXPECT_EQ(at(), std::make_pair(1, 1));

    walk(6);
    EXPECT_EQ(at(), std::make_pair(1, 2));
    // Hit points were 500 from SetUp, and the refused step is part of this sum too. Entering the
    // wall at power 30 costs 4 or 5.
    EXPECT_GE(500 - player->hp_now, 1 + 3);
    EXPECT_LE(500 - player->hp_now, 1 + 3 + 1);
    EXPECT_TRUE(logged("Your molecules feel disrupted!"));
}

TEST_F(movement_test, APitHoldsUnlessFallingSoftly) {
    level({"#####", "#.@.#", "#####"});
    // The pit lies under the player, since the test is about leaving it; without the trap the
    // first walk would simply move.
    ASSERT_TRUE(set_random_trap(1, 2, TRAP_PIT, 1));
    player->stat_table_index.fill(0);  // no leap or clamber can succeed
    walk(6);
    EXPECT_EQ(at(), std::make_pair(1, 2));
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("You remain stuck in the pit."));

    player->falls_softly = 1;
    walk(6);
    EXPECT_EQ(at(), std::make_pair(1, 3));
    EXPECT_TRUE(logged("You skip easily out of the pit."));
}

TEST_F(movement_test, ARememberedDoorGoesToTheAlterCommand) {
    level({"#####", "#@+&#", "#...#", "#####"});
    walk(6);
    // A remembered door is opened from where the player stands, unlike an unknown one, which is
    // only felt.
    EXPECT_EQ(cave_feat[1][2], feat.open_door);
    EXPECT_EQ(player->command_repeats, 0);  // the 99 repeats ended with the door
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(at(), std::make_pair(1, 1));

    // This walk enters the doorway just opened; the next one meets the locked door from there.
    walk(6);
    walk(6);  // into the locked door
    EXPECT_EQ(at(), std::make_pair(1, 2));
    EXPECT_TRUE(logged("The door appears to be stuck."));
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(player->command_repeats, 0);
}

TEST_F(movement_test, AVisibleTrapAsksBeforeItIsWalkedOnto) {
    level({"#####", "#@..#", "#####"});
    ASSERT_TRUE(set_random_trap(1, 2, TRAP_TRAP_DOOR, 1));
    // The trap has to be visible for the step to ask about it.
    ASSERT_TRUE(reveal_traps_at(1, 2, 100, false, false));
    keys("nn");
    walk(6);
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(at(), std::make_pair(1, 1));

    // The second answer decides: "nn" leaves the player in place at no cost, while "ny" goes on to
    // the trap.
    keys("ny");
    walk(6);
    EXPECT_TRUE(logged("Walking onto the trap..."));
    EXPECT_EQ(at(), std::make_pair(1, 2));
}

TEST_F(movement_test, AMoveAsksForTheFloorOrThePickUp) {
    level({"######", "#@..!#", "######"});
    walk(6);
    EXPECT_TRUE(player->pending_notice & pending_notice.floor_objects);
    // Cleared by hand between walks so that the next check sees only the request made by its own
    // step.
    player->pending_notice = 0;
    walk(6, true);
    EXPECT_TRUE(player->pending_notice & pending_notice.pickup);
    player->pending_notice = 0;
    int visits = 0;
    // A lambda without captures can still reach a static variable, so the hook counts through this
    // pointer into visits.
    static int* counter = nullptr;
    counter = &visits;
    visit_store_hook = [] { ++*counter; };
    walk(6);
    EXPECT_EQ(visits, 1);
    // Entering the shop calls the hook in place of asking for a floor notice or a pickup.
    EXPECT_EQ(player->pending_notice, 0u);
}

TEST_F(movement_test, ABadDirectionTakesNoStep) {
    level({"#####", "#.@.#", "#####"});
    // 5 is the middle of the keypad, and 0, 10 and -1 lie outside 1 to 9. Floor on both sides
    // leaves room for a wrong sideways step to show.
    for (int d : {0, 5, 10, -1}) {
        walk(d);
        EXPECT_EQ(player->command_energy, 0) << d;
        EXPECT_EQ(at(), std::make_pair(1, 2)) << d;
    }
}

}  // namespace
