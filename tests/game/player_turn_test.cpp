// The player's turn: what makes it lose or keep its time, noise, resting,
// and the light of the player and of lights lying on the floor.
#include "play_fixture.h"

#include "ui/input.h"
#include "world/grids.h"

namespace {

// Neither key keeps its normal meaning here: SetUp puts routines in command_table that set nothing
// but command_energy, so a test knows exactly what a command costs. The full turn is 100 energy,
// the half turn 50.
constexpr char takes_a_turn = 'Z';
constexpr char takes_half_a_turn = 'Y';

// Runs process_player_turn on a bare 15 by 15 room with the player in the middle, at row 7, column
// 7. Tests load keys, set player fields, run a single turn and then look at two things: the energy
// left, and how many keys are still unread. The second tells whether a command was run at all.
class PlayerTurnTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        saved_z = command_table[takes_a_turn];
        saved_y = command_table[takes_half_a_turn];
        // A lambda without captures converts to the plain function pointer the table holds; it can
        // reach player because that is a global.
        command_table[takes_a_turn] = [] { player->command_energy = 100; };
        command_table[takes_half_a_turn] = [] { player->command_energy = 50; };
        ASSERT_TRUE(make_level_from_picture({
            "###############",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#......@......#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "#.............#",
            "###############",
        }));
        // Energy for one full turn. Mana starts full so that it gives the resting tests no reason
        // to go on.
        player->turn_energy = 100;
        player->mana_max = player->mana_now = 10;
    }
    void TearDown() override {
        command_table[takes_a_turn] = saved_z;
        command_table[takes_half_a_turn] = saved_y;
        PlayTest::TearDown();
    }
    // Counts the torch_lit marks in cave_info itself, so that the tests can hold the result
    // against player_lit_grid_count, which the game keeps separately.
    static int lit_grids() {
        int n = 0;
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++)
                if (cave_info[y][x] & cave_flags.torch_lit) n++;
        return n;
    }
    // A lit torch on the floor with the LIGHT pval and fuel given.
    static void drop_torch(int y, int x, int light, int fuel) {
        // Value-initialised, so every field not set below is zero, holder among them; a test that
        // wants a carried torch sets that field afterwards.
        object_entry o{};
        o.k_idx = kind_index_of(tval.light, 0);
        o.tval = tval.light;
        o.sval = 0;
        o.pval1 = static_cast<int16_t>(fuel);
        o.pval2 = static_cast<int16_t>(light);
        // Marks pval2 as the LIGHT value; pval1 holds the fuel.
        o.pval2_flags = object_pval_flags.LIGHT;
        o.flags3 = object_flags3.LIT;
        o.quantity = 1;
        // A fatal assertion in a helper leaves the helper, not the test that called it.
        ASSERT_GT(pile_object_at_grid(y, x, &o), 0);
    }
    command_routine saved_z = nullptr;
    command_routine saved_y = nullptr;
};

}  // namespace

TEST_F(PlayerTurnTest, StunAboveNinetyNineLosesTheTurn) {
    // Both sides of the limit. Energy ends at 0 either way, since Z also costs 100, so the unread
    // key is what separates a lost turn from a played one. Each load replaces the script: the key
    // left over at 100 is not counted at 99.
    for (const int stun : {100, 99}) {
        SCOPED_TRACE(stun);
        load_keys(std::string(1, takes_a_turn));
        player->counter_stun = static_cast<int16_t>(stun);
        player->turn_energy = 100;
        process_player_turn();
        EXPECT_EQ(player->turn_energy, 0);
        EXPECT_EQ(headless_script_left(), stun > 99 ? 1u : 0u) << "the key is read only when the turn is not lost";
    }
    load_keys(std::string(1, takes_a_turn));
    player->counter_stun = 0;
    // A paralysis counter of 1 is already enough to lose the turn.
    player->counter_paralyzed = 1;
    player->turn_energy = 100;
    process_player_turn();
    EXPECT_EQ(player->turn_energy, 0);
    EXPECT_EQ(headless_script_left(), 1u);
}

