// Setting off the traps of a grid on the player: what each kind does, the
// repeatable choice seeded by the grid, soft landings, the hit roll, and a
// player moved away or killed part way through a grid's traps.

#include "world/trap_trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "trap_fixture.h"

namespace {

struct kind_case {
    int kind;
    std::set<std::string> any_of;  // the first message after the stumble is one of these
    // False for kinds that stay on the grid and are revealed instead.
    bool used_up;
};

TEST_F(TrapTriggerTest, EachKindActsWithItsTextAndIsRevealedOrUsedUp) {
    const kind_case cases[] = {
        {TRAP_LOOSE_ROCK, {"There was nothing under this rock.", "Hmm.  There was something under this rock."}, true},
        {TRAP_MONSTER_TRAP, {"You inspect your cunning trap."}, false},
        {TRAP_TRAP_DOOR, {"You fall through a trap door!"}, false},
        {TRAP_PIT, {"You fall into a pit!", "You fall into a spiked pit!", "You fall into a pit of daggers!"}, false},
        {8, {"A small dart barely misses you.", "A small dart saps your strength!", "A small dart attacks your mind!",
             "A small dart hits you!  You feel more naive!", "A small dart hits you; you suddenly feel clumsy!",
             "A small dart drains away your health!", "A small dart twists your features!"}, false},
        {9, {"You get zapped!", "You are struck by lightning!", "You are coated in frost!",
             "You are lost within a blizzard!", "You are surrounded by flames!", "You are enveloped in a column of fire!",
             "You are splashed with acid!", "A cauldron of acid is tipped over your head!"}, false},
        {10, {"You are surrounded by a black gas!", "You are surrounded by a gas of scintillating colors!",
              "You are surrounded by a pungent green gas!", "You are surrounded by a strange white mist!"}, false},
        {11, {"You are enveloped in a cloud of smoke!", "You have aroused a den of thieves!"}, true},
        {12, {"A bunch of pebbles rain down on you.", "A boulder falls on your head.",
              "A tremor shakes the dungeon around you.", "The dungeon is smashed by hammer blows!"}, true},
        {TRAP_HEX, {"You hang on to your memories!", "Your memories fade away.", "Time twists around you!",
                    "You feel yourself being twisted by wild magic!"}, true},
        {14, {"You teleport across the dungeon."}, false},  // depth 20 but grid-seeded: see below
        {15, {"A shot hits you from above.", "A arrow hits you from above.", "A bolt hits you from above.",
              "A shot whizzes by your head.", "A arrow whizzes by your head.", "A bolt whizzes by your head."}, true},
        {17, {"A dagger is thrown at you from the shadows!"}, false},
    };
    for (const kind_case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The trap door case sets leave_level and raises the depth, so both are reset for the
        // cases after it.
        player->leave_level = 0;
        player->dungeon_level = 20;
        player->hp_now = 30000;
        trap_kind[17].flags = c.kind == 17 ? 0x05 : 0x00;  // a row without a trap, made real for the default branch
        const strings seen = spring(c.kind);
        // Real traps log the stumble before their effect, so at least two messages are needed
        // before seen[1] may be read; the rock and the monster trap log no stumble.
        ASSERT_GE(seen.size(), c.kind == TRAP_MONSTER_TRAP || c.kind == TRAP_LOOSE_ROCK ? 1u : 2u);
        // The monster trap is set, not hidden in the count of real random traps.
        if (c.kind != TRAP_MONSTER_TRAP && c.kind != TRAP_LOOSE_ROCK) {
            EXPECT_EQ(seen[0], "You stumble upon a trap!");
        }
        const std::string& first = (c.kind == TRAP_MONSTER_TRAP || c.kind == TRAP_LOOSE_ROCK) ? seen[0] : seen[1];
        if (c.kind != 14) {
            EXPECT_TRUE(c.any_of.count(first)) << first;
        }
        EXPECT_EQ(traps_on(py(), px()), c.used_up ? 0 : 1);
        if (!c.used_up) {
            EXPECT_TRUE(trap_list[1].flags & TRAP_VISIBLE);
            EXPECT_TRUE(cave_info[py()][px()] & cave_flags.remembered);
        }
        // The grid mark has to agree with the list: a used-up trap leaves neither record nor mark.
        EXPECT_EQ((cave_info[py()][px()] & cave_flags.has_trap) != 0, !c.used_up);
    }
    trap_kind[17].flags = 0;
}

// Two sources of chance are kept apart: the variety comes from the grid, so four springs on one
// grid log the same text, while the damage is drawn afresh.
TEST_F(TrapTriggerTest, TheSamePitPicksTheSameVarietyWithFreshDamage) {
    std::set<std::string> varieties;
    int differing = 0;
    for (int x = 1; x <= 7; x++) {
        player->dungeon_level = 90;
        // The old grid must be cleared while pos_x still names it; after that the player is
        // entered on the new grid as -1.
        cave_monster_index[py()][px()] = 0;
        player->pos_x = static_cast<int16_t>(x);
        cave_monster_index[py()][x] = -1;
        std::set<int> hp;
        strings first[4];
        for (int round = 0; round < 4; round++) {
            player->hp_now = 30000;
            const strings seen = spring(TRAP_PIT);
            // Keeps seen[1] alone, the line after the stumble that names the variety.
            first[round] = {seen.begin() + 1, seen.begin() + 2};
            hp.insert(player->hp_now);
            EXPECT_EQ(first[round], first[0]) << x;
        }
        varieties.insert(first[0][0]);
        // Hit points start at 30000 in each round, so more than one value in the set means that at
        // least two of the four falls differed in damage.
        if (hp.size() > 1) differing++;
    }
    EXPECT_EQ(differing, 7);
    EXPECT_GE(varieties.size(), 2u);
}

// Trying all 21 floor grids covers the seeds this room can give; none of them may lead to the pit
// of daggers at depth 1.
TEST_F(TrapTriggerTest, ADepthOnePitIsPlainOrSpiked) {
    player->dungeon_level = 1;
    std::set<std::string> kinds;
    for (int y = 1; y <= 3; y++)
        for (int x = 1; x <= 7; x++) {
            cave_monster_index[py()][px()] = 0;
            player->pos_y = static_cast<int16_t>(y);
            player->pos_x = static_cast<int16_t>(x);
            cave_monster_index[y][x] = -1;
            const strings seen = spring(TRAP_PIT);
            kinds.insert(seen[1]);
        }
    for (const std::string& k : kinds) EXPECT_TRUE(k == "You fall into a pit!" || k == "You fall into a spiked pit!") << k;
}

// Floating down spares the player the damage and the cut of a pit, and turns the trap door from a
// fall into a question.
TEST_F(TrapTriggerTest, ASoftLandingTakesNoDamageAndTheTrapDoorAsks) {
    player->falls_softly = 1;
    for (int x = 1; x <= 7; x++) {
        cave_monster_index[py()][px()] = 0;
        player->pos_x = static_cast<int16_t>(x);
        cave_monster_index[py()][x] = -1;
        player->dungeon_level = 90;
        const strings seen = spring(TRAP_PIT);
        EXPECT_EQ(player->hp_now, 30000) << x;
        EXPECT_EQ(player->counter_cut, 0) << x;
        EXPECT_TRUE(has(seen, "You float gently to the floor of the pit.") ||
                    has(seen, "You float gently to the bottom of the pit."));
    }
    player->dungeon_level = 5;
    // Refusing leaves the depth at 5 with no level change pending; accepting takes it to 6 and
    // sets leave_level.
    load_keys("n");
    spring(TRAP_TRAP_DOOR);
    EXPECT_EQ(player->dungeon_level, 5);
    EXPECT_EQ(player->leave_level, 0);
    load_keys("y");
    const strings seen = spring(TRAP_TRAP_DOOR);
    EXPECT_TRUE(has(seen, "You deliberately jump through the trap door."));
    EXPECT_EQ(player->dungeon_level, 6);
    EXPECT_EQ(player->leave_level, 1);
    EXPECT_EQ(player->hp_now, 30000);
}

// At depth 127 the door still ends the level but leads to the same depth.
TEST_F(TrapTriggerTest, TrapDoorFallsStopAtTheDeepestLevelAndAFatalFallKeepsTheDepth) {
    player->dungeon_level = 127;
    spring(TRAP_TRAP_DOOR);
    EXPECT_EQ(player->dungeon_level, 127);
    EXPECT_EQ(player->leave_level, 1);
    player->leave_level = 0;
    player->dungeon_level = 10;
    // With no hit points left, the damage of the fall kills; the depth stays 10, so the new depth
    // is set only for a survivor.
    player->hp_now = 0;
    spring(TRAP_TRAP_DOOR);
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(player->dungeon_level, 10);
}

// Power 0 must still hit 60 to 150 times in 2000, roughly one roll in twenty, and power 50 is to
// stay near 1900. The width of the bounds absorbs the spread of the draws.
TEST_F(TrapTriggerTest, TheHitRollHasAFloorAndACeiling) {
    struct roll_case {
        int power;
        int low, high;  // hits in 2000
    };
    // A character with no dodging skill: a power-50 roll hits 95 %.
    const roll_case cases[] = {{0, 60, 150}, {50, 1820, 1960}};
    for (const roll_case& c : cases) {
        int hits = 0;
        for (int i = 0; i < 2000; i++) hits += trap_hits_player(c.power);
        EXPECT_GE(hits, c.low) << c.power;
        EXPECT_LE(hits, c.high) << c.power;
    }
}

// The sustained text ends in a full stop where the texts of a loss have an exclamation mark, which
// is how the two are told apart. The hook counts attempts to lower a stat, and none may happen.
TEST_F(TrapTriggerTest, ASustainedStatTurnsTheDartsTextAndLosesNothing) {
    player->sustain_flags.fill(1);
    stats_lowered = 0;
    trap_lower_stat_value_hook = [](int, int, bool) { stats_lowered++; };
    int hits = 0;
    for (int i = 0; i < 40; i++) {
        const strings seen = spring(8);
        if (has(seen, "A small dart hits you.")) hits++;
        for (const std::string& s : seen) EXPECT_EQ(s.find("A small dart hits you!"), std::string::npos);
    }
    trap_lower_stat_value_hook = nullptr;
    // Misses are expected among the 40 darts; more than 20 sustained hits prove that the checks
    // above had something to work on.
    EXPECT_GT(hits, 20);
    EXPECT_EQ(stats_lowered, 0);
}

// The choice of gas runs on the quick generator seeded by the grid. Resistances and free action
// are set so that no effect needs a roll of its own, and the main table and its index must then be
// the same as before.
TEST_F(TrapTriggerTest, AQuickChoiceWithoutDamageLeavesTheMainGeneratorAlone) {
    player->resist_flags.fill(1);
    player->has_free_action = 1;
    const auto table = rng_table;
    const uint16_t index = rng_index;
    const strings seen = spring(10);
    EXPECT_EQ(rng_table, table);
    EXPECT_EQ(rng_index, index);
    EXPECT_EQ(rng_quick_mode, 0);
    ASSERT_GE(seen.size(), 2u);
}

// spring puts the trap under the player, so the record is written here one column to the right.
// Being moved into the pit must not set it off a second time, hence exactly one fall message.
TEST_F(TrapTriggerTest, APitSetOffFromTheNextGridPullsThePlayerInOnce) {
    const int y = py(), x = px() + 1;
    put_trap(y, x, TRAP_PIT);
    new_messages();
    EXPECT_TRUE(hit_trap(-1, y, x));
    const strings seen = new_messages();
    EXPECT_EQ(player->pos_y, y);
    EXPECT_EQ(player->pos_x, x);
    EXPECT_EQ(cave_monster_index[y][x], -1);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& s) { return s.rfind("You fall into", 0) == 0; }),
              1);
    EXPECT_TRUE(cave_info[y][x] & cave_flags.has_trap);
}

