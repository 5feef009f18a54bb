// The Druid's techniques that read or change the weather, Wither Foe, Chain
// Lightning's two forms, Ignite Blaze's fire, Create Athelas and the shapes.
#include "realm_fixture.h"

#include "core/random.h"
#include "magic/weather.h"
#include "objects/piles.h"
#include "state/char_tables.h"
#include "world/targets.h"

namespace {

class DruidSpells : public realm_spell_test {
protected:
    void SetUp() override {
        realm_spell_test::SetUp();
        lit_room(21, 41);
        realm_caster(3);
        player->weather = {0, 0, 0};
    }

    // One cast with the projections it fires counted.
    static spell_cast_context watched_cast(int index, const std::string& script = "") {
        observed_calls = 0;
        covered.clear();
        damage_by_distance.clear();
        return cast_case(index, script);
    }

    static void set_weather(int humidity, int wind, int temperature) {
        player->weather = {static_cast<int16_t>(humidity), static_cast<int16_t>(wind),
                           static_cast<int16_t>(temperature)};
    }
};

}  // namespace

TEST_F(DruidSpells, TheWeatherCanLeaveNothingOfASpell) {
    struct weather_case {
        int index;
        int humidity, wind, temperature;  // a weather that scales the spell to nothing
        const char* fizzle;
    };
    const weather_case cases[] = {
        {7, 0, 0, 7, "The ice melts in the heat!"},
        {18, 0, 7, 0, "The vapors blow away in the wind!"},
        {20, -7, 0, 0, "It is bone-dry; acid requires water!"},
        {22, 0, 0, 7, "The snow melts!"},
        {23, 0, 0, -7, "The fire is extinguished!"},
        {42, 0, 0, 7, "The heat cancels your attack!"},
        {43, 0, 0, -7, "The flames are extinguished!"},
        {44, 0, 7, 0, "The wind wafts the plague away!"},
        {45, 0, -7, 0, "The winds die away almost instantly!"},
        {46, -7, 0, 0, "It is bone-dry; acid needs water!"},
        {47, 7, 0, 0, "The lightning arcs away!"},
    };
    for (const weather_case& w : cases) {
        SCOPED_TRACE(w.index);
        sturdy(2, player->pos_y, player->pos_x + 3);
        set_weather(w.humidity, w.wind, w.temperature);
        set_up_message_log();
        EXPECT_FALSE(watched_cast(w.index, "6").cancelled) << "a fizzle still counts as done";
        EXPECT_TRUE(said(w.fizzle));
        EXPECT_EQ(observed_calls, 0);
        // In still, mild and comfortable weather the spell goes off whole.
        set_weather(0, 0, 0);
        set_up_message_log();
        watched_cast(w.index, "6");
        EXPECT_FALSE(said(w.fizzle));
        EXPECT_GT(observed_calls, 0);
        clear_monster_list();
    }
    // Lightning Spark is not scaled: a beam of 8d6 in a downpour.
    set_weather(7, 0, 0);
    watched_cast(0, "6");
    ASSERT_FALSE(damage_by_distance.empty());
    EXPECT_GE(damage_by_distance[0], 8);
    EXPECT_LE(damage_by_distance[0], 48);
}

TEST_F(DruidSpells, FrostBoltOnTheHottestDayCostsManaAndTheTurn) {
    give_book(0);
    set_weather(0, 0, 7);
    set_up_message_log();
    EXPECT_STREQ(cast("ah6"), "");
    EXPECT_TRUE(said("The ice melts in the heat!"));
    EXPECT_EQ(player->mana_now, 200 - 4);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(DruidSpells, ChainLightningIsAStormAtTheCasterAndABoltElsewhere) {
    // Open floor 20 grids around: the storm costs its most, 25.
    lit_room(41, 41);
    realm_caster(3);
    give_book(2);  // Chain Lightning is its seventh technique
    choose_grid_target(player->pos_y, player->pos_x);
    ASSERT_TRUE(target_is_valid());
    EXPECT_STREQ(cast("ag5"), "");
    EXPECT_EQ(player->mana_now, 200 - 25);
    player->command_energy = 0;
    EXPECT_STREQ(cast("ag6"), "");
    EXPECT_EQ(player->mana_now, 200 - 25 - 15);
}

TEST_F(DruidSpells, HoldWeatherSetsTheLockAnewAndItsFailureStirsTenTimes) {
    player->counter_weather_lock = 85;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rng_seed_table(seed);
        cast_case(35);
        EXPECT_GE(player->counter_weather_lock, 60);
        EXPECT_LE(player->counter_weather_lock, 90);
    }
    // The secondary cast: ten drifts of the weather, seen against ten made by hand.
    for (uint32_t seed = 1; seed <= 10; seed++) {
        SCOPED_TRACE(seed);
        set_weather(0, 0, 0);
        rng_index = 0;
        rng_seed_table(seed);
        for (int i = 0; i < 10; i++) weather_change(0, 0, 0);
        const auto by_hand = player->weather;
        const int32_t next = random_below(1000000);
        set_weather(0, 0, 0);
        rng_index = 0;
        rng_seed_table(seed);
        set_up_message_log();
        run_spell(SPELL_MODE_SECONDARY, 35);
        EXPECT_TRUE(said("The weather changes over and over again!"));
        EXPECT_EQ(player->weather, by_hand);
        EXPECT_EQ(random_below(1000000), next);
    }
    // A song's secondary cast is one drift.
    set_weather(0, 0, 0);
    rng_index = 0;
    rng_seed_table(3);
    weather_change(0, 0, 0);
    const auto once = player->weather;
    set_weather(0, 0, 0);
    rng_index = 0;
    rng_seed_table(3);
    set_up_message_log();
    run_spell(SPELL_MODE_SECONDARY, 36);
    EXPECT_TRUE(said("The weather changes unpredictably!"));
    EXPECT_EQ(player->weather, once);
    // Other techniques release nothing.
    set_up_message_log();
    run_spell(SPELL_MODE_SECONDARY, 7);
    EXPECT_EQ(logged_message_count(), 0);
}

