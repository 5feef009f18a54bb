// The effects on the player: healing shares and mana, the stat routines, the
// element attacks, disenchantment, charge draining, disease, lost memories
// and the evil curse, with seeded draws and the message log.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "magic/player_effects.h"
#include "monsters/grid_swap.h"
#include "objects/item_prompt.h"
#include "objects/objects_fixture.h"
#include "player/timed_states.h"
#include "projection_fixture.h"

// Calls the effect routines directly on a player standing in a tiny walled level, then reads back
// hit points, mana, stats, counters, items and the message log. The fixture puts every test on the
// same footing: an empty inventory, every stat at 15 and every stat table index at 10. Chance is
// handled in two ways: some tests reseed for each round and check or collect every outcome, others
// let one stream of draws run and compare the average. State set in one part of a test carries on
// into the next, so the order of the parts matters.
class player_effects_test : public projection_test {
protected:
    void SetUp() override {
        load_shipped_objects();
        projection_test::SetUp();
        plain_races();
        // Draining and disenchanting draw on what the inventory holds, so an item left over here
        // would change both the draws and the messages.
        for (object_entry& o : inventory) o = object_entry{};
        // Current and maximum start equal, so no stat counts as drained, and 15 lies below 18,
        // where a step is a point or two.
        for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = 15;
        // This index is set apart from the stat values: changing stat_now in a test does not by
        // itself move it.
        player->stat_table_index.fill(10);
        // A fatal failure inside SetUp makes the framework skip the test body, so no test runs on
        // a missing level.
        ASSERT_TRUE(make_level_from_picture({"#####", "#.@.#", "#####"}));
    }

    // The first kind of the type (and sub-type when given).
    static int kind_of(int type, int sub_type = -1) {
        // The search starts at 1, which leaves 0 free to mean that nothing was found.
        for (int k = 1; k < size_limits.object_kinds; k++) {
            const object_kind& r = object_kind_list[k];
            if (r.name && r.tval == type && (sub_type < 0 || r.sval == sub_type)) return k;
        }
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and the caller goes on with kind 0.
        ADD_FAILURE() << "no kind of type " << type;
        return 0;
    }
    // Puts one bare item of the type's first kind in a slot, which may also be a pack slot such as
    // 0. Only identity, quantity and weight are filled in; bonuses, charges and knowledge stay
    // zero until the test sets them. The result refers to the slot itself, so later changes
    // through it act on the carried item.
    static object_entry& wear(int slot, int type) {
        object_entry& o = inventory[static_cast<size_t>(slot)];
        o = object_entry{};
        const int k = kind_of(type);
        o.k_idx = static_cast<int16_t>(k);
        o.tval = object_kind_list[k].tval;
        o.sval = object_kind_list[k].sval;
        o.quantity = 1;
        o.weight = 10;
        return o;
    }
    // Age 0 is the newest message, so this must be read before anything else is logged.
    static int last_type() { return message_type_of(0); }
};

TEST_F(player_effects_test, HealingByShareOnlyBelowTheMaximum) {
    player->hp_max = 300;
    player->hp_now = 100;
    EXPECT_EQ(percent_of_max_hp(10, 5), 30);
    EXPECT_EQ(percent_of_max_hp(1, 15), 15);
    EXPECT_TRUE(heal_player_percent(10, 5));
    EXPECT_EQ(player->hp_now, 130);
    player->hp_now = 300;
    // At full hit points even a minimum of 100 heals nothing, and the result says so.
    EXPECT_FALSE(heal_player_percent(50, 100));
}

