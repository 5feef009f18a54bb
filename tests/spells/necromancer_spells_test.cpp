// The Necromancer's rituals that hurt the caster, grow, feed on curses and
// light, and Invoke Spirits with its moods.
#include "realm_fixture.h"

#include <set>

#include "core/random.h"
#include "player/experience.h"
#include "spells/necromancer_spells.h"
#include "world/targets.h"

namespace {

class NecromancerSpells : public realm_spell_test {
protected:
    void SetUp() override {
        realm_spell_test::SetUp();
        lit_room(21, 41);
        realm_caster(4);
        player->dungeon_level = player->deepest_level = 10;
        race(5, "wraith", 'W', 5).kind_flags = monster_test_flags::UNDEAD;
        finish_races();
    }

    static spell_cast_context watched_cast(int index, const std::string& script = "") {
        observed_calls = 0;
        covered.clear();
        damage_by_distance.clear();
        return cast_case(index, script);
    }

    // Every worn and quivered slot empty.
    static void bare() {
        for (int slot = inventory_slot.weapon; slot <= inventory_slot.quiver_last; slot++)
            clear_object_entry(&inventory[static_cast<size_t>(slot)]);
    }
};

constexpr int POISON_RESIST = 4;

}  // namespace

TEST_F(NecromancerSpells, NoxiousFumesGrowAndTheCasterBreathesThem) {
    // P = 100: 5L + 8 + 10 up to level 5, then 48; the duration part stops at 9.
    const int expected[] = {18, 23, 28, 33, 38, 43, 48, 48, 48, 48, 48, 48};
    player->poison_cloud_level = player->poison_cloud_turns = 0;
    for (int cast = 0; cast < 12; cast++) {
        SCOPED_TRACE(cast);
        EXPECT_EQ(player->poison_cloud_level, cast);
        watched_cast(9);
        ASSERT_FALSE(damage_by_distance.empty());
        EXPECT_EQ(damage_by_distance[0], expected[cast]);
        EXPECT_EQ(covered_at(player->pos_y, player->pos_x), 0);
        EXPECT_EQ(player->poison_cloud_turns, std::min(2 * (cast + 1), 9));
    }
    // A level below 0 from a damaged record counts as none.
    player->poison_cloud_level = -4;
    player->poison_cloud_turns = 3;
    watched_cast(9);
    EXPECT_EQ(damage_by_distance[0], 18);
    EXPECT_EQ(player->poison_cloud_level, 1);
    EXPECT_EQ(player->poison_cloud_turns, 5);
}

TEST_F(NecromancerSpells, TheFumesPoisonTheCasterByHisResistances) {
    struct breath_case {
        bool permanent, temporary;
        int low, high;  // the poison gained at the raised level 6
    };
    // Level 5 raised to 6: none 1..12, one resistance 1..2, both nothing.
    const breath_case cases[] = {
        {false, false, 1, 12}, {true, false, 1, 2}, {false, true, 1, 2}, {true, true, 0, 0}};
    for (const breath_case& b : cases) {
        SCOPED_TRACE(testing::Message() << b.permanent << b.temporary);
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 200; seed++) {
            player->resist_flags[POISON_RESIST] = b.permanent;
            player->counter_res_pois = b.temporary ? 50 : 0;
            player->counter_poisoned = 0;
            player->poison_cloud_level = 5;
            player->poison_cloud_turns = 4;
            rng_seed_table(seed);
            cast_case(9);
            seen.insert(player->counter_poisoned);
        }
        EXPECT_EQ(*seen.begin(), b.low);
        EXPECT_EQ(*seen.rbegin(), b.high);
    }
}

