// Damage to monsters, death, pain messages and monster melee on fixture levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../objects/creation_fixture.h"

#include "core/quarks.h"
#include "core/random.h"
#include "player/combat_rolls.h"
#include "state/options.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_melee.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "player/pending_updates.h"
#include "player/skills.h"
#include "turn_fixture.h"
#include "world/view.h"

namespace {

using namespace monster_test_flags;
// Wounds, kills, robs and blows up monsters on small picture levels and then checks the globals
// that should have changed. The fixtures grow out of one another: harm_test widens the race table,
// treasure_test adds object kinds, special_death_test has both with artifacts, and
// death_burst_test adds sight and projection state. A test defines races, turns picture letters
// into monsters with build(), which returns their slots, and acts through damage_monster, the
// melee calls, drop_monster_treasure or a projection. Results are read from the player record,
// monster memory, the floor and the message log.
constexpr uint32_t NO_FEAR = monster_flag(monster_kind_flag_names, "NO_FEAR");
constexpr uint32_t IM_FIRE = monster_flag(monster_kind_flag_names, "IM_FIRE");
constexpr uint32_t FUNKY_DEATH = monster_flag(monster_behaviour_flag_names, "FUNKY_DEATH");

class harm_test : public turn_test {
protected:
    static constexpr int HARM_RACES = 800;  // room for the final foes 767 and 768

    // The base SetUp sized its monster lists for a smaller race table. They are freed first, then
    // the limit is raised, the table is rebuilt and published again, and the lists are allocated
    // to match. Races defined before this point are lost.
    void SetUp() override {
        turn_test::SetUp();
        free_monster_lists();
        size_limits.monster_races = HARM_RACES;
        races.assign(HARM_RACES, monster_kind{});
        monster_kind_list = races.data();
        allocate_monster_lists();
        // Experience for a kill is the race's experience times its level, divided by this power. A
        // value of 7 leaves remainders, which the fraction test needs.
        player->power = 7;
        // The value -1 names no skill, so damage trains nothing until a test sets another code.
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
    // At visibility 2 the death message can name the race; at 0 or 1 it would say "it".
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
    // Slot 2 holds the second rat. The source is now 5, a monster's index, where -1 stood for the
    // player.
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
    // 30 x 10 / 7 is 42.857: the whole part goes to the unspent points and the rest is kept in
    // thousandths.
    EXPECT_EQ(player->unspent_exp, 42);
    EXPECT_EQ(player->exp_fraction, 857);
    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    // The second kill adds 42 and 857 again. The thousandths make 1714, so one point carries over:
    // 42 + 42 + 1 = 85, with 714 left.
    EXPECT_EQ(player->unspent_exp, 85);
    EXPECT_EQ(player->exp_fraction, 714);
}

TEST_F(harm_test, PracticeGoesOnlyToASkillNumber) {
    race(3, "cave rat", 'r', 10).experience = 30;
    struct practice_case {
        int source_code;
        bool practised;
    };
    // -1, 36 and 1000 must train nothing, while the two named skills must.
    for (const practice_case c : {practice_case{-1, false}, practice_case{36, false}, practice_case{1000, false},
                                  practice_case{SKILL_SWORDSMANSHIP, true}, practice_case{SKILL_KARATE, true}}) {
        SCOPED_TRACE(c.source_code);
        // Takes away the monster of the previous case, so that build starts from an empty list.
        clear_monster_list();
        for (auto& s : player->skills) s.practice = 0;
        const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
        effect_source_code = static_cast<int16_t>(c.source_code);
        bool fear = false;
        // The monster survives this hit, so practice is seen to come from the damage itself and
        // not from a kill.
        EXPECT_FALSE(damage_monster(a, -1, 10, &fear, nullptr));
        uint64_t total = 0;
        // The sum over all skills shows that the practice went to the named skill and that no
        // other gained by it.
        for (const auto& s : player->skills) total += s.practice;
        if (c.practised) {
            EXPECT_GT(player->skills[static_cast<size_t>(c.source_code)].practice, 0u);
            EXPECT_EQ(total, player->skills[static_cast<size_t>(c.source_code)].practice);
        } else {
            EXPECT_EQ(total, 0u);
        }
    }
    effect_source_code = -1;
}

TEST_F(harm_test, SoulStealWithholdsATenthOfTheLivingOnly) {
    race(3, "cave rat", 'r', 10).experience = 70;                      // 700 / 7 = 100
    race(4, "restless dead", 'z', 10).experience = 70;
    races[4].kind_flags = UNDEAD;
    const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 4});
    bool fear = false;
    player->soul_steal_pending = 1;
    // The undead one dies first. It pays its full 100 points and sets no timer, and the pending
    // steal is left over for the living rat below.
    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    EXPECT_EQ(player->unspent_exp, 100);
    EXPECT_EQ(player->gear_drain_timer, 0);
    const int power = power_level_if_spent();  // the unspent points raise it
    ASSERT_TRUE(damage_monster(idx[0], -1, 100, &fear, nullptr));
    // If the power had risen to 8, the gain would be 700 / 8 = 87, the share withheld 8, and the
    // total 100 + 87 - 8 = 179. The first kill came out even at 100, so no fraction is waiting to
    // add a point.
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
            // With 6 of 100 hit points left, a hit of 1 brings the monster to 5 %, low enough to
            // frighten it.
            mon(i).max_hit_points = 100;
            mon(i).hit_points = 6;
        }
        bool fear = false;
        damage_monster(idx[0], -1, 1, &fear, nullptr);  // 5 % left, small hit
        frightened += fear;
        // The flag handed back must agree with the monster's own fear counter in every trial.
        EXPECT_EQ(fear, mon(idx[0]).fear > 0);
        fear = false;
        damage_monster(idx[1], -1, 1, &fear, nullptr);
        golem_frightened += fear;
    }
    // Six in ten of 1000 trials is 600, and the standard deviation is about 15, so the margin of
    // 50 is a little over three deviations.
    EXPECT_NEAR(frightened, trials * 6 / 10, trials / 20);
    EXPECT_EQ(golem_frightened, 0);

    // Fear wears off only within 2 grids.
    for (int distance : {5, 2}) {
        int lost = 0;
        for (int t = 0; t < 200; t++) {
            clear_monster_list();
            const int a = build({"######", "#@a..#", "######"}, "a", {3})[0];
            // With 1000 hit points a hit of 10 hardly changes the share of life left, so it brings
            // no new fear that would hide the loss of the old.
            mon(a).hit_points = mon(a).max_hit_points = 1000;
            set_monster_fear(&mon(a), 5, true);
            // The distance is written by hand because the wearing off is judged by this field; the
            // picture stays the same for both values.
            mon(a).distance = static_cast<uint8_t>(distance);
            bool fear = true;
            damage_monster(a, -1, 10, &fear, nullptr);
            // At distance 2 a fear of 5 ends in six cases out of ten, so about 120 of the 200
            // monsters lose it; at 5 none may.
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
    // hp is what remains after the blow. When fled is set, the message gets a flight clause. A
    // prefix becomes the first half of the sentence, and the monster then turns into "it".
    struct pain_case {
        int monster, hp, damage;
        bool fled;
        const char* prefix;
        const char* expected;
    };
    // In the rows with damage, hp and damage add up to 100, so hp reads as the percentage left: 80
    // and 20 give a snarl, 60 and 40 a yelp, 5 and 95 a whimper. The rows with no damage have no
    // pain to tell of, only flight or nothing.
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
        // One call must log exactly one message; that makes entry 0, the newest, the one to
        // compare.
        ASSERT_EQ(logged_message_count(), before + 1);
        EXPECT_EQ(logged_message_text(0), std::string(c.expected));
    }
}

