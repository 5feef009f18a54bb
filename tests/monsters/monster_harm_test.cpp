// Damage to monsters, death, pain messages and monster melee on fixture levels.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../objects/creation_fixture.h"

#include "core/quarks.h"
#include "core/random.h"
#include "game/combat_rolls.h"
#include "game/options.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_melee.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/piles.h"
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
    mon(idx[1]).visibility = 2;  // the blow's bolt halves its damage on an unseen target
    player_settings.delay_factor = 0;
    for (int t = 0; t < 20; t++) {
        const int before = mon(idx[1]).hit_points;
        monster_melee_monster(idx[0], &mon(idx[0]), mon(idx[1]).y, mon(idx[1]).x);
        EXPECT_EQ(mon(idx[1]).hit_points, before - 1);
        EXPECT_EQ(player_settings.delay_factor, 0);
    }
}

}  // namespace

// Treasure with a coin kind of the test's own; no object kind can be made, so
// every object drop fails and only coins reach the floor.

namespace {

using namespace monster_test_flags;
constexpr uint32_t ONLY_GOLD = monster_flag(monster_gen_flag_names, "ONLY_GOLD");
constexpr uint32_t DROP_4D2 = monster_flag(monster_gen_flag_names, "DROP_4D2");
constexpr uint32_t DROP_GOOD = monster_flag(monster_gen_flag_names, "DROP_GOOD");

class treasure_test : public turn_test {
protected:
    std::unique_ptr<content_fixture> content;
    void SetUp() override {
        turn_test::SetUp();
        content = std::make_unique<content_fixture>(8, 4, 2);
        content->kind(1, "copper", tval.gold, 1).cost = 100;
        for (int s = 16; s <= 19; s++) content->kind(s - 14, "gem", tval.gold, s).cost = 500;
        player->dungeon_level = 40;
        object_depth = 40;
    }
    void TearDown() override {
        clear_monster_list();
        remove_all_objects();
        content.reset();
        turn_test::TearDown();
    }
    static int coins_on_floor(int* inscribed = nullptr, int16_t quark = 0) {
        int n = 0;
        for (int i = 1; i < object_list_size; i++) {
            if (object_list[i].k_idx && object_list[i].tval == tval.gold) {
                n++;
                if (inscribed && object_list[i].inscription == quark) (*inscribed)++;
            }
        }
        return n;
    }
};

TEST_F(treasure_test, GoldShareByDepthAndTheGlobalsRestored) {
    race(3, "bandit", 'p', 20).gen_flags = DROP_4D2;
    const int a = build({"#######", "#@a...#", "#.....#", "#######"}, "a", {3})[0];
    struct share_case {
        int depth, share;
    };
    for (const share_case c : {share_case{40, 75}, share_case{25, 30}}) {
        SCOPED_TRACE(c.depth);
        player->dungeon_level = static_cast<int16_t>(c.depth);
        int made = 0, coins = 0;
        for (int t = 0; t < 300; t++) {
            remove_all_objects();
            drop_monster_treasure(0, false, mon(a));
            coins += coins_on_floor();
            made += 1;
            EXPECT_EQ(forced_coin_kind, 0);
            EXPECT_EQ(magic_roll_mode, 0);
            EXPECT_EQ(object_depth, c.depth);
        }
        // 4d2 drops, 6 on average; the share of them are coins.
        EXPECT_NEAR(coins / double(made), 6.0 * c.share / 100, 0.5);
    }
}

TEST_F(treasure_test, AUniqueInscribesEveryCoinAndTheMaximumHolds) {
    race(3, "Grisk, the Purse-Cutter", 'p', 5).gen_flags = UNIQUE | ONLY_GOLD | DROP_4D2 | DROP_GOOD;
    const int a = build({"#######", "#@a...#", "#.....#", "#######"}, "a", {3})[0];
    dungeon_monster& m = mon(a);
    m.visibility = 2;
    remove_all_objects();
    ASSERT_TRUE(drop_monster_treasure(0, false, m));
    const int16_t quark = intern_quark("Grisk");
    int inscribed = 0;
    const int coins = coins_on_floor(&inscribed, quark);
    EXPECT_GE(coins, 4);
    EXPECT_EQ(inscribed, coins);
    EXPECT_EQ(monster_memory_list[3].gold_seen, coins);
    EXPECT_TRUE(monster_memory_list[3].known_gen_flags & DROP_GOOD);
    EXPECT_EQ(magic_roll_mode, 0);
    // A maximum of 2 (the theft's form) makes at most two.
    remove_all_objects();
    ASSERT_TRUE(drop_monster_treasure(2, false, m));
    EXPECT_EQ(coins_on_floor(), 2);
    // Nothing to drop: false.
    races[3].gen_flags = UNIQUE;
    EXPECT_FALSE(drop_monster_treasure(0, false, m));
}

}  // namespace

