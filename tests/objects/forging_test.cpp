// Forging: the success chance, what the screens allow, investing and trying
// properties, the screens' keys, and the steps of a forge.

#include "crafting_fixture.h"

#include "core/random.h"
#include "objects/flag_info.h"
#include "objects/forge_screens.h"
#include "objects/forging.h"
#include "objects/object_prices.h"
#include "objects/random_artifacts.h"
#include "state/char_tables.h"
#include "objects/craft_menu.h"

namespace {

// Works on artifact slot 0 as the design in progress and on the global forge records, bonuses and
// pouch. Since those are shared, each test sets up the records and essences it relies on.
class ForgingTest : public crafting_test {
protected:
    void SetUp() override {
        crafting_test::SetUp();
        // Enough hit points to live through the explosions a failed forge can cause.
        player->hp_max = player->hp_now = 30000;
    }
    // A design of the kind in slot 0, as the forge starts it.
    static void design(int type, int sub_type) {
        // Emptied first, so no flag or bonus of an earlier design is left in the slot.
        artifact_list[0] = artifact_record{};
        artifact_list[0].tval = static_cast<uint8_t>(type);
        artifact_list[0].sval = static_cast<uint8_t>(sub_type);
    }
    // Finds the key that picks a kind in the menu by counting the offered kinds with lower
    // numbers. The limit has to be the one the forge itself works out, or the count and so the
    // letter would be off.
    static char label_of(int wanted, int type, int limit) {
        int i = 0;
        for (int k = 1; k < size_limits.object_kinds; k++) {
            if (!craft_kind_offered(k, type, false, limit)) continue;
            if (k == wanted) return label_alphabet_long[static_cast<size_t>(i)];
            i++;
        }
        // This failure does not stop the test; the '?' only gives the function something to
        // return.
        ADD_FAILURE() << "kind " << wanted << " is not offered";
        return '?';
    }
};

TEST_F(ForgingTest, TheSuccessChanceRisesFromTheCostToNinety) {
    struct row_of_table {
        int cost, spent, chance;
    };
    // c = 30, then c += (100 - c) / (min(cost, 8) + 2) for each essence beyond the cost.
    static constexpr row_of_table table[] = {
        {1, 0, 0},   {1, 1, 30},  {1, 2, 53},  {1, 3, 68},  {1, 4, 78}, {1, 5, 85},
        {1, 6, 90},  {1, 40, 90}, {2, 1, 0},   {2, 2, 30},  {2, 3, 47}, {2, 4, 60},
        {8, 7, 0},   {8, 8, 30},  {8, 9, 37},  {8, 10, 43}, {12, 13, 37}, {30, 29, 0},
    };
    // Division is whole: at cost 1 the chance goes 30, 30 + 70 / 3 = 53, 53 + 47 / 3 = 68, then
    // 78, 85 and 90, where it stops even with 40 essences. For cost 12 the divisor is held at 8 +
    // 2, so one essence more gives 30 + 70 / 10 = 37.
    for (const row_of_table& r : table) EXPECT_EQ(forge_success_chance(r.cost, r.spent), r.chance) << r.cost << " " << r.spent;
}

TEST_F(ForgingTest, WhatTheScreensAllow) {
    constexpr int DISARM = 14, SPEED = 12, BLOWS = 20, TUNNEL = 11, SHOTS = 21, MANA = 17;
    // The table's figures count on the budget covering at least a bonus of 1. Should the prices
    // change, this fails first and says why.
    ASSERT_LE(artifact_property_cost(SPEED, 1), 5000);
    ASSERT_LE(artifact_property_cost(DISARM, 1), 2500);
    struct row_of_table {
        const char* what;
        int type, property;
        int32_t budget;
        int allowed;
    };
    // The range is the adjusted top less the bottom, scaled by budget / 5000 and capped at the
    // property's own top. Disarming on gloves has 6 + 3 - 2 = 7: half the budget gives 2 + 3 = 5,
    // and the full one would give 9, held at 6. On boots 6 - 6 / 3 - 2 = 2 gives 3 and 4. For
    // plain flags the result is just 1 or 0, and 0 means the type or the budget rules the property
    // out.
    const row_of_table table[] = {
        // Disarming 2..6: gloves scale by top + 3, other armour by top - top / 3.
        {"disarming on gloves", 31, DISARM, 2500, 2 + 7 * 2500 / 5000},
        {"disarming on gloves, capped", 31, DISARM, 5000, 6},
        {"disarming on boots", 30, DISARM, 2500, 2 + 2 * 2500 / 5000},
        {"disarming on boots, more budget", 30, DISARM, 5000, 4},
        // Speed 3..10: + 4 on boots, - 3 elsewhere.
        {"speed on boots", 30, SPEED, 5000, 10},
        {"speed on boots, less budget", 30, SPEED, 2000, 3 + 11 * 2000 / 5000},
        {"speed on a shield", 34, SPEED, 5000, 3 + 4},
        {"mana on gloves", 31, MANA, 5000, 2 + (10 - 5 - 2)},
        {"mana on a helm", 32, MANA, 5000, 10},
        {"blows on a sword", 23, BLOWS, 5000, 3},
        {"blows on gloves", 31, BLOWS, 5000, 0},
        {"tunneling on a sword", 23, TUNNEL, 5000, 6},
        {"tunneling on boots", 30, TUNNEL, 5000, 0},
        {"shots on a bow", 26, SHOTS, 5000, 4},
        {"shots on a sword", 23, SHOTS, 5000, 0},
        {"strength on arrows", 17, 0, 5000, 0},
        {"slay evil on arrows", 17, 41, 5000, 1},
        {"slay evil on boots", 30, 41, 5000, 0},
        {"blessed on arrows", 17, 104, 5000, 0},
        {"blessed on a sword", 23, 104, 5000, 1},
        {"resist fire on boots", 30, 70, 5000, 1},
        {"resist fire on arrows", 17, 70, 5000, 0},
        {"resist fire beyond the budget", 30, 70, 399, 0},
    };
    for (const row_of_table& r : table) {
        // The type decides which properties are open, so the records are built anew for each row.
        reset_forge_records(r.type, r.budget);
        EXPECT_EQ(forge_records[static_cast<size_t>(r.property)].allowed, r.allowed) << r.what;
    }
    // A reset leaves the first bonus at 1 and the second at 0.
    EXPECT_EQ(forge_bonuses[0], 1);
    EXPECT_EQ(forge_bonuses[1], 0);
}

TEST_F(ForgingTest, TryingThePropertiesTakesTheEssencesInvested) {
    design(30, 2);
    reset_forge_records(30, 5000);
    hold(2, 2);   // FIRE
    hold(18, 6);  // BLESSING
    // Resist Fire with 3 essences invested, but the pouch holds only 2 now.
    forge_records[70].spent = 3;
    forge_records[70].budget_cost = artifact_property_cost(70, 0);
    int32_t budget = 5000;
    // Index and table are both set, so the two runs being compared start from the same state.
    rng_index = 0;
    rng_seed_table(11);
    apply_forge_records(0, &budget);
    // The next draw serves as a fingerprint: it matches the second run only if both used up the
    // same number of random values.
    const uint32_t after_skip = static_cast<uint32_t>(random_below(1 << 20));
    EXPECT_EQ(budget, 5000);
    EXPECT_EQ(player->essences[2], 2);
    EXPECT_EQ(artifact_list[0].flags2, 0u);
    // No roll either: the same draws as a property passed over.
    forge_records[70].budget_cost = 0;
    rng_index = 0;
    rng_seed_table(11);
    apply_forge_records(0, &budget);
    EXPECT_EQ(static_cast<uint32_t>(random_below(1 << 20)), after_skip);

    // Sustain Wisdom (BLESSING, cost 1) with 6: 90 %; taken whether it holds or not.
    reset_forge_records(30, 5000);
    // Set once before the loop: applying takes essences and budget but leaves the records as they
    // are, so each seed tries the same investment.
    forge_records[34].spent = 6;
    forge_records[34].budget_cost = artifact_property_cost(34, 0);
    int held = 0;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        rng_seed_table(seed);
        artifact_list[0].flags1 = 0;
        hold(18, 6);
        budget = 5000;
        apply_forge_records(0, &budget);
        // Essences are the price of the attempt and go either way; the budget below is charged
        // only when the property holds.
        EXPECT_EQ(player->essences[18], 0);
        const bool added = artifact_list[0].flags1 & property_bit(34);
        EXPECT_EQ(budget, added ? 5000 - artifact_property_cost(34, 0) : 5000);
        held += added;
    }
    // 90 of the 100 are expected. The bounds leave room for chance, yet tell 90 % from 78 % or
    // from certainty.
    EXPECT_GE(held, 80);
    EXPECT_LE(held, 97);
    // A budget below the cost stops the applying there.
    hold(18, 6);
    artifact_list[0].flags1 = 0;
    // One short of the price. The property is not even tried, so the pouch keeps its 6.
    budget = artifact_property_cost(34, 0) - 1;
    apply_forge_records(0, &budget);
    EXPECT_EQ(player->essences[18], 6);
    EXPECT_EQ(artifact_list[0].flags1, 0u);
}