TEST_F(player_effects_test, RestoringManaCapsAndPicksItsText) {
    player->mana_max = 30;
    struct row {
        int now, amount;
        const char* message;
        int after;
        const char* text;
    };
    // With a maximum of 30 the third is 10: a gain of 5 gives the weaker text and 11 the stronger.
    // A message passed in replaces both. In the last row 25 + 10 is capped at 30.
    const row rows[] = {
        {0, 5, nullptr, 5, "You feel your head clear a little."},
        {0, 11, nullptr, 11, "You feel your head clear."},  // more than a third
        {3, 2, "Your mind hums.", 5, "Your mind hums."},
        {25, 10, nullptr, 30, "You feel your head clear."},  // full again
    };
    for (const row& r : rows) {
        set_up_message_log();
        player->mana_now = static_cast<int16_t>(r.now);
        // A fraction other than zero is planted so that the check after the loop can show it was
        // cleared. That check relies on the last row being the one that fills the mana.
        player->mana_fraction = 77;
        EXPECT_TRUE(restore_mana(r.amount, r.message));
        EXPECT_EQ(player->mana_now, r.after);
        EXPECT_EQ(std::string(logged_message_text(0)), r.text);
    }
    EXPECT_EQ(player->mana_fraction, 0);  // full: the fraction goes too
    EXPECT_FALSE(restore_mana(10, nullptr));
}

TEST_F(player_effects_test, RaisingFrom18Slash95GainsAtLeastFourUpTo18Slash100) {
    // 18/95 gains the minimum of four to 18/99; from 18/99 the four stop at 18/100.
    struct row {
        int from, to;
    };
    // Values above 18 store 18/xx as 18 + xx, so 113 is 18/95, 117 is 18/99 and 118 is 18/100.
    for (const row r : {row{113, 117}, row{117, 118}, row{100, 103}}) {
        // Comparing the whole set demands that each possible result turns up within the 200 seeds
        // and that no other does.
        std::set<int> results;
        for (uint32_t seed = 1; seed <= 200; seed++) {
            rng_seed_table(seed);
            player->stat_now[STAT_DEX] = player->stat_perm[STAT_DEX] = static_cast<int16_t>(r.from);
            ASSERT_TRUE(raise_stat_value(STAT_DEX, 1));
            results.insert(player->stat_now[STAT_DEX]);
            ASSERT_EQ(player->stat_perm[STAT_DEX], player->stat_now[STAT_DEX]);
        }
        // From 100 the gap is 18. Draws of 0 and 1 give 3 and 4, both ending as a gain of 4, so
        // four draws leave just three results.
        if (r.from == 100) {
            // (118 - 100): 3 plus a draw of 0..3, at least 4.
            EXPECT_EQ(results, (std::set<int>{104, 105, 106}));
        } else {
            EXPECT_EQ(results, (std::set<int>{r.to}));
        }
    }
    // Below 18 one point, now and then two.
    std::set<int> low;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        rng_seed_table(seed);
        player->stat_now[STAT_DEX] = player->stat_perm[STAT_DEX] = 10;
        raise_stat_value(STAT_DEX, 1);
        low.insert(player->stat_now[STAT_DEX]);
    }
    EXPECT_EQ(low, (std::set<int>{11, 12}));
    // 118 is the ceiling for the current value: asking for three steps there still reports
    // failure.
    player->stat_now[STAT_DEX] = 118;
    EXPECT_FALSE(raise_stat_value(STAT_DEX, 3));
}

TEST_F(player_effects_test, LoweringFrom18Slash10StopsAt17Or18WhenItCrosses) {
    // From 18/10 (28): a step of 4d4 that falls below 18 ends on 18 for
    // one or two steps, on 17 for more; later steps take one each.
    struct row {
        int steps, lowest, highest;
    };
    // 4d4 takes 4 to 16. One step thus leaves at most 28 - 4 = 24, and two leave at most 20. The
    // lowest result for two steps is 18 on crossing, then one more point to 17; for four it is 17,
    // then three single points to 14.
    const row rows[] = {{1, 18, 24}, {2, 17, 20}, {4, 14, 17}};
    for (const row& r : rows) {
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 400; seed++) {
            rng_seed_table(seed);
            player->stat_now[STAT_STR] = player->stat_perm[STAT_STR] = 28;
            ASSERT_TRUE(lower_stat_value(STAT_STR, r.steps, false));
            seen.insert(player->stat_now[STAT_STR]);
            // A loss that is not permanent leaves the maximum alone, which is what lets the stat
            // be restored later.
            ASSERT_EQ(player->stat_perm[STAT_STR], 28);
        }
        // The lowest value must really occur, while the highest is only a bound: four ones on 4d4
        // come once in 256 rolls and may be absent from 400 seeds.
        EXPECT_EQ(*seen.begin(), r.lowest) << r.steps << " steps";
        EXPECT_LE(*seen.rbegin(), r.highest) << r.steps << " steps";
    }
    // A permanent loss takes the maximum down with the current value.
    player->stat_now[STAT_STR] = player->stat_perm[STAT_STR] = 10;
    EXPECT_TRUE(lower_stat_value(STAT_STR, 2, true));
    EXPECT_EQ(player->stat_now[STAT_STR], 8);
    EXPECT_EQ(player->stat_perm[STAT_STR], 8);
    player->stat_now[STAT_STR] = player->stat_perm[STAT_STR] = 4;
    // Five steps from 4 would pass below the floor, so both values stop at 3. From 3 a further
    // loss returns false.
    lower_stat_value(STAT_STR, 5, true);
    EXPECT_EQ(player->stat_now[STAT_STR], 3);
    EXPECT_EQ(player->stat_perm[STAT_STR], 3);
    EXPECT_FALSE(lower_stat_value(STAT_STR, 1, false));
}