TEST_F(harm_test, SpecialDeathsAndTheFinalFoe) {
    // The flag promises a special death, but race number 100 has none assigned, so the fallback
    // message must appear.
    race(100, "oddity", 'x', 5).behaviour_flags = FUNKY_DEATH;
    // gen_flags is set after race() has returned, so the population limit starts at 100 and the 0
    // expected below is a real change.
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
    // The stairs are counted over the whole level, so the check holds wherever they appear, and a
    // second staircase would also be noticed.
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
    // One level short of the quest's depth the right race dies without being counted. The same
    // kill at depth 5 is the single one needed, and completes the quest.
    player->dungeon_level = 4;
    ASSERT_TRUE(damage_monster(idx[0], -1, 100, &fear, nullptr));
    EXPECT_EQ(quests[0].killed, 0);
    player->dungeon_level = 5;
    ASSERT_TRUE(damage_monster(idx[1], -1, 100, &fear, nullptr));
    // A completed quest gives up its level, which becomes 0, and is remembered in the player's
    // quest_memories.
    EXPECT_EQ(quests[0].level, 0);
    EXPECT_EQ(player->quest_memories[0].race, 3);
    EXPECT_EQ(player->quest_memories[0].completed, 1);
    EXPECT_TRUE(logged("You have completed your quest - collect your reward at the Inn!"));
}

TEST_F(harm_test, ArmourTakesItsShareWithTheExtraPoint) {
    int d = 20;
    // Armour of 0 takes nothing, not even the extra point.
    reduce_damage_by_armour(&d, 0);
    EXPECT_EQ(d, 20);
    int twelve = 0, eleven = 0;
    for (int t = 0; t < 4000; t++) {
        d = 20;
        // Armour 80 takes 20 x 80 / 200 = 8 and leaves 12; the extra point comes off in 160 cases
        // out of 200 and leaves 11.
        reduce_damage_by_armour(&d, 80);
        twelve += d == 12;
        eleven += d == 11;
    }
    // No third result may turn up. Of 4000 rolls 3200 should give 11, with a standard deviation of
    // about 25, so the margin of 150 is wide.
    EXPECT_EQ(twelve + eleven, 4000);
    EXPECT_NEAR(eleven, 4000 * 160 / 200, 150);
}

TEST_F(harm_test, BlowCriticalLevelsStayInRange) {
    for (int t = 0; t < 2000; t++) {
        // The first argument stays at 100 while the damage varies from 1 to 100, so both weak and
        // full blows are tried. The levels 0 to 8 are the rows of the table in the next test.
        const int level = monster_blow_critical(100, 1 + random_below(100), blow_effect("WOUND"));
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 8);
    }
    // A blow doing nothing never goes critical.
    for (int t = 0; t < 200; t++) EXPECT_EQ(monster_blow_critical(10, 0, blow_effect("HURT")), 0);
}

