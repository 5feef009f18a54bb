// Objects that go off: bursting mushrooms and shattering potions by
// sub-type and source, devices and scrolls loaded in the player's monster
// traps, and the pack's devices under wild magic.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "magic/objects_going_off.h"
#include "object_magic_fixture.h"
#include "world/targets.h"

namespace {

constexpr int FOOD = 80, POTION = 75, STAFF = 55, WAND = 65, ROD = 66, SCROLL = 70;

}  // namespace

class going_off_test : public object_magic_test {
protected:
    static inline std::vector<int32_t> powers;  // the centre damage of each projection, outermost first
    void SetUp() override {
        object_magic_test::SetUp();
        powers.clear();
        projection_observer_hook = [](const projection_grid*, int, const int32_t* d) { powers.push_back(d[0]); };
        set_skill(SKILL_THROWING, 50);
        set_skill(SKILL_BURGLARY, 50);
    }
};

TEST_F(going_off_test, BurstsAndShattersBySubTypeAndSource) {
    struct row {
        const char* what;
        int type, sub_type, who;
        int power;  // -1: no projection
    };
    // Throwing 50 blends 20..65 to 43 and 20..75 to 48; Burglary 50 counts as
    // 35 (half above 20), 20..75 giving 39, raised by a third for the trap.
    const row rows[] = {
        {"scaring mushroom thrown", FOOD, 1, -1, 43},
        {"scaring mushroom eaten by a monster", FOOD, 1, 0, -1},
        {"slowing potion thrown", POTION, 4, -1, 48},
        {"slowing potion in the trap", POTION, 4, -2, 52},
        {"slowing potion broken", POTION, 4, 0, 6},
        {"hasting potion", POTION, 29, 0, 0},
        {"water", POTION, 0, -1, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        powers.clear();
        const object_entry o = make(r.type, r.sub_type);
        if (r.type == FOOD)
            mushroom_burst_effect(r.who, 1, 1, &o);
        else
            potion_smash_effect(r.who, 1, 1, &o);
        if (r.power < 0) {
            EXPECT_TRUE(powers.empty());
        } else {
            ASSERT_EQ(powers.size(), 1u);
            EXPECT_EQ(powers[0], r.power);
        }
        EXPECT_EQ(effect_reentry_ready, 1);
        EXPECT_EQ(object_effect_depth, 0);
    }
    // An essence potion naming no essence does nothing (and asks nothing).
    for (int essence : {-1, 22, 300}) {
        object_entry e = make(POTION, 3);
        e.pval1 = static_cast<int16_t>(essence);
        powers.clear();
        EXPECT_FALSE(potion_smash_effect(-1, 1, 1, &e));
        EXPECT_TRUE(powers.empty());
    }
}

TEST_F(going_off_test, APotionInsideAnotherProjectionDoesNothing) {
    // A cold essence shatters on a grid where a potion of Sluggishness lies:
    // the cold breaks that potion, which must not start its own projection.
    object_entry floor = make(POTION, 4);
    floor.noticed = 1;
    pile_object_at_grid(1, 1, &floor);
    object_entry cold = make(POTION, 3);
    cold.pval1 = 3;  // the cold essence
    cold.dice_count = 20;
    cold.dice_sides = 20;
    potion_smash_effect(0, 1, 1, &cold);
    EXPECT_EQ(grid_pile_index[1][1], 0);  // the floor potion is gone
    EXPECT_EQ(powers.size(), 1u);
    EXPECT_EQ(effect_reentry_ready, 1);
}

TEST_F(going_off_test, LearningFromAShatter) {
    const object_entry slow = make(POTION, 4);
    set_aware(slow, false);
    potion_smash_effect(-2, player->pos_y, player->pos_x, &slow);
    EXPECT_TRUE(object_kind_list[slow.k_idx].memory & object_memory.aware);
    EXPECT_TRUE(said("That was a Potion of "));
    int learnt = 0;
    for (uint32_t seed = 1; seed <= 90; seed++) {
        rng_seed_table(seed);
        set_aware(slow, false);
        player->counter_slow = 0;
        potion_smash_effect(-1, player->pos_y, player->pos_x, &slow);
        learnt += (object_kind_list[slow.k_idx].memory & object_memory.aware) != 0;
    }
    EXPECT_GT(learnt, 15);  // one in three of 90
    EXPECT_LT(learnt, 45);
}

TEST_F(going_off_test, TrapDevices) {
    const int m = sturdy(1, 1, 5);
    struct row {
        const char* what;
        int type, sub_type, charges, timeout;
        int y, x;
        bool projection;  // some projection was cast
        int charges_after, timeout_after;
    };
    const row rows[] = {
        {"no monster", STAFF, 0, 8, 0, 1, 1, false, 8, 0},
        {"an empty staff", STAFF, 0, 0, 0, 1, 5, false, 0, 0},
        {"a staff of darkness", STAFF, 0, 8, 0, 1, 5, true, 7, 0},
        {"a staff with no trap effect", STAFF, 5, 8, 0, 1, 5, false, 7, 0},
        {"a fire bolt wand", WAND, 17, 4, 0, 1, 5, true, 3, 0},
        {"an empty wand", WAND, 17, 0, 0, 1, 5, false, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        powers.clear();
        object_entry d = make(r.type, r.sub_type);
        d.pval1 = static_cast<int16_t>(r.charges);
        d.timeout = static_cast<int16_t>(r.timeout);
        trap_device_effect(-2, 50, r.y, r.x, &d);
        EXPECT_EQ(!powers.empty(), r.projection);
        EXPECT_EQ(d.pval1, r.charges_after);
        EXPECT_EQ(d.timeout, r.timeout_after);
        EXPECT_EQ(effect_reentry_ready, 1);
        EXPECT_EQ(object_effect_depth, 0);
    }
    // Rods: the timeout grows by the recharge time t whatever the sub-type;
    // a stack of two fires while one of them is charged (timeout <= 2t - t).
    const int t = object_kind_list[kind(ROD, 4)].pval;
    ASSERT_GT(t, 1);
    for (int sub_type : {4, 2}) {
        powers.clear();
        object_entry rod = make(ROD, sub_type);
        rod.pval1 = static_cast<int16_t>(object_kind_list[rod.k_idx].pval);
        trap_device_effect(-2, 50, 1, 5, &rod);
        EXPECT_EQ(rod.timeout, rod.pval1) << sub_type;
        EXPECT_EQ(powers.empty(), sub_type == 2);  // 2 does nothing in a trap
        trap_device_effect(-2, 50, 1, 5, &rod);   // charging: nothing
        EXPECT_EQ(rod.timeout, rod.pval1);
    }
    object_entry rods = make(ROD, 4, 2);
    rods.pval1 = static_cast<int16_t>(2 * t);
    rods.timeout = static_cast<int16_t>(t + 1);
    trap_device_effect(-2, 50, 1, 5, &rods);
    EXPECT_EQ(rods.timeout, t + 1);
    rods.timeout = static_cast<int16_t>(t);
    trap_device_effect(-2, 50, 1, 5, &rods);
    EXPECT_EQ(rods.timeout, 2 * t);
    // Inside another effect nothing starts, and the guard stays as it was.
    object_entry staff = make(STAFF, 0);
    staff.pval1 = 8;
    effect_reentry_ready = 0;
    EXPECT_FALSE(trap_device_effect(-2, 50, 1, 5, &staff));
    EXPECT_EQ(staff.pval1, 8);
    EXPECT_EQ(effect_reentry_ready, 0);
    effect_reentry_ready = 1;
    // The trap teaches an unknown kind it was seen to use.
    object_entry fire = make(WAND, 17);
    fire.pval1 = 3;
    set_aware(fire, false);
    EXPECT_TRUE(trap_device_effect(-2, 50, 1, 5, &fire));
    EXPECT_TRUE(said("The trap appears to be using a Wand of "));
    EXPECT_GT(m, 0);
}

TEST_F(going_off_test, TheWandsOfChanceChooseTheirSubType) {
    std::set<int> wide, narrow;
    for (int i = 0; i < 3000; i++) {
        int power = 40;
        wide.insert(trap_wand_sub_type(30, &power));
        EXPECT_EQ(power, 60);
        power = 40;
        narrow.insert(trap_wand_sub_type(23, &power));
        EXPECT_EQ(power, 40);
    }
    EXPECT_EQ(wide.size(), 29u);
    EXPECT_EQ(wide.count(23), 0u);
    EXPECT_EQ(*wide.rbegin(), 29);
    EXPECT_EQ(narrow.size(), 23u);
    EXPECT_EQ(*narrow.rbegin(), 22);
    int power = 40;
    EXPECT_EQ(trap_wand_sub_type(17, &power), 17);
    EXPECT_EQ(power, 40);
}

TEST_F(going_off_test, TrapScrolls) {
    sturdy(1, 1, 5);
    struct row {
        int sub_type;
        int result;
        const char* text;  // "" none
    };
    const row rows[] = {
        {99, 0, ""},  // unknown: kept
        {1, 1, "There is a high pitched humming noise."},
        {0, 1, ""},  // darkness on a lit, seen grid
    };
    for (const row& r : rows) {
        set_up_message_log();
        object_entry s = make(SCROLL, r.sub_type == 99 ? 0 : r.sub_type);
        s.sval = static_cast<uint8_t>(r.sub_type);
        set_aware(s, true);
        EXPECT_EQ(trap_scroll_effect(-2, 1, 5, &s), r.result) << r.sub_type;
        if (r.text[0]) {
            EXPECT_TRUE(said(r.text)) << r.sub_type;
        }
        EXPECT_EQ(effect_reentry_ready, 1);
    }
    // No monster on the grid, or no scroll: nothing.
    object_entry s = make(SCROLL, 1);
    EXPECT_EQ(trap_scroll_effect(-2, 1, 1, &s), 0);
    s.quantity = 0;
    EXPECT_EQ(trap_scroll_effect(-2, 1, 5, &s), 0);
}

TEST_F(going_off_test, TeleportLevelsThreeOutcomes) {
    race(3, "warder", 'w', 0).kind_flags = monster_flag(monster_kind_flag_names, "RES_TPORT");
    finish_races();
    object_entry s = make(SCROLL, 10);
    set_aware(s, true);
    sturdy(3, 1, 5);
    EXPECT_EQ(trap_scroll_effect(-2, 1, 5, &s), 1);
    EXPECT_TRUE(said("refuses to budge!"));
    EXPECT_GT(cave_monster_index[1][5], 0);
    int resisted = 0, vanished = 0;
    for (uint32_t seed = 1; seed <= 60; seed++) {
        rng_seed_table(seed);
        set_up_message_log();
        if (cave_monster_index[1][5] > 0) remove_monster(cave_monster_index[1][5]);
        sturdy(1, 1, 5);
        ASSERT_EQ(trap_scroll_effect(-2, 1, 5, &s), 1);
        resisted += said("resists the teleport-level spell!");
        vanished += said("vanishes!");
    }
    EXPECT_EQ(resisted + vanished, 60);
    EXPECT_GT(resisted, 12);  // 40 in 100
    EXPECT_GT(vanished, 24);
}

TEST_F(going_off_test, TheWandOfWonderAndTheBanishingScroll) {
    const int hp = player->hp_now = 500;
    sturdy(2, 1, 5);
    sturdy(2, 3, 5);
    object_entry s = make(SCROLL, 44);
    set_aware(s, true);
    EXPECT_EQ(trap_scroll_effect(-2, 1, 5, &s), 1);
    EXPECT_EQ(cave_monster_index[1][5], 0);
    EXPECT_EQ(cave_monster_index[3][5], 0);
    EXPECT_EQ(player->hp_now, hp);  // no cost
}

TEST_F(going_off_test, PackDevicesUnderWildMagic) {
    object_entry wand = make(WAND, 17, 2);
    wand.pval1 = 6;
    carry(wand);
    const int m = sturdy(1, 1, 5);
    choose_monster_target(m);
    pack_devices_discharge(0);
    EXPECT_EQ(inventory[0].pval1, 6);
    EXPECT_EQ(player->target_monster, m);  // chance 0: nothing at all
    pack_devices_discharge(100);
    EXPECT_EQ(inventory[0].pval1, 4);  // each wand of the stack went off and spent its charge
    EXPECT_TRUE(target_is_valid());
    EXPECT_EQ(player->target_monster, 0);  // a discharge leaves its grid as the target
}

#include "area_fixture.h"
#include "magic/detection.h"
#include "objects/creation.h"

class trap_detection_test : public area_test {};

TEST_F(trap_detection_test, ATrapsDetectionsAreCentredOnTheTrap) {
    // The player far to the west; the trap's monster and a hidden pit near
    // the east end, beyond the reach of a detection around the player.
    empty_level(7, 150, 3, 2);
    plain_races();
    sturdy(1, 3, 140);
    ASSERT_TRUE(hidden_trap(3, 144, TRAP_PIT));
    EXPECT_FALSE(cave_visible_trap(3, 144));
    object_entry staff{};
    fill_object_from_kind(&staff, find_kind_quietly(tval.staff, 12));  // trap finding
    staff.pval1 = 5;
    trap_device_effect(-2, 50, 3, 140, &staff);
    EXPECT_TRUE(cave_visible_trap(3, 144));
    EXPECT_EQ(staff.pval1, 4);
    EXPECT_EQ(detection_centre_y, -1);  // used up
}