TEST_F(ForgingTest, ABonusGoesToItsSlot) {
    design(31, 1);
    reset_forge_records(31, 5000);
    // A slot number is one more than its index here: slot 2 reads the 3, slot 1 the 1 and slot 3
    // the 0.
    forge_bonuses = {1, 3, 0};
    forge_records[0].slot = 2;  // Strength +3: 3 x 8 + 5 over 10 = 2 essences
    EXPECT_EQ(forge_requirement(0), 2);
    int added = 0;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rng_seed_table(seed);
        hold(8, 40);  // FORCE
        // Cleared for every seed, as a value left from an earlier success would hide a failure.
        artifact_list[0].pval2 = 0;
        artifact_list[0].pval2_flags = 0;
        // Far beyond the 2 required, which puts the chance at its ceiling of 90 %.
        forge_records[0].spent = 20;
        forge_records[0].budget_cost = artifact_property_cost(0, 3);
        int32_t budget = 5000;
        apply_forge_records(0, &budget);
        EXPECT_EQ(player->essences[8], 20);
        // A failed roll leaves the slot untouched and the budget whole, though the 20 essences are
        // gone already.
        if (artifact_list[0].pval2 == 0) {
            EXPECT_EQ(budget, 5000);
            continue;
        }
        added++;
        EXPECT_EQ(artifact_list[0].pval2, 3);
        EXPECT_EQ(artifact_list[0].pval2_flags, property_bit(0));
        // The Strength bit may stand in its own slot only; in slot 1 as well it would be granted
        // twice.
        EXPECT_EQ(artifact_list[0].pval1_flags, 0u);
        EXPECT_EQ(budget, 5000 - artifact_property_cost(0, 3));
    }
    EXPECT_GE(added, 14);  // 90 %
    // Without a bonus the requirement is 0; a small bonus needs 1.
    forge_records[0].slot = 3;
    EXPECT_EQ(forge_requirement(0), 0);
    forge_records[0].slot = 1;
    // Bonus 1 in slot 1: (1 x 8 + 5) / 10 = 1.
    EXPECT_EQ(forge_requirement(0), 1);
}

