// Combat rolls and the player's melee attack on fixture levels and races.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../monsters/turn_fixture.h"
#include "core/random.h"
#include "data/object_data.h"
#include "player/combat_rolls.h"
#include "game/melee.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_damage.h"
#include "objects/object_record.h"
#include "player/skills.h"

namespace {

using namespace monster_test_flags;
// Behaviour flags and kind flags are looked up in separate name lists and live in separate fields
// of a race. A value from one list must not be put into the other field.
constexpr uint32_t EVASIVE = monster_flag(monster_behaviour_flag_names, "EVASIVE");
constexpr uint32_t RES_BLUNT = monster_flag(monster_kind_flag_names, "RES_BLUNT");
constexpr uint32_t IM_FIRE = monster_flag(monster_kind_flag_names, "IM_FIRE");
constexpr uint32_t HURT_FIRE = monster_flag(monster_kind_flag_names, "HURT_FIRE");
constexpr uint32_t HURT_ROCK = monster_flag(monster_kind_flag_names, "HURT_ROCK");
constexpr uint32_t HURT_LITE = monster_flag(monster_kind_flag_names, "HURT_LITE");
constexpr uint32_t ORC = monster_flag(monster_kind_flag_names, "ORC");

// Builds on the turn tests, adding a blank object kind and a plain fighter with one blow a round
// and melee skill 60. Tests usually place one visible monster beside the player, raise the skill
// or hit points as they need, and judge an attack by its messages, the energy it costs and the hit
// points lost.
class combat_test : public turn_test {
protected:
    // The global kind list points into this vector while a test runs, so it must not be resized
    // after SetUp.
    std::vector<object_kind> kinds;
    object_kind* saved_kinds = nullptr;
    void SetUp() override {
        turn_test::SetUp();
        // One blank kind, so that an object's own flags are read.
        kinds.assign(2, object_kind{});
        saved_kinds = object_kind_list;
        object_kind_list = kinds.data();
        // Two entries are index 0 and the blank kind 1, which the weapons made below refer to.
        size_limits.object_kinds = 2;
        for (object_entry& o : inventory) o = object_entry{};
        player->power = 10;
        player->blows_per_round = 1;
        player->ability_melee = 60;
        player->unarmed_style = SKILL_KARATE;
        for (int16_t& s : player->stat_table_index) s = 15;
        effect_source_code = -1;
    }
    void TearDown() override {
        // Put back before the base class cleans up, so that nothing there reads the fixture's own
        // kinds.
        object_kind_list = saved_kinds;
        turn_test::TearDown();
    }
    // Lets the next message onto the line without a -more- key.
    static void calm() {
        message_line_busy = 0;
        message_column = 0;
    }
    // Sets up race 3 as an orc grunt at (1, 2), next to the player at (1, 1), and returns the
    // monster's slot. The optional pointer gives access to the race, for tests that change its
    // flags.
    int one(monster_kind** out = nullptr) {
        monster_kind& r = race(3, "orc grunt", 'o', 5);
        if (out) *out = &r;
        const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
        mon(a).visibility = 2;
        return a;
    }
    // The narrowing casts keep only the low 8 bits, so types, dice and sides have to stay within 0
    // to 255.
    static object_entry weapon(int type, int dice, int sides) {
        object_entry o{};
        o.k_idx = 1;
        o.tval = static_cast<uint8_t>(type);
        o.dice_count = static_cast<uint8_t>(dice);
        o.dice_sides = static_cast<uint8_t>(sides);
        o.quantity = 1;
        return o;
    }
};

TEST_F(combat_test, HitRollBoundsAndVisibility) {
    struct hit_case {
        // Visibility is 2 for a monster in plain sight, 1 for one only sensed and 0 for one
        // unseen.
        int skill, armour, visibility;
        double expected;
    };
    const hit_case table[] = {
        {0, 0, 2, 0.05},        // no skill still hits one time in twenty
        {100000, 0, 2, 0.95},   // never more than 95 %
        {100, 20, 2, 0.80},
        {100, 20, 0, 0.40},     // unseen: halved
        {100, 20, 1, 0.53},     // sensed: two thirds
        {10, 200, 2, 0.05},
    };
    for (const hit_case& c : table) {
        SCOPED_TRACE(testing::Message() << c.skill << " vs " << c.armour << " vis " << c.visibility);
        int hits = 0;
        // At this many rolls the standard deviation is at most about 0.0035, so the margin of
        // 0.015 leaves little room for chance failures.
        constexpr int trials = 20000;
        for (int t = 0; t < trials; t++) hits += roll_to_hit(c.skill, c.armour, c.visibility);
        EXPECT_NEAR(hits / double(trials), c.expected, 0.015);
    }
}

TEST_F(combat_test, DeadlinessStretchesTheDice) {
    const int a = one();
    struct dice_case {
        int deadliness, multiplier, sides, expected_sides;
    };
    // Deadliness 0 keeps the sides; -150 makes them 0; a fired multiplier of 3 gives (s + 1) × 3 − 1.
    const dice_case table[] = {{0, 0, 8, 8}, {-150, 0, 8, 0}, {0, 3, 4, 14}};
    for (const dice_case& c : table) {
        SCOPED_TRACE(testing::Message() << c.deadliness << " ×" << c.multiplier);
        object_entry o = weapon(c.multiplier ? tval.arrow : tval.hafted, 1, c.sides);
        player->launcher_multiplier = static_cast<uint8_t>(c.multiplier);
        int highest = 0, lowest = 1000;
        // With one die of at most 14 sides, 3000 rolls are practically certain to show both its
        // highest and its lowest face.
        for (int t = 0; t < 3000; t++, calm()) {
            mon(a).sleep = 0;
            const int d = roll_attack_damage(c.multiplier ? attack_mode.fired : attack_mode.thrown, &o, &mon(a),
                                             "it", c.deadliness, 0, nullptr, 0, 0);
            highest = std::max(highest, d);
            lowest = std::min(lowest, d);
        }
        EXPECT_EQ(highest, c.expected_sides);
        // A die left without sides must give 0 each time, while any other die starts at 1.
        EXPECT_EQ(lowest, c.expected_sides ? 1 : 0);
    }
    // The fixed bonus bits add 10 and 20.
    object_entry o = weapon(tval.hafted, 0, 0);
    // No dice are rolled, so the result is the bonus alone: bits 1 and 2 make 3, which gives 10 +
    // 20 = 30.
    EXPECT_EQ(roll_attack_damage(attack_mode.thrown, &o, &mon(a), "it", 0, 0, nullptr, 0, 3), 30);
}

TEST_F(combat_test, SlaysAndBrandsAddTheBestValue) {
    monster_kind* r = nullptr;
    const int a = one(&r);
    struct slay_case {
        uint32_t f1, f3;
        int ego;
        uint32_t race_flags;
        int tval;
        int bonus;
        uint32_t learned;
    };
    // Where several slays apply, their values are not summed: orc and evil together still give 10,
    // though both flags are learned. An immune monster cancels the brand and the immunity is
    // learned, while a monster hurt by fire raises the bonus.
    const slay_case table[] = {
        {object_flags1.SLAY_ORC, 0, 0, ORC, tval.sword, 10, ORC},
        {object_flags1.SLAY_ANIMAL, 0, 96, ANIMAL, tval.sword, 15, ANIMAL},
        {object_flags1.SLAY_UNDEAD, 0, 97, UNDEAD, tval.sword, 27, UNDEAD},
        {object_flags1.SLAY_DEMON, 0, 98, DEMON, tval.sword, 27, DEMON},
        {object_flags1.KILL_DRAGON, 0, 0, DRAGON, tval.sword, 27, DRAGON},
        {object_flags1.SLAY_ORC | object_flags1.SLAY_EVIL, 0, 0, ORC | EVIL, tval.sword, 10, ORC | EVIL},
        {object_flags1.BRAND_FIRE, 0, 0, 0, tval.sword, 14, 0},
        {object_flags1.BRAND_FLAME, 0, 0, HURT_FIRE, tval.sword, 33, HURT_FIRE},
        {object_flags1.BRAND_FIRE, 0, 0, IM_FIRE, tval.sword, 0, IM_FIRE},
        {0, object_flags3.IMPACT, 0, HURT_ROCK, tval.hafted, 14, HURT_ROCK},
        {0, object_flags3.LITE, 0, HURT_LITE, tval.shot, 14, HURT_LITE},
        {object_flags1.SLAY_ORC, 0, 0, ORC, tval.bow, 0, 0},  // launchers do not slay
        {object_flags1.SLAY_ORC, 0, 0, ORC, 19, 0, 0},
    };
    for (const slay_case& c : table) {
        SCOPED_TRACE(testing::Message() << "row bonus " << c.bonus << " tval " << c.tval);
        r->kind_flags = c.race_flags;
        // Cleared for every row, as flags learned from an earlier row would otherwise hide what
        // this one teaches.
        monster_memory_list[3].known_kind_flags = 0;
        object_entry o = weapon(c.tval, 1, 1);
        o.flags1 = c.f1;
        o.flags3 = c.f3;
        o.ego_idx = static_cast<uint8_t>(c.ego);
        // Starts at 5 rather than 0 to show that the bonus is added to the damage and does not
        // replace it.
        int32_t d = 5;
        apply_slay_brand_bonus(&d, &o, &mon(a), false);
        EXPECT_EQ(d, 5 + c.bonus);
        EXPECT_EQ(monster_memory_list[3].known_kind_flags, c.learned);
    }
    // An unseen monster teaches nothing.
    r->kind_flags = ORC;
    monster_memory_list[3].known_kind_flags = 0;
    mon(a).visibility = 0;
    object_entry o = weapon(tval.sword, 1, 1);
    o.flags1 = object_flags1.SLAY_ORC;
    int32_t d = 0;
    apply_slay_brand_bonus(&d, &o, &mon(a), false);
    // The slay works just as well on an unseen monster; only the learning is held back.
    EXPECT_EQ(d, 10);
    EXPECT_EQ(monster_memory_list[3].known_kind_flags, 0u);

    // Bare hands get a temporary brand, which ticks down by one.
    r->kind_flags = 0;
    player->counter_fire_brand = 5;
    d = 0;
    // A null object stands for bare hands. The temporary fire brand is worth 14, the same as the
    // fire brand on a sword in the table.
    apply_slay_brand_bonus(&d, nullptr, &mon(a), false);
    EXPECT_EQ(d, 14);
    EXPECT_EQ(player->counter_fire_brand, 4);
}

TEST_F(combat_test, EvasionAndResistance) {
    monster_kind* r = nullptr;
    const int a = one(&r);
    object_entry club = weapon(tval.hafted, 1, 4);
    // An evasive monster that sleeps never evades.
    r->behaviour_flags = EVASIVE;
    mon(a).sleep = 10;
    // Awake, the same monster evades about two blows in three, so 200 misses of the roll in a row
    // could not be luck.
    for (int t = 0; t < 200; t++, calm()) EXPECT_FALSE(resolve_blow_resistance(&club, &mon(a), attack_mode.melee));
    mon(a).sleep = 0;
    int evaded = 0;
    for (int t = 0; t < 3000; t++, calm()) evaded += resolve_blow_resistance(&club, &mon(a), attack_mode.melee);
    // Two thirds of 3000. The margin of 120 is more than four standard deviations, each of which
    // is about 26.
    EXPECT_NEAR(evaded, 2000, 120);
    EXPECT_TRUE(monster_memory_list[3].known_behaviour_flags & EVASIVE);

    // An unseen monster resisting a blunt blow: silent, nothing learned.
    r->behaviour_flags = 0;
    r->kind_flags = RES_BLUNT;
    mon(a).visibility = 0;
    monster_memory_list[3].known_kind_flags = 0;
    const int before = logged_message_count();
    int resisted = 0;
    for (int t = 0; t < 1000; t++, calm()) resisted += resolve_blow_resistance(&club, &mon(a), attack_mode.melee);
    // Six blows in ten are resisted. One standard deviation is about 15, so the margin is close to
    // four of them.
    EXPECT_NEAR(resisted, 600, 60);
    EXPECT_EQ(logged_message_count(), before);
    EXPECT_EQ(monster_memory_list[3].known_kind_flags, 0u);
    // Seen: the first time it is learned with its own text.
    mon(a).visibility = 2;
    while (!resolve_blow_resistance(&club, &mon(a), attack_mode.melee)) calm();
    // The special wording belongs to the first time it is learned, which is still ahead because
    // the unseen blows above taught nothing.
    EXPECT_TRUE(logged("Your weapon does little damage to the orc grunt!"));
    EXPECT_TRUE(monster_memory_list[3].known_kind_flags & RES_BLUNT);
}

TEST_F(combat_test, MissileCriticalsAboveLevelTwoSpeakAtOnce) {
    const int a = one();
    object_entry none{};
    int with_text = 0, without = 0;
    for (int t = 0; t < 3000; t++, calm()) {
        // Starts non-empty, so an empty text at level 3 or above must have been cleared by the
        // call. Lower levels leave a text for the caller to show.
        char text[ATTACK_TEXT_SIZE] = "x";
        const int level = missile_critical(300, true, true, "the orc grunt", &none, &mon(a), text, sizeof text);
        if (level >= 3) {
            EXPECT_STREQ(text, "");
            without++;
        } else {
            EXPECT_STRNE(text, "");
            with_text++;
        }
    }
    EXPECT_GT(without, 0);
    EXPECT_GT(with_text, 0);
}

TEST_F(combat_test, PeacefulAndAfraid) {
    const int a = one();
    mon(a).status |= monster_status.peaceful;
    // A false result with the hit points still at 20 shows that a peaceful monster is passed by
    // and not struck.
    EXPECT_FALSE(attack_monster_at(mon(a).y, mon(a).x));
    EXPECT_TRUE(logged("You push past the orc grunt."));
    EXPECT_EQ(mon(a).hit_points, 20);
    // The complement is computed as an int, so it is cast back to the 16 bits of the status field.
    mon(a).status &= static_cast<uint16_t>(~monster_status.peaceful);

    player->counter_afraid = 10;
    player->command_energy = 100;
    EXPECT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
    // A command energy of 0 means that no time was spent: refusing to attack a monster in plain
    // sight is free.
    EXPECT_EQ(player->command_energy, 0);
    mon(a).visibility = 0;
    player->command_energy = 100;
    EXPECT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
    // Being stopped by a monster the player could not see costs the full turn. The call returns
    // true in both cases although no blow is struck.
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("Something scary is in your way!"));
    EXPECT_EQ(mon(a).hit_points, 20);

