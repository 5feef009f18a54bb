// The second half of world processing on prepared characters: lights
// burning down, recharging in the pack and on the level, harmful junk,
// murderous and cursed items, recall, the level feeling and the weather.

#include <gtest/gtest.h>

#include <string>

#include "game/play_loop.h"
#include "state/play_state.h"
#include "game/world_objects.h"
#include "magic/element_tests.h"
#include "magic/object_magic_fixture.h"
#include "world/generate.h"

namespace {

// The first argument of make() and kind(); the second picks the sub type within it.
constexpr int LIGHT = 39, ROD = 66, SWORD = 23, STAFF = 55, AMULET = 40, SCROLL = 70;

}  // namespace

// SetUp gives known values to the state the tests count on, so a tick changes little beyond what
// the test prepared. Turn 10 is not a thirtieth turn, so worn items and objects on the level do
// not recharge until a test moves the turn.
class world_objects_test : public object_magic_test {
protected:
    // The kind table is global and one test rewrites the rod's pval, so the value is kept here and
    // put back in TearDown for the tests that follow.
    int16_t saved_rod_pval = 0;
    int rod_kind = 0;

    void SetUp() override {
        object_magic_test::SetUp();
        turn = 10;
        player->dungeon_level = 5;
        player->deepest_level = 5;
        // The timer falls by one a tick. The longest test here runs 400 ticks, so 500 keeps it
        // above 0.
        player->weather_timer = 500;  // no weather drawn unless a test asks
        player->hp_max = player->hp_now = 1000;
        feeling_pending = 0;
        rod_kind = kind(ROD, 0);
        saved_rod_pval = object_kind_list[rod_kind].pval;
    }
    void TearDown() override {
        object_kind_list[rod_kind].pval = saved_rod_pval;
        object_magic_test::TearDown();
    }
    // Fuel is held in pval1, so it must fit an int16_t.
    static object_entry lit_light(int sub_type, int fuel) {
        object_entry o = make(LIGHT, sub_type);
        o.pval1 = static_cast<int16_t>(fuel);
        o.flags3 |= object_flags3.LIT;
        return o;
    }
    // Does not advance the turn itself: repeated ticks start from the turn the test has set. A
    // test of something that happens on thirtieth turns has to set turn first.
    static void tick(int times = 1) {
        for (int i = 0; i < times; i++) process_world_second_half();
    }
};

// The reference returned by wear() is to the worn item itself, so the test sets its fuel and reads
// the result through it. The message log is not cleared in between, so the expected counts are
// totals since the start.
TEST_F(world_objects_test, AWornTorchBurnsDown) {
    object_entry& torch = wear(inventory_slot.light, lit_light(0, 1500));
    tick();
    EXPECT_EQ(torch.pval1, 1499);
    EXPECT_EQ(count_said("Your torch fades."), 1);
    EXPECT_TRUE(player->pending_update & pending_update.light_radius);
    // Cleared so that the next check shows the second tick, from 1499 to 1498, leaves the light
    // radius alone.
    player->pending_update = 0;
    tick();
    EXPECT_EQ(count_said("Your torch fades."), 1);
    EXPECT_FALSE(player->pending_update & pending_update.light_radius);
    // Faint at multiples of ten below a hundred; out at nothing.
    torch.pval1 = 91;
    // 91 burns to 90, which is a multiple of ten.
    tick();
    EXPECT_EQ(count_said("Your light is growing faint."), 1);
    torch.pval1 = 1;
    tick();
    EXPECT_EQ(torch.pval1, 0);
    EXPECT_EQ(count_said("Your light has gone out!"), 1);
    // A blind player's light is held at 1.
    torch.pval1 = 1;
    player->counter_blind = 20;
    // Without blindness the first of these ticks would put the light out, as above. The count
    // stays at the 1 from that earlier burn-out.
    tick(3);
    EXPECT_EQ(torch.pval1, 1);
    EXPECT_EQ(count_said("Your light has gone out!"), 1);
    player->counter_blind = 0;
    // A lantern never "fades"; an unlit light keeps its fuel.
    object_entry& lantern = wear(inventory_slot.light, lit_light(1, 1500));
    // The lantern passes from 1500 to 1499, the same step at which the torch faded, and the count
    // must not grow.
    tick();
    EXPECT_EQ(count_said("Your torch fades."), 1);
    lantern.flags3 &= ~object_flags3.LIT;
    tick();
    EXPECT_EQ(lantern.pval1, 1499);
}

