// Damage to monsters, death, pain messages and monster melee on fixture levels.

#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "game/combat_rolls.h"
#include "game/options.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_melee.h"
#include "objects/object_record.h"
#include "player/skills.h"
#include "turn_fixture.h"

namespace {

using namespace monster_test_flags;
constexpr uint32_t NO_FEAR = monster_flag(monster_kind_flag_names, "NO_FEAR");
constexpr uint32_t IM_FIRE = monster_flag(monster_kind_flag_names, "IM_FIRE");
constexpr uint32_t FUNKY_DEATH = monster_flag(monster_behaviour_flag_names, "FUNKY_DEATH");

class harm_test : public turn_test {
protected:
    static constexpr int HARM_RACES = 800;  // room for the final foes 767 and 768

    void SetUp() override {
        turn_test::SetUp();
        free_monster_lists();
        size_limits.monster_races = HARM_RACES;
        races.assign(HARM_RACES, monster_kind{});
        monster_kind_list = races.data();
        allocate_monster_lists();
        player->power = 7;
        effect_source_code = -1;
        player->pos_y = 1;
    }
    int one_monster(int race_index, const char* name, char symbol, int level) {
        race(race_index, name, symbol, level);
        return build({"#####", "#@a.#", "#####"}, "a", {race_index})[0];
    }
};

TEST_F(harm_test, DeathComesOnlyBelowZeroAndOnlyThePlayerIsCredited) {
    race(3, "cave rat", 'r', 10).experience = 30;
    const int a = build({"######", "#@ab.#", "######"}, "ab", {3, 3})[0];
    mon(a).visibility = 2;
    bool fear = false;
    EXPECT_FALSE(damage_monster(a, -1, 20, &fear, nullptr));  // 20 of 20: exactly 0 left
    EXPECT_EQ(mon(a).hit_points, 0);
    EXPECT_TRUE(damage_monster(a, -1, 1, &fear, nullptr));
    EXPECT_FALSE(fear);
    EXPECT_EQ(monster_at_slot(a), nullptr);
    EXPECT_TRUE(logged("You have killed the cave rat."));
    EXPECT_EQ(player->total_kills, 1);
    EXPECT_EQ(monster_memory_list[3].kills, 1);

    // Another monster's kill: no message, experience or count.
    const int32_t exp_before = player->unspent_exp;
    const int messages = logged_message_count();
    EXPECT_TRUE(damage_monster(2, 5, 50, &fear, nullptr));
    EXPECT_EQ(logged_message_count(), messages);
    EXPECT_EQ(player->unspent_exp, exp_before);
    EXPECT_EQ(player->total_kills, 1);
    EXPECT_EQ(monster_memory_list[3].kills, 1);

    // Bad indexes change nothing.
    for (int bad : {0, 2, 9999, -4}) EXPECT_FALSE(damage_monster(bad, -1, 100, &fear, nullptr));
}

TEST_F(harm_test, ExperienceCarriesItsThousandths) {
    race(3, "cave rat", 'r', 10).experience = 30;
    const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 3});
    bool fear = false;
    ASSERT_TRUE(damage_monster(idx[0], -1, 100, &fear, nullptr));
    EXPECT_EQ(player->unspent_exp, 42);
    EXPECT_EQ(player->exp_fraction, 857);
    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    EXPECT_EQ(player->unspent_exp, 85);
    EXPECT_EQ(player->exp_fraction, 714);
}

TEST_F(harm_test, SoulStealWithholdsATenthOfTheLivingOnly) {
    race(3, "cave rat", 'r', 10).experience = 70;                      // 700 / 7 = 100
    race(4, "restless dead", 'z', 10).experience = 70;
    races[4].kind_flags = UNDEAD;
    const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 4});
    bool fear = false;
    player->soul_steal_pending = 1;
    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    EXPECT_EQ(player->unspent_exp, 100);
    EXPECT_EQ(player->gear_drain_timer, 0);
    const int power = power_level_if_spent();  // the unspent points raise it
    ASSERT_TRUE(damage_monster(idx[0], -1, 100, &fear, nullptr));
    const int gain = 700 / power;
    EXPECT_EQ(player->gear_drain_timer, gain / 10);
    EXPECT_GT(player->gear_drain_timer, 0);
    EXPECT_EQ(player->unspent_exp, 100 + gain - gain / 10);
    EXPECT_EQ(player->soul_steal_pending, 0);
}