    // Nothing there, or off the level: nothing happens.
    EXPECT_FALSE(attack_monster_at(1, 3));
    EXPECT_FALSE(attack_monster_at(200, 200));
}

TEST_F(combat_test, TheSecondWeaponNeedsExtraBlows) {
    const int a = one();
    // The first weapon has no sides: its blows do nothing. The second's slay
    // makes every one of its blows count.
    inventory[inventory_slot.weapon] = weapon(tval.sword, 1, 0);
    inventory[inventory_slot.arm] = weapon(tval.sword, 1, 1);
    // One die of one side, to which the slay adds 10 as in the table of slays above, so a blow
    // that lands is clearly seen.
    inventory[inventory_slot.arm].flags1 = object_flags1.SLAY_ORC;
    races[3].kind_flags = ORC;
    player->blows_per_round = 3;
    player->ability_melee = 30000;
    for (int extra : {0, 3}) {
        player->blows_extra = static_cast<int16_t>(extra);
        int lost = 0;
        for (int t = 0; t < 100; t++) {
            // Restored before every attack, so the loss is measured from 30000 and the monster
            // cannot die along the way.
            mon(a).hit_points = mon(a).max_hit_points = 30000;
            calm();
            ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
            lost += 30000 - mon(a).hit_points;
        }
        if (extra == 0)
            EXPECT_EQ(lost, 0);
        else
            EXPECT_GT(lost, 0);  // the second weapon strikes when the first misses
    }
}