TEST_F(DruidSpells, TheSongsSpeakOnlyWhenTheWeatherMoves) {
    struct song_case {
        int index;
        int axis, step;
        const char* text;
    };
    const song_case songs[] = {
        {36, 2, 1, "The air grows warmer."}, {37, 2, -1, "You feel the air grow cooler."},
        {38, 0, -1, "The air seems drier."}, {39, 0, 1, "The air seems damper."},
        {40, 1, 1, "You feel the wind pick up."}, {41, 1, -1, "You feel the wind die down."},
    };
    for (const song_case& s : songs) {
        SCOPED_TRACE(s.index);
        set_weather(0, 0, 0);
        set_up_message_log();
        EXPECT_FALSE(cast_case(s.index).cancelled);
        EXPECT_EQ(player->weather[static_cast<size_t>(s.axis)], s.step);
        EXPECT_TRUE(said(s.text));
        // At the end of the scale nothing moves and nothing is said.
        player->weather[static_cast<size_t>(s.axis)] = static_cast<int16_t>(7 * s.step);
        set_up_message_log();
        EXPECT_FALSE(cast_case(s.index).cancelled);
        EXPECT_FALSE(said(s.text));
    }
}

TEST_F(DruidSpells, ChangeWeatherForecastsOnlyAChange) {
    // Nature Lore 50 at depth 100: 100 - 100.
    realm_caster(3, 50);
    player->dungeon_level = 100;
    EXPECT_EQ(info(15), "accuracy 0%");
    // Every drift moves the weather unless all three targets are the weather
    // itself: seeds of both kinds, found by drifting by hand.
    int changed = 0, unchanged = 0;
    for (uint32_t seed = 1; seed <= 20000 && (changed < 3 || unchanged < 1); seed++) {
        set_weather(2, -3, 1);
        rng_index = 0;
        rng_seed_table(seed);
        const bool moves = weather_change(0, 0, 0);
        if (moves ? changed >= 3 : unchanged >= 1) continue;
        (moves ? changed : unchanged)++;
        SCOPED_TRACE(seed);
        set_weather(2, -3, 1);
        rng_index = 0;
        rng_seed_table(seed);
        set_up_message_log();
        EXPECT_FALSE(cast_case(15).cancelled) << "done either way";
        EXPECT_EQ(said("The weather has changed."), moves);
        EXPECT_EQ(said("The weather seems to be:"), moves);
    }
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(unchanged, 1);
}

TEST_F(DruidSpells, WitherFoeStopsWhenItKillsItsTarget) {
    const int py = player->pos_y, px = player->pos_x;
    // A sturdy foe: the bolt, then the hidden confusion and slowing.
    const int foe = sturdy(2, py, px + 3, 30000);
    choose_monster_target(foe);
    watched_cast(21, "5");
    EXPECT_EQ(observed_calls, 3);
    // A foe of 1 hit point dies of the bolt; nothing follows.
    clear_monster_list();
    const int weak = sturdy(2, py, px + 3, 1);
    choose_monster_target(weak);
    watched_cast(21, "5");
    EXPECT_EQ(observed_calls, 1);
    EXPECT_EQ(cave_monster_index[py][px + 3], 0);
    // Aimed in a direction, the two hidden bolts follow even after a kill.
    sturdy(2, py, px + 3, 1);
    watched_cast(21, "6");
    EXPECT_EQ(observed_calls, 3);
}