TEST_F(player_effects_test, DecreasingAStatShowsTheRightTextAndType) {
    struct row {
        int stat;
        bool sustained, permanent;
        const char* message;
        const char* sustain;
        const char* text;
        int type;
    };
    // A null message selects the stat's own text. A permanent loss has its own wording and type,
    // and a sustained stat uses the sustain text if one is given. A type of -1 leaves the message
    // type unchecked.
    const row rows[] = {
        {STAT_WIS, false, false, nullptr, nullptr, "You feel very naive.", 148},
        {STAT_INT, false, false, "Your thoughts blur.", nullptr, "Your thoughts blur.", 148},
        {STAT_CON, false, true, nullptr, nullptr, "Your stamina is permanently reduced!", 212},
        {STAT_CHR, true, false, nullptr, nullptr, "You feel very ugly for a moment, but the feeling passes.", -1},
        {STAT_DEX, true, false, nullptr, "You stay nimble.", "You stay nimble.", -1},
    };
    for (const row& r : rows) {
        // Sustains are cleared for each row so that one row's protection does not shield the next.
        player->sustain_flags.fill(0);
        player->sustain_flags[static_cast<size_t>(r.stat)] = r.sustained;
        player->stat_now[r.stat] = player->stat_perm[r.stat] = 15;
        // The result is true for a sustained stat too, so a caller cannot learn from it whether a
        // point was lost.
        EXPECT_TRUE(decrease_stat(r.stat, 1, r.permanent, r.message, r.sustain));
        EXPECT_EQ(std::string(logged_message_text(0)), r.text);
        if (r.type >= 0) {
            EXPECT_EQ(last_type(), r.type);
        }
        EXPECT_EQ(player->stat_now[r.stat], r.sustained ? 15 : 14);
    }
}

TEST_F(player_effects_test, StatNumbersOutsideTheTableChangeNothing) {
    const auto now = player->stat_now;
    const int logged = logged_message_count();
    // Valid stats run from 0 to 5, so 6 is the first number past the end and -1 the last before
    // the start.
    for (int stat : {-1, 6, 99}) {
        EXPECT_FALSE(raise_stat_value(stat, 1));
        EXPECT_FALSE(lower_stat_value(stat, 1, true));
        EXPECT_FALSE(decrease_stat(stat, 1, true, nullptr, nullptr));
        EXPECT_FALSE(increase_stat(stat, 1, nullptr));
        EXPECT_FALSE(restore_stat_msg(stat, nullptr));
    }
    EXPECT_EQ(player->stat_now, now);
    // An unchanged log count shows that the refusal is silent as well as harmless.
    EXPECT_EQ(logged_message_count(), logged);
}