TEST_F(harm_test, CriticalLevelsGiveTheirCutsAndStuns) {
    struct level_row {
        int level, cut_low, cut_high, stun_low, stun_high;
    };
    // Level 0 gives neither cuts nor stuns, and levels 7 and 8 share the same ranges.
    const level_row table[] = {
        {0, 0, 0, 0, 0},         {1, 1, 5, 1, 5},         {2, 5, 10, 5, 15},       {3, 20, 40, 15, 30},
        {4, 50, 100, 25, 45},    {5, 100, 200, 35, 60},   {6, 200, 400, 45, 75},   {7, 400, 800, 55, 90},
        {8, 400, 800, 55, 90},
    };
    for (const level_row& row : table) {
        SCOPED_TRACE(row.level);
        // The starting values lie outside every range in the table, so the first draw replaces
        // them.
        int cut_low = 99999, cut_high = -1, stun_low = 99999, stun_high = -1;
        // The ends of a range must be reached, not just respected, which takes many draws. For 400
        // to 800, evenly drawn, each end would come up about ten times in 4000.
        for (int t = 0; t < 4000; t++) {
            const int c = critical_cut_amount(row.level), s = critical_stun_amount(row.level);
            cut_low = std::min(cut_low, c);
            cut_high = std::max(cut_high, c);
            stun_low = std::min(stun_low, s);
            stun_high = std::max(stun_high, s);
        }
        EXPECT_EQ(cut_low, row.cut_low);
        EXPECT_EQ(cut_high, row.cut_high);
        EXPECT_EQ(stun_low, row.stun_low);
        EXPECT_EQ(stun_high, row.stun_high);
    }
}

TEST_F(harm_test, ThievesIgnoreArmourThatTurnsOtherBlows) {
    monster_kind& thief = race(3, "cutpurse", 'p', 1);
    thief.blows[0] = {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 1, 1};
    monster_kind& brute = race(4, "lout", 'p', 1);
    brute.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 1, 1};
    // The player stands between the two, so both can strike without anyone moving.
    const std::vector<int> idx = build({"######", "#a@b.#", "######"}, "ab", {3, 4});
    player->armour_base = 5000;
    player->stat_table_index[STAT_DEX] = 0;  // never guards the purse
    constexpr int trials = 200;
    int thefts = 0, hurts = 0;
    for (int t = 0; t < trials; t++) {
        // An empty message line each round keeps the blows' messages from filling it and waiting
        // for a key.
        message_line_busy = 0;
        message_column = 0;
        // Gold and hit points are put back to 1000 before both attacks, so anything lower
        // afterwards was lost in this round.
        player->gold = 1000;
        player->hp_now = player->hp_max = 1000;
        monster_melee_attack(&mon(idx[0]), player->pos_y, player->pos_x);
        thefts += player->gold < 1000;
        monster_melee_attack(&mon(idx[1]), player->pos_y, player->pos_x);
        hurts += player->hp_now < 1000;
    }
    EXPECT_EQ(thefts, trials);  // no dodging skill, and armour does not count
    EXPECT_LT(hurts, trials / 5);  // the armour turns all but about one in twenty
}

TEST_F(harm_test, PoisonAgainstBothResistancesIsHalvedAndDoesNotPoison) {
    monster_kind& r = race(3, "adder", 'S', 10);
    r.blows[0] = {blow_method("BITE"), blow_effect("POISON"), 1, 1};  // always 1... use fixed damage below
    // Ten dice with one side always give 10, so the loss of hit points can be checked exactly.
    r.blows[0].dice = 10;
    r.blows[0].sides = 1;
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    // Index 4 is the lasting poison resistance and the counter below is the temporary one;
    // together they halve the damage and keep the poison out.
    player->resist_flags[4] = 1;
    player->counter_res_pois = 10;
    player->hp_now = player->hp_max = 100;
    ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    EXPECT_EQ(player->hp_now, 95);  // 10 × 2 / 4
    EXPECT_EQ(player->counter_poisoned, 0);
    player->resist_flags[4] = 0;
    player->counter_res_pois = 0;
    // This bite starts from 95 hit points, and with neither resistance it does its full 10 and
    // poisons.
    ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    EXPECT_EQ(player->hp_now, 85);  // 10 × 2 / 2
    EXPECT_GE(player->counter_poisoned, 18);
}

TEST_F(harm_test, DeathMessagesNameOnlyWhatThePlayerSees) {
    struct death_case {
        const char* what;
        int visibility;
        bool hallucinating;
        const char* message;
    } cases[] = {
        {"seen", 2, false, "You have killed the cave rat."},
        {"sensed", 1, false, "You have killed it."},
        {"unseen", 0, false, "You have killed it."},
        {"seen while hallucinating", 2, true, "You have killed something weird."},
    };
    race(3, "cave rat", 'r', 10);
    for (const death_case& c : cases) {
        SCOPED_TRACE(c.what);
        const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
        mon(a).visibility = static_cast<uint8_t>(c.visibility);
        // Hallucination outweighs sight: the rat is fully visible in the last case, yet its name
        // is withheld.
        player->counter_hallucinating = c.hallucinating ? 10 : 0;
        // Starts an empty log for each case. Two of the cases expect the same words, so a line
        // left from the one before would let the other pass.
        set_up_message_log();
        bool fear = false;
        ASSERT_TRUE(damage_monster(a, -1, 100, &fear, nullptr));
        EXPECT_TRUE(logged(c.message)) << logged_message_text(0);
        clear_monster_list();
    }
    player->counter_hallucinating = 0;
}