TEST_F(harm_test, FearByThePercentageRuleAndItsWearingOff) {
    race(3, "jackal", 'C', 5);
    race(4, "stone golem", 'g', 5).kind_flags = NO_FEAR;
    int frightened = 0, golem_frightened = 0;
    constexpr int trials = 1000;
    for (int t = 0; t < trials; t++) {
        clear_monster_list();
        const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 4});
        for (int i : idx) {
            mon(i).max_hit_points = 100;
            mon(i).hit_points = 6;
        }
        bool fear = false;
        damage_monster(idx[0], -1, 1, &fear, nullptr);  // 5 % left, small hit
        frightened += fear;
        EXPECT_EQ(fear, mon(idx[0]).fear > 0);
        fear = false;
        damage_monster(idx[1], -1, 1, &fear, nullptr);
        golem_frightened += fear;
    }
    EXPECT_NEAR(frightened, trials * 6 / 10, trials / 20);
    EXPECT_EQ(golem_frightened, 0);

    // Fear wears off only within 2 grids.
    for (int distance : {5, 2}) {
        int lost = 0;
        for (int t = 0; t < 200; t++) {
            clear_monster_list();
            const int a = build({"######", "#@a..#", "######"}, "a", {3})[0];
            mon(a).hit_points = mon(a).max_hit_points = 1000;
            set_monster_fear(&mon(a), 5, true);
            mon(a).distance = static_cast<uint8_t>(distance);
            bool fear = true;
            damage_monster(a, -1, 10, &fear, nullptr);
            lost += mon(a).fear == 0;
        }
        if (distance == 5)
            EXPECT_EQ(lost, 0);
        else
            EXPECT_NEAR(lost, 120, 30);  // 1 + random below 10 reaches 5 six times in ten
    }
}

TEST_F(harm_test, PainMessagesByShareAndFleeing) {
    race(3, "jackal", 'C', 5);
    race(4, "white jelly", 'j', 5);
    const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 4});
    for (int i : idx) mon(i).visibility = 2;
    struct pain_case {
        int monster, hp, damage;
        bool fled;
        const char* prefix;
        const char* expected;
    };
    const pain_case table[] = {
        {idx[0], 60, 40, true, nullptr, "The jackal yelps in pain - and flees!"},
        {idx[0], 80, 20, true, nullptr, "The jackal snarls with pain - and flees in terror!"},
        {idx[1], 80, 20, true, nullptr, "The white jelly flinches - and flees in terror!"},
        {idx[1], 99, 1, false, nullptr, "The white jelly barely notices."},
        {idx[0], 5, 95, false, nullptr, "The jackal whimpers feebly."},
        {idx[0], 20, 0, true, nullptr, "The jackal flees in terror!"},
        {idx[0], 20, 0, false, nullptr, "The jackal is unharmed."},
        {idx[0], 60, 40, false, "The spear strikes", "The spear strikes; it yelps in pain."},
    };
    for (const pain_case& c : table) {
        SCOPED_TRACE(c.expected);
        mon(c.monster).hit_points = static_cast<int16_t>(c.hp);
        const int before = logged_message_count();
        report_monster_pain(c.monster, c.damage, c.fled, c.prefix);
        ASSERT_EQ(logged_message_count(), before + 1);
        EXPECT_EQ(logged_message_text(0), std::string(c.expected));
    }
}

TEST_F(harm_test, SpecialDeathsAndTheFinalFoe) {
    race(100, "oddity", 'x', 5).behaviour_flags = FUNKY_DEATH;
    race(RACE_FINAL_FOE, "the Last Shadow", 'P', 99).gen_flags = UNIQUE;
    const std::vector<int> idx = build({"#######", "#@a..b#", "#.....#", "#######"}, "ab", {100, RACE_FINAL_FOE});
    mon(idx[0]).visibility = 2;
    bool fear = false;
    ASSERT_TRUE(damage_monster(idx[0], -1, 100, &fear, nullptr));
    EXPECT_TRUE(logged("The oddity is marked as having a special death effect, but no code exists for it."));

    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    EXPECT_EQ(player->winner, 1);
    EXPECT_EQ(races[RACE_FINAL_FOE].population_limit, 0);
    EXPECT_TRUE(logged("A magical staircase appears..."));
    int stairs = 0;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) stairs += cave_feat[y][x] == feat.down_staircase;
    EXPECT_EQ(stairs, 1);
}

TEST_F(harm_test, QuestKillsCountOnlyAtTheQuestDepth) {
    race(3, "bandit", 'p', 5);
    quests[0] = quest_record{};
    quests[0].kind = QUEST_KIND_INN;
    quests[0].level = 5;
    quests[0].race = 3;
    quests[0].to_kill = 1;
    const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 3});
    bool fear = false;
    player->dungeon_level = 4;
    ASSERT_TRUE(damage_monster(idx[0], -1, 100, &fear, nullptr));
    EXPECT_EQ(quests[0].killed, 0);
    player->dungeon_level = 5;
    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    EXPECT_EQ(quests[0].level, 0);
    EXPECT_EQ(player->quest_memories[0].race, 3);
    EXPECT_EQ(player->quest_memories[0].completed, 1);
    EXPECT_TRUE(logged("You have completed your quest - collect your reward at the Inn!"));
}