TEST_F(player_effects_test, IncreaseRestoreAndScramble) {
    player->stat_now[STAT_STR] = 12;
    player->stat_perm[STAT_STR] = 15;
    // Only strength is drained, so the newest message must be its own. The second call finds
    // nothing to restore and returns false.
    EXPECT_TRUE(restore_all_stats());
    EXPECT_EQ(player->stat_now[STAT_STR], 15);
    EXPECT_EQ(std::string(logged_message_text(0)), "You feel less weak.");
    EXPECT_FALSE(restore_all_stats());
    EXPECT_TRUE(increase_stat(STAT_STR, 1, nullptr));
    EXPECT_EQ(std::string(logged_message_text(0)), "Wow!  What bulging muscles!");
    // Six different values make the shuffle checkable: a value lost or copied twice would change
    // the multiset.
    for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = static_cast<int16_t>(5 + s);
    scramble_stats(3);
    std::multiset<int> values(player->stat_now.begin(), player->stat_now.end());
    EXPECT_EQ(values, (std::multiset<int>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(player->stat_now, player->stat_perm);  // each swap takes both values along
}

TEST_F(player_effects_test, FireOf90AgainstBothResistancesDeals10AndNeverWeakens) {
    // Index 2 is fire in the flag arrays, for resistance here and for immunity further down. The
    // flag and the counter together cut 90 to a ninth.
    player->resist_flags[2] = 1;
    player->counter_res_fire = 10;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        rng_seed_table(seed);
        player->hp_now = 1000;
        fire_damage_player(90, 0, "You are enveloped in flames!", "a fire test");
        ASSERT_EQ(player->hp_now, 990);
        ASSERT_EQ(player->stat_now[STAT_STR], 15);
    }
    // Without resistance it hurts in full and now and then weakens.
    player->resist_flags[2] = 0;
    player->counter_res_fire = 0;
    bool weakened = false;
    // The loop stops at the first weakening, yet every hit up to then must take the full 90,
    // leaving 910.
    for (uint32_t seed = 1; seed <= 300 && !weakened; seed++) {
        rng_seed_table(seed);
        player->hp_now = 1000;
        fire_damage_player(90, 0, nullptr, "a fire test");
        ASSERT_EQ(player->hp_now, 910);
        weakened = player->stat_now[STAT_STR] < 15;
    }
    EXPECT_TRUE(weakened);
    EXPECT_TRUE(said("The heat burns you badly; you are weakened!"));
    // Immunity takes it all.
    player->immunity_flags[2] = 1;
    player->hp_now = 1000;
    fire_damage_player(500, 0, nullptr, "a fire test");
    EXPECT_EQ(player->hp_now, 1000);
}

TEST_F(player_effects_test, AcidOnArmourCutsTheDamageAndTellsOfItAfterTheHit) {
    // Every armour slot holds armour: one time in two a piece takes the hit
    // and the damage falls to two thirds.
    player->sustain_flags[STAT_CHR] = 1;  // no stat loss in the log
    int hits = 0;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        rng_seed_table(seed);
        // All six pieces are rebuilt each round because a hit damages one, and wear from earlier
        // rounds would otherwise build up.
        for (int slot : {inventory_slot.body, inventory_slot.arm, inventory_slot.cloak, inventory_slot.hands,
                         inventory_slot.head, inventory_slot.feet}) {
            object_entry& o = wear(slot, tval.soft_armor);
            o.base_armor = 10;
            o.to_armor = 5;
        }
        player->hp_now = 1000;
        set_up_message_log();
        acid_damage_player(60, 0, "You are covered in acid!", "an acid test");
        const int taken = 1000 - player->hp_now;
        // Only two outcomes are allowed: the full 60, or 40 when armour took part of it. Two
        // pieces hit at once would show as a third value.
        ASSERT_TRUE(taken == 60 || taken == 40) << taken;
        if (taken == 40) {
            hits++;
            const std::vector<std::string> log = messages();
            // Exactly two lines, in this order: the hit is announced before the armour damage. A
            // stat loss message would break the count.
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0], "You are covered in acid!");
            EXPECT_NE(log[1].find("is damaged!"), std::string::npos) << log[1];
        }
    }
    // About 100 of 200 is expected. The seeds are fixed, so the count repeats from run to run and
    // the wide band only allows for a changed order of draws.
    EXPECT_GT(hits, 60);   // one time in two
    EXPECT_LT(hits, 140);
}