TEST_F(harm_test, AnUnseenThiefBurntByTheAuraIsIt) {
    monster_kind& r = race(3, "cutpurse", 'p', 1);
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    r.blows[0] = {blow_method("TOUCH"), blow_effect("HURT"), 1, 1};
    for (int visibility : {2, 0}) {
        SCOPED_TRACE(visibility);
        const int a = build({"#####", "#a@.#", "#####"}, "a", {3})[0];
        mon(a).visibility = static_cast<uint8_t>(visibility);
        // One hit point makes sure that the first burn from the aura kills it.
        mon(a).hit_points = 1;
        player->counter_fire_aura = 10;
        player->hp_now = player->hp_max = 100;
        set_up_message_log();
        // The attack still counts as made, although the attacker dies in the middle of it.
        ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
        EXPECT_EQ(monster_at_slot(a), nullptr);
        EXPECT_TRUE(logged(visibility ? "The cutpurse turns into a pile of ash." : "It turns into a pile of ash."));
        clear_monster_list();
    }
}

TEST_F(harm_test, FireAuraKillEndsTheAttackWithoutSmoke) {
    monster_kind& r = race(3, "cutpurse", 'p', 1);
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    // Two stealing blows are set, so an attack that went on after the thief's death would have
    // something left to do.
    r.blows[0] = {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 1, 1};
    r.blows[1] = {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 1, 1};
    race(4, "fire imp", 'u', 1).kind_flags = IM_FIRE;
    races[4].blows[0] = {blow_method("TOUCH"), blow_effect("HURT"), 1, 1};
    // r is still valid after the second race() call, which writes into the table without making it
    // grow.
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
    // The smoke goes with a thief's getaway, and a thief that burnt to death has none.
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
    // With no gold at all the blow still runs its whole course: both messages about the purse
    // appear and the thief leaves in smoke.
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
    // A null attacker is turned away with false instead of being followed.
    EXPECT_FALSE(monster_melee_attack(nullptr, 0, 0));
}

TEST_F(harm_test, BlowsOutsideTheTables) {
    monster_kind& r = race(3, "odd beast", 'q', 1);
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    struct blow_case {
        monster_blow first, second;
        int hp_lost;  // of 100, the blows being 3d1 and 4d1
    };
    const uint8_t bite = static_cast<uint8_t>(blow_method("BITE"));
    // The dice have one side, so the first blow does 3 and the second 4. An unknown effect still
    // does damage, giving 3 + 4 = 7; an unknown method stops the attack at its own place, giving 0
    // when it comes first and 3 when it comes second.
    const blow_case table[] = {
        {{bite, 200, 3, 1}, {bite, blow_effect("HURT"), 4, 1}, 7},  // an unknown effect hurts like HURT
        {{250, blow_effect("HURT"), 3, 1}, {bite, blow_effect("HURT"), 4, 1}, 0},  // an unknown method ends the blows
        {{bite, blow_effect("HURT"), 3, 1}, {250, blow_effect("HURT"), 4, 1}, 3},
    };
    for (const blow_case& c : table) {
        races[3].blows[0] = c.first;
        races[3].blows[1] = c.second;
        player->hp_now = player->hp_max = 100;
        message_line_busy = 0;
        message_column = 0;
        // The result is true even in the row where no blow lands, so it does not mean that the
        // player was hurt.
        ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
        EXPECT_EQ(100 - player->hp_now, c.hp_lost) << int(c.first.method) << " " << int(c.first.effect);
    }
    // Bad attacker indexes between monsters change nothing.
    race(4, "pup", 'C', 1);
    const int pup = put(4, 1, 3);
    mon(pup).hit_points = 20;
    player_settings.delay_factor = 0;
    // The index must belong to the attacker's own record. Slot 0, a negative number, the victim's
    // slot and one past the list are each refused, and the pup keeps its 20 hit points.
    for (int bad : {0, -3, pup, 9999}) monster_melee_monster(bad, &mon(a), 1, 3);
    EXPECT_EQ(mon(pup).hit_points, 20);
    monster_melee_monster(a, &mon(a), 1, 3);  // the true index: the bite lands
    EXPECT_LT(mon(pup).hit_points, 20);
}