TEST_F(combat_test, KarateAgainstAVortexIsFreeOncePassWallIsKnown) {
    race(3, "fire vortex", 'v', 5);
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    mon(a).visibility = 2;
    player->unarmed_active = 1;
    player->command_energy = 100;
    EXPECT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
    // The first try is charged the full 100 and the second, under the same conditions, nothing.
    // What the player learns from the first has to last for the second to be free.
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("You cannot harm the fire vortex with martial arts unless blessed."));
    EXPECT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
    EXPECT_EQ(player->command_energy, 0);
    mon(a).visibility = 0;
    // Out of sight the result turns to false and the text no longer names the monster.
    EXPECT_FALSE(attack_monster_at(mon(a).y, mon(a).x));
    EXPECT_TRUE(logged("You sense a presence, but can neither see nor touch it."));
}

TEST_F(combat_test, TouchingAFieryCreatureEndsTheBlowsOnlyWhenItHurts) {
    monster_kind& r = race(3, "fire spirit", 'E', 40);
    // The touch of fire as the race's own attack is what makes it a creature that burns the hand
    // striking it.
    r.blows[0] = {blow_method("TOUCH"), blow_effect("FIRE"), 1, 1};
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    mon(a).visibility = 2;
    mon(a).hit_points = mon(a).max_hit_points = 30000;
    player->unarmed_active = 1;
    player->blows_per_round = 4;
    player->ability_melee = 30000;
    player->hp_now = player->hp_max = 30000;
    // With this immunity on, the touches do no harm, so the whole round is fought and charged at
    // 100. It is switched off below for the same attack to hurt.
    player->immunity_flags[2] = 1;
    int logged_blows = 0;
    const int before = logged_message_count();
    player->command_energy = 100;
    ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
    // Counts the texts that begin with "You ", and runs before the second attack so that only the
    // harmless round is looked at.
    for (int i = 0; i < logged_message_count() - before; i++)
        logged_blows += std::string(logged_message_text(i)).rfind("You ", 0) == 0;
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(player->hp_now, 30000);
    player->immunity_flags[2] = 0;
    player->command_energy = 100;
    ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
    EXPECT_LT(player->hp_now, 30000);
    EXPECT_LT(player->command_energy, 100);  // one blow of four: the rest are given back
    EXPECT_GT(logged_blows, 0);
}