TEST_F(player_effects_test, ElectricityAbove30CanStun) {
    bool stunned = false;
    for (uint32_t seed = 1; seed <= 50 && !stunned; seed++) {
        rng_seed_table(seed);
        player->hp_now = 1000;
        player->counter_stun = 0;
        shock_damage_player(200, 0, nullptr, "a shock test");
        // 200 / 20 + 5 is exactly 15 with no remainder to round, so one value can be compared. The
        // counter is cleared before each shock so that stuns do not add up.
        stunned = player->counter_stun == 200 / 20 + 5;
    }
    EXPECT_TRUE(stunned);
    player->counter_stun = 0;
    for (uint32_t seed = 1; seed <= 50; seed++) {
        rng_seed_table(seed);
        player->hp_now = 1000;
        // 30 itself must not stun. The counter is not cleared in this loop, so a single stun from
        // any seed would show in the check after it.
        shock_damage_player(30, 0, nullptr, "a shock test");
    }
    EXPECT_EQ(player->counter_stun, 0);
}

TEST_F(player_effects_test, ElementAndDrainQuotientsRoundAtRandom) {
    // The hook is a plain function pointer, so its lambda cannot capture anything; the list has to
    // be static to be reachable from it.
    static std::vector<int> chances;
    int (*const saved_hook)(bool (*)(const object_entry&), int, int) = projection_damage_carried_hook;
    projection_damage_carried_hook = [](bool (*)(const object_entry&), int chance, int) {
        chances.push_back(chance);
        return 0;
    };
    // Immune to fire: the object-damage percentage 105 / 15 + 4 = 11, then
    // 11 / 5 = 2.2.
    player->immunity_flags[2] = 1;
    for (int i = 0; i < 2000; i++) fire_damage_player(105, 0, nullptr, "a fire test");
    player->immunity_flags[2] = 0;
    // One entry per attack: immunity spares the player's hit points, but the attack on carried
    // objects is still made.
    ASSERT_EQ(chances.size(), 2000u);
    double sum = 0;
    for (int c : chances) {
        ASSERT_TRUE(c == 2 || c == 3) << c;
        sum += c;
    }
    // Rounding 2.2 at random gives 3 once in five and 2 otherwise. Plain truncation would average
    // 2.0 and fail here.
    EXPECT_NEAR(sum / 2000, 2.2, 0.05);
    // Lightning of 250 stuns by 250 / 20 + 5 = 17.5.
    std::vector<int> stuns;
    for (int i = 0; i < 2000; i++) {
        // Hit points are refilled each round because 2000 shocks of 250 would otherwise kill the
        // player.
        player->hp_now = player->hp_max = 30000;
        player->counter_stun = 0;
        shock_damage_player(250, 0, nullptr, "a shock test");
        // Shocks that do not stun are left out, since their zeros would pull the average below
        // 17.5.
        if (player->counter_stun) stuns.push_back(player->counter_stun);
    }
    projection_damage_carried_hook = saved_hook;
    ASSERT_GT(stuns.size(), 1000u);
    sum = 0;
    for (int st : stuns) {
        ASSERT_TRUE(st == 17 || st == 18) << st;
        sum += st;
    }
    EXPECT_NEAR(sum / static_cast<double>(stuns.size()), 17.5, 0.05);
    player->counter_stun = 0;
    // Draining charges at power 50 multiplies by 50 / 20 + 2 = 4.5.
    player->ability_save = 0;
    object_entry& w = wear(0, tval.wand);
    // This is a reference into the shared table of kinds, so the change affects every wand of the
    // kind until the old value is put back.
    int16_t& kind_pval = object_kind_list[w.k_idx].pval;
    const int16_t saved = kind_pval;
    kind_pval = 3;
    int drains = 0;
    sum = 0;
    for (int i = 0; i < 2000; i++) {
        // The charges are refilled each round, since a successful drain takes 3 of them and the
        // energy depends on what is left.
        w.pval1 = 10;
        const int energy = drain_pack_charges(50);
        if (!energy) continue;
        // 10 - 3 leaves 7 charges, times a multiplier of 4 or 5, so energy is 28 or 35. Dividing
        // by 7 gives the multiplier back exactly.
        ASSERT_TRUE(energy == 4 * 7 || energy == 5 * 7) << energy;
        sum += energy / 7;
        drains++;
    }
    kind_pval = saved;
    ASSERT_GT(drains, 1000);
    EXPECT_NEAR(sum / drains, 4.5, 0.05);
}