TEST_F(ForgingTest, TheColoursAndNamesOfTheScreens) {
    EXPECT_STREQ(essence_short_name(1), "Elec ");
    EXPECT_STREQ(essence_short_name(5), "Light");
    EXPECT_STREQ(essence_short_name(6), "Darkn");
    EXPECT_STREQ(essence_short_name(0), "Acid");
    reset_forge_records(30, 5000);
    // With no property chosen there is no cost to divide by, and the colour is the one for ample
    // budget.
    EXPECT_EQ(cost_ratio_colour(1000), 5);
    // With a total of 100 the ratio is budget / 10 in whole numbers. 300 gives 30, above 29, hence
    // colour 5; 299 gives 29, which is not above it, hence 13.
    forge_records[70].budget_cost = 100;
    // 10 x budget / 100 against 29, 21, 16, 12, 9 and 5.
    for (auto [budget, colour] : {std::pair{300, 5}, {299, 13}, {220, 13}, {219, 1}, {170, 1}, {169, 11},
                                  {130, 11}, {129, 3}, {100, 3}, {99, 4}, {50, 4}, {49, 8}})
        EXPECT_EQ(cost_ratio_colour(budget), colour) << budget;
    hold(2, 5);
    forge_records[70].spent = 2;
    forge_records[94].spent = 0;
    // Investing does not empty the pouch: what is left is the 5 held less the 2 set aside in the
    // records.
    EXPECT_EQ(essences_left_of_type(2), 3);
}