TEST_F(combat_test, DeathMoldWithHeavyGlovesNeverHeals) {
    monster_kind& r = race(3, "grey Death mold", 'm', 40);
    (void)r;
    const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
    mon(a).visibility = 2;
    mon(a).hit_points = mon(a).max_hit_points = 30000;
    inventory[inventory_slot.hands] = weapon(tval.gloves, 0, 0);
    inventory[inventory_slot.hands].base_armor = 100;
    player->unarmed_active = 1;
    player->ability_melee = 30000;
    player->blows_per_round = 4;
    // Below the maximum of 100 on purpose: at full health, a healing touch would not show.
    player->hp_now = 50;
    player->hp_max = 100;
    for (int t = 0; t < 20; t++) {
        calm();
        // Emptied every round, or the text of the first touch would satisfy the check in the
        // rounds after it.
        set_up_message_log();
        player->command_energy = 100;
        ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
        EXPECT_EQ(player->hp_now, 50);
        // Always a touch: it is told and ends the blows after the first.
        EXPECT_TRUE(logged("Oh no!  You've touched a Death mold!"));
        // One blow of four was used, so a quarter of the 100 is charged: 100 / 4 = 25.
        EXPECT_EQ(player->command_energy, 25);
    }
}

TEST_F(combat_test, CriticalsWeighTheWeaponsToSkill) {
    // Skill 60, plus 2 x 12 with a (+12) sword: a critical when
    // random_below(s + 200) + 1 <= s - 20, and above 80 one critical in
    // twelve slices.
    const struct {
        int to_skill;
        // Both are shares of the blows that land. At skill 60 the chance is 40 / 260, about 0.154,
        // with no slices; at 84 it is 64 / 284, about 0.225, and a twelfth of that, about 0.019,
        // are slices.
        double critical, slice;
    } cases[] = {{0, 40.0 / 260, 0}, {12, 64.0 / 284, 64.0 / 284 / 12}};
    const int a = one();
    player->ability_melee = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to_skill);
        inventory[inventory_slot.weapon] = weapon(tval.sword, 2, 5);
        inventory[inventory_slot.weapon].to_skill = static_cast<int16_t>(c.to_skill);
        constexpr int attacks = 6000;
        int landed = 0, critical = 0, slice = 0;
        for (int t = 0; t < attacks; t++) {
            mon(a).hit_points = mon(a).max_hit_points = 30000;
            calm();
            set_up_message_log();
            // The fixture gives one blow a round, so each cleared log tells the story of a single
            // blow.
            ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
            if (logged("You miss the orc grunt.")) continue;
            landed++;
            // Any landed blow without the plain hit text counts as a critical, which covers every
            // critical wording without listing them.
            if (!logged("You hit the orc grunt.")) critical++;
            slice += logged("You slice into the orc grunt!");
        }
        // Guards the divisions below and makes sure that the shares rest on more than 3000 blows.
        ASSERT_GT(landed, attacks / 2);
        EXPECT_NEAR(critical / double(landed), c.critical, 0.02) << critical;
        EXPECT_NEAR(slice / double(landed), c.slice, 0.008) << slice;
    }
}