TEST_F(player_effects_test, DiseaseOf30AgainstResistance5) {
    player->stat_table_index[STAT_CON] = 0;  // R = max(0 - 5 + 2, 5)
    // The power is passed by pointer because the routine also reports back through it: the full 30
    // here, cut down to 1 when the disease is shaken off below.
    int power = 30;
    disease_player(&power);
    EXPECT_EQ(power, 30);
    EXPECT_EQ(player->counter_diseased, 30);
    EXPECT_TRUE(said("You feel deathly ill!"));
    bool typed = false;
    // The whole log is walked because other messages may follow the one sought, so its age is not
    // known.
    for (int age = 0; age < logged_message_count(); age++)
        if (std::string(logged_message_text(age)) == "You feel deathly ill!") typed = message_type_of(age) == 211;
    EXPECT_TRUE(typed);
    // A sturdy constitution shakes a weak disease off.
    player->stat_table_index[STAT_CON] = 37;
    player->counter_vitality = 5;
    power = 4;
    // The counter still holds the first disease, so the test is that it does not change, not that
    // it is zero.
    const int counter = player->counter_diseased;
    disease_player(&power);
    EXPECT_EQ(std::string(logged_message_text(0)), "You shake off the disease.");
    EXPECT_EQ(last_type(), 214);
    EXPECT_EQ(power, 1);
    EXPECT_EQ(player->counter_diseased, counter);
}

TEST_F(player_effects_test, AnEmptyPackLosesNoCharges) {
    player->ability_save = 0;
    EXPECT_EQ(drain_pack_charges(50), 0);
    // A wand in the pack loses the kind's charges and gives energy by what is left.
    object_entry& w = wear(0, tval.wand);
    int16_t& kind_pval = object_kind_list[w.k_idx].pval;
    const int16_t saved = kind_pval;
    kind_pval = 3;
    int energy = 0;
    // A single try may drain nothing, so seeds are tried until one gives energy. The wand is
    // refilled before each, so 7 at the end means exactly one drain.
    for (uint32_t seed = 1; seed <= 20 && energy == 0; seed++) {
        rng_seed_table(seed);
        w.pval1 = 10;
        energy = drain_pack_charges(50);
    }
    kind_pval = saved;
    EXPECT_EQ(w.pval1, 7);
    // 50 / 20 rounds at random: a multiplier of 4 or 5.
    EXPECT_TRUE(energy == 4 * 7 || energy == 5 * 7) << energy;
    EXPECT_TRUE(said("Energy drains from your "));
    // A strong saving throw keeps every charge.
    player->ability_save = 200;
    w.pval1 = 10;
    EXPECT_EQ(drain_pack_charges(50), 0);
    EXPECT_EQ(w.pval1, 10);
}

TEST_F(player_effects_test, AnArtifactResistsDisenchantmentWithItsMessage) {
    object_entry& o = wear(inventory_slot.weapon, tval.sword);
    int resisted = 0, drained = 0;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        rng_seed_table(seed);
        // The bonuses are set afresh for each seed because a round that drains lowers them. A
        // to_armor of zero is there to show that disenchanting does not push a bonus below zero.
        o.artifact_idx = 1;
        o.to_skill = 9;
        o.to_deadliness = 9;
        o.to_armor = 0;
        set_up_message_log();
        // Retry until the draw picks the weapon slot.
        if (!magical_disenchant(40)) continue;
        const std::string text = logged_message_text(0);
        if (text.find("resists disenchantment!") != std::string::npos) {
            resisted++;
            EXPECT_EQ(o.to_skill, 9);
            EXPECT_NE(text.find(std::string("(") + slot_label(inventory_slot.weapon) + ")"), std::string::npos);
        } else {
            drained++;
            EXPECT_NE(text.find("was disenchanted!"), std::string::npos) << text;
            // A drained 9 loses one point or two.
            EXPECT_TRUE(o.to_skill == 8 || o.to_skill == 7);
            EXPECT_EQ(o.to_armor, 0);
        }
    }
    EXPECT_GT(resisted, 0);
    EXPECT_GT(drained, 0);
    EXPECT_GT(resisted, drained);  // two times in three
}