TEST_F(ForgingTest, TheScreensAndTheirKeys) {
    design(31, 1);
    hold(18, 3);  // BLESSING
    hold(8, 1);   // FORCE
    forge_budget_start = 5000;
    int32_t budget = 5000;
    // Screen 0: '+' twice on Sust Strength, '-' once; Tab to Resist, '<' and
    // '<' again to Bonuses (wrapping); '!' and '+' on Strength; '6' to the
    // right column, '6' onto slot 1, '+' raises it; Escape.
    keys("{dump}++-{dump}\\t{dump}<<{dump}!+{dump}66+{dump}\\e");
    // Escape returns false. The choices stay behind in the records, which lets the next checks
    // read them, but neither budget nor pouch has changed.
    EXPECT_FALSE(edit_forged_object(0, &budget));
    EXPECT_EQ(budget, 5000);
    EXPECT_EQ(forge_records[32].spent, 1);
    EXPECT_EQ(forge_records[0].slot, 1);
    EXPECT_EQ(forge_records[0].spent, 1);
    // '+' does different things by column: an essence for the property on the left, a higher bonus
    // on the right. Raising slot 1 from 1 to 2 must also reprice Strength, which uses that slot.
    EXPECT_EQ(forge_bonuses[0], 2);
    EXPECT_EQ(forge_records[0].budget_cost, artifact_property_cost(0, 2));
    EXPECT_EQ(player->essences[18], 3);  // nothing taken on Escape
    EXPECT_EQ(terminal_windows[0]->height, 25);

    // One picture per {dump} in the keys: d[0] untouched, d[1] after the essences, d[2] Resist,
    // d[3] Bonuses, d[4] after '!' and '+', d[5] after the raised bonus.
    const std::vector<std::string> d = dumped();
    ASSERT_GE(d.size(), 6u);
    EXPECT_EQ(row(d[0], 0), "Attribute               Cost   Spent    Attribute               Cost   Spent") << d[0];
    EXPECT_EQ(row(d[0], 1).substr(0, 13), "Sust Strength") << d[0];
    EXPECT_EQ(row(d[0], 1).substr(26, 10), " 1   Bless") << d[0];
    EXPECT_EQ(row(d[0], 16), std::string(35, ' ') + "Potential");
    EXPECT_EQ(row(d[0], 17), " Force:  1  Bless:  3") << d[0];
    EXPECT_EQ(row(d[0], 21), "Sustain/Slay  Resist  Qualities  Bonuses  '<' for previous, '>' for next screen");
    EXPECT_EQ(row(d[0], 23), "Qualities  <dir> to move, +/- to invest essences");
    EXPECT_EQ(row(d[0], 24), "           </> to change screens, '?' for help, Return to accept, ESC to cancel");
    // '+' twice then '-': one essence left invested, the pouch line shows 2 left.
    EXPECT_EQ(row(d[1], 1).substr(26, 8), " 1   : 1") << d[1];
    // Bless fell from 3 to 2 for the essence set aside, while the pouch itself still holds 3.
    EXPECT_EQ(row(d[1], 17), " Force:  1  Bless:  2") << d[1];
    EXPECT_EQ(row(d[2], 1).substr(0, 16), "Immunity to Acid") << d[2];
    // Bonuses.
    // Each value overwrites the blank after its label.
    EXPECT_EQ(row(d[3], 0).substr(14), "Bonus #1: 1         Bonus #2: 0         Bonus #3: 0") << d[3];
    EXPECT_EQ(row(d[3], 2), "Attribute              Bonus   Spent    Attribute              Bonus   Spent") << d[3];
    EXPECT_EQ(row(d[3], 3).substr(0, 8), "Strength") << d[3];
    // The two dashes mean that no slot is given to Strength yet.
    EXPECT_EQ(row(d[3], 3).substr(25, 2), "--") << d[3];
    EXPECT_EQ(row(d[3], 23), "Bonuses    <dir> to move, +/- to alter essences or bonuses, '!' to apply bonus");
    // '!' gave Strength slot 1 (bonus 1), '+' one essence.
    EXPECT_EQ(row(d[4], 3).substr(25, 9), " 1    : 1") << d[4];
    EXPECT_EQ(row(d[5], 0).substr(14, 11), "Bonus #1: 2") << d[5];
}

TEST_F(ForgingTest, AcceptingTriesTheChoices) {
    design(31, 1);
    hold(18, 10);
    forge_budget_start = 5000;
    int32_t budget = 5000;
    keys("++++++++\\r");
    // Unlike Escape, Return rolls for the choices at once and takes their essences.
    EXPECT_TRUE(edit_forged_object(0, &budget));
    // Sust Strength with 8 essences: 90 %.
    EXPECT_EQ(player->essences[18], 2);
    // The roll is not seeded here, so both outcomes are accepted as long as flag and budget agree.
    const bool added = artifact_list[0].flags1 & property_bit(32);
    EXPECT_EQ(budget, added ? 5000 - artifact_property_cost(32, 0) : 5000);
}