TEST_F(combat_test, FleeingAfterAStrikeLandsOnFloor) {
    // Water all around: a safe landing takes only floor grids.
    race(3, "orc grunt", 'o', 5);
    // Among the water, just two open floor grids are drawn away from the fighters, (2, 5) and (3,
    // 1).
    const int a = build({"###########", "#@a~~~~~~~#", "#~~~~.~~~~#", "#.~~~~~~~~#", "###########"}, "a", {3})[0];
    mon(a).visibility = 2;
    player->ability_melee = 30000;
    player->hp_now = player->hp_max = 30000;
    int fled = 0;
    for (int t = 0; t < 30; t++) {
        // Brings the player back beside the monster after an escape, since the attack needs the
        // two to be neighbours.
        if (player->pos_y != 1 || player->pos_x != 1) swap_grid_occupants(player->pos_y, player->pos_x, 1, 1);
        mon(a).hit_points = mon(a).max_hit_points = 30000;
        mon(a).visibility = 2;  // the last escape left it out of sight
        player->melee_specials = melee_specials.flee_after_strike;
        calm();
        set_up_message_log();
        ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
        if (logged("You miss the orc grunt.")) continue;  // a blow can always miss
        ASSERT_TRUE(logged("You escape into the shadows!"));
        EXPECT_EQ(cave_feat[player->pos_y][player->pos_x], feat.floor) << player->pos_y << "," << player->pos_x;
        // Staying at (1, 1) is tolerated in a single round, but more than 20 of the 30 rounds must
        // really move the player.
        fled += player->pos_y != 1 || player->pos_x != 1;
    }
    EXPECT_GT(fled, 20);
}