TEST_F(harm_test, ArmourTakesItsShareWithTheExtraPoint) {
    int d = 20;
    reduce_damage_by_armour(&d, 0);
    EXPECT_EQ(d, 20);
    int twelve = 0, eleven = 0;
    for (int t = 0; t < 4000; t++) {
        d = 20;
        reduce_damage_by_armour(&d, 80);
        twelve += d == 12;
        eleven += d == 11;
    }
    EXPECT_EQ(twelve + eleven, 4000);
    EXPECT_NEAR(eleven, 4000 * 160 / 200, 150);
}

TEST_F(harm_test, BlowCriticalLevelsStayInRange) {
    for (int t = 0; t < 2000; t++) {
        const int level = monster_blow_critical(100, 1 + random_below(100), blow_effect("WOUND"));
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 8);
    }
    // A blow doing nothing never goes critical.
    for (int t = 0; t < 200; t++) EXPECT_EQ(monster_blow_critical(10, 0, blow_effect("HURT")), 0);
}

TEST_F(harm_test, PoisonAgainstBothResistancesIsHalvedAndDoesNotPoison) {
    monster_kind& r = race(3, "adder", 'S', 10);
    r.blows[0] = {blow_method("BITE"), blow_effect("POISON"), 1, 1};  // always 1... use fixed damage below
    r.blows[0].dice = 10;
    r.blows[0].sides = 1;
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    player->resist_flags[4] = 1;
    player->counter_res_pois = 10;
    player->hp_now = player->hp_max = 100;
    ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    EXPECT_EQ(player->hp_now, 95);  // 10 × 2 / 4
    EXPECT_EQ(player->counter_poisoned, 0);
    player->resist_flags[4] = 0;
    player->counter_res_pois = 0;
    ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    EXPECT_EQ(player->hp_now, 85);  // 10 × 2 / 2
    EXPECT_GE(player->counter_poisoned, 18);
}

TEST_F(harm_test, FireAuraKillEndsTheAttackWithoutSmoke) {
    monster_kind& r = race(3, "cutpurse", 'p', 1);
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    r.blows[0] = {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 1, 1};
    r.blows[1] = {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 1, 1};
    race(4, "fire imp", 'u', 1).kind_flags = IM_FIRE;
    races[4].blows[0] = {blow_method("TOUCH"), blow_effect("HURT"), 1, 1};
    races[4].behaviour_flags = r.behaviour_flags;
    const std::vector<int> idx = build({"######", "#a@b.#", "######"}, "ab", {3, 4});
    for (int i : idx) mon(i).visibility = 2;
    mon(idx[0]).hit_points = 1;
    player->counter_fire_aura = 10;
    player->gold = 1000;
    player->hp_now = player->hp_max = 100;
    player->stat_table_index[STAT_DEX] = 0;
    ASSERT_TRUE(monster_melee_attack(&mon(idx[0]), player->pos_y, player->pos_x));
    EXPECT_EQ(monster_at_slot(idx[0]), nullptr);
    EXPECT_FALSE(logged("There is a puff of smoke!"));
    EXPECT_LT(player->gold, 1000);  // the first touch stole before the aura struck

    // An immune race survives the aura and teaches its immunity.
    ASSERT_TRUE(monster_melee_attack(&mon(idx[1]), player->pos_y, player->pos_x));
    EXPECT_NE(monster_at_slot(idx[1]), nullptr);
    EXPECT_TRUE(monster_memory_list[4].known_kind_flags & IM_FIRE);
}

TEST_F(harm_test, EmptyPurseStillReadsAsATheft) {
    monster_kind& r = race(3, "cutpurse", 'p', 1);
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    r.blows[0] = {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 1, 1};
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    player->gold = 0;
    player->stat_table_index[STAT_DEX] = 0;
    player->hp_now = player->hp_max = 100;
    ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    EXPECT_TRUE(logged("Your purse feels lighter."));
    EXPECT_TRUE(logged("All of your coins were stolen!"));
    EXPECT_TRUE(logged("There is a puff of smoke!"));
}

TEST_F(harm_test, NeverBlowAndBadRecordsDoNothing) {
    race(3, "statue", 'g', 1).gen_flags = monster_flag(monster_gen_flag_names, "NEVER_BLOW");
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    EXPECT_FALSE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    EXPECT_FALSE(monster_melee_attack(nullptr, 0, 0));
}

TEST_F(harm_test, BetweenMonstersALowTargetIsAlwaysHitAndTheDelayIsRestored) {
    monster_kind& r = race(3, "brute", 'o', 1);
    r.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 1, 1};
    race(4, "pup", 'C', 1);
    const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 4});
    player_settings.delay_factor = 0;
    for (int t = 0; t < 20; t++) {
        const int before = mon(idx[1]).hit_points;
        monster_melee_monster(idx[0], &mon(idx[0]), mon(idx[1]).y, mon(idx[1]).x);
        EXPECT_EQ(mon(idx[1]).hit_points, before - 1);
        EXPECT_EQ(player_settings.delay_factor, 0);
    }
}

}  // namespace