TEST_F(ForgingTest, TheStepsOfAForge) {
    // The mean of the skill and five quarters of the material's level, 75 x 5 / 4 = 93. The result
    // stays within 1 to 100: 120 would give 106, and 0 with level 1 would give 0.
    EXPECT_EQ(forge_level_limit(60, 75), (60 + 93) / 2);
    EXPECT_EQ(forge_level_limit(100, 75), 96);
    EXPECT_EQ(forge_level_limit(120, 75), 100);
    EXPECT_EQ(forge_level_limit(0, 1), 1);
    // The first figure is capped at 7000, so this is 86 x 80 - 500 = 6380. The next comes to 3500
    // x 3100 / 7000 = 1550, and the last would be negative and is held at 200.
    EXPECT_EQ(forge_budget(8000, 96, 10), 7000 * (86 * 80 - 500) / 7000);
    EXPECT_EQ(forge_budget(3500, 50, 5), 3500 * (45 * 80 - 500) / 7000);
    EXPECT_EQ(forge_budget(8000, 10, 15), 200);

    // Weights above 34 change with sub-types 5 and 6.
    EXPECT_EQ(forged_weight(100, 5), 75);
    EXPECT_EQ(forged_weight(100, 6), 125);
    EXPECT_EQ(forged_weight(100, 4), 100);
    EXPECT_EQ(forged_weight(34, 5), 34);
    // Not the 43 a plain quarter more would give.
    EXPECT_EQ(forged_weight(35, 6), 40);
    // A quarter more would pass the limit of a 16-bit signed number, so the weight stays at the
    // highest value.
    EXPECT_EQ(forged_weight(32767, 6), 32767);

    object_entry o = make(30, 2);
    o.flags2 = object_flags2.RES_FIRE | object_flags2.IM_COLD | object_flags2.RES_POIS;
    add_forged_ignore_flags(&o);
    // Resistance and immunity both protect the object itself from that element. Poison has no such
    // flag and adds nothing.
    EXPECT_EQ(o.flags2 & ARTIFACT_IGNORE_FLAGS, object_flags2.IGNORE_FIRE | object_flags2.IGNORE_COLD);

    // The weapon skills.
    skill(SKILL_THROWING, 30);
    skill(SKILL_ARCHERY_SLINGS, 30);
    // At equal skill the sling wins; throwing has to be strictly better to be used for shots.
    EXPECT_EQ(forge_weapon_skill(make(16, 2)), SKILL_ARCHERY_SLINGS);
    skill(SKILL_THROWING, 31);
    EXPECT_EQ(forge_weapon_skill(make(16, 2)), SKILL_THROWING);
    EXPECT_EQ(forge_weapon_skill(make(17, 2)), SKILL_ARCHERY_BOWS);
    EXPECT_EQ(forge_weapon_skill(make(27, 1)), SKILL_ARCHERY_XBOWS);
    EXPECT_EQ(forge_weapon_skill(make(25, 1)), SKILL_ARCHERY_SLINGS);
    EXPECT_EQ(forge_weapon_skill(make(23, 3)), SKILL_SWORDSMANSHIP);
    EXPECT_EQ(forge_weapon_skill(make(22, 4)), SKILL_JOUSTING);
    EXPECT_EQ(forge_weapon_skill(make(23, 1)), SKILL_THROWING);  // a dagger is thrown
    EXPECT_EQ(forge_weapon_skill(make(21, 1)), SKILL_CLUBBING);
    // Boots are no weapon, and -1 tells the caller that no skill applies.
    EXPECT_EQ(forge_weapon_skill(make(30, 1)), -1);

    // The design is copied, a light curse showing.
    artifact_list[0] = artifact_record{};
    artifact_list[0].pval2 = 3;
    artifact_list[0].pval2_flags = property_bit(12);
    artifact_list[0].to_armor = 7;
    artifact_list[0].dice_count = 2;
    artifact_list[0].dice_sides = 9;
    artifact_list[0].flags3 = object_flags3.LIGHT_CURSE;
    object_entry copy = make(23, 1);
    copy_forged_design(&copy, 0);
    EXPECT_EQ(copy.pval2, 3);
    EXPECT_EQ(copy.pval2_flags, property_bit(12));
    EXPECT_EQ(copy.to_armor, 7);
    EXPECT_EQ(copy.dice_count, 2);
    EXPECT_EQ(copy.dice_sides, 9);
    // Curse knowledge was not part of the design; the copying derives it from the light curse
    // flag.
    EXPECT_TRUE(copy.knowledge & object_knowledge.cursed);
}