TEST_F(harm_test, BetweenMonstersALowTargetIsAlwaysHitAndTheDelayIsRestored) {
    monster_kind& r = race(3, "brute", 'o', 1);
    r.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 1, 1};
    race(4, "pup", 'C', 1);
    const std::vector<int> idx = build({"######", "#@ab.#", "######"}, "ab", {3, 4});
    mon(idx[1]).visibility = 2;  // the blow's bolt halves its damage on an unseen target
    player_settings.delay_factor = 0;
    // Each blow does 1 damage. A pup built with 20 hit points is at 0 after the twentieth, which
    // is still alive, since death comes only below zero.
    for (int t = 0; t < 20; t++) {
        const int before = mon(idx[1]).hit_points;
        monster_melee_monster(idx[0], &mon(idx[0]), mon(idx[1]).y, mon(idx[1]).x);
        EXPECT_EQ(mon(idx[1]).hit_points, before - 1);
        // The setting must read 0 again after each attack, so a change made during the blow does
        // not outlast it.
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
        // Coin types 16 to 19 take kind numbers 2 to 5, next to the copper at 1.
        for (int s = 16; s <= 19; s++) content->kind(s - 14, "gem", tval.gold, s).cost = 500;
        player->dungeon_level = 40;
        object_depth = 40;
    }
    // Monsters and floor objects go first, while the kinds they refer to are still there; then the
    // content, then the base.
    void TearDown() override {
        clear_monster_list();
        remove_all_objects();
        content.reset();
        turn_test::TearDown();
    }
    // Counts heaps of coins, not their worth. Slot 0 is skipped, and an entry with k_idx 0 is
    // unused. The inscribed count is added to, so the caller has to start it at zero.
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
            // The floor is emptied each time, so the count belongs to this one drop.
            remove_all_objects();
            drop_monster_treasure(0, false, mon(a));
            coins += coins_on_floor();
            made += 1;
            EXPECT_EQ(forced_coin_kind, 0);
            EXPECT_EQ(magic_roll_mode, 0);
            // Nothing in the loop sets object_depth. In the second case it comes in as 40 and must
            // leave as 25, so it ends at the player's dungeon level and not at the value it had
            // before.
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
    // The inscription is the part of the name before the comma. Interning the same text again has
    // to give the number the drop used, so comparing numbers compares the words.
    const int16_t quark = intern_quark("Grisk");
    int inscribed = 0;
    const int coins = coins_on_floor(&inscribed, quark);
    // Four dice with two sides make at least 4 drops, and ONLY_GOLD turns them all into coins.
    EXPECT_GE(coins, 4);
    EXPECT_EQ(inscribed, coins);
    EXPECT_EQ(monster_memory_list[3].gold_seen, coins);
    EXPECT_TRUE(monster_memory_list[3].known_gen_flags & DROP_GOOD);
    EXPECT_EQ(magic_roll_mode, 0);
    // A maximum of 2 (the theft's form) makes at most two.
    remove_all_objects();
    // 4d2 is never below 4, so the maximum of 2 always takes effect and the count can be exact.
    ASSERT_TRUE(drop_monster_treasure(2, false, m));
    EXPECT_EQ(coins_on_floor(), 2);
    // Nothing to drop: false.
    races[3].gen_flags = UNIQUE;
    EXPECT_FALSE(drop_monster_treasure(0, false, m));
}

// Objects that creation can make: a weapon and an armour kind at every depth.
TEST_F(treasure_test, DropCountsAndOnlyFlagsWithObjectsToMake) {
    // The old content is destroyed before the new one is made. Assigning directly would build the
    // second while the first still stood, and the first one's clean-up would then run last.
    content.reset();
    content = std::make_unique<content_fixture>(8, 4, 2);
    content->kind(1, "copper", tval.gold, 1).cost = 100;
    // Here the coin types move up to kinds 4 to 7, which leaves 2 and 3 free for the club and the
    // jerkin.
    for (int s = 16; s <= 19; s++) content->kind(s - 12, "gem", tval.gold, s).cost = 500;
    for (auto [k, type] : {std::pair<int, int>{2, tval.hafted}, {3, tval.soft_armor}}) {
        object_kind& kind = content->kind(k, k == 2 ? "& Club~" : "Padded Jerkin~", type, 1);
        kind.alloc_depth[0] = 0;
        kind.alloc_chance[0] = 100;
        kind.cost = 10;
    }
    constexpr uint32_t DROP_90 = monster_flag(monster_gen_flag_names, "DROP_90");
    constexpr uint32_t ONLY_ITEM = monster_flag(monster_gen_flag_names, "ONLY_ITEM");
    struct drop_case {
        uint32_t flags;
        int least, most;              // drops made in one death
        double share_of_deaths_lo;    // share of deaths that drop anything
        bool gold, items;             // what may appear
    };
    const drop_case table[] = {
        {DROP_90 | DROP_GOOD, 1, 1, 1.0, true, true},  // a good drop is never missed
        {DROP_90, 0, 1, 0.8, true, true},
        {ONLY_ITEM | DROP_4D2, 4, 8, 1.0, false, true},
        {ONLY_GOLD | DROP_4D2, 4, 8, 1.0, true, false},
    };
    race(3, "bandit", 'p', 20);
    const int a = build({"#########", "#@......#", "#...a...#", "#.......#", "#########"}, "a", {3})[0];
    for (const drop_case& c : table) {
        SCOPED_TRACE(c.flags);
        races[3].gen_flags = c.flags;
        int deaths_dropping = 0, gold = 0, items = 0;
        constexpr int trials = 300;
        for (int t = 0; t < trials; t++) {
            remove_all_objects();
            const bool any = drop_monster_treasure(0, false, mon(a));
            int made = 0;
            for (int i = 1; i < object_list_size; i++) {
                const object_entry& o = object_list[i];
                if (!o.k_idx) continue;
                made++;
                (o.tval == tval.gold ? gold : items)++;
            }
            // The result must say whether anything reached the floor, in the empty deaths as well.
            EXPECT_EQ(any, made > 0);
            EXPECT_GE(made, c.least);
            EXPECT_LE(made, c.most);
            deaths_dropping += made > 0;
        }
        // For DROP_90 the bound is 0.8 x 300 = 240 deaths, while about 270 are expected. The other
        // rows demand all 300.
        EXPECT_GE(deaths_dropping, c.share_of_deaths_lo * trials);
        // A row with a share below 1 must also miss now and then, or the chance would not be
        // working.
        if (c.share_of_deaths_lo < 1.0) {
            EXPECT_LT(deaths_dropping, trials);
        }
        // Over 300 deaths a sort that may drop must turn up at least once, and one that is ruled
        // out must never do so.
        EXPECT_EQ(gold > 0, c.gold);
        EXPECT_EQ(items > 0, c.items);
    }
}

}  // namespace