// One tick over three lights on the floor: fuel 1 burns to 0 and loses its LIT flag, the unlit one
// keeps 50, and the one with NO_FUEL stays lit at 3. The results are read from object_list through
// the returned indices, not from the local entries.
TEST_F(world_objects_test, FloorLightsBurnOut) {
    object_entry lit = lit_light(0, 1);
    object_entry unlit = lit_light(0, 50);
    unlit.flags3 &= ~object_flags3.LIT;
    object_entry endless = lit_light(0, 3);
    endless.flags3 |= object_flags3.NO_FUEL;
    const int a = pile_object_at_grid(1, 1, &lit);
    const int b = pile_object_at_grid(1, 2, &unlit);
    const int c = pile_object_at_grid(1, 3, &endless);
    tick();
    EXPECT_EQ(object_list[a].pval1, 0);
    EXPECT_FALSE(object_list[a].flags3 & object_flags3.LIT);
    EXPECT_EQ(object_list[b].pval1, 50);
    EXPECT_EQ(object_list[c].pval1, 3);
    EXPECT_TRUE(object_list[c].flags3 & object_flags3.LIT);
}

// A stack of rods shares one timeout, and a tick takes off one for each rod still charging. That
// number is the timeout divided by the kind's pval, rounded up: 250 / 100 gives 3, so 247 is left,
// and 200 / 100 gives 2, so 198 is left.
TEST_F(world_objects_test, RechargingInThePackAndOnTheLevel) {
    object_kind_list[rod_kind].pval = 100;
    object_entry rods = make(ROD, 0, 3);
    rods.timeout = 250;
    const int slot = carry(rods);
    tick();
    EXPECT_EQ(inventory[static_cast<size_t>(slot)].timeout, 247);  // all three charging
    inventory[static_cast<size_t>(slot)].timeout = 200;
    tick();
    EXPECT_EQ(inventory[static_cast<size_t>(slot)].timeout, 198);  // only two still charging
    object_kind_list[rod_kind].pval = 0;
    inventory[static_cast<size_t>(slot)].timeout = 40;
    tick();
    EXPECT_EQ(inventory[static_cast<size_t>(slot)].timeout, 0);  // no recharge time: cleared
    // Wearables count down on every thirtieth turn only; others every time.
    object_entry& sword = wear(inventory_slot.weapon, make(SWORD, 1));
    sword.timeout = 5;
    object_entry staff = make(STAFF, 0);
    staff.timeout = 5;
    const int s = carry(staff);
    // Turn 20 is no multiple of 30: the worn sword keeps 5 while the staff in the pack goes from 5
    // to 4. On turn 30 both go down.
    turn = 20;
    tick();
    EXPECT_EQ(sword.timeout, 5);
    EXPECT_EQ(inventory[static_cast<size_t>(s)].timeout, 4);
    turn = 30;
    tick();
    EXPECT_EQ(sword.timeout, 4);
    EXPECT_EQ(inventory[static_cast<size_t>(s)].timeout, 3);
    // On the level: only on every thirtieth turn, rods by the number charging.
    object_kind_list[rod_kind].pval = 100;
    // Two rods with 150 left at 100 a rod are both charging, so turn 60 takes 2 off, while turn 40
    // takes nothing.
    object_entry floor_rods = make(ROD, 0, 2);
    floor_rods.timeout = 150;
    const int f = pile_object_at_grid(1, 1, &floor_rods);
    turn = 40;
    tick();
    EXPECT_EQ(object_list[f].timeout, 150);
    turn = 60;
    tick();
    EXPECT_EQ(object_list[f].timeout, 148);
}

// The two stacks cover the singular and the plural message. The second inscription has other text
// before the "!!", so the mark must be found anywhere in the inscription and not only as the whole
// of it.
TEST_F(world_objects_test, ARechargedObjectInscribedWithTwoBangsTells) {
    object_entry one = make(ROD, 0);
    set_kind_recognised(&one);
    one.timeout = 1;
    one.inscription = intern_quark("!!");
    carry(one);
    tick();
    EXPECT_EQ(last_message(), "Your Rod of Trap Finding is recharged.");
    object_entry two = make(ROD, 0, 2);
    two.timeout = 1;
    two.inscription = intern_quark("@z!!");
    // An empty log makes sure that last_message() cannot return the text of the first rod.
    set_up_message_log();
    // The first rod is taken out so that the new stack stands alone in the pack. pack_count has to
    // be reset together with the slots.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    carry(two);
    tick();
    EXPECT_EQ(last_message(), "Your Rods of Trap Finding are recharged.");
    // Without the inscription: nothing.
    set_up_message_log();
    // The pack was emptied before the stack was carried, so the rods lie in slot 0.
    inventory[0].timeout = 1;
    inventory[0].inscription = 0;
    tick();
    EXPECT_EQ(logged_message_count(), 0);
}