TEST_F(NecromancerSpells, ThaumacurseFeedsOnWornCurses) {
    const uint32_t light = object_flags3.LIGHT_CURSE, heavy = object_flags3.HEAVY_CURSE;
    const uint32_t perma = object_flags3.PERMA_CURSE;
    // Cursed ammunition in the quiver is no focus.
    bare();
    wear(inventory_slot.quiver_first, 16, 0, light | heavy);
    set_up_message_log();
    EXPECT_FALSE(watched_cast(26).cancelled);
    EXPECT_TRUE(said("Your magic fails to find a focus ... and dissipates harmlessly."));
    EXPECT_EQ(observed_calls, 0);
    // c = 1: (100 + 125) x 6 x 10 / 100 = 135, radius 3.
    bare();
    wear(inventory_slot.left_ring, 45, 0, light);
    watched_cast(26);
    ASSERT_FALSE(damage_by_distance.empty());
    EXPECT_EQ(damage_by_distance[0], 135);
    // c = 4 (a light curse, a heavy one, a permanent heavy one counting twice):
    // 225 x 6 x 20 / 100 = 270, radius 5.
    bare();
    wear(inventory_slot.left_ring, 45, 0, light);
    wear(inventory_slot.right_ring, 45, 0, light | heavy);
    wear(inventory_slot.neck, 40, 0, heavy | perma);
    watched_cast(26);
    EXPECT_EQ(damage_by_distance[0], 270);
    int reach = 0;
    for (const projection_grid& g : covered)
        reach = std::max(reach, grid_distance(g.y, g.x, player->pos_y, player->pos_x));
    EXPECT_GT(reach, 3);
    EXPECT_LE(reach, 5);
    // Only light curses break, one time in three; every light-cursed object is sensed.
    int broken = 0;
    const int casts = 300;
    for (int i = 0; i < casts; i++) {
        bare();
        object_entry& plain = wear(inventory_slot.left_ring, 45, 0, light);
        object_entry& strong = wear(inventory_slot.right_ring, 45, 0, light | heavy);
        plain.knowledge = strong.knowledge = 0;
        cast_case(26);
        broken += !(plain.flags3 & light);
        EXPECT_TRUE(plain.knowledge & object_knowledge.sensed);
        EXPECT_TRUE(strong.flags3 & heavy);
        EXPECT_FALSE(strong.knowledge & object_knowledge.sensed);
    }
    EXPECT_GT(broken, casts / 3 - 30);
    EXPECT_LT(broken, casts / 3 + 30);
}

TEST_F(NecromancerSpells, TheRitualsThatHurtTheCaster) {
    struct hurt_case {
        int index;
        const char* text;
        int low, high;
        const char* aim;
    };
    const hurt_case cases[] = {
        {17, "Your life is drained.", 2, 6, "6"},
        {23, "Ouch!", 2, 12, ""},
        {39, "You are hit!", 6, 30, ""},
    };
    for (const hurt_case& h : cases) {
        SCOPED_TRACE(h.index);
        player->hp_now = 1000;
        set_up_message_log();
        cast_case(h.index, h.aim);
        EXPECT_TRUE(said(h.text));
        EXPECT_GE(1000 - player->hp_now, h.low);
        EXPECT_LE(1000 - player->hp_now, h.high);
        lit_room(21, 41);
    }
    // Killed by the claw's cost, the caster fires nothing.
    player->hp_now = 0;
    watched_cast(17, "6");
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(observed_calls, 0);
}

TEST_F(NecromancerSpells, DeathClawBecomesABeamWithBloodDominion) {
    // 11H - 200: H = 50 always a beam, H = 18 never.
    for (int skill : {100, 36}) {
        SCOPED_TRACE(skill);
        realm_caster(4, skill);
        for (uint32_t seed = 1; seed <= 10; seed++) {
            clear_monster_list();
            const int py = player->pos_y, px = player->pos_x;
            const int first = sturdy(2, py, px + 2), second = sturdy(2, py, px + 4);
            player->hp_now = 1000;
            rng_seed_table(seed);
            cast_case(17, "6");
            EXPECT_LT(monster_at_slot(first)->hit_points, 30000);
            EXPECT_EQ(monster_at_slot(second)->hit_points < 30000, skill == 100);
        }
    }
}