namespace {

class special_death_test : public treasure_test {
protected:
    // Replaces the content with a larger one, since kinds up to 11 and artifact 158 are used, and
    // then widens the race table the way harm_test does: free, raise the limit, rebuild, publish,
    // allocate.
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
        // Each artifact shares its type with a plain kind above it, the hammer for 158 and the
        // crown for 51.
        content->artifact(158, "of the Last Night", tval.hafted, 50);
        content->artifact(51, "of the Long Dark", tval.crown, 50);
    }
    // Counts floor entries of one type, leaving out those that a monster holds. The artifacts
    // counter is added to and not cleared, so two calls can share one total.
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
    // The race number picks the death and the name plays no part: 41 leaves a light, 527 leaves
    // boulders, and the final foe its two artifacts.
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
    // Both artifacts are marked as made by hand, so the second death has none left to give.
    for (int a : {51, 158}) artifact_list[a].created = 1;
    ASSERT_TRUE(damage_monster(again, -1, 100, &fear, nullptr));
    artifacts = 0;
    // The two counted here still lie from the first death; copies would raise the number.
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
    // The pack is emptied first, so slot 0 is the one place with something to steal.
    for (object_entry& o : inventory) o = object_entry{};
    player->stat_table_index[STAT_DEX] = 0;
    player->hp_now = player->hp_max = 1000;

    // Only an artifact in the pack: never taken.
    fill_object_from_kind(&inventory[0], 11);
    inventory[0].artifact_idx = 51;
    // A single attack could miss the artifact by picking an empty slot, so the thief gets twenty
    // tries.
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
    // Ends at the first theft, because a second one would change the numbers checked below. A try
    // that steals nothing leaves held_object at 0.
    for (int t = 0; t < 200 && !stolen; t++) {
        message_line_busy = 0;
        message_column = 0;
        ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
        stolen = mon(a).held_object;
    }
    ASSERT_GT(stolen, 0);
    // The charges go with the wands in equal shares: 9 / 3 = 3 leave with the stolen one, and 6
    // stay with the other two.
    EXPECT_EQ(object_list[stolen].pval1, 3);
    EXPECT_EQ(inventory[0].quantity, 2);
    EXPECT_EQ(inventory[0].pval1, 6);
}

TEST_F(special_death_test, EatItemTakesNothingWhenTheObjectListIsFull) {
    content->kind(11, "& Dagger~", tval.sword, 1);
    monster_kind& r = race(3, "pickpocket", 'p', 1);
    r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "NOMISS");
    r.blows[0] = {blow_method("TOUCH"), blow_effect("EAT_ITEM"), 1, 1};
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    player->stat_table_index[STAT_DEX] = 0;
    player->hp_now = player->hp_max = 1000;
    // Every pack slot the thief may pick holds a dagger.
    for (object_entry& o : inventory) o = object_entry{};
    // With no empty slot to pick, a failed theft can only come from the full object list.
    for (int slot = 0; slot < 23; slot++) fill_object_from_kind(&inventory[slot], 11);
    // An object list with no slot to give and nothing to compact away.
    remove_all_objects();
    const uint16_t slots = size_limits.objects;
    // Slot 0 is not handed out, so a limit of 1 leaves no object to give.
    size_limits.objects = 1;
    for (int t = 0; t < 20; t++) {
        message_line_busy = 0;
        message_column = 0;
        ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    }
    size_limits.objects = slots;
    int daggers = 0;
    // The quantity is checked as well, so a dagger that lost its count but stayed in its slot
    // would be noticed.
    for (int slot = 0; slot < 23; slot++) daggers += inventory[slot].k_idx == 11 && inventory[slot].quantity == 1;
    EXPECT_EQ(daggers, 23);
    EXPECT_EQ(mon(a).held_object, 0);
    EXPECT_FALSE(logged("There is a puff of smoke!"));  // the thief stays
    for (int i = 0; i < logged_message_count(); i++)
        EXPECT_EQ(std::string(logged_message_text(i)).find("was stolen!"), std::string::npos) << logged_message_text(i);

    // With room in the list the same blow steals at once.
    message_line_busy = 0;
    message_column = 0;
    ASSERT_TRUE(monster_melee_attack(&mon(a), player->pos_y, player->pos_x));
    EXPECT_GT(mon(a).held_object, 0);
    // One dagger of the 23 must be gone. They are counted over the pack, so it does not matter
    // which slot it left.
    EXPECT_EQ(daggers - 1, [] {
        int n = 0;
        for (int slot = 0; slot < 23; slot++) n += inventory[slot].k_idx == 11;
        return n;
    }());
}

}  // namespace

// Deaths that set off a projection, raise the dead or frighten demons.

