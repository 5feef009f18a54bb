// The energy scheduler: gains by speed, the queue order and the walk.
#include "play_fixture.h"

#include <utility>

namespace {

std::vector<int> acted;  // -1 the player, else monster indexes

void record_player_turn() {
    acted.push_back(-1);
    player->turn_energy = static_cast<int16_t>(player->turn_energy - 100);
}
void record_monster_turn(int index) { acted.push_back(index); }

class SchedulerTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        acted.clear();
        player_turn_hook = record_player_turn;
        monster_turn_hook = record_monster_turn;
        player->turn_energy = 0;
    }
    // A monster of race 1 in the next slot.
    static int add_monster(int energy, int speed = 110) {
        const int i = new_monster_slot();
        EXPECT_GT(i, 0);
        monster_list[i].race = 1;
        monster_list[i].energy = static_cast<uint8_t>(energy);
        monster_list[i].speed = static_cast<uint8_t>(speed);
        return i;
    }
};

}  // namespace

TEST_F(SchedulerTest, EnergyBySpeed) {
    const std::vector<std::pair<int, int>> table = {
        {0, 1},    {69, 1},   {70, 2},   {86, 2},   {87, 3},   {109, 9},  {110, 10}, {120, 20},
        {130, 30}, {135, 35}, {136, 36}, {140, 38}, {179, 48}, {180, 49}, {199, 49},
        // Out of the table: the nearest end.
        {230, 49}, {-5, 1},
    };
    for (const auto& [speed, gain] : table) EXPECT_EQ(energy_for_speed(speed), gain) << "speed " << speed;
    EXPECT_EQ(turn_order_key(105, 10), 50);
    EXPECT_EQ(turn_order_key(102, 10), 80);
    // Keys that do not fit 16 bits are held at its ends.
    EXPECT_EQ(turn_order_key(32767, 1), INT16_MIN);
}

TEST_F(SchedulerTest, EarlierArrivalActsFirstAndThePlayerUsesAllItsEnergy) {
    const int late = add_monster(92);
    const int early = add_monster(95);
    player->turn_energy = 190;  // reaches 200: two turns in a row
    monsters_take_turns();
    EXPECT_EQ(acted, (std::vector<int>{-1, -1, early, late}));
    EXPECT_EQ(monster_list[early].energy, 5);
    EXPECT_EQ(monster_list[late].energy, 2);
    EXPECT_EQ(player->turn_energy, 0);
}

TEST_F(SchedulerTest, GainsAreCappedAndSpeedsHeldInTheTable) {
    const int full = add_monster(245);
    const int fast = add_monster(0, 230);
    monster_list[fast].haste = 5;
    const int slowed = add_monster(0, 110);
    monster_list[slowed].slow = 3;
    monster_turn_hook = [](int) {};
    monsters_take_turns();
    EXPECT_EQ(monster_list[full].energy, 250 - 100);  // 255 would have been kept as 250, then paid
    EXPECT_EQ(monster_list[fast].energy, 49);
    EXPECT_EQ(monster_list[slowed].energy, 5);  // speed 100
    player->turn_energy = INT16_MAX - 3;
    player->current_speed = 199;
    player_turn_hook = [] { player->leave_level = 1; };
    monsters_take_turns();
    EXPECT_EQ(player->turn_energy, INT16_MAX);
}

TEST_F(SchedulerTest, LeavingTheLevelStopsEveryoneButGainsStay) {
    const int a = add_monster(95);
    player->turn_energy = 95;  // key 50, like the monster's; the player leaves
    player_turn_hook = [] {
        acted.push_back(-1);
        player->leave_level = 1;
    };
    monster_list[a].energy = 99;  // key 10: acts before the player
    const int b = add_monster(90);
    monsters_take_turns();
    EXPECT_EQ(acted, (std::vector<int>{a, -1}));
    EXPECT_EQ(monster_list[b].energy, 100);  // gained, did not act

    acted.clear();
    monsters_take_turns();  // still leaving: nobody acts, the player gains nothing
    EXPECT_TRUE(acted.empty());
    EXPECT_EQ(monster_list[b].energy, 110);
    EXPECT_EQ(player->turn_energy, 105);
}

TEST_F(SchedulerTest, AMonsterRemovedEarlierInTheWalkIsPassedOver) {
    static int victim;
    const int killer = add_monster(99);
    victim = add_monster(95);
    monster_turn_hook = [](int index) {
        acted.push_back(index);
        if (index != victim) remove_monster(victim);
    };
    monsters_take_turns();
    EXPECT_EQ(acted, (std::vector<int>{killer}));
}