TEST_F(NecromancerSpells, RitualOfBloodTradesHitPointsForMana) {
    // At full mana the ritual spends the turn and takes nothing.
    give_book(5);
    EXPECT_STREQ(cast("af"), "");
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(player->hp_now, 1000);
    EXPECT_EQ(player->mana_now, 200);
    // 100 short: G = 75 hit points for R..75 = 22..75 mana.
    std::set<int> gains;
    for (uint32_t seed = 1; seed <= 600; seed++) {
        player->hp_now = 1000;
        player->mana_now = 100;
        rng_seed_table(seed);
        cast_case(46);
        EXPECT_EQ(player->hp_now, 925);
        gains.insert(player->mana_now - 100);
    }
    EXPECT_EQ(*gains.begin(), 22);
    EXPECT_EQ(*gains.rbegin(), 75);
    // Killed by the price, the caster gains nothing.
    player->hp_now = 10;
    player->mana_now = 100;
    cast_case(46);
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(player->mana_now, 100);
}

TEST_F(NecromancerSpells, CountersSetAddedAndReplaced) {
    // Necromantic Rage: 30..50, then 31..45 more while raging.
    cast_case(43);
    const int rage = player->counter_necro_rage;
    EXPECT_GE(rage, 30);
    EXPECT_LE(rage, 50);
    cast_case(43);
    EXPECT_GE(player->counter_necro_rage - rage, 31);
    EXPECT_LE(player->counter_necro_rage - rage, 45);
    // Lich Powers: one draw of P/2..P for all five, replacing longer counters.
    player->counter_haste = 500;
    cast_case(50);
    const int t = player->counter_haste;
    EXPECT_GE(t, 50);
    EXPECT_LE(t, 100);
    EXPECT_EQ(player->counter_invisible, t);
    EXPECT_EQ(player->invisible_power, 30);
    EXPECT_EQ(player->counter_res_cold, t);
    EXPECT_EQ(player->counter_res_pois, t);
    EXPECT_EQ(player->counter_eye_sensitive, t);
    // Sense Blood runs the timed infravision; Black Blessing speaks its own words.
    cast_case(2);
    EXPECT_GE(player->counter_infravision, 50);
    EXPECT_LE(player->counter_infravision, 75);
    set_up_message_log();
    cast_case(4);
    EXPECT_TRUE(said("You feel yourself grow stronger!"));
    EXPECT_GE(player->counter_blessed, 12);
    // Become Bat asks the frame for shape 11.
    EXPECT_EQ(cast_case(7).shape, SHAPE_BAT);
    // Mind over Body speaks only to the hurt or cut.
    player->hp_now = player->hp_max;
    player->counter_cut = 0;
    set_up_message_log();
    cast_case(41);
    EXPECT_FALSE(said("You force your body to heal."));
    player->hp_now = 500;
    cast_case(41);
    EXPECT_TRUE(said("You force your body to heal."));
    EXPECT_GE(player->hp_now, 600);
    EXPECT_LE(player->hp_now, 800);
}

TEST_F(NecromancerSpells, MistsOfDeathRenewTheirCloud) {
    set_up_message_log();
    cast_case(28);
    EXPECT_TRUE(said("You cast a cloud of death."));
    const effect_record& e = effect_list[0];
    EXPECT_EQ(e.kind, EFFECT_CLOUD_OF_DEATH);
    EXPECT_EQ(e.projection, 58);
    EXPECT_EQ(e.source, 9);
    EXPECT_EQ(e.interval, 0);
    EXPECT_EQ(e.power, 12);
    EXPECT_EQ(e.radius, 5);
    EXPECT_EQ(e.flags, effect_flags.player_is_caster);
    EXPECT_EQ(e.lifetime, 150);
    // Again: the same cloud, younger by P/2 + 20 (not below 0), wherever the caster stands.
    effect_list[0].age = 100;
    effect_list[0].flags |= effect_flags.started;
    player->pos_x++;
    set_up_message_log();
    cast_case(28);
    EXPECT_TRUE(said("You renew the cloud of death surrounding you."));
    EXPECT_EQ(effect_list[0].age, 30);
    EXPECT_EQ(effect_list[0].x, player->pos_x);
    EXPECT_TRUE(effect_list[0].flags & effect_flags.started);
    EXPECT_EQ(effect_list[1].kind, 0);
    cast_case(28);
    EXPECT_EQ(effect_list[0].age, 0);
}