namespace {

constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t RES_CHAOS = monster_flag(monster_kind_flag_names, "RES_CHAOS");

class death_burst_test : public special_death_test {
protected:
    void SetUp() override {
        special_death_test::SetUp();
        messages_in_subwindow = 1;  // many messages: no "(+)" waits for keys
        player_settings.delay_factor = 0;
        // Enough hit points for the player to outlive bursts that go off close by.
        player->hp_now = player->hp_max = 30000;
        reset_projection_hooks();
    }
    void TearDown() override {
        messages_in_subwindow = 0;
        scare_monsters_in_view_hook = nullptr;
        clear_view_marks();
        special_death_test::TearDown();
    }
    // The picture with every monster awake, fully visible and sturdy, and the view worked out.
    std::vector<int> arena(const std::vector<std::string>& rows, const std::string& letters, const std::vector<int>& of) {
        const std::vector<int> idx = build(rows, letters, of);
        for (int i : idx) {
            mon(i).visibility = 2;
            mon(i).hit_points = mon(i).max_hit_points = 1000;
        }
        mark_all(cave_flags.glowing);
        recompute_view_and_light();
        return idx;
    }
    static constexpr uint32_t ball = projection_flags.explode | projection_flags.affect_grids |
                                     projection_flags.affect_objects | projection_flags.affect_monsters;
};

TEST_F(death_burst_test, ABurstAtDeathReachesItsRadiusAndSparesTheRace) {
    struct burst_case {
        int race;
        const char* name;
        int radius;
    };
    for (const burst_case c : {burst_case{352, "spark mote", 1}, burst_case{655, "bloated eye", 3}}) {
        SCOPED_TRACE(c.name);
        clear_monster_list();
        race(c.race, c.name, 'e', 20).behaviour_flags = FUNKY_DEATH;
        // A burst does not kill this race with 1000 hit points, so its loss can be read
        // afterwards.
        race(3, "stone troll", 'T', 20).kind_flags = RES_CHAOS;  // chaos only hurts it
        // The dying one at 'a'; its kin 'b' beside it; 'c' at the burst's
        // radius, 'd' one grid beyond.
        std::vector<std::string> rows = {"############", "#@.........#", "#..........#", "#..........#",
                                         "############"};
        rows[2][2] = 'b';
        rows[2][3] = 'a';
        // The burst starts at column 3. With radius 1 the trolls stand at columns 4 and 5, with
        // radius 3 at 6 and 7: one at the edge, one just past it.
        rows[2][static_cast<size_t>(3 + c.radius)] = 'c';
        rows[2][static_cast<size_t>(4 + c.radius)] = 'd';
        const std::vector<int> idx = arena(rows, "abcd", {c.race, c.race, 3, 3});
        // The log runs on from one case to the next, so the count before the death is taken off.
        const int pops = logged_times("Pop!");
        bool fear = false;
        ASSERT_TRUE(damage_monster(idx[0], -1, 5000, &fear, nullptr));
        EXPECT_EQ(monster_at_slot(idx[0]), nullptr);
        EXPECT_EQ(mon(idx[1]).hit_points, 1000) << "its own race is spared";
        EXPECT_LT(mon(idx[2]).hit_points, 1000) << "the radius is reached";
        EXPECT_EQ(mon(idx[3]).hit_points, 1000) << "nothing beyond it";
        // The burst protects its own race through this global, which must be 0 again afterwards or
        // later projections would spare that race too.
        EXPECT_EQ(projection_immune_race, 0);
        EXPECT_EQ(player->projection_race_filter, 0u);
        EXPECT_EQ(logged_times("Pop!") - pops, c.race == 352 ? 1 : 0);
    }
}

TEST_F(death_burst_test, ABallKillingThreeMotesKeepsItsTerrainAndRaceFilter) {
    race(352, "spark mote", 'v', 20).behaviour_flags = FUNKY_DEATH;
    races[352].kind_flags = EVIL;
    race(3, "orc", 'o', 20).kind_flags = EVIL;
    race(4, "wolf", 'C', 20);
    // Three motes in a row with the ball's centre on the middle one; an evil
    // orc and a wolf two grids out, reached only after the motes.
    const std::vector<int> idx = arena({"###########",
                                        "#@........#",
                                        "#....o....#",
                                        "#.........#",
                                        "#...abc...#",
                                        "#.........#",
                                        "#....w....#",
                                        "#.........#",
                                        "###########"},
                                       "abcow", {352, 352, 352, 3, 4});
    // The motes have so little life that the ball kills all three, and their bursts go off while
    // it is still at work. The orc and the wolf have enough to outlive everything.
    for (int k = 0; k < 3; k++) mon(idx[k]).hit_points = mon(idx[k]).max_hit_points = 10;
    for (int k = 3; k < 5; k++) mon(idx[k]).hit_points = mon(idx[k]).max_hit_points = 30000;
    const int cy = mon(idx[1]).y, cx = mon(idx[1]).x;
    player->projection_race_filter = EVIL;  // the ball harms only evil monsters
    cast_projection(-1, 2, player->pos_y, player->pos_x, cy, cx, 9000, projection_kind.fire, ball, 0, 0);
    for (int k = 0; k < 3; k++) EXPECT_EQ(monster_at_slot(idx[k]), nullptr) << k;
    // Each mote bursts once, so no burst is lost or repeated inside the ball.
    EXPECT_EQ(logged_times("Pop!"), 3);
    ASSERT_NE(monster_at_slot(idx[3]), nullptr);
    EXPECT_LT(mon(idx[3]).hit_points, 30000) << "the evil orc, after the bursts";
    ASSERT_NE(monster_at_slot(idx[4]), nullptr);
    // The bursts use the same filter global as the ball. Had one of them left it cleared, the
    // wolf, which is not evil, would have been burnt.
    EXPECT_EQ(mon(idx[4]).hit_points, 30000) << "the filter still holds after the bursts";
    // The fire's terrain change of the grids next to the centre.
    int lava = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) lava += cave_feat[cy + dy][cx + dx] == feat.lava;
    // The centre and its eight neighbours turn to lava, and the grid two away stays floor, so the
    // bursts must not disturb the ball's own list of grids.
    EXPECT_EQ(lava, 9);
    EXPECT_EQ(cave_feat[cy - 2][cx], feat.floor);
    EXPECT_EQ(player->projection_race_filter, 0u);
    EXPECT_EQ(projection_immune_race, 0);
}