TEST_F(PlayerTurnTest, CommandsWithoutTimeLoopBackForTheNextKey) {
    // The keys before Z use no energy, so a single call has to go on reading until Z spends the
    // turn.
    load_keys(std::string("x") + "\x1b" + takes_a_turn);
    process_player_turn();
    EXPECT_EQ(headless_script_left(), 0u);
    EXPECT_EQ(player->turn_energy, 0);
    EXPECT_EQ(player->help_context, 0);
}

TEST_F(PlayerTurnTest, NoiseDecaysForEachGameTurnTheCommandLasted) {
    load_keys(std::string(1, takes_half_a_turn));
    // Each decay takes a fifth, rounded down: 4096 loses 819 and leaves 3277. Half a turn is 50
    // energy, 10 for each of the five game turns.
    noise_total = 10000;
    // Pending noise joins the total after the decay, so the 7 arrives whole, and the pending count
    // is then cleared.
    pending_noise = 7;
    process_player_turn();
    // Five game turns at normal speed: 10000 8000 6400 5120 4096 3277.
    EXPECT_EQ(noise_total, 3277 + 7);
    EXPECT_EQ(pending_noise, 0);
    EXPECT_EQ(player->turn_energy, 50);

    load_keys(std::string(1, takes_a_turn));
    // A fifth of 300 would be only 60; the drop here is 100 a game turn, so the floor is reached
    // well before the ten turns are over.
    noise_total = 300;
    player->noise = 40;
    player->pos_y = 7;
    cave_info[7][7] |= cave_flags.glowing;  // a lit grid: the floor is the noise itself
    player->turn_energy = 100;
    process_player_turn();
    // Ten decays of 100 bring it below the floor of 40; the command adds 40.
    EXPECT_EQ(noise_total, 40 + 40);
}

// With rest_turns at -2 the rest goes on while one of these conditions holds. A rest that goes on
// spends the turn itself and leaves Z unread; a rest that ends sets rest_turns to 0 and lets Z run
// in the same call. Energy is 0 in both cases.
TEST_F(PlayerTurnTest, RestingAsNeeded) {
    struct rest_case {
        const char* what;
        void (*prepare)();
        bool goes_on;
    };
    const rest_case table[] = {
        {"all is well", [] {}, false},
        {"the recall runs", [] { player->counter_charged_air = 5; }, true},
        {"gorged", [] { player->nourishment = 15000; }, true},
        {"poisoned", [] { player->counter_poisoned = 5; }, true},
        {"hurt", [] { player->hp_now = 10; }, true},
    };
    for (const rest_case& c : table) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare();
        load_keys(std::string(1, takes_a_turn));
        player->rest_turns = -2;
        process_player_turn();
        EXPECT_EQ(player->rest_turns, c.goes_on ? -2 : 0);
        EXPECT_EQ(headless_script_left(), c.goes_on ? 1u : 0u);
        EXPECT_EQ(player->turn_energy, 0);
    }
    // Resting until hit points and mana are full ignores the rest.
    SetUp();
    player->counter_poisoned = 5;
    // With -1 poison does not prolong the rest: hit points and mana are full, so it ends at once.
    player->rest_turns = -1;
    load_keys(std::string(1, takes_a_turn));
    process_player_turn();
    EXPECT_EQ(player->rest_turns, 0);
}

TEST_F(PlayerTurnTest, AKeyCancelsARestOnTheCheckingTurns) {
    // The keyboard is looked at when the game turn divides by 128. Turn 128 sees the key, stops
    // the rest and goes on to Z; turn 129 leaves it unseen and just counts the rest down from 50
    // to 49.
    for (const int32_t when : {128, 129}) {
        SCOPED_TRACE(when);
        SetUp();
        turn = when;
        player->rest_turns = 50;
        load_keys(std::string("{wait:0}x") + takes_a_turn);
        process_player_turn();
        if (when % 128 == 0) {
            EXPECT_EQ(player->rest_turns, 0);
            EXPECT_TRUE(logged("Cancelled."));
            EXPECT_EQ(headless_script_left(), 0u);
        } else {
            EXPECT_EQ(player->rest_turns, 49);
            EXPECT_FALSE(logged("Cancelled."));
        }
    }
}