TEST_F(NecromancerSpells, FeedOffLightTurnsTheLightIntoFood) {
    // A lit room of 5 x 5: 25 grids, 1250 food.
    lit_room(5, 5);
    player->nourishment = 1000;
    set_up_message_log();
    cast_case(24);
    EXPECT_TRUE(said("You suck in light to feed yourself."));
    EXPECT_EQ(player->nourishment, 2250);
    set_up_message_log();
    cast_case(24);
    EXPECT_TRUE(said("There was little or no light to feed on."));
    EXPECT_EQ(player->nourishment, 2250);
}

TEST_F(NecromancerSpells, TheSpiritsSeekTheNearestMonsterInLineOfFire) {
    picture({
        "###########################################",
        "#.........................................#",
        "#...@.....................................#",
        "#.........................................#",
        "#.....#####...............................#",
        "#.....#...#...............................#",
        "###########################################",
    });
    light_level();
    recompute_view_and_light();
    EXPECT_EQ(spirits_nearest_monster(), 0);
    const int py = player->pos_y, px = player->pos_x;
    const int walled = sturdy(1, 5, 7);  // behind a wall
    const int far = sturdy(1, py, px + 21);
    EXPECT_EQ(spirits_nearest_monster(), 0) << "one out of the line of fire, one 21 away";
    const int near = sturdy(1, py, px + 7);
    const int tie = sturdy(1, py + 1, px + 7);
    EXPECT_EQ(spirits_nearest_monster(), std::min(near, tie));
    monster_at_slot(std::min(near, tie))->hit_points = -1;
    EXPECT_EQ(spirits_nearest_monster(), std::max(near, tie)) << "the dead are passed over";
    (void)walled;
    (void)far;
}

TEST_F(NecromancerSpells, UnskilledSpiritsReachEveryBadOutcome) {
    // R = 0: the mood is 0..40. No monster in line of fire.
    realm_caster(4, 20);
    const char* outcomes[] = {
        "Oh no! Mouldering forms rise from the earth around you!",
        "Claws tear at your lifeforce!",
        "The spirits cast ",
        "An unnamable evil brushes against your mind...",
        "Your head is invaded by a horde of gibbering spectral voices...",
        "You hear cackling.",
        "Sepulchral voices chuckle. 'Soon you will join us, mortal.'",
        "The spirits are looking for doors to destroy...",
        "The spirits are looking for traps to destroy...",
        "You feel safe.",
    };
    std::vector<int> seen(std::size(outcomes));
    for (uint32_t seed = 1; seed <= 400; seed++) {
        clear_monster_list();
        player->hp_now = 1000;
        player->counter_afraid = player->counter_confused = 0;
        set_up_message_log();
        rng_seed_table(seed);
        cast_case(11);
        EXPECT_TRUE(said("You call on the power of the dead..."));
        EXPECT_FALSE(said("You feel a surge of eldritch force!"));
        EXPECT_FALSE(said("The spirits hurl")) << "nothing to hurl at";
        for (size_t k = 0; k < std::size(outcomes); k++) seen[k] += said(outcomes[k]);
    }
    for (size_t k = 0; k < std::size(outcomes); k++) EXPECT_GT(seen[k], 0) << outcomes[k];
}

TEST_F(NecromancerSpells, TheSpiritsTurnOnTheNearestAndGiveBackTheTarget) {
    // A monster target of 1 hit point and the nearest in line of fire: once
    // the spirits kill it, the player's target is its grid again.
    int struck = 0, restored = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        clear_monster_list();
        const int py = player->pos_y, px = player->pos_x;
        const int weak = sturdy(2, py, px + 3, 1);
        choose_monster_target(weak);
        set_up_message_log();
        rng_seed_table(seed);
        cast_case(11);
        if (!said("The spirits hurl") && !said("The spirits call down ")) continue;
        struck++;
        if (cave_monster_index[py][px + 3] != 0) continue;  // the blow missed or fell short
        restored++;
        EXPECT_EQ(player->target_kind, 1);
        EXPECT_EQ(player->target_monster, 0);
        EXPECT_EQ(player->target_y, py);
        EXPECT_EQ(player->target_x, px + 3);
    }
    EXPECT_GT(struck, 20);
    EXPECT_GT(restored, 10);
}