TEST_F(player_effects_test, LostMemoriesForgetWhatWasSensed) {
    object_entry& sensed = wear(inventory_slot.body, tval.soft_armor);
    // Both items are marked known; what differs is whether that rests on sensing or on full
    // knowledge. Only the fully known one keeps its mark.
    sensed.knowledge = object_knowledge.sensed | object_knowledge.known;
    sensed.feeling = 5;
    object_entry& full = wear(inventory_slot.head, tval.helm);
    full.knowledge = object_knowledge.fully_known | object_knowledge.known;
    EXPECT_TRUE(lose_memories("Your memories fade away."));
    EXPECT_EQ(sensed.knowledge & (object_knowledge.sensed | object_knowledge.known), 0);
    EXPECT_EQ(sensed.feeling, 0);
    EXPECT_NE(full.knowledge & object_knowledge.known, 0);
    EXPECT_TRUE(said("Your memories fade away."));
}

TEST_F(player_effects_test, TheEvilCurseAtPower255AlwaysEnds) {
    player->hp_max = 30000;
    // The main check is that each call returns at all. Hit points and the dead flag are reset so
    // that no round starts from a dying player.
    for (uint32_t seed = 1; seed <= 200; seed++) {
        rng_seed_table(seed);
        player->hp_now = 30000;
        player->dead = 0;
        player->counter_hero = 10;
        evil_curse(255);
        // Luck is not reset between seeds, so the limits are tested against the running result of
        // all the curses so far.
        ASSERT_GE(player->luck, 0);
        ASSERT_LE(player->luck, 100);
    }
    EXPECT_LT(player->luck, 100);
}

TEST_F(player_effects_test, ChargedAirTogglesExceptForAnIronmanStillPlaying) {
    // The first call starts the counter somewhere from 15 to 35 and the second ends it. In ironman
    // mode the call leaves it at 0.
    toggle_charged_air();
    EXPECT_GE(player->counter_charged_air, 15);
    EXPECT_LE(player->counter_charged_air, 35);
    toggle_charged_air();
    EXPECT_EQ(player->counter_charged_air, 0);
    player->character_mode = CHARACTER_MODE_IRONMAN;
    toggle_charged_air();
    EXPECT_EQ(player->counter_charged_air, 0);
    EXPECT_EQ(std::string(logged_message_text(0)), "Nothing happens.");
}

TEST_F(player_effects_test, PhasingThroughAWallStepsOutOnTheFarSide) {
    ASSERT_TRUE(make_level_from_picture({
        "############",
        "#@.##.#....#",
        "############",
    }));
    // Direction 6 is towards higher x. From x 1 the path crosses the floor at 2 and the wall at 3
    // and 4, and ends on the first open grid, 5.
    EXPECT_TRUE(phase_through_wall(6, false));
    EXPECT_EQ(player->pos_x, 5);
    EXPECT_TRUE(said("A passage opens, and you step through."));
    // Needing a wall, floor ahead is refused and nothing moves.
    swap_grid_occupants(player->pos_y, player->pos_x, 1, 1);
    // The grid next to the player, x 2, is floor. With true the wall must be adjacent, while the
    // first call accepted one farther off.
    EXPECT_FALSE(phase_through_wall(6, true));
    EXPECT_TRUE(said("There is no wall there!"));
    EXPECT_EQ(player->pos_x, 1);
    // Direction 5 is the middle of the keypad and leads nowhere, so the player stays put.
    EXPECT_FALSE(phase_through_wall(5, false));
    EXPECT_TRUE(said("You twist around."));
    // A monster in the way: stop before it.
    swap_grid_occupants(player->pos_y, player->pos_x, 1, 7);
    sturdy(1, 1, 9);
    // From x 7 towards the monster at 9 the player gets to 8. Being stopped early still counts as
    // success, because a step was made.
    EXPECT_TRUE(phase_through_wall(6, false));
    EXPECT_TRUE(said("A monster blocks your path."));
    EXPECT_EQ(player->pos_x, 8);
}