TEST_F(death_burst_test, TheRisenCorpseIsNotImmuneToTheNextBall) {
    race(1, "rat", 'r', 0);  // the choice table needs a level-0 race
    race(567, "restless barrow-corpse", 'z', 60).behaviour_flags = FUNKY_DEATH;
    races[567].rarity = 1;
    publish();
    // finish_races would stop at 430 entries, and race 567 lies beyond that.
    ASSERT_TRUE(build_race_alloc_table(races.data(), 800));
    int rose = 0, trials = 0;
    // Rising is a matter of chance, so the death is repeated until it happens. At three in four,
    // forty failures in a row are as good as impossible.
    for (; trials < 40 && rose == 0; trials++) {
        clear_monster_list();
        const std::vector<int> idx = arena({"###########",
                                            "#@........#",
                                            "#.........#",
                                            "#....z....#",
                                            "#.........#",
                                            "#.........#",
                                            "###########"},
                                           "z", {567});
        const int y = mon(idx[0]).y, x = mon(idx[0]).x;
        // Cut down by a blow, not inside a projection that would clear the word itself.
        bool fear = false;
        ASSERT_TRUE(damage_monster(idx[0], -1, 5000, &fear, nullptr));
        EXPECT_EQ(projection_immune_race, 0);
        // The risen corpse is found by its race, since it need not come back in the old slot.
        for (int i = 1; i < monster_list_size; i++) {
            dungeon_monster& risen = monster_list[i];
            if (risen.race != 567) continue;
            rose = i;
            EXPECT_LE(grid_distance(y, x, risen.y, risen.x), 3);
        }
    }
    ASSERT_GT(rose, 0) << "three in four rise; none in " << trials;
    EXPECT_TRUE(logged("The corpse gets back up!"));
    dungeon_monster& risen = monster_list[rose];
    risen.visibility = 2;
    const int before = risen.hit_points;
    // A ball of radius 0 reaches just the corpse's grid. If the race were still marked as immune,
    // its hit points would not move.
    cast_projection(-1, 0, player->pos_y, player->pos_x, risen.y, risen.x, 10, projection_kind.fire, ball, 0, 0);
    EXPECT_LT(risen.hit_points, before);

    // On a grid in view but unlit the player does not see it rise.
    bool again = false;
    for (int i = 0; i < 20 && !again; i++) {
        clear_monster_list();
        const int corpse = put(567, 3, 5, monster_status.aware);
        mon(corpse).visibility = 2;
        cave_info[3][5] = static_cast<uint16_t>((cave_info[3][5] & ~cave_flags.seen) | cave_flags.in_view);
        // The log still holds the rising seen above, and the last check needs it gone.
        set_up_message_log();
        const int count = monster_count;
        bool fear = false;
        ASSERT_TRUE(damage_monster(corpse, -1, 5000, &fear, nullptr));
        // The death takes one from the count and the rising gives one back, so an equal count
        // means that it rose.
        again = monster_count == count;  // one died, one rose
    }
    ASSERT_TRUE(again);
    EXPECT_FALSE(logged("The corpse gets back up!"));
}

TEST_F(death_burst_test, TheAngelsDeathFrightensDemonsOnly) {
    race(657, "dawn angel", 'A', 60).behaviour_flags = FUNKY_DEATH;
    const std::vector<int> idx = arena({"#######", "#@.a..#", "#######"}, "a", {657});
    // The hook's lambda captures nothing, so what it sees has to go into statics. They outlive the
    // test, which is why power is set again before use.
    static int power = -1;
    static uint32_t filter = 0;
    power = -1;
    // Stands in place of the real fright and notes the filter as it is during the call, since it
    // is cleared again by the time the death is over.
    scare_monsters_in_view_hook = [](int p) {
        power = p;
        filter = player->projection_race_filter;
    };
    bool fear = false;
    ASSERT_TRUE(damage_monster(idx[0], -1, 5000, &fear, nullptr));
    EXPECT_EQ(power, 150);
    EXPECT_EQ(filter, DEMON);
    EXPECT_EQ(player->projection_race_filter, 0u);
    EXPECT_EQ(projection_immune_race, 0);
}

}  // namespace