// Two cursed stacks share the same harm, fire. It must strike once in the tick and not once for
// each stack, yet both stacks must become known by it.
TEST_F(world_objects_test, HarmfulJunkHarmsOncePerHarm) {
    for (int i = 0; i < 2; i++) {
        object_entry b = make(tval.junk, 4);
        b.flags2 |= object_flags2.RES_FIRE | object_flags2.IGNORE_FIRE;
        b.flags3 |= object_flags3.LIGHT_CURSE;
        // Different inscriptions keep the two otherwise equal items from joining into one stack.
        b.inscription = intern_quark(i ? "two" : "one");  // two stacks
        carry(b);
    }
    // The scrolls give the fire something to burn.
    carry(make(SCROLL, 0, 99));
    tick();
    // Fire through damage_carried_objects once: 30 > 9, so one smell.
    EXPECT_EQ(count_said("Smoke billows out of your pack!"), 1);
    for (const object_entry& o : inventory) {
        if (o.tval != tval.junk) continue;
        EXPECT_TRUE(object_is_known(o));
        EXPECT_TRUE(object_kind_list[o.k_idx].memory & object_memory.aware);
    }
}

// The message depends on the item: a plain weapon, a worn amulet and one particular artifact each
// have their own text. Blows fall at random, so the test asks for more than two in 20 ticks and
// not for an exact count.
TEST_F(world_objects_test, MurderousItems) {
    player->gear_drains_hp = 1;
    struct row {
        int type, sub_type, artifact;
        const char* verb;
    };
    const row rows[] = {
        {SWORD, 1, 0, "attacks you!"},
        {AMULET, 0, 0, "is crushing you!"},
        {SWORD, 1, 152, "electrocutes you!"},
    };
    for (const row& r : rows) {
        // Without this the sword of the first row would still be worn beside the amulet of the
        // second.
        for (object_entry& o : inventory) o = object_entry{};
        object_entry o = make(r.type, r.sub_type);
        o.flags3 |= object_flags3.DRAIN_HP;
        o.artifact_idx = static_cast<uint8_t>(r.artifact);
        wear(r.type == AMULET ? inventory_slot.neck : inventory_slot.weapon, o);
        set_up_message_log();
        // Refilled for each row, so that the loss checked below comes from this row's item.
        player->hp_now = 1000;
        for (int i = 0; i < 20; i++) tick();
        EXPECT_GT(count_said(r.verb), 2) << r.verb;
        EXPECT_LT(player->hp_now, 1000);
    }
}

// With 0 hit points any blow is deadly. The processing must stop at the death, before it reaches
// the recall.
TEST_F(world_objects_test, ADeathInTheWornWalkEndsTheTurn) {
    player->gear_drains_hp = 1;
    object_entry o = make(AMULET, 0);
    o.flags3 |= object_flags3.DRAIN_HP;
    wear(inventory_slot.neck, o);
    player->counter_charged_air = 1;
    // Whether a blow falls depends on the random numbers, so the loop goes through seeds and stops
    // at the first death.
    for (uint32_t seed = 1; seed <= 20 && !player->dead; seed++) {
        rng_seed_table(seed);
        player->hp_now = 0;  // any blow kills
        tick();
    }
    ASSERT_TRUE(player->dead);
    // A tick that got as far as the recall would take this from 1 to 0 and move the player from
    // level 5 to level 0.
    EXPECT_EQ(player->counter_charged_air, 1);  // the recall did not count down
    EXPECT_EQ(player->dungeon_level, 5);
}

// The same 200 ticks run twice, first with poison resisted and then without, so the difference in
// messages comes from the resistance alone.
TEST_F(world_objects_test, CursedWeaponsBurnAndChallenge) {
    object_entry o = make(SWORD, 1);
    o.flags1 |= object_flags1.BRAND_FIRE | object_flags1.BRAND_POIS;
    o.flags3 |= object_flags3.LIGHT_CURSE;
    wear(inventory_slot.weapon, o);
    player->resist_flags[4] = 1;  // poison resisted: that group does nothing
    const auto ticks = [] {
        for (int i = 0; i < 200; i++) {
            // Refilled before each tick so that the damage of many burns cannot add up to a death.
            player->hp_now = player->hp_max = 30000;
            tick();
        }
    };
    ticks();
    // 200 ticks at one event in 15 give about 13 events, of which about 6 are fire, so asking for
    // 2 leaves a wide margin for chance.
    EXPECT_GE(count_said("burns you!"), 2);  // one brand event in 15, fire half of them
    EXPECT_EQ(count_said("poisons you!"), 0);
    EXPECT_EQ(player->counter_poisoned, 0);
    player->resist_flags[4] = 0;
    set_up_message_log();
    ticks();
    EXPECT_GT(count_said("poisons you!"), 0);
}