TEST_F(DruidSpells, IgniteBlazeRecordsItsDancingFire) {
    struct blaze_case {
        int wind, temperature;
        int interval_low, interval_high;
        int power;
    };
    // P/2 = 50; at temperature 7 the fire's factor 14 gives 100, whose rise is halved: 75.
    const blaze_case cases[] = {
        {-2, 0, 9, 9, 50}, {0, 0, 7, 7, 50}, {3, 0, 5, 6, 50}, {7, 7, 3, 4, 75}, {7, -7, 3, 4, 0},
    };
    for (const blaze_case& b : cases) {
        SCOPED_TRACE(b.wind);
        free_effect_list();
        allocate_effect_list();
        set_weather(0, b.wind, b.temperature);
        cast_case(14);
        const effect_record& e = effect_list[0];
        EXPECT_EQ(e.kind, EFFECT_DANCING_FIRE);
        EXPECT_EQ(e.projection, 10);
        EXPECT_EQ(e.y, player->pos_y);
        EXPECT_EQ(e.x, player->pos_x);
        EXPECT_EQ(e.source, 9);
        EXPECT_GE(e.interval, b.interval_low);
        EXPECT_LE(e.interval, b.interval_high);
        EXPECT_EQ(e.power, b.power);
        EXPECT_EQ(e.flags, 0x0d);
        EXPECT_EQ(e.lifetime, 75 / e.interval);
    }
    // A full table: done, with nothing made.
    for (int i = 0; i < size_limits.effects; i++) effect_list[i].kind = EFFECT_LINGERING_CLOUD;
    EXPECT_FALSE(cast_case(14).cancelled);
}

TEST_F(DruidSpells, CreateAthelasHandsOverAKnownCheapSprig) {
    ASSERT_GT(kind_index_of(80, 37), 0) << "the shipped objects hold the kind";
    for (object_entry& o : inventory) clear_object_entry(&o);
    player->pack_count = 0;
    cast_case(51);
    const object_entry& sprig = inventory[0];
    EXPECT_EQ(sprig.tval, 80);
    EXPECT_EQ(sprig.sval, 37);
    EXPECT_TRUE(object_is_known(sprig));
    EXPECT_TRUE(object_kind_list[sprig.k_idx].memory & object_memory.aware);
    EXPECT_EQ(sprig.price_percent, 20);
    // Without the kind nothing is made and nothing said.
    const int k = kind_index_of(80, 37);
    object_kind_list[k].sval = 99;
    for (object_entry& o : inventory) clear_object_entry(&o);
    player->pack_count = 0;
    set_up_message_log();
    EXPECT_FALSE(cast_case(51).cancelled);
    object_kind_list[k].sval = 37;
    EXPECT_EQ(inventory[0].k_idx, 0);
    EXPECT_EQ(logged_message_count(), 0);
}

TEST_F(DruidSpells, TimedAndHealingTechniques) {
    // Purge Poison: the poison goes, the resistance comes for P/4..P/2, then 1..P/4 more.
    player->counter_poisoned = 30;
    cast_case(11);
    EXPECT_EQ(player->counter_poisoned, 0);
    const int first = player->counter_res_pois;
    EXPECT_GE(first, 25);
    EXPECT_LE(first, 50);
    EXPECT_EQ(info(11), "dur 1-25 longer");
    cast_case(11);
    EXPECT_GE(player->counter_res_pois - first, 1);
    EXPECT_LE(player->counter_res_pois - first, 25);
    // Intervention of Yavanna: blessing up by 100..200, 500 hit points, the ills gone.
    player->counter_blessed = 10;
    player->counter_afraid = player->counter_poisoned = player->counter_stun = player->counter_cut = 20;
    player->hp_now = 100;
    cast_case(53);
    EXPECT_GE(player->counter_blessed, 110);
    EXPECT_LE(player->counter_blessed, 210);
    EXPECT_EQ(player->hp_now, 600);
    EXPECT_EQ(player->counter_afraid + player->counter_poisoned + player->counter_stun + player->counter_cut, 0);
    // Natural Vitality: 3/4 of the poison less 5, disease less 2, cuts less P/4.
    player->counter_poisoned = 40;
    player->counter_diseased = 10;
    player->counter_cut = 30;
    cast_case(25);
    EXPECT_EQ(player->counter_poisoned, 25);
    EXPECT_EQ(player->counter_diseased, 8);
    EXPECT_EQ(player->counter_cut, 5);
}

TEST_F(DruidSpells, TheShapesComeAfterTheMana) {
    const int shapes[][2] = {{16, SHAPE_GOAT},    {24, SHAPE_BEAR}, {30, SHAPE_MOUSE},  {31, SHAPE_HOUND},
                             {32, SHAPE_CHEETAH}, {33, SHAPE_LION}, {34, SHAPE_DRAGON}, {52, SHAPE_ENT}};
    for (const auto& s : shapes) {
        player->shape = SHAPE_NORMAL;
        EXPECT_EQ(cast_case(s[0]).shape, s[1]) << s[0];
        EXPECT_EQ(player->shape, SHAPE_NORMAL) << "the frame takes the shape";
    }
    // Form of the Goat through the frame with exactly its 7 mana: charged
    // first, nothing is left to shrink and the caster does not faint.
    give_book(1);
    player->mana_now = 7;
    set_up_message_log();
    EXPECT_STREQ(cast("ag"), "");
    EXPECT_EQ(player->shape, SHAPE_GOAT);
    EXPECT_EQ(player->mana_now, 0);
    EXPECT_FALSE(said("You faint from the effort!"));
    EXPECT_TRUE(said("You assume the form of a goat."));
}