TEST_F(TrapTriggerTest, APortalThatMovesThePlayerStopsTheGridsOtherTraps) {
    trap_random_teleport_player_hook = [](int) {
        cave_monster_index[player->pos_y][player->pos_x] = 0;
        player->pos_y = 1;
        player->pos_x = 1;
        cave_monster_index[1][1] = -1;
    };
    const int y = py(), x = px();
    player->dungeon_level = 5;  // r <= 9: always the teleport
    // The portal takes the earlier slot and acts first; the pit in the next slot must then be left
    // alone because the player has gone.
    put_trap(y, x, 14);
    put_trap(y, x, TRAP_PIT);
    new_messages();
    hit_trap(-1, y, x);
    const strings seen = new_messages();
    EXPECT_TRUE(has(seen, "You teleport across the dungeon."));
    for (const std::string& s : seen) EXPECT_EQ(s.rfind("You fall into", 0), std::string::npos) << s;
    EXPECT_EQ(player->pos_y, 1);
    EXPECT_EQ(player->hp_now, 30000);
}

TEST_F(TrapTriggerTest, AMurderHoleThroughVeryNegativeArmourStillHurtsBoundedly) {
    player->armour_base = -150;
    player->dungeon_level = 10;  // u 5..10: shot, 3d(u*3/4) at most 3d7
    for (int i = 0; i < 30; i++) {
        player->hp_now = 30000;
        player->counter_cut = 0;
        const strings seen = spring(15);
        // Other varieties and misses are passed over, since the bound is worked out for a shot
        // that hits.
        if (!has(seen, "A shot hits you from above.")) continue;
        // doubled 42 at most, and no armour bonus from below zero
        EXPECT_LE(30000 - player->hp_now, 43);
        EXPECT_GE(30000 - player->hp_now, 1);
    }
}