// From the dungeon the recall leads to level 0, and from there to the deepest level reached, kept
// between 1 and 127: a deepest level of 0 leads to 1, and 300 leads to 127.
TEST_F(world_objects_test, Recall) {
    struct row {
        int depth, deepest;
        int to;
        const char* text;
    };
    const row rows[] = {
        {5, 9, 0, "You feel yourself yanked upwards!"},
        {0, 9, 9, "You feel yourself yanked downwards!"},
        {0, 0, 1, "You feel yourself yanked downwards!"},
        {0, 300, 127, "You feel yourself yanked downwards!"},
    };
    for (const row& r : rows) {
        set_up_message_log();
        sounds.clear();
        player->dungeon_level = static_cast<int16_t>(r.depth);
        player->deepest_level = static_cast<int16_t>(r.deepest);
        // The row before has left this set, and the check after the first tick needs it clear.
        player->leave_level = 0;
        // Starting from 2 shows both steps: the first tick just counts down, and the second
        // reaches 0 and moves the player.
        player->counter_charged_air = 2;
        tick();
        EXPECT_EQ(player->counter_charged_air, 1);
        EXPECT_FALSE(player->leave_level);
        tick();
        EXPECT_EQ(player->counter_charged_air, 0);
        EXPECT_TRUE(player->leave_level);
        EXPECT_EQ(player->dungeon_level, r.to);
        EXPECT_EQ(last_message(), r.text);
        EXPECT_EQ(sounds, (std::vector<int>{24}));
    }
}

// The wait is counted from level_start_turn. At Perception 0 it is 1500 turns: turn 2490 is 1490
// after the start and too early, turn 2500 is just enough.
TEST_F(world_objects_test, TheLevelFeelingWaitsForPerception) {
    set_skill(SKILL_PERCEPTION, 0);
    feeling_pending = 1;
    level_feeling = 2;
    level_start_turn = 1000;
    turn = 2490;
    tick();
    EXPECT_TRUE(feeling_pending);
    turn = 2500;
    tick();
    EXPECT_FALSE(feeling_pending);
    EXPECT_EQ(player->counter_afraid, 25);
    EXPECT_TRUE(player->pending_redraw & pending_redraw.depth);
    // With Perception 100 a feeling comes after 500 turns; fear is not
    // given to one who resists it.
    set_skill(SKILL_PERCEPTION, 100);
    // The fear of 25 from the first half would otherwise hide whether new fear was given.
    player->counter_afraid = 0;
    player->resist_flags[5] = 1;
    feeling_pending = 1;
    // 1500 less the start at 1000 is exactly the 500 turns needed. The feeling is used up even
    // though its fear is resisted.
    turn = 1500;
    tick();
    EXPECT_FALSE(feeling_pending);
    EXPECT_EQ(player->counter_afraid, 0);
}

TEST_F(world_objects_test, TheWeatherTimerAndItsLock) {
    // The base stays at 300 through depth 64 and then drops by 30 at each of the depths 65, 75,
    // 85, 90 and 95.
    for (auto [depth, base] : {std::pair{0, 300}, {64, 300}, {65, 270}, {75, 240}, {85, 210}, {90, 180}, {95, 150}})
        EXPECT_EQ(weather_timer_base(depth), base) << depth;
    player->weather_timer = 5;
    player->counter_weather_lock = 3;
    tick();
    EXPECT_EQ(player->weather_timer, 4);
    EXPECT_EQ(player->counter_weather_lock, 2);
    player->weather_timer = 0;
    tick();
    EXPECT_EQ(player->weather_timer, 0);  // the lock holds: nothing drawn
    EXPECT_EQ(player->counter_weather_lock, 1);
    player->counter_weather_lock = 0;
    player->dungeon_level = 95;
    tick();
    // A new timer lies between the base for the depth and twice that base, here 150 and 300.
    EXPECT_GE(player->weather_timer, 150);
    EXPECT_LE(player->weather_timer, 300);
}
