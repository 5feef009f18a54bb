// Innate bonuses and shapes, hit points, spell points and regeneration,
// dodging and the perception check.
#include "player/innate.h"

#include "derived_fixture.h"

#include "core/random.h"
#include "player/dodging.h"
#include "player/perception.h"
#include "player/skills.h"
#include "player/vitals.h"

namespace {

using innate_test = derived_test;

// The second argument lets the shape count: the same Mouse gives -4 with it and 0 without.
TEST_F(innate_test, ShapesChangeDeviceTunnellingAndFlags) {
    // A Mouse with device 60 loses 60 / 15 = 4, which the pass multiplies by 5.
    player->shape = SHAPE_MOUSE;
    player->ability_device = 60;
    EXPECT_EQ(player_innate_bonus(object_pval_flags.DEVICE, true), -4);
    EXPECT_EQ(player_innate_bonus(object_pval_flags.DEVICE, false), 0);
    EXPECT_EQ(player_innate_bonus(object_pval_flags.STEALTH, true), 10);

    // A Giant of power 40 digs with +3 before wrestling adds its share.
    player->shape = SHAPE_NORMAL;
    player->race = 10;
    player->power = 40;
    // Wrestling is still 0 here, so the 3 is the Giant's own share; at 100 the skill adds another
    // 3.
    EXPECT_EQ(player_innate_bonus(object_pval_flags.TUNNEL, true), 3);
    skill(SKILL_WRESTLING, 100);
    EXPECT_EQ(player_innate_bonus(object_pval_flags.TUNNEL, true), 6);
}

// Recalculates first in the normal shape to show that the cloak really grants all three
// properties, then as an Ent, where the same cloak must no longer do so.
TEST_F(innate_test, EntLosesFireFromEverySourceButTheTimedResistance) {
    object_entry cloak = make(tval.cloak, 1, 1);
    cloak.flags2 = object_flags2.IM_FIRE | object_flags2.RES_FIRE;
    cloak.flags3 = object_flags3.FEATHER;
    wear(inventory_slot.cloak, cloak);
    player->counter_res_fire = 40;
    recalc();
    EXPECT_EQ(player->immunity_flags[2], 1);
    EXPECT_EQ(player->resist_flags[2], 1);
    EXPECT_EQ(player->falls_softly, 1);

    player->shape = SHAPE_ENT;
    // The record keeps the flags of the first pass until this one rebuilds them, so the zeros
    // below need the recalculation.
    recalc();
    EXPECT_EQ(player->immunity_flags[2], 0);
    EXPECT_EQ(player->resist_flags[2], 0);
    EXPECT_EQ(player->falls_softly, 0);
    EXPECT_EQ(player->resist_flags[3], 1);  // cold, from the shape
    EXPECT_EQ(player->resist_flags[5], 1);  // fear lies at its own place in the record
    // The timed resistance has a counter of its own, which the shape leaves alone.
    EXPECT_EQ(player->counter_res_fire, 40);
}

// Each call adds to the bonuses already in the record and clears nothing. The armour bonus is
// therefore 5 after the first call and 10 after the second, and it stays at 10 after the third,
// whose shape switch is off. Real use has to reset these fields before calling.
TEST_F(innate_test, BearToHitOnlyUnarmed) {
    player->shape = SHAPE_BEAR;
    uint32_t f1, f2, f3;
    wear(inventory_slot.weapon, make(tval.sword, 1, 1));
    shape_flags_and_bonuses(&f1, &f2, &f3, true, true);
    EXPECT_EQ(player->ability_melee, 0);
    EXPECT_EQ(player->armour_bonus, 5);
    EXPECT_EQ(player->known_armour_bonus, 5);
    EXPECT_FALSE(fighting_unarmed());

    // Emptying the slot is enough: fighting_unarmed sees it without a recalculation.
    clear_object_entry(&inventory[inventory_slot.weapon]);
    EXPECT_TRUE(fighting_unarmed());
    shape_flags_and_bonuses(&f1, &f2, &f3, true, true);
    EXPECT_EQ(player->ability_melee, 20);
    // Without the shape switch nothing is added.
    shape_flags_and_bonuses(&f1, &f2, &f3, false, true);
    EXPECT_EQ(player->armour_bonus, 10);
}

// The shape switch is off in both calls, so timed states and unarmed skill add their flags without
// it.
TEST_F(innate_test, TimedStatesAndUnarmedSkillAddFlags) {
    // Passed in without values; the function has to clear them before adding flags, or the checks
    // for absent bits would read garbage.
    uint32_t f1, f2, f3;
    skill(SKILL_KARATE, 92);
    player->counter_berserk = 51;
    player->counter_fire_brand = 3;
    player->melee_specials = melee_specials.holy_fury;
    shape_flags_and_bonuses(&f1, &f2, &f3, false, false);
    EXPECT_NE(f3 & object_flags3.FREE_ACT, 0u);
    EXPECT_NE(f2 & object_flags2.RES_SOUND, 0u);
    EXPECT_EQ(f2 & object_flags2.RES_CONFU, 0u);
    EXPECT_NE(f2 & object_flags2.RES_FEAR, 0u);
    EXPECT_NE(f1 & object_flags1.BRAND_FIRE, 0u);
    EXPECT_NE(f1 & object_flags1.SLAY_EVIL, 0u);
    // The edge is strict: 51 turns still give resistance to fear, 50 do not. The second call also
    // shows that flags from the first are not carried over.
    player->counter_berserk = 50;
    shape_flags_and_bonuses(&f1, &f2, &f3, false, false);
    EXPECT_EQ(f2 & object_flags2.RES_FEAR, 0u);
}

// With the oath of iron a bow gains a shot at skill 50, 80 and 100. With sorcery the first comes
// at 85. Without an oath a crossbow gains might at 95 but no shots.
TEST_F(innate_test, LauncherSkillBonusByOath) {
    wear(inventory_slot.bow, make(tval.bow, 1, 1));
    // Set by hand because no recalculation runs here to derive it from the bow.
    player->launcher_ammo_tval = tval.arrow;
    player->oath = oath_flags.iron;
    struct {
        int level, shots;
    } cases[] = {{49, 0}, {50, 1}, {79, 1}, {80, 2}, {99, 2}, {100, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        skill(SKILL_ARCHERY_BOWS, c.level);
        EXPECT_EQ(player_innate_bonus(object_pval_flags.SHOTS, true), c.shots);
    }
    EXPECT_EQ(launcher_skill_bonus(object_pval_flags.MIGHT, 100), 0);  // bows get no might
    player->oath = oath_flags.sorcery;
    // Called directly, the function takes the level as an argument and does not use the skill left
    // in the record.
    EXPECT_EQ(launcher_skill_bonus(object_pval_flags.SHOTS, 85), 1);
    EXPECT_EQ(launcher_skill_bonus(object_pval_flags.SHOTS, 84), 0);
    player->oath = 0;
    player->launcher_ammo_tval = tval.bolt;
    EXPECT_EQ(launcher_skill_bonus(object_pval_flags.MIGHT, 95), 1);
    EXPECT_EQ(launcher_skill_bonus(object_pval_flags.SHOTS, 100), 0);
    // With no ammunition type there is no launcher to favour, so even skill 100 gives nothing.
    player->launcher_ammo_tval = 0;
    EXPECT_EQ(launcher_skill_bonus(object_pval_flags.SHOTS, 100), 0);
    clear_object_entry(&inventory[inventory_slot.bow]);
    // The ammunition type alone is not enough either: the bow slot has to be filled.
    EXPECT_EQ(player_innate_bonus(object_pval_flags.SHOTS, true), 0);
}

using vitals_test = derived_test;

TEST_F(vitals_test, ArmourWeightAgainstTheRealmLimit) {
    player->realm = 1;  // Wizard: limit 250 with no Dodging
    // The realm is changed after SetUp bound the rows, so they must be bound again or the limit of
    // the former realm would apply.
    bind_player_table_rows();
    skill(SKILL_MAGICAL_POWER, 40);
    object_entry mail = make(tval.hard_armor, 1, 1);
    // The results fit a comparison in whole tens: 260 / 10 = 26 is above 250 / 10 = 25, while 259
    // / 10 is still 25.
    mail.weight = 260;
    wear(inventory_slot.body, mail);
    recalc(pending_update.bonuses | pending_update.mana);
    EXPECT_EQ(player->heavy_armour, 1);
    EXPECT_TRUE(logged("The weight of your armor encumbers your movement."));
    const int heavy_mana = player->mana_max;

    inventory[inventory_slot.body].weight = 259;
    // Asking for mana alone is enough to judge the weight again; the bonuses are not needed for
    // it.
    recalc(pending_update.mana);
    EXPECT_EQ(player->heavy_armour, 0);
    EXPECT_TRUE(logged("You feel able to move more freely."));
    // The penalty is (w - limit) x msp / (limit x 6): all of it at 1500 over.
    inventory[inventory_slot.body].weight = 1750;
    // 1750 - 250 = 1500, which equals 250 x 6, so the penalty takes all the mana. At 260 it was 10
    // / 1500 of it, which is why heavy_mana is still above 0.
    recalc(pending_update.mana);
    EXPECT_EQ(player->mana_max, 0);
    EXPECT_GT(heavy_mana, 0);

    // A second weapon in the shield slot is not armour; a shield is.
    inventory[inventory_slot.body].weight = 100;
    object_entry blade = make(tval.sword, 1, 1);
    // Counted as armour, it would make 100 + 300 = 400, well over the limit. The shield below has
    // the same weight and does count.
    blade.weight = 300;
    wear(inventory_slot.weapon, make(tval.sword, 1, 1));
    wear(inventory_slot.arm, blade);
    recalc(pending_update.bonuses | pending_update.mana);
    EXPECT_EQ(player->two_weapon, 1);
    EXPECT_EQ(player->heavy_armour, 0);
    object_entry shield = make(tval.shield, 1, 1);
    shield.weight = 300;
    wear(inventory_slot.arm, shield);
    recalc(pending_update.bonuses | pending_update.mana);
    EXPECT_EQ(player->heavy_armour, 1);

    // Quiet recalculations say nothing.
    inventory[inventory_slot.arm].weight = 1;
    // Quiet mode silences the message, not the result: at 100 + 1 the armour is light again and
    // the field changes, but the log does not grow.
    const size_t count = messages().size();
    quiet_recalculation = 1;
    recalc(pending_update.mana);
    EXPECT_EQ(player->heavy_armour, 0);
    EXPECT_EQ(messages().size(), count);
}

// Excess hit points are paid in only when the computed maximum differs from the stored one. The
// first call finds the same maximum and leaves both fields alone.
TEST_F(vitals_test, ExcessHealingWaitsForTheMaximumToChange) {
    recalc(pending_update.bonuses | pending_update.hitpoints);
    const int max = player->hp_max;
    ASSERT_GT(max, 0);
    player->hp_now = static_cast<int16_t>(max - 3);
    player->hp_excess = 5;
    compute_max_hitpoints();
    EXPECT_EQ(player->hp_excess, 5);
    EXPECT_EQ(player->hp_now, max - 3);

    // The maximum changes, so the excess is added: (max - 3) + 5 = max + 2, under the new cap of
    // max + 10.
    player->counter_hero = 10;  // +10 to the maximum
    player->pending_redraw = 0;
    compute_max_hitpoints();
    EXPECT_EQ(player->hp_max, max + 10);
    EXPECT_EQ(player->hp_excess, 0);
    EXPECT_EQ(player->hp_now, max + 2);
    EXPECT_NE(player->pending_redraw & pending_redraw.hp, 0u);

    // The sum is held at the field's range, and a power outside 1..100 reads inside the table.
    player->hp_now = 32000;
    player->hp_excess = 32000;
    player->counter_hero = 0;
    player->power = 0;
    compute_max_hitpoints();
    EXPECT_EQ(player->hp_now, player->hp_max);
    player->power = 250;
    compute_max_hitpoints();
    EXPECT_GT(player->hp_max, 0);
}

TEST_F(vitals_test, RegenerationRates) {
    // A state to set up and the rate it should give. The lambdas capture nothing, so they fit a
    // plain function pointer; they reach the character through the global.
    struct regen_case {
        const char* what;
        void (*set)();
        int hp;
    };
    const regen_case cases[] = {
        {"fed", [] {}, 30},
        {"resting doubles", [] { player->rest_turns = 5; }, 60},
        {"starving regenerates nothing", [] {
             // 50 is below the lowest food level, 100. Starvation wins over regeneration, which
             // would otherwise raise the rate.
             player->nourishment = 50;
             player->regenerates = 1;
         }, 0},
        {"poison stops it", [] { player->counter_poisoned = 5; }, 0},
        {"vitality keeps it going", [] {
             player->counter_poisoned = 5;
             player->counter_vitality = 5;
         }, 60},
        {"a light stun takes its share", [] { player->counter_stun = 25; }, 15},
        {"the Black Breath halves", [] { player->black_breath_afflicted = 1; }, 15},
        {"troll shape", [] { player->shape = SHAPE_TROLL; }, 60},
        {"soul stealing without a drain timer", [] { player->gear_soulsteal = 1; }, 0},
    };
    // Each case starts from this copy, so the states do not pile up from one case to the next.
    const player_record start = *player;
    for (const regen_case& c : cases) {
        SCOPED_TRACE(c.what);
        *player = start;
        c.set();
        EXPECT_EQ(compute_hp_regen_rate(), c.hp);
        // The rate is both returned and stored, and the two must agree.
        EXPECT_EQ(player->hp_regen_rate, c.hp);
    }
    *player = start;
    EXPECT_EQ(regeneration_base(), 30);
    player->regenerates = 1;
    player->counter_clear_mind = 1;
    // The base is 30, regeneration adds half of it, 15, and the clear mind adds 30, which makes
    // 75.
    EXPECT_EQ(compute_mana_regen_rate(), 30 + 15 + 30);
    // Necromantic rage overrides the bonuses above, which are still set.
    player->counter_necro_rage = 31;
    EXPECT_EQ(compute_mana_regen_rate(), 0);
}

using dodging_test = derived_test;

TEST_F(dodging_test, DodgingValue) {
    // The expected values are for a scale of 150. Skill 60 and skill 100 both give 72 at dexterity
    // 18, so dexterity sets the limit there. Blindness is overcome at exactly 100, and paralysis
    // not even then.
    struct dodge_case {
        const char* what;
        int dodging, dex;
        void (*set)();
        int value;
    };
    const dodge_case cases[] = {
        {"no load, no shield, capped by dexterity", 60, 18, [] {}, 72},
        {"blind with Dodging 100 still dodges", 100, 18, [] { player->counter_blind = 1; }, 72},
        {"blind with Dodging 99", 99, 18, [] { player->counter_blind = 1; }, 0},
        {"paralysed", 100, 18, [] { player->counter_paralyzed = 1; }, 0},
        {"dexterity 6", 100, 6, [] {}, 0},
        {"hallucinating halves the skill", 40, 18, [] { player->counter_hallucinating = 1; }, 38},
    };
    for (const dodge_case& c : cases) {
        SCOPED_TRACE(c.what);
        const player_record start = *player;
        skill(SKILL_DODGING, c.dodging);
        player->stat_now[STAT_DEX] = static_cast<int16_t>(c.dex);
        // Runs before the timed state is set, so the state acts through dodge_skill_value itself
        // and not through a recalculated field.
        recalc();
        c.set();
        EXPECT_EQ(dodge_skill_value(150), c.value);
        *player = start;
    }
    // A shield and a load reduce it; the scale divides at the end.
    skill(SKILL_DODGING, 60);
    player->stat_now[STAT_DEX] = 18;
    recalc();
    // The same 72 at scale 100 instead of 150: 72 x 100 / 150 = 48.
    EXPECT_EQ(dodge_skill_value(100), 48);
    // In whole numbers, 1500 / 13 = 115 and 115 x 50 / 48 = 119, less 48 is 71. The weight is set
    // directly and no recalculation follows, so the figure stays as given.
    player->carried_weight = 1500;  // (1500 / 13) x 50 / 48 - 48 = 71: 29 % is left
    EXPECT_EQ(dodge_skill_value(150), 21);
    wear(inventory_slot.arm, make(tval.shield, 4, 1));  // 8 lb, counted (7 - 6) times: 22 % left
    EXPECT_EQ(dodge_skill_value(150), 16);
}

TEST_F(dodging_test, WaterCutsItToAThird) {
    // A level may already be present. The test allocates one only if there is none, and frees only
    // what it allocated.
    const bool own_level = cave_feat == nullptr;
    if (own_level) allocate_level_storage();
    skill(SKILL_DODGING, 60);
    player->stat_now[STAT_DEX] = 18;
    recalc();
    // Rows come first in the grid, so the index is y, then x. The dry value is 72, and a third of
    // that is 24.
    cave_feat[player->pos_y][player->pos_x] = 11;
    EXPECT_EQ(dodge_skill_value(150), 24);
    // Puts the square back, in case the level is shared with other tests.
    cave_feat[player->pos_y][player->pos_x] = 0;
    if (own_level) free_level_storage();
}

// The fixed seed makes the count repeatable. One in five of 10000 tries is 2000, with a standard
// deviation of 40, so the margin of 100 is 2.5 deviations.
TEST_F(dodging_test, PerceptionAtPowerTwentySucceedsOneTimeInFive) {
    skill(SKILL_PERCEPTION, 60);
    rng_seed_table(12345);
    int hits = 0;
    for (int i = 0; i < 10000; i++) hits += perception_chance(20, 30);
    EXPECT_NEAR(hits, 2000, 100);
    // The skill is 60, and a second argument of 61 or more is out of reach, even with a first
    // argument of 200.
    EXPECT_FALSE(perception_chance(200, 100));
    EXPECT_FALSE(perception_chance(200, 61));
}

}  // namespace
