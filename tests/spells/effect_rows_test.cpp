// What the rows of the effect routines do in mode 1: the edge cases of the
// food, potion, scroll and device tables.
#include "use_fixture.h"

#include "ui/screen.h"
#include "spells/device_effects.h"
#include "spells/one_shot_effects.h"
#include "world/effects.h"
#include "world/trap_list.h"

namespace {

// Each test builds an object from a type and sub type, sets what the player knows of its kind,
// queues the keys the effect may ask for, uses it once or many times and then checks the player,
// the log or the level. apply runs food, potions and scrolls and reports through two globals,
// while zap runs the devices and reports through a device_use. Both work on a copy, so one object
// can be used again and again, but memory held by the kind carries over from use to use. The last
// test resets the world itself before each kind it runs.
class EffectRowsTest : public use_test {
protected:
    void SetUp() override {
        use_test::SetUp();
        // Messages are compared word for word, as in "You zap a Rod of Illumination.", so names
        // must come out without a flavor.
        set_option(option_id::show_flavors, false);
    }
    // Mode 1 on a copy of the object, as the commands start it; whether it was noticed.
    static bool apply(object_entry o) {
        // Both globals are set before each use, or the last use's result would be read as this
        // one's. The object counts as used up unless a row clears the first, and as unnoticed
        // unless a row raises the second.
        use_consumes_object = 1;
        use_effect_noticed = 0;
        one_shot_object_effect(EFFECT_MODE_USE, &o);
        return use_effect_noticed != 0;
    }
    // Both answers start false, so a row that writes neither reads as unidentified and unused.
    struct device_use {
        bool identified = false, used = false;
    };
    static device_use zap(object_entry o, bool preset = false) {
        device_use u;
        device_object_effect(EFFECT_MODE_USE, &o, &u.identified, &u.used, preset);
        return u;
    }
};

TEST_F(EffectRowsTest, APotionOfMendingHealsMoreWhileItIsUnknown) {
    const object_entry potion = make(75, 34);
    for (const bool aware : {false, true}) {
        SCOPED_TRACE(aware ? "aware" : "unknown");
        // Set once for all 300 uses of the pass. If a use made the kind aware, later ones would
        // heal 2d10 and could fall below the 5 expected of an unknown potion.
        set_aware(potion, aware);
        int most = 0, least = 1000;
        for (int i = 0; i < 300; i++) {
            player->hp_now = 100;
            EXPECT_TRUE(apply(potion));
            most = std::max(most, player->hp_now - 100);
            least = std::min(least, player->hp_now - 100);
        }
        // 2d10 or 5d10: the unknown potion heals beyond what two dice can.
        EXPECT_GE(least, aware ? 2 : 5);
        // Two dice pass 15 in 15 of 100 rolls and five dice pass 30 in about a third, so 300 rolls
        // all but surely reach these marks.
        EXPECT_GT(most, aware ? 15 : 30);
        EXPECT_LE(most, aware ? 20 : 50);
    }
}

TEST_F(EffectRowsTest, APotionOfDeathUnknownLeavesThePlayerAliveAfterAShamDeath) {
    sound_mode = 3;
    const object_entry death = make(75, 23);
    ASSERT_FALSE(object_is_known(death));
    // The key that dismisses the tombstone must be queued before the potion is drunk.
    keys("x");
    player->hp_now = 700;
    EXPECT_TRUE(apply(death));
    EXPECT_EQ(player->hp_now, 0);
    EXPECT_FALSE(player->dead);
    EXPECT_STREQ(player->death_cause, "(alive and well)");
    EXPECT_EQ(music.front(), 106);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(dead_while_waiting.empty());
    for (int d : dead_while_waiting) EXPECT_EQ(d, 0) << "never dead while the tombstone waits for its key";
    EXPECT_EQ(screen_save_depth, 0) << "the screen was restored";
    EXPECT_EQ(last_message(), "You are, apparently, reserved for a different fate.");
    EXPECT_TRUE(heard(214));
    EXPECT_TRUE(said("A feeling of Death flows through your body."));
    for (int s = 0; s < STAT_COUNT; s++) EXPECT_EQ(player->stat_now[s], 3) << "every stat lowered, the maximum kept";
    EXPECT_EQ(player->stat_perm[0], 15);

    // Known, it kills.
    object_entry known = death;
    // Both kinds of knowledge are given here: the object itself is identified and its kind is made
    // aware.
    set_object_identified(&known);
    set_aware(known, true);
    player->hp_now = 700;
    apply(known);
    EXPECT_TRUE(player->dead);
    EXPECT_LT(player->hp_now, 0);
}

TEST_F(EffectRowsTest, AGoatEatsTheHarmfulMushroomsUnharmed) {
    player->shape = SHAPE_GOAT;
    player->hp_now = 500;
    // Set beforehand because logging raises this flag; otherwise it alone would make the two
    // records differ.
    player->pending_window |= pending_window.messages;  // the log line of every use
    for (const int s : {0, 1, 2, 3, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE(s);
        const player_record before = *player;
        EXPECT_FALSE(apply(make(80, s)));
        // Comparing the whole record catches a change in any field, not only in hit points or
        // stats.
        EXPECT_EQ(std::memcmp(&before, player, sizeof before), 0) << "nothing changed";
    }
    // Ruination still hurts a goat, but each stat falls 0 or 1 step only.
    for (int i = 0; i < 20; i++) {
        // Stats and hit points start afresh each time, so a loss is that of a single mushroom and
        // cannot add up over the 20 uses.
        for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = 15;
        player->hp_now = 500;
        EXPECT_TRUE(apply(make(80, 10)));
        EXPECT_LT(player->hp_now, 500);
        for (int s = 0; s < STAT_COUNT; s++) {
            EXPECT_GE(player->stat_now[s], 14);
            // The current value and the maximum must fall together, so the loss is not a mere
            // temporary drain.
            EXPECT_EQ(player->stat_perm[s], player->stat_now[s]);
        }
    }
    // In normal shape the same mushroom takes exactly one step from every stat, 15 to 14, which is
    // why one use is enough here.
    player->shape = SHAPE_NORMAL;
    for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = 15;
    apply(make(80, 10));
    for (int s = 0; s < STAT_COUNT; s++) EXPECT_EQ(player->stat_now[s], 14);
}

TEST_F(EffectRowsTest, FoodForTheWeakOnlyBelowTheThreshold) {
    // The threshold itself is outside: 999 gains 500 and ends at 1499, while 1000 stays as it is.
    for (const int32_t start : {999, 1000}) {
        player->nourishment = start;
        apply(make(80, 18));
        EXPECT_EQ(player->nourishment, start == 999 ? 1499 : 1000);
    }
}

TEST_F(EffectRowsTest, WaybreadAndFirewaterByRace) {
    struct row {
        int race, sub_type;
        int32_t start, nourishment;
    };
    // Gorged at 15000: the waybread's own value in the data is 0.
    for (const row r : {row{0, 34, 5000, 14950}, row{5, 34, 5000, 9999}, row{6, 38, 3000, 8999}}) {
        SCOPED_TRACE(testing::Message() << "race " << r.race << " food " << r.sub_type);
        player->race = static_cast<uint8_t>(r.race);
        player->nourishment = r.start;
        EXPECT_TRUE(apply(make(80, r.sub_type)));
        EXPECT_EQ(player->nourishment, r.nourishment);
    }
    // With both values at 0 the amounts above come from the rows alone. A value given to either
    // kind in the data fails here and explains the shifted totals.
    EXPECT_EQ(kind_of(make(80, 34)).pval, 0);
    EXPECT_EQ(kind_of(make(80, 38)).pval, 0);
    // A human keeps the firewater down two times in three.
    player->race = 0;
    int vomited = 0;
    for (int i = 0; i < 600; i++) {
        // A fresh log each round, since an old "You vomit it up!" would be counted again.
        set_up_message_log();
        player->nourishment = 5000;
        apply(make(80, 38));
        vomited += said("You vomit it up!");
        if (said("You vomit it up!")) {
            EXPECT_EQ(player->nourishment, 999);
        }
    }
    // One in three of 600 is 200, with a standard deviation of about 11.5, so 40 leaves some three
    // and a half deviations of room.
    EXPECT_NEAR(vomited, 200, 40);
}

TEST_F(EffectRowsTest, AGlyphScrollIsKeptWhenFourGlyphsStand) {
    for (int x = 1; x <= 4; x++) ASSERT_TRUE(place_glyph(1, x));
    ASSERT_EQ(glyph_count, 4);
    apply(make(70, 38));
    // apply set this to 1, so a 0 means the row itself kept the scroll.
    EXPECT_EQ(use_consumes_object, 0);
}

TEST_F(EffectRowsTest, SnaresAreNoticedOnceTheKindWasTried) {
    // A pocket with no room for traps.
    ASSERT_TRUE(make_level_from_picture({"#####", "#####", "##@##", "#####", "#####"}));
    recompute_view_and_light();
    object_entry snares = make(70, 7);
    EXPECT_FALSE(apply(snares));
    // The bit belongs to the kind, not to the object, so the copy made by apply sees it too.
    // Nothing else changes between the two uses.
    kind_of(snares).memory |= object_memory.tried;
    EXPECT_TRUE(apply(snares));
}

TEST_F(EffectRowsTest, ANoxiousCloudNeedsAFreeEffectSlot) {
    player->power = 100;  // 10 - 100 / 20 would be 5
    EXPECT_TRUE(apply(make(70, 42)));
    int slot = -1;
    for (int i = 0; i < size_limits.effects; i++)
        if (effect_list[i].kind) slot = i;
    // Without a cloud the slot is still -1, and the reference below would reach outside the list.
    ASSERT_GE(slot, 0);
    const effect_record& e = effect_list[slot];
    EXPECT_EQ(e.kind, EFFECT_LINGERING_CLOUD);
    EXPECT_EQ(e.projection, 12);
    EXPECT_EQ(e.y, player->pos_y);
    EXPECT_EQ(e.target_x, player->pos_x);
    EXPECT_EQ(e.source, 15);
    EXPECT_EQ(e.interval, 5);
    EXPECT_EQ(e.radius, 7);
    // Power and lifetime are drawn at random, so only their ranges can be checked.
    EXPECT_GE(e.power, 8);
    EXPECT_LE(e.power, 12);
    EXPECT_GE(e.lifetime, 12);
    EXPECT_LE(e.lifetime, 18);
    // 10 - 250 / 20 is 10 - 12 = -2, which is raised to 1.
    player->power = 250;  // the interval stays at least 1
    apply(make(70, 42));
    bool found = false;
    // The first cloud is still in the list with interval 5, so the new one is told apart by its
    // interval.
    for (int i = 0; i < size_limits.effects; i++) found = found || (effect_list[i].kind && effect_list[i].interval == 1);
    EXPECT_TRUE(found);
    // With every slot taken: nothing, not noticed, and still used up.
    for (int i = 0; i < size_limits.effects; i++) effect_list[i].kind = EFFECT_DANCING_FIRE;
    EXPECT_FALSE(apply(make(70, 42)));
    EXPECT_EQ(use_consumes_object, 1);
}

TEST_F(EffectRowsTest, ReturnStartsAndEndsTheCountdown) {
    player->character_mode = CHARACTER_MODE_NORMAL;
    apply(make(70, 11));
    EXPECT_GE(player->counter_charged_air, 15);
    EXPECT_LE(player->counter_charged_air, 35);
    // A second scroll finds the countdown running and stops it; it neither adds to it nor draws a
    // new one.
    apply(make(70, 11));
    EXPECT_EQ(player->counter_charged_air, 0);
}

TEST_F(EffectRowsTest, GlowingHandsAreSetOnce) {
    EXPECT_TRUE(apply(make(70, 36)));
    EXPECT_TRUE(player->melee_specials & melee_specials.confusing_blows);
    EXPECT_EQ(last_message(), "Your hands begin to glow.");
    // The blows are still charged from the first scroll, so the second changes nothing and goes
    // unnoticed.
    EXPECT_FALSE(apply(make(70, 36)));
}

TEST_F(EffectRowsTest, AnUnawareRodAsksForADirectionEvenWhenItsRowDoesNotAim) {
    const object_entry light = make(66, 4);
    keys("\\e");
    EXPECT_FALSE(zap(light).used) << "cancelled at the direction";
    set_aware(light, true);
    // The Escape is a trap: if the aware rod still asked for a direction, it would be cancelled as
    // before and used would be false.
    keys("\\e");
    const device_use u = zap(light);
    EXPECT_TRUE(u.used) << "no direction asked";
    EXPECT_TRUE(heard(157));
    EXPECT_TRUE(said("You zap a Rod of Illumination."));
}

TEST_F(EffectRowsTest, TheWandOfWondersFirstUseIdentifiesItself) {
    object_entry wonder = make(65, 23);
    // The first-use path depends on this bit of the kind, so it is cleared explicitly. The cast is
    // needed because ~ yields an int.
    kind_of(wonder).memory &= static_cast<uint8_t>(~object_memory.used);
    keys("4");  // at the wall: whatever it does, nothing may be seen
    const device_use u = zap(wonder);
    EXPECT_TRUE(u.identified);
    EXPECT_TRUE(u.used);
    EXPECT_TRUE(said("Wand of Wonder, do your thing, whatever it is that you might bring!"));
}

TEST_F(EffectRowsTest, FetchingWithoutAMonsterStaysUnidentified) {
    keys("6");
    const device_use u = zap(make(66, 17));
    // Used and identified are separate answers: the rod spends its use on an empty line but
    // teaches nothing.
    EXPECT_TRUE(u.used);
    EXPECT_FALSE(u.identified);
    EXPECT_EQ(player->monster_fetched, 0);
}

TEST_F(EffectRowsTest, PresetIdentifyDevicesDoNothing) {
    for (const object_entry& o : {make(55, 5), make(66, 2)}) {
        SCOPED_TRACE(int{o.tval});
        const device_use u = zap(o, true);
        EXPECT_FALSE(u.used);
    }
    // This shows that the refusal belongs to the two rows above and not to the preset flag.
    EXPECT_TRUE(zap(make(66, 4), true).used) << "a preset rod of another row";
}

}  // namespace

#include "game/invariants.h"

namespace {

// Every shipped kind of the six types used once, unknown and known, a
// monster standing in the line of fire: each leaves the game state sound.
TEST_F(EffectRowsTest, EveryShippedKindRunsSoundly) {
    // The switch is global, so it is turned back on at the end of the test.
    invariant_checks_border = false;
    std::vector<int> kinds;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        const int t = object_kind_list[k].tval;
        if (object_kind_list[k].name && (t == 55 || t == 65 || t == 66 || t == 70 || t == 75 || t == 80)) kinds.push_back(k);
    }
    // Pins the number of kinds, so a change in the data cannot quietly shrink the test. Two passes
    // make 476 uses.
    ASSERT_EQ(kinds.size(), 238u);
    for (const bool aware : {false, true}) {
        for (const int k : kinds) {
            object_entry o{};
            fill_object_from_kind(&o, k);
            SCOPED_TRACE(testing::Message() << int{o.tval} << ":" << int{o.sval} << (aware ? " aware" : ""));
            // Uses leave marks on the kinds, so the content is put back first and awareness set
            // after it; the other order could undo the awareness.
            restore_content();
            set_aware(o, aware);
            clear_monster_list();
            remove_all_objects();
            wipe_trap_list();
            wipe_effect_list();
            ASSERT_TRUE(make_level_from_picture({"###########", "#.........#", "#.........#", "#...@.....#",
                                                 "#.........#", "#.........#", "###########"}));
            for (int y = 0; y < level_height; y++)
                for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
            // The monster stands in the player's row, four grids east, where direction 6 sends a
            // bolt.
            sturdy(1, 3, 8);
            recompute_view_and_light();
            *player = player_record{};
            // The record was just emptied, so the position must be written again to match the @ at
            // row 3, column 4. The values below are likewise needed again.
            player->pos_y = 3;
            player->pos_x = 4;
            player->hp_max = player->hp_now = 1000;
            player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
            // Between the levels 2000 and 10000, so a meal or a loss starts from neither end of
            // the scale.
            player->nourishment = 5000;
            player->dungeon_level = player->deepest_level = 5;
            player->luck = 100;
            for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = 15;
            player->stat_table_index.fill(10);
            for (object_entry& i : inventory) i = object_entry{};
            // The count has to agree with the slots emptied just above.
            player->pack_count = 0;
            keys("6");  // a direction where one is asked; Escape at every other prompt
            // Types 70, 75 and 80 are the one-shot objects; 55, 65 and 66 are devices.
            if (o.tval >= 70) {
                apply(o);
            } else {
                zap(o);
            }
            char what[160] = "";
            EXPECT_TRUE(check_game_invariants(true, what, sizeof what)) << what;
        }
    }
    invariant_checks_border = true;
}

}  // namespace