TEST_F(combat_test, ShieldOnTheBackNeverBashesAndSoulStealIsCleared) {
    const int a = one();
    mon(a).hit_points = mon(a).max_hit_points = 30000;
    inventory[inventory_slot.arm] = weapon(tval.shield, 5, 5);
    // The arm slot holds a shield that could bash, so this flag alone has to prevent it in 200
    // attacks.
    player->shield_on_back = 1;
    player->ability_melee = 30000;
    player->gear_soulsteal = 1;
    for (int t = 0; t < 200; t++) {
        calm();
        ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
        // The gear grants the soul steal on every attack, yet none may be left pending once an
        // attack is over.
        EXPECT_EQ(player->soul_steal_pending, 0);
    }
    EXPECT_FALSE(logged("You get in a shield bash!"));
}

TEST_F(combat_test, AKillReportsAndRemovesTheMonster) {
    const int a = one();
    mon(a).hit_points = 1;
    inventory[inventory_slot.weapon] = weapon(tval.sword, 2, 5);
    player->ability_melee = 30000;
    // A blow misses at least one time in twenty whatever the skill, so several tries are allowed;
    // ten misses in a row are practically impossible.
    for (int t = 0; t < 10 && monster_at_slot(a); t++) {
        calm();
        ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
    }
    EXPECT_EQ(monster_at_slot(a), nullptr);
    EXPECT_TRUE(logged("You have slain the orc grunt.") || logged("You have killed the orc grunt."));
}

// The newest messages since the count was taken, oldest first.
std::vector<std::string> messages_since(int count) {
    std::vector<std::string> out;
    // Age 0 is the newest. If the count was 10 and is now 13, the loop reads ages 2, 1 and 0.
    for (int age = logged_message_count() - count - 1; age >= 0; age--) out.emplace_back(logged_message_text(age));
    return out;
}