TEST_F(ForgingTest, NoEarthquakeBelowFifteenHundred) {
    // A copy of every terrain grid, row by row. The comparison below has to walk in the same
    // order, as it keeps just one running index.
    std::vector<uint8_t> before;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) before.push_back(cave_feat[y][x]);
    const auto unchanged = [&] {
        size_t i = 0;
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++)
                if (cave_feat[y][x] != before[i++]) return false;
        return true;
    };
    for (uint32_t seed = 1; seed <= 50; seed++) {
        rng_seed_table(seed);
        // Refilled each time, since the damage of 50 explosions would add up.
        player->hp_now = player->hp_max = 30000;
        // The highest value below the limit, tried with 50 seeds because a quake at higher values
        // can be a matter of chance.
        forge_explosion("long sword", 1499);
        ASSERT_TRUE(unchanged()) << seed;
    }
    EXPECT_TRUE(said("Your long sword explodes violently!"));
    // Above 7500 it always follows.
    rng_seed_table(3);
    forge_explosion("long sword", 7501);
    // The quake is seen by its effect: at least one grid must have changed.
    EXPECT_FALSE(unchanged());
}

TEST_F(ForgingTest, EscapeOnTheScreensKeepsTheComponent) {
    skill(SKILL_WEAPONSMITHING, 60);
    skill(SKILL_SWORDSMANSHIP, 60);
    skill(SKILL_MAGICAL_INFUSION, 40);
    hold(18, 4);
    carry(make(5, 2, 1));  // steel, level 18: limit (60 + 22) / 2 = 41
    const int dagger = kind(23, 1);
    object_kind_list[dagger].memory |= object_memory.aware;
    const char label = label_of(dagger, 23, 41);
    // The first key takes the component, the second the dagger. Escape comes last, once the
    // property screens are open.
    keys(std::string("a") + label + "\\ry\\e");
    // Giving up there must undo the whole forge: the steel is back in its slot, the design is
    // emptied and no essence is spent.
    EXPECT_FALSE(forge_object(60, 23, "sword"));
    EXPECT_EQ(inventory[0].tval, 5);
    EXPECT_EQ(inventory[0].quantity, 1);
    EXPECT_EQ(artifact_list[0].tval, 0);
    EXPECT_EQ(artifact_list[0].flags1, 0u);
    EXPECT_EQ(player->essences[18], 4);
}

TEST_F(ForgingTest, AForgedSwordIsHandedOverFullyKnown) {
    skill(SKILL_WEAPONSMITHING, 60);
    carry(make(5, 3, 1));  // bright silver, level 30: limit (60 + 37) / 2 = 48
    const int dagger = kind(23, 1);
    object_kind_list[dagger].memory |= object_memory.aware;
    const char label = label_of(dagger, 23, 48);
    // No 'y' is sent here, unlike in the test before, which also had skill in Magical Infusion.
    keys(std::string("a") + label + "\\r\\e");
    rng_seed_table(5);
    EXPECT_TRUE(forge_object(60, 23, "sword"));
    // A dagger is a throwing weapon: Throwing 0 blends to 10, below the limit.
    EXPECT_TRUE(said("Your lack of skill in using this object makes it more difficult to forge..."));
    // The silver is used up whether the forge succeeds or explodes, so this is checked before the
    // outcome is known.
    EXPECT_EQ(inventory[0].tval == 5, false);
    EXPECT_EQ(artifact_list[0].tval, 0);
    // An explosion is a valid end too, and leaves no sword to look at.
    if (said("explodes violently")) return;
    // Searched by kind, because its slot in the pack is not fixed.
    const object_entry* sword = nullptr;
    for (const object_entry& o : inventory)
        if (o.k_idx == dagger) sword = &o;
    ASSERT_NE(sword, nullptr);
    // The 3 is the sub-type of the silver: the ego number follows the material.
    EXPECT_EQ(sword->ego_idx, 155 + 3);
    EXPECT_TRUE(sword->knowledge & object_knowledge.fully_known);
    EXPECT_TRUE(object_kind_list[dagger].memory & object_memory.aware);
    // Only sub-types 5 and 6 alter the weight, so a silver dagger weighs the same as the plain
    // kind.
    EXPECT_EQ(sword->weight, object_kind_list[dagger].weight);
}

}  // namespace
