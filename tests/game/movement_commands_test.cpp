// Searching, spikes and resting.

#include "movement_fixture.h"

#include "objects/chest_traps.h"
#include "world/level_mapping.h"

namespace {

// Calls the search, spike and rest commands directly on small drawn levels and checks what they
// leave in the grids, the objects, the player's record and the message log. No command loop runs
// between calls, so the tests set the count, direction, repeats and energy themselves where these
// matter. A level is drawn before its grids are changed, because level() builds them anew.
// logged() looks through all the messages held, not just the newest, so a repeated message has to
// be checked by count.
TEST_F(movement_test, SearchRadiusAndChanceFollowPerception) {
    // Perception 0 at depth 10: radius 1 and no chance, so a secret door next
    // to the player stays hidden however often the player searches.
    level({"#######", "#.....#", "#.@$..#", "#.....#", "#######"});
    player->dungeon_level = 10;
    player->ability_perception = 0;
    // Many tries make even a small chance show: at 5% a try, the door would stay hidden through
    // 200 searches only about 0.0035% of the time.
    for (int i = 0; i < 200; i++) search_adjacent_grids();
    EXPECT_EQ(cave_feat[2][3], feat.secret_door);

    // Perception 100 at depth 0: radius 3 and a certain find on seen grids;
    // a door four grids away is out of reach.
    level({"###########", "#@..$$....#", "###########"});
    // From the player in column 1, the door in column 4 is three grids away, at the edge of the
    // radius, and the one in column 5 is just past it.
    cave_feat[1][4] = feat.secret_door;
    cave_feat[1][5] = feat.secret_door;
    for (int x = 0; x < level_width; x++) cave_info[1][x] |= cave_flags.seen;
    player->dungeon_level = 0;
    player->ability_perception = 100;
    search_adjacent_grids();
    EXPECT_NE(cave_feat[1][4], feat.secret_door);
    EXPECT_EQ(cave_feat[1][5], feat.secret_door);
    EXPECT_TRUE(logged("You have found a secret door."));
}

TEST_F(movement_test, SearchingFindsATrappedChestsTrap) {
    level({"#####", "#@..#", "#####"});
    object_entry probe = make(tval.chest, 1, 1);
    int level_with_trap = 0;
    // Not every chest level has to carry a trap, so the first one from 5 to 39 that does is taken.
    // The kind is fixed by the level, so the floor chest given the same level below has the trap
    // too.
    for (int v = 5; v < 40 && !level_with_trap; v++) {
        probe.pval1 = static_cast<int16_t>(v);
        if (chest_trap_kind(probe, false)) level_with_trap = v;
    }
    ASSERT_GT(level_with_trap, 0);
    const int16_t i = floor_object(1, 2, tval.chest, 1);
    object_list[i].pval1 = static_cast<int16_t>(level_with_trap);
    set_aware(object_list[i].k_idx, false);

    player->dungeon_level = 1;
    player->ability_perception = static_cast<int16_t>(level_with_trap + 50);  // every draw succeeds
    // Starts above zero so that the zero checked after the search shows a real interruption.
    player->command_repeats = 5;
    search_adjacent_grids();
    EXPECT_TRUE(logged("You have discovered a trap on the chest!"));
    EXPECT_TRUE(object_list[i].knowledge & object_knowledge.known);
    EXPECT_EQ(player->command_repeats, 0);  // the find interrupts

    // Known now, it is not found again.
    const int before = logged_message_count();
    search_adjacent_grids();
    EXPECT_EQ(logged_message_count(), before);
}

TEST_F(movement_test, AChestsTrapKindIsFixedByItsLevelAndLeavesTheMainDraws) {
    object_entry chest = make(tval.chest, 1, 1);
    chest.pval1 = 20;
    rng_quick_mode = 0;
    const auto table = rng_table;
    const uint16_t index = rng_index;
    const int32_t undisturbed = random_below(1000000);
    // The comparison draw has moved the generator on, so table and index are both put back. If
    // chest_trap_kind used up a main draw, the next number would no longer equal undisturbed.
    rng_table = table;
    rng_index = index;
    const int kind = chest_trap_kind(chest, false);
    EXPECT_EQ(rng_quick_mode, 0);
    EXPECT_EQ(random_below(1000000), undisturbed);
    EXPECT_EQ(chest_trap_kind(chest, false), kind);
    // A negative level yields no kind by default; with the second argument true, -20 gives the
    // same kind as 20.
    chest.pval1 = -20;
    EXPECT_EQ(chest_trap_kind(chest, false), 0);
    EXPECT_EQ(chest_trap_kind(chest, true), kind);
}

TEST_F(movement_test, SearchCommandTurnsACountIntoRepeats) {
    level({"#####", "#@..#", "#####"});
    player->command_quantity = 4;
    search_command();
    // The search just made counts as the first of the four, which leaves three. The count is
    // cleared so that it cannot be turned into repeats again.
    EXPECT_EQ(player->command_repeats, 3);
    EXPECT_EQ(player->command_quantity, 0);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(movement_test, SpikesRaiseTheJamLevelToItsLimit) {
    struct spike_case {
        int before, after;
    };
    // Levels 32 and 33 rise by 9, but 39 only by 8, since 48 would pass the limit of 47. From 40
    // on a spike adds 1, and 47 stays.
    const std::vector<spike_case> cases = {{32, 41}, {33, 42}, {39, 47}, {40, 41}, {46, 47}, {47, 47}};
    for (const spike_case& c : cases) {
        SCOPED_TRACE(c.before);
        level({"#####", "#@+.#", "#####"});
        cave_feat[1][2] = static_cast<uint8_t>(c.before);
        for (object_entry& o : inventory) clear_object_entry(&o);
        inventory[0] = make(tval.spike, 0, 3);
        player->pack_count = 1;
        player->command_direction = 6;
        player->command_energy = 0;
        spike_command();
        EXPECT_EQ(cave_feat[1][2], c.after);
        EXPECT_EQ(inventory[0].quantity, 2);  // the spike is used even at the limit
        EXPECT_EQ(player->command_energy, 50);
    }
}

TEST_F(movement_test, SpikeRefusalsCostNothingButAConfusedMissKeepsItsCost) {
    level({"#####", "#@+.#", "#####"});
    player->command_direction = 6;
    spike_command();
    EXPECT_TRUE(logged("You have no spikes."));
    EXPECT_EQ(player->command_energy, 0);

    // Forty spikes are enough for the forty tries below, as a try uses one at most.
    inventory[3] = make(tval.spike, 0, 40);
    player->pack_count = 1;
    player->command_direction = 4;  // a wall
    spike_command();
    EXPECT_TRUE(logged("You see nothing there to spike."));
    EXPECT_EQ(player->command_energy, 0);

    // Confused, the direction may change after the test; the 50 stay spent
    // and the door is untouched when it does.
    player->counter_confused = 10;
    int missed = 0;
    for (int seed = 1; seed <= 40; seed++) {
        // A spike that hit in the try before has changed the door, so it is closed afresh; finding
        // it still closed afterwards then means a miss.
        cave_feat[1][2] = feat.closed_door;
        rng_seed_table(static_cast<uint32_t>(seed));
        player->command_direction = 6;
        player->command_energy = 0;
        spike_command();
        EXPECT_EQ(player->command_energy, 50);
        if (cave_feat[1][2] == feat.closed_door) missed++;
    }
    EXPECT_GT(missed, 0);
    EXPECT_LT(missed, 40);
}

TEST_F(movement_test, RestTakesACountOrAReply) {
    level({"#####", "#@..#", "#####"});
    player->command_quantity = 12000;
    rest_command();
    EXPECT_EQ(player->rest_turns, 9999);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(player->command_quantity, 0);

    struct reply_case {
        const char* keys;
        int rest;
        int energy;
    };
    // The replies "&" and "*" are stored as -2 and -1. The case 65535 matters because, cut to a
    // signed 16-bit number, it would become -1 and pass for "*".
    const std::vector<reply_case> cases = {
        {"\\r", -2, 100},        // the default "&"
        {"*\\r", -1, 100},
        {"12\\r", 12, 100},
        {"0\\r", 0, 0},
        {"abc\\r", 0, 0},
        {"99999\\r", 9999, 100},  // five characters at most, then clamped
        {"65535\\r", 9999, 100},
        {"\\e", 0, 0},
    };
    for (const reply_case& c : cases) {
        SCOPED_TRACE(c.keys);
        player->rest_turns = 0;
        player->command_energy = 0;
        // With a count left over, the command would use it and not ask for the scripted reply.
        player->command_quantity = 0;
        message_line_busy = 0;
        message_column = 0;
        keys(c.keys);
        rest_command();
        EXPECT_EQ(player->rest_turns, c.rest);
        EXPECT_EQ(player->command_energy, c.energy);
    }
}

TEST_F(movement_test, RestRepliesAreReadSafely) {
    EXPECT_EQ(rest_value_of_reply("&x"), -2);
    EXPECT_EQ(rest_value_of_reply("*"), -1);
    EXPECT_EQ(rest_value_of_reply("12ab"), 12);
    EXPECT_EQ(rest_value_of_reply("x12"), 0);
    EXPECT_EQ(rest_value_of_reply(""), 0);
    // Twenty nines do not fit in 64 bits, so the reading has to stop at the limit and not wrap
    // around.
    EXPECT_EQ(rest_value_of_reply("99999999999999999999"), 9999);
    EXPECT_EQ(rest_value_of_reply(nullptr), 0);
}

}  // namespace