TEST_F(PlayerTurnTest, FloorTorchRadiusFollowsItsFuel) {
    // Light is worked out even on a lost turn, so stun lets these tests run without any keys.
    player->counter_stun = 100;  // the turn passes without a key
    struct torch_case {
        int light, fuel, lit;
    };
    // The counts follow a distance of the longer axis plus half the shorter, rounded down: radius
    // 1 covers 9 grids, radius 2 covers 21 (a 5 by 5 block without its corners) and radius 3
    // covers 37. LIGHT 2 shrinks to radius 1 below 2500 fuel, LIGHT 1 keeps its radius on low
    // fuel, and no fuel gives no light. From row 3, column 3, radius 3 just touches the outer
    // walls, which count as lit.
    const torch_case table[] = {
        {2, 2500, 21}, {2, 2499, 9}, {1, 100, 9}, {2, 0, 0}, {3, 5000, 37},
    };
    for (const torch_case& c : table) {
        SCOPED_TRACE(testing::Message() << "LIGHT " << c.light << " fuel " << c.fuel);
        remove_all_objects();
        drop_torch(3, 3, c.light, c.fuel);
        // The turn before used up the energy.
        player->turn_energy = 100;
        process_player_turn();
        EXPECT_EQ(lit_grids(), c.lit);
        EXPECT_EQ(player_lit_grid_count, c.lit);
    }
    // A torch a monster carries gives no light where it once lay.
    remove_all_objects();
    drop_torch(3, 3, 2, 2500);
    // The torch stays in the grid's pile and only its holder changes, so the light code has to
    // look at the holder and not just at the pile.
    object_list[grid_pile_index[3][3]].holder = 1;
    player->turn_energy = 100;
    process_player_turn();
    EXPECT_EQ(lit_grids(), 0);
}

TEST_F(PlayerTurnTest, WallsAreLitButBlockTheLight) {
    ASSERT_TRUE(make_level_from_picture({
        "#######",
        "#.....#",
        "#..#..#",
        "#.....#",
        "#..@..#",
        "#######",
    }));
    player->counter_stun = 100;
    player->light_radius = 2;
    process_player_turn();
    // The wall stands two rows above the player, right at the edge of radius 2.
    EXPECT_TRUE(cave_info[2][3] & cave_flags.torch_lit) << "the wall itself";
    EXPECT_FALSE(cave_info[1][3] & cave_flags.torch_lit) << "behind the wall";
    EXPECT_TRUE(cave_info[3][3] & cave_flags.torch_lit);
    EXPECT_TRUE(cave_info[5][3] & cave_flags.torch_lit) << "the outer wall below";
    // Next turn without the light: every mark goes.
    player->light_radius = 0;
    player->turn_energy = 100;
    process_player_turn();
    EXPECT_EQ(lit_grids(), 0);
    EXPECT_EQ(player_lit_grid_count, 0);
}

TEST_F(PlayerTurnTest, ManyFloorLightsNeverListAGridTwice) {
    player->counter_stun = 100;
    player->light_radius = 5;
    // Ten torches in rows 3 to 5 and columns 3 to 12, so their discs overlap heavily with each
    // other and with the player's own light.
    for (int i = 0; i < 10; i++) drop_torch(3 + i % 3, 3 + i, 5, 5000);
    process_player_turn();
    // A grid listed twice would raise the list's count but not the number of marked grids.
    EXPECT_EQ(player_lit_grid_count, lit_grids());
    // One disc of radius 5 covers 89 grids, so more than that shows that several lights were added
    // together.
    EXPECT_GT(player_lit_grid_count, 89);
    EXPECT_LE(player_lit_grid_count, level_height * level_width);
    remove_all_objects();
    player->light_radius = 0;
    player->turn_energy = 100;
    process_player_turn();
    EXPECT_EQ(lit_grids(), 0);
}