namespace {

class special_death_test : public treasure_test {
protected:
    void SetUp() override {
        treasure_test::SetUp();
        content.reset();
        content = std::make_unique<content_fixture>(12, 160, 2);
        free_monster_lists();
        size_limits.monster_races = 800;  // room for the final foe
        races.assign(800, monster_kind{});
        monster_kind_list = races.data();
        allocate_monster_lists();
        content->kind(1, "copper", tval.gold, 1).cost = 100;
        content->kind(6, "& Torch~", tval.light, 0);
        content->kind(7, "& Boulder~", tval.junk, 3);
        content->kind(8, "& Hammer~", tval.hafted, 50);
        content->kind(9, "& Crown~", tval.crown, 50);
        content->artifact(158, "of the Last Night", tval.hafted, 50);
        content->artifact(51, "of the Long Dark", tval.crown, 50);
    }
    int floor_objects_of(int type, int* artifacts = nullptr) {
        int n = 0;
        for (int i = 1; i < object_list_size; i++) {
            const object_entry& o = object_list[i];
            if (!o.k_idx || o.tval != type || o.holder) continue;
            n += o.quantity ? 1 : 0;
            if (artifacts && o.artifact_idx) (*artifacts)++;
        }
        return n;
    }
};

TEST_F(special_death_test, EachRaceItsOwnDeath) {
    race(41, "lantern bearer", 'p', 5).behaviour_flags = FUNKY_DEATH;
    race(527, "stone heap", 'g', 20).behaviour_flags = FUNKY_DEATH;
    race(RACE_FINAL_FOE, "the Last Shadow", 'P', 99).gen_flags = UNIQUE;
    races[RACE_FINAL_FOE].behaviour_flags = FUNKY_DEATH;
    const std::vector<int> idx = build({"#########", "#@a..b..#", "#.......#", "#...c...#", "#########"}, "abc",
                                       {41, 527, RACE_FINAL_FOE});
    bool fear = false;

    ASSERT_TRUE(damage_monster(idx[0], -1, 100, &fear, nullptr));
    EXPECT_EQ(floor_objects_of(tval.light), 1);
    bool lit_flag = false;
    for (int i = 1; i < object_list_size; i++)
        if (object_list[i].tval == tval.light) lit_flag = object_list[i].flags3 & (1u << 12);
    EXPECT_TRUE(lit_flag);

    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    const int boulders = floor_objects_of(tval.junk);
    EXPECT_GE(boulders, 1);
    EXPECT_LE(boulders, 7);

    ASSERT_TRUE(damage_monster(idx[2], -1, 100, &fear, nullptr));
    int artifacts = 0;
    EXPECT_EQ(floor_objects_of(tval.hafted, &artifacts) + floor_objects_of(tval.crown, &artifacts), 2);
    EXPECT_EQ(artifacts, 2);
    EXPECT_EQ(player->winner, 1);

    // A second final foe finds both artifacts made and drops no copies.
    const int again = put(RACE_FINAL_FOE, 3, 6);
    ASSERT_GT(again, 0);
    for (int a : {51, 158}) artifact_list[a].created = 1;
    ASSERT_TRUE(damage_monster(again, -1, 100, &fear, nullptr));
    artifacts = 0;
    EXPECT_EQ(floor_objects_of(tval.hafted, &artifacts) + floor_objects_of(tval.crown, &artifacts), 2);
}

}  // namespace

namespace {

TEST_F(special_death_test, EatItemSparesArtifactsAndSplitsCharges) {
    content->kind(10, "& Wand~ of Sparks", tval.wand, 1);
    content->kind(11, "& Dagger~", tval.sword, 1);
    monster_kind& r = race(3, "pickpocket", 'p', 1);
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    r.blows[0] = {blow_method("TOUCH"), blow_effect("EAT_ITEM"), 1, 1};
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    for (object_entry& o : inventory) o = object_entry{};
    player->stat_table_index[STAT_DEX] = 0;
    player->hp_now = player->hp_max = 1000;

    // Only an artifact in the pack: never taken.
    fill_object_from_kind(&inventory[0], 11);
    inventory[0].artifact_idx = 51;
    for (int t = 0; t < 20; t++) {
        message_line_busy = 0;
        message_column = 0;
        ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
        EXPECT_EQ(inventory[0].k_idx, 11);
        EXPECT_EQ(mon(a).held_object, 0);
    }

    // Three wands with 9 charges: one goes with 3 of them.
    inventory[0] = object_entry{};
    fill_object_from_kind(&inventory[0], 10);
    inventory[0].quantity = 3;
    inventory[0].pval1 = 9;
    int stolen = 0;
    for (int t = 0; t < 200 && !stolen; t++) {
        message_line_busy = 0;
        message_column = 0;
        ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
        stolen = mon(a).held_object;
    }
    ASSERT_GT(stolen, 0);
    EXPECT_EQ(object_list[stolen].pval1, 3);
    EXPECT_EQ(inventory[0].quantity, 2);
    EXPECT_EQ(inventory[0].pval1, 6);
}

}  // namespace