TEST_F(combat_test, AKillingShieldBashEndsTheAttack) {
    monster_kind& r = race(3, "orc grunt", 'o', 5);
    inventory[inventory_slot.weapon] = weapon(tval.sword, 1, 1);
    inventory[inventory_slot.arm] = weapon(tval.shield, 5, 5);
    player->realm = 0;
    set_skill(SKILL_SWORDSMANSHIP, 100);
    player->ability_melee = 30000;  // every blow would land
    player->blows_per_round = 4;
    int killing_bashes = 0;
    // Goes on until three killing bashes have been seen, with 400 rounds as the limit so that the
    // loop ends even if none come.
    for (int t = 0; t < 400 && killing_bashes < 3; t++) {
        clear_monster_list();
        const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
        mon(a).visibility = 2;
        mon(a).hit_points = 0;  // any damage kills
        calm();
        const int before = logged_message_count();
        ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
        const std::vector<std::string> said = messages_since(before);
        auto bash = std::find(said.begin(), said.end(), "You get in a shield bash!");
        // Rounds without a bash, or where the monster outlived it, say nothing about how a killing
        // one ends and are passed over.
        if (bash == said.end() || monster_at_slot(a)) continue;
        killing_bashes++;
        // From the bash onward no further blow may be reported, though four were due. Blows told
        // before it are not looked at.
        for (auto m = bash; m != said.end(); ++m) {
            EXPECT_EQ(m->find("You miss"), std::string::npos) << *m;
            EXPECT_EQ(m->find("You hit"), std::string::npos) << *m;
        }
    }
    EXPECT_EQ(killing_bashes, 3);
    (void)r;
}

TEST_F(combat_test, TheWrestlingThrowNeedsASurvivor) {
    race(3, "orc grunt", 'o', 1);
    player->unarmed_active = 1;
    player->unarmed_style = SKILL_WRESTLING;
    set_skill(SKILL_WRESTLING, 100);
    player->ability_melee = 30000;
    player->blows_per_round = 2;
    for (bool survives : {true, false}) {
        SCOPED_TRACE(survives);
        int throws = 0;
        for (int t = 0; t < 300; t++) {
            clear_monster_list();
            const int a = build({"#####", "#@a.#", "#####"}, "a", {3})[0];
            mon(a).visibility = 2;
            // With 0 hit points any damage kills, so no throw may follow. With 30000 the monster
            // outlasts every hold.
            mon(a).hit_points = mon(a).max_hit_points = survives ? 30000 : 0;
            // Set to a known amount, so that the energy a throw takes away can be seen.
            mon(a).energy = 100;
            calm();
            const int before = logged_message_count();
            ASSERT_TRUE(attack_monster_at(mon(a).y, mon(a).x));
            for (const std::string& m : messages_since(before)) {
                if (m != "You throw the orc grunt to the ground!") continue;
                throws++;
                // Stops the test if the slot is empty, since the next line reads the monster in
                // it.
                ASSERT_NE(monster_at_slot(a), nullptr);
                EXPECT_LT(mon(a).energy, 100);
            }
        }
        if (survives)
            EXPECT_GT(throws, 0);
        else
            EXPECT_EQ(throws, 0);
    }
}

TEST_F(combat_test, NoMonsterThereNoAttack) {
    const int a = one();
    const int before = logged_message_count();
    struct grid {
        int y, x;
    };
    // In turn an empty floor grid, a corner wall, a row below zero, a column past the map and a
    // row past the map. The last three must be turned away before the map is read at those places.
    for (const grid g : {grid{1, 3}, grid{0, 0}, grid{-1, 2}, grid{1, 250}, grid{300, 1}}) {
        player->command_energy = 100;
        EXPECT_FALSE(attack_monster_at(g.y, g.x)) << g.y << "," << g.x;
        EXPECT_EQ(player->command_energy, 100);
    }
    // The refusals must be silent as well as free, and the orc next to the player must be left
    // unhurt.
    EXPECT_EQ(logged_message_count(), before);
    EXPECT_EQ(mon(a).hit_points, 20);
}

// The style has just two values, so a second toggle has to lead back to the first one.
TEST_F(combat_test, StyleToggle) {
    player->unarmed_style = SKILL_KARATE;
    toggle_unarmed_style();
    EXPECT_EQ(player->unarmed_style, SKILL_WRESTLING);
    EXPECT_TRUE(logged("You are now wrestling."));
    toggle_unarmed_style();
    EXPECT_EQ(player->unarmed_style, SKILL_KARATE);
    EXPECT_TRUE(logged("You are now using karate."));
}

}  // namespace
