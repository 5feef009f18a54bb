// The bonus pass, the light radius and the spell level on a character wearing
// objects made from the shipped kinds.
#include "player/recalculation.h"

#include "derived_fixture.h"

#include "objects/object_names.h"
#include "player/skills.h"

namespace {

using recalculation_test = derived_test;

// Builds a burning light without using a shipped kind. pval1 holds the fuel and has no flag, so it
// is not taken for a bonus; pval2 holds the light and is tied to LIGHT by pval2_flags. A sub_type
// of 0 is a torch and 1 a lantern, which matters once fuel runs low. The default of 5000 is well
// clear of that point, and callers change flags3 to get an unlit light or one that needs no fuel.
object_entry lit_light(int light, int fuel = 5000, int sub_type = 1) {
    object_entry o{};
    o.k_idx = 1;  // any kind: only the pvals and own flags are read
    o.tval = tval.light;
    o.sval = static_cast<uint8_t>(sub_type);
    o.pval1 = static_cast<int16_t>(fuel);
    o.pval2 = static_cast<int16_t>(light);
    o.pval2_flags = object_pval_flags.LIGHT;
    o.flags3 = object_flags3.LIT;
    o.quantity = 1;
    return o;
}

TEST_F(recalculation_test, UnarmedHasTwoBlowsAndNoWeightPenalty) {
    recalc();
    EXPECT_EQ(player->blows_per_round, 2);
    EXPECT_EQ(player->unarmed_active, 1);
    EXPECT_EQ(player->weapon_too_heavy, 0);
    EXPECT_EQ(player->pending_update, 0u);

    // Karate past the point where its bonus turns positive: (b + 10) x b / 10 more.
    const int before = player->ability_melee;
    skill(SKILL_KARATE, 80);  // skill_blend(8, -60, 20) = 4
    recalc();
    // The ordinary skill share is worked out by the same function the pass relies on, so only the
    // extra part is fixed here: (4 + 10) * 4 / 10 = 56 / 10 = 5 in whole numbers.
    const int plain = skill_blend_by_race(SKILL_KARATE, 5, 115);
    EXPECT_EQ(player->ability_melee, before + plain + (4 + 10) * 4 / 10);
}


TEST_F(recalculation_test, BurglaryHelpsOnlyALightWeapon) {
    // A Half-Troll wrestler of power 40 with Burglary 60 (40 once halved past
    // 20): a = min(50 + 40, 40) = 40, the cap skill_blend(16, 5, 35) = 17.
    player->race = 6;
    // Race and realm act through table rows bound to the player. After a change of either, the
    // rows are bound again before recalc, or the pass could still work from the old row.
    bind_player_table_rows();
    player->power = 40;
    player->unarmed_style = SKILL_WRESTLING;
    skill(SKILL_WRESTLING, 40);
    // Sets the level, recalculates and returns the melee ability. Comparing level 60 with level 0
    // leaves only what burglary adds. Each call sets its own level, so it does not matter which
    // side of a comparison runs first.
    const auto melee_with_burglary = [](int level) {
        skill(SKILL_BURGLARY, level);
        recalc();
        return static_cast<int>(player->ability_melee);
    };
    // Bare hands: v is 0 and burglary has nothing to add to.
    EXPECT_EQ(melee_with_burglary(60), melee_with_burglary(0));

    // A 1.2-pound dagger without Swordsmanship: v = min(25 - 12/5, 0) = 0,
    // then min(0 + (40 - 12) / 3, 17) = 9.
    const object_entry dagger = make(tval.sword, 1, 1);
    // Weights are in tenths of a pound. The 9 expected below is (40 - 12) / 3 rounded down, so a
    // changed dagger should stop the test here and not show up as a wrong bonus.
    ASSERT_EQ(dagger.weight, 12);
    wear(inventory_slot.weapon, dagger);
    EXPECT_EQ(melee_with_burglary(60), melee_with_burglary(0) + 9);
}
TEST_F(recalculation_test, HeavyWeaponGivesOneBlowAndFivePerPoundOver) {
    // STR 10 lifts 10 pounds well, STR 15 lifts 15: a 15-pound sword is 5 over.
    const object_entry sword = make(tval.sword, 8, 1);  // Broad Sword, 15 lb
    ASSERT_EQ(sword.weight, 150);
    // The strong character goes first to give a melee value for the same sword without the
    // penalty.
    player->stat_now[STAT_STR] = 15;
    wear(inventory_slot.weapon, sword);
    recalc();
    ASSERT_EQ(player->weapon_too_heavy, 0);
    const int melee_strong = player->ability_melee;

    player->stat_now[STAT_STR] = 10;
    recalc();
    EXPECT_EQ(player->weapon_too_heavy, 1);
    EXPECT_EQ(player->blows_per_round, 1);
    // 5 pounds over at 5 points each make 25. The comparison holds because STR 10 and STR 15
    // otherwise give the same melee ability; other strengths might not.
    EXPECT_EQ(player->ability_melee, melee_strong - 25);
    EXPECT_TRUE(logged("You have trouble wielding such a heavy weapon."));

    // Taking the weapon off, as opposed to wielding a lighter one, has its own message, logged
    // when the flag falls back to 0.
    clear_object_entry(&inventory[inventory_slot.weapon]);
    recalc();
    EXPECT_EQ(player->weapon_too_heavy, 0);
    EXPECT_TRUE(logged("You feel relieved to put down your heavy weapon."));
}

TEST_F(recalculation_test, PriestWithUnblessedSwordIsHalvedAndDimmed) {
    player->realm = 2;
    bind_player_table_rows();
    player->stat_now.fill(18);
    wear(inventory_slot.weapon, make(tval.sword, 1, 1));  // Dagger
    wear(inventory_slot.light, lit_light(2));
    recalc(pending_update.bonuses | pending_update.light_radius);
    EXPECT_EQ(player->weapon_impious, 1);
    // The light of 2 loses 1 to the unblessed weapon, which is why light_radius is requested along
    // with the bonuses.
    EXPECT_EQ(player->light_radius, 1);
    EXPECT_TRUE(logged("You feel that you are wielding a weapon of impiety..."));
    const int impious = player->ability_melee;

    // Any blessed equipment lifts it; here the amulet slot.
    object_entry charm = make(tval.cloak, 1, 1);
    // Added to the cloak's own flags. The dagger itself stays unblessed, so the blessing has to be
    // found on another worn piece.
    charm.flags3 |= object_flags3.BLESSED;
    wear(inventory_slot.cloak, charm);
    recalc(pending_update.bonuses | pending_update.light_radius);
    EXPECT_EQ(player->weapon_impious, 0);
    EXPECT_EQ(player->light_radius, 2);
    // Compared by halving the full value and not by doubling the halved one, since halving rounds
    // down: 41 gives 20, and 20 doubled is only 40.
    EXPECT_EQ(impious, player->ability_melee / 2);
    EXPECT_TRUE(logged("You grip a sanctified weapon, and feel the Almighty smile upon you."));
}

TEST_F(recalculation_test, SecondWeaponWithNoBlowsIsAnnounced) {
    wear(inventory_slot.weapon, make(tval.sword, 1, 1));
    object_entry second = make(tval.sword, 1, 1);
    give_pval(second, object_pval_flags.BLOWS, -2);  // every table entry at this strength is 2
    wear(inventory_slot.arm, second);
    recalc();
    // The weapon on the arm still counts as a second weapon, even though its blows come to 2 - 2 =
    // 0.
    EXPECT_EQ(player->two_weapon, 1);
    EXPECT_EQ(player->blows_extra, 0);
    // The loss of blows belongs to the second weapon alone; the main hand keeps at least its 2.
    EXPECT_GE(player->blows_per_round, 2);
    EXPECT_TRUE(logged("You are unable to use your secondary weapon effectively."));
}

TEST_F(recalculation_test, TwoHandedWeaponPutsTheShieldOnTheBack) {
    player->stat_now.fill(18);
    const object_entry shield = make(tval.shield, 4, 1);  // Round Shield
    wear(inventory_slot.arm, shield);
    wear(inventory_slot.weapon, make(tval.sword, 2, 1));  // Stiletto
    recalc();
    EXPECT_EQ(player->shield_on_back, 0);
    // Taken with a one-handed weapon, so the shield still counts in full.
    const int base_in_hand = player->armour_base;

    wear(inventory_slot.weapon, make(tval.sword, 13, 1));  // Two-handed Sword
    recalc();
    EXPECT_EQ(player->shield_on_back, 1);
    // Only the shield's base armour may go missing, so both swords have to add the same base
    // armour for this difference to hold.
    EXPECT_EQ(player->armour_base, base_in_hand - shield.base_armor);
    EXPECT_TRUE(logged("You are carrying your shield on your back."));
}

TEST_F(recalculation_test, StatTableIndexAndRages) {
    // 18/100 with twelve steps up reaches 18/220 = 238: the last index.
    player->stat_now[STAT_STR] = 118;
    object_entry ring = make(tval.ring, 0, 1);
    ring.pval1 = 12;
    ring.pval1_flags = object_pval_flags.STR;
    wear(inventory_slot.left_ring, ring);
    recalc();
    EXPECT_EQ(player->stat_effective[STAT_STR], 238);
    EXPECT_EQ(player->stat_table_index[STAT_STR], 37);
    // The ring must come off and STR go back to 10, or its twelve steps would be part of the rage
    // sums below.
    clear_object_entry(&inventory[inventory_slot.left_ring]);
    player->stat_now[STAT_STR] = 10;

    // Each expected value starts from a stat of 10. The counters 51 and 50 stand on either side of
    // the point where the rage turns from a gain in STR into a loss, and DEX stays at 10 to show
    // it is not touched.
    struct {
        int berserk;
        int str, intel, dex;
    } cases[] = {
        {51, 18, 6, 10},  // +8 on STR (eight steps of 1 up to 18), -4 on INT, WIS, CHR
        {50, 6, 6, 10},   // ending: each loses min(50 / 10, 4)
        {20, 8, 8, 10},   // ending: each loses 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.berserk);
        player->counter_berserk = static_cast<int16_t>(c.berserk);
        recalc();
        EXPECT_EQ(player->stat_effective[STAT_STR], c.str);
        EXPECT_EQ(player->stat_effective[STAT_INT], c.intel);
        EXPECT_EQ(player->stat_effective[STAT_DEX], c.dex);
    }
    // A savefile stat below 3 still reads inside the tables.
    EXPECT_EQ(stat_table_index_for(1), 0);
    // The values fit an index of stat - 3 up to 18, then one more for each full 10 above it: 18
    // gives 15, 19 still gives 15, and 237 gives 15 + 219 / 10 = 36.
    EXPECT_EQ(stat_table_index_for(18), 15);
    EXPECT_EQ(stat_table_index_for(19), 15);
    EXPECT_EQ(stat_table_index_for(237), 36);
}

TEST_F(recalculation_test, GorgedAndSneakingSlowDown) {
    recalc();
    EXPECT_EQ(player->current_speed, 110);
    // Exactly the level in food_levels[0] already counts as gorged and costs 10 speed.
    player->nourishment = player->food_levels[0];
    recalc();
    EXPECT_EQ(player->current_speed, 100);
    EXPECT_NE(player->pending_redraw & pending_redraw.speed, 0u);
    player->sneaking = 1;
    recalc();
    // Sneaking takes 5 more on top of the 10 for being gorged: 110 - 10 - 5 = 95.
    EXPECT_EQ(player->current_speed, 95);
}

TEST_F(recalculation_test, NoiseFollowsStealth) {
    object_entry cloak = make(tval.cloak, 1, 1);
    cloak.pval1_flags = object_pval_flags.STEALTH;
    // Each point of stealth takes a fifth off the noise: 2000, 1600, 1280, 1024. A negative
    // stealth counts like 0. At 40 points the product would be below 1, so the 25 is a lower
    // limit.
    struct {
        int stealth;
        int noise;
    } cases[] = {{0, 2000}, {1, 1600}, {2, 1280}, {3, 1024}, {-3, 2000}, {40, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stealth);
        cloak.pval1 = static_cast<int16_t>(c.stealth);
        wear(inventory_slot.cloak, cloak);
        recalc();
        // Makes sure that the cloak is the only source of stealth, as the noise expected next
        // rests on it.
        ASSERT_EQ(player->ability_stealth, c.stealth);
        EXPECT_EQ(player->noise, c.noise);
    }
    // An unchanged positive stealth leaves the noise alone; a stealth of 0 always resets it.
    cloak.pval1 = 2;
    wear(inventory_slot.cloak, cloak);
    recalc();
    // A value the pass would never produce from a stealth of 2, planted to show whether the noise
    // was worked out again.
    player->noise = 777;
    recalc();
    EXPECT_EQ(player->noise, 777);
    cloak.pval1 = 0;
    wear(inventory_slot.cloak, cloak);
    recalc();
    player->noise = 777;
    recalc();
    EXPECT_EQ(player->noise, 2000);
}

TEST_F(recalculation_test, LaunchersWithNegativeMightStayAtZero) {
    object_entry sling = make(tval.sling, 1, 1);
    // Far more than the multiplier can lose, so without a limit at 0 it would turn negative.
    give_pval(sling, object_pval_flags.MIGHT, -9);
    wear(inventory_slot.bow, sling);
    recalc();
    EXPECT_EQ(player->launcher_ammo_tval, tval.shot);
    EXPECT_EQ(player->launcher_multiplier, 0);
    // Counted in half-shots, so 2 is one full shot a round.
    EXPECT_EQ(player->shots_per_round, 2);

    object_entry whirling = make(tval.sling, 29, 1);
    // 400 tenths are 40 pounds, set on this object only; the shipped kind keeps its weight.
    whirling.weight = 400;
    wear(inventory_slot.bow, whirling);
    player->stat_now[STAT_STR] = 3;  // too heavy: no extra shots, still six half-shots
    recalc();
    EXPECT_EQ(player->launcher_too_heavy, 1);
    EXPECT_EQ(player->shots_per_round, 6);
    EXPECT_TRUE(logged("You have trouble wielding such a heavy bow."));
}

TEST_F(recalculation_test, LightRadius) {
    // first goes into the light slot and second into the first quiver slot; an empty {} stands for
    // nothing worn there.
    struct light_case {
        const char* what;
        object_entry first, second;
        int radius;
    };
    object_entry dim = make(tval.cloak, 1, 1);
    dim.pval1 = -1;
    dim.pval1_flags = object_pval_flags.LIGHT;
    object_entry unlit = lit_light(3);
    unlit.flags3 = 0;
    // Asks for 9 with no fuel left, so one case covers both rules: NO_FUEL skips the fuel check,
    // and a single light is held to 5.
    object_entry bright = lit_light(9);
    bright.flags3 |= object_flags3.NO_FUEL;
    bright.pval1 = 0;
    const light_case cases[] = {
        {"largest of two, not the sum", lit_light(2), lit_light(3), 3},
        {"a torch low on fuel counts one less", lit_light(3, 1499, 0), {}, 2},
        {"a lantern low on fuel counts in full", lit_light(3, 1499, 1), {}, 3},
        {"a torch of 1 low on fuel counts 1", lit_light(1, 1499, 0), {}, 1},
        {"unlit", unlit, {}, 0},
        {"no fuel", lit_light(3, 0), {}, 0},
        {"no fuel needed, held within 5", bright, {}, 5},
    };
    for (const light_case& c : cases) {
        SCOPED_TRACE(c.what);
        wear(inventory_slot.light, c.first);
        // Wearing an empty entry also removes the second light left over from the case before.
        wear(inventory_slot.quiver_first, c.second);
        clear_object_entry(&inventory[inventory_slot.cloak]);
        recalc(pending_update.bonuses | pending_update.light_radius);
        EXPECT_EQ(player->light_radius, c.radius);
    }
    // A negative light is taken away in full.
    wear(inventory_slot.light, lit_light(2));
    wear(inventory_slot.quiver_first, lit_light(3));
    wear(inventory_slot.cloak, dim);
    game_in_progress = 0;  // keeps the view bits pending to be looked at
    recalc(pending_update.bonuses | pending_update.light_radius);
    game_in_progress = 1;
    // The larger light of 3 less the cloak's 1. Were the cloak only compared with the others as a
    // candidate for the largest, the radius would stay 3.
    EXPECT_EQ(player->light_radius, 2);
    EXPECT_NE(player->pending_update & pending_update.view, 0u);
    EXPECT_NE(player->pending_update & pending_update.monsters, 0u);
    // Drops the bits held back while no game was running, so that they are not carried out by the
    // next recalc.
    player->pending_update = 0;

    // Holy Alliance above 94 adds one; the unblessed penalty never goes below 0.
    clear_object_entry(&inventory[inventory_slot.cloak]);
    clear_object_entry(&inventory[inventory_slot.quiver_first]);
    skill(SKILL_HOLY_ALLIANCE, 95);
    recalc(pending_update.bonuses | pending_update.light_radius);
    EXPECT_EQ(player->light_radius, 3);
    // Taken back to 0, because its extra point would hide whether the penalty stops at 0.
    skill(SKILL_HOLY_ALLIANCE, 0);
    clear_object_entry(&inventory[inventory_slot.light]);
    player->realm = 2;
    bind_player_table_rows();
    wear(inventory_slot.weapon, make(tval.sword, 1, 1));
    recalc(pending_update.bonuses | pending_update.light_radius);
    EXPECT_EQ(player->unblessed_weapon_penalty, 1);
    // With no light worn the sum is 0 - 1, and it has to be held at 0.
    EXPECT_EQ(player->light_radius, 0);
}

TEST_F(recalculation_test, SpellStatAndConstitutionRedoTheirValuesInTheSameCall) {
    player->realm = 1;
    bind_player_table_rows();
    skill(SKILL_MAGICAL_POWER, 50);
    skill(SKILL_SPELLCASTING, 30);
    player->pending_update = pending_update.bonuses | pending_update.hitpoints | pending_update.mana | pending_update.spells;
    recalculate_player();
    const int mana = player->mana_max;
    const int hp = player->hp_max;
    // Without mana to begin with, a rise would prove little about the spell stat.
    ASSERT_GT(mana, 0);

    object_entry amulet = make(tval.ring, 0, 1);
    amulet.pval1 = 10;
    amulet.pval1_flags = object_pval_flags.INT | object_pval_flags.CON;
    wear(inventory_slot.neck, amulet);
    // Emptied so that the redraw bits checked below can come only from the second recalculation.
    player->pending_redraw = 0;
    // The higher INT and CON have to reach mana and hit points within this one call, leaving
    // nothing pending for another.
    recalc();
    EXPECT_GT(player->mana_max, mana);
    EXPECT_GT(player->hp_max, hp);
    // The spell level follows the Spellcasting skill of 30 and does not move with INT.
    EXPECT_EQ(player->spell_level, 30);
    EXPECT_NE(player->pending_redraw & pending_redraw.uncast, 0u);
    EXPECT_NE(player->pending_redraw & pending_redraw.mana, 0u);
    EXPECT_NE(player->pending_redraw & pending_redraw.hp, 0u);
    EXPECT_EQ(player->pending_update, 0u);
}

TEST_F(recalculation_test, SpellsAboveTheLevelAreForgottenOnce) {
    // A cast spell above the level (Acid Blast, level 36) is forgotten once,
    // with the realm's noun; one within it (Lightning Spark, level 1) and one
    // never cast (Wither Foe, level 39) are not.
    player->realm = 3;
    bind_player_table_rows();
    player->spell_state[0] = SPELL_STATE_CAST;
    player->spell_state[20] = SPELL_STATE_CAST;
    player->spell_state[21] = 0;
    skill(SKILL_SPELLCASTING, 30);
    recalc(pending_update.spells);
    EXPECT_EQ(player->spell_level, 30);
    EXPECT_EQ(player->spell_state[0] & SPELL_STATE_FORGOTTEN, 0);
    EXPECT_NE(player->spell_state[20] & SPELL_STATE_FORGOTTEN, 0);
    EXPECT_EQ(player->spell_state[21] & SPELL_STATE_FORGOTTEN, 0);
    EXPECT_TRUE(logged("You have forgotten the technique of Acid Blast."));
    // The forgotten mark is already set on the second pass, so that pass must add no message;
    // without the check the player would be told again at each recalculation.
    const size_t count = messages().size();
    recalc(pending_update.spells);
    EXPECT_EQ(messages().size(), count);
}

TEST_F(recalculation_test, UncastCountsNoEmptySlot) {
    player->realm = 1;
    bind_player_table_rows();
    // High enough that no spell of the book drops out because of its level.
    skill(SKILL_SPELLCASTING, 100);
    // The last book holds six spells and the empty slot after them.
    kind_record(kind(realm_table[1].book_tval, 6)).memory |= object_memory.seen;
    // Wrong on purpose: the pass has to count again to reach 6, and only a changed count asks for
    // the redraw. Counting the empty slot would give 7.
    player->spells_uncast = 9;
    recalc(pending_update.spells);
    EXPECT_EQ(player->spells_uncast, 6);
    EXPECT_NE(player->pending_redraw & pending_redraw.uncast, 0u);
}

TEST_F(recalculation_test, LateBitsWaitForAGame) {
    game_in_progress = 0;
    player->pending_update = pending_update.bonuses | pending_update.score;
    recalculate_player();
    // The bonuses are worked out even without a game, while the score bit is left standing for
    // later.
    EXPECT_EQ(player->pending_update, pending_update.score);
    // A realm outside a game returns right after the spell level.
    player->realm = 1;
    bind_player_table_rows();
    // Added with |= so that the score request from before is still there. The spells bit is then
    // cleared, but the early return comes before the score.
    player->pending_update |= pending_update.spells;
    recalculate_player();
    EXPECT_EQ(player->pending_update, pending_update.score);
    game_in_progress = 1;
    // Nothing is requested again here; the bit kept through both earlier calls is enough.
    recalculate_player();
    EXPECT_EQ(player->pending_update, 0u);
}

}  // namespace