TEST_F(TrapTriggerTest, AMonsterSetsOffOnlyItsOwnKindsOfTrap) {
    // Static, because a lambda without captures cannot reach an ordinary local; cleared first
    // because it outlives one run of the test.
    static std::vector<int> acted_slots;
    acted_slots.clear();
    monster_trap_acts_hook = [](int monster, int slot) {
        // Packs both arguments into one number: monster 3 and slot 3 give 303.
        acted_slots.push_back(monster * 100 + slot);
        return true;
    };
    const int y = 1, x = 1;
    put_trap(y, x, 8);
    put_trap(y, x, TRAP_GLYPH);
    const int trap = put_trap(y, x, TRAP_MONSTER_TRAP);
    new_messages();
    const auto table = rng_table;
    EXPECT_TRUE(hit_trap(3, y, x));
    // The dart is in slot 1 and the glyph in slot 2, so a single entry for slot 3 shows that
    // neither of them reached the hook.
    EXPECT_EQ(acted_slots, std::vector<int>{300 + trap});
    EXPECT_TRUE(new_messages().empty());
    EXPECT_FALSE(trap_list[1].flags & TRAP_VISIBLE);  // the dart stays hidden
    EXPECT_EQ(traps_on(y, x), 3);
    EXPECT_EQ(rng_table, table);
    // A glyph alone does nothing and reports nothing.
    wipe_trap_list();
    put_trap(y, x, TRAP_GLYPH);
    EXPECT_FALSE(hit_trap(3, y, x));
    EXPECT_EQ(acted_slots.size(), 1u);
    monster_trap_acts_hook = nullptr;
}

}  // namespace
