// Monster movement: the move chance, the combat range, scent and flow, the
// direction rows, stumbling and the afraid monster's steps.

#include <gtest/gtest.h>

#include <functional>

#include "monsters/fleeing.h"
#include "monsters/perform_move.h"
#include "turn_fixture.h"

using namespace monster_test_flags;
using namespace turn_test_flags;

namespace {

// Checks the separate steps of monster movement by calling them directly: the chance to enter a
// grid, the range choice, scent, flow, the order of directions, stumbling and fleeing steps. One
// test runs whole turns, to see a monster die in the middle of one. The table tests register a
// race, build a tiny map, let the case change race, monster or grid, call the routine and compare
// its result. The glyph hooks, the player's power and the turn counter are globals, so tests reset
// or set them for each case.
class MovementTest : public turn_test {};

// Stands in for the glyph lookup and reports a glyph on (3, 4) alone, the target grid just east of
// the tester at (3, 3).
bool glyph_at_3_4(int y, int x) { return y == 3 && x == 4; }

TEST_F(MovementTest, MoveChanceByOccupantTerrainAndRace) {
    struct chance_case {
        const char* what;
        // May be null when a case needs no change, so it is tested before the call.
        std::function<void(monster_kind&, dungeon_monster&)> setup;
        int feature;  // put on the target grid (3, 4); 0 leaves floor
        // A percentage: 0 means the grid cannot be entered and 100 means nothing hinders the
        // monster.
        int expected;
        // The expected value of the second result, which is true where a door has to be bashed and
        // not opened. It is compared only when the chance is above 0.
        bool force;
    };
    const std::vector<chance_case> cases = {
        {"floor", nullptr, 0, 100, false},
        {"jammed door, opener and basher: bash only",
         [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = OPEN_DOOR | BASH_DOOR; }, 42, 6, true},
        {"lock 3 at level 30", [](monster_kind& r, dungeon_monster&) {
             // The lock strength is part of the feature number: the plain door is 32, so lock 3 is
             // 35. A lock lowers the opener's chance from 100 to 16 at this level.
             r.behaviour_flags = OPEN_DOOR;
             r.level = 30;
         }, 35, 16, false},
        {"plain door, opener", [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = OPEN_DOOR; }, 32, 100, false},
        {"plain door, neither", nullptr, 32, 0, true},
        {"secret door, opener", [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = OPEN_DOOR; }, 48, 100, false},
        {"troll bashes a plain door", [](monster_kind& r, dungeon_monster& m) {
             r.behaviour_flags = BASH_DOOR;
             r.kind_flags = TROLL;
             r.level = 20;
             m.hit_points = 30;
         }, 32, 50, true},
        {"rubble", nullptr, 49, 25, false},
        {"rubble, tunneller", [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = KILL_WALL; }, 49, 100, false},
        {"trees", nullptr, 12, 50, false},
        {"trees, animal", [](monster_kind& r, dungeon_monster&) { r.kind_flags = ANIMAL; }, 12, 100, false},
        {"water", nullptr, 11, 50, false},
        {"water, animal", [](monster_kind& r, dungeon_monster&) { r.kind_flags = ANIMAL; }, 11, 75, false},
        {"water, flyer", [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = FLYING; }, 11, 100, false},
        {"water, fire-breathing animal", [](monster_kind& r, dungeon_monster&) {
             // Breathing fire outweighs being an animal: the chance drops to 25, below both the
             // animal's 75 and the plain monster's 50.
             r.kind_flags = ANIMAL;
             r.innate_spells = BRTH_FIRE;
         }, 11, 25, false},
        {"water, light red E", [](monster_kind& r, dungeon_monster&) {
             // No fire flag is set here. The symbol together with the colour is enough to give the
             // same 25 as a fire breather.
             r.default_char = 'E';
             r.default_attr = 12;
         }, 11, 25, false},
        {"water, resists", [](monster_kind& r, dungeon_monster&) { r.kind_flags = RES_WATER; }, 11, 100, false},
        {"lava", nullptr, 10, 20, false},
        {"lava, fire-immune", [](monster_kind& r, dungeon_monster&) { r.kind_flags = IM_FIRE; }, 10, 100, false},
        {"lava, strong flyer", [](monster_kind& r, dungeon_monster& m) {
             r.behaviour_flags = FLYING;
             // Flying alone does not carry a monster over lava. With 50 hit points the chance is
             // 100, and with 49 in the next case it is 20, as for a walker.
             m.hit_points = 50;
         }, 10, 100, false},
        {"lava, weak flyer", [](monster_kind& r, dungeon_monster& m) {
             r.behaviour_flags = FLYING;
             m.hit_points = 49;
         }, 10, 20, false},
        {"granite", nullptr, 56, 0, false},
        {"granite, wall-passer", [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = PASS_WALL; }, 56, 100, false},
        {"permanent wall, wall-passer", [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = PASS_WALL; }, 63, 0,
         false},
        {"lingering effect", [](monster_kind&, dungeon_monster&) { cave_info[3][4] |= cave_flags.has_effect; }, 0, 33,
         false},
        {"glyph at level 0", [](monster_kind& r, dungeon_monster&) {
             r.level = 0;
             // Both hooks are set, so the glyph count and the grid lookup agree that one glyph
             // exists. The chance then depends on level: 0 at level 0 and 10 at level 30.
             cave_glyph_hook = glyph_at_3_4;
             glyph_count_hook = [] { return 1; };
         }, 0, 0, false},
        {"glyph at level 30", [](monster_kind& r, dungeon_monster&) {
             r.level = 30;
             cave_glyph_hook = glyph_at_3_4;
             glyph_count_hook = [] { return 1; };
         }, 0, 10, false},
    };
    for (const chance_case& c : cases) {
        race(1, "tester", 'k', 10);
        const std::vector<int> ids = build({"#######", "#.....#", "#.....#", "#..a..#", "#.....#", "#....@#", "#######"},
                                           "a", {1});
        dungeon_monster& m = mon(ids[0]);
        if (c.setup) c.setup(races[1], m);
        if (c.feature) set_grid_feature(3, 4, c.feature);
        // Starts as the opposite of the expected value. A routine that forgot to write the flag
        // would then fail and not pass by luck.
        bool force = !c.force;
        EXPECT_EQ(monster_move_chance(m, 3, 4, &force), c.expected) << c.what;
        if (c.expected) {
            EXPECT_EQ(force, c.force) << c.what;
        }
        // The hooks outlive the case. Left in place, the glyph would lower the chances of any
        // later case that uses (3, 4).
        cave_glyph_hook = nullptr;
        glyph_count_hook = nullptr;
        clear_monster_list();
    }
}

TEST_F(MovementTest, MoveChanceIntoOtherMonstersAndThePlayer) {
    struct occupant_case {
        const char* what;
        int mover_exp, other_exp;
        uint32_t mover_gen, mover_behaviour, other_gen;
        int expected;
    };
    // Equal experience gives 40, or 60 for a unique mover, and higher experience gives 80. A
    // body-killer gains 20 more, but loses it against a unique unless it is unique itself. With
    // lower experience neither flag helps and the chance is 0.
    const std::vector<occupant_case> cases = {
        {"equal experience", 10, 10, 0, 0, 0, 40},
        {"equal, unique mover", 10, 10, UNIQUE, 0, 0, 60},
        {"lower experience", 9, 10, UNIQUE, KILL_BODY, 0, 0},
        {"higher experience", 11, 10, 0, 0, 0, 80},
        {"higher, body-killer", 11, 10, 0, KILL_BODY, 0, 100},
        {"higher, body-killer facing a unique", 11, 10, 0, KILL_BODY, UNIQUE, 80},
        {"higher, unique body-killer", 11, 10, UNIQUE, KILL_BODY, 0, 100},
    };
    for (const occupant_case& c : cases) {
        race(1, "mover", 'p', 10, c.mover_gen).experience = static_cast<int16_t>(c.mover_exp);
        races[1].behaviour_flags = c.mover_behaviour;
        race(2, "other", 'p', 10, c.other_gen).experience = static_cast<int16_t>(c.other_exp);
        const std::vector<int> ids = build({"######", "#ab.@#", "######"}, "ab", {1, 2});
        // The force pointer may be null when the caller only wants the chance.
        EXPECT_EQ(monster_move_chance(mon(ids[0]), 1, 2, nullptr), c.expected) << c.what;
        clear_monster_list();
    }
    race(1, "mover", 'p', 10);
    std::vector<int> ids = build({"#####", "#a@.#", "#####"}, "a", {1});
    EXPECT_EQ(monster_move_chance(mon(ids[0]), 1, 2, nullptr), 100);
    // The player's grid can only be entered by attacking, so a race that never strikes drops from
    // 100 to 0.
    races[1].gen_flags = NEVER_BLOW;
    EXPECT_EQ(monster_move_chance(mon(ids[0]), 1, 2, nullptr), 0);
    // A row of -1 must give 0 without being used as an index into the map.
    EXPECT_EQ(monster_move_chance(mon(ids[0]), -1, 2, nullptr), 0) << "outside the level";
}

// The routine returns nothing useful to compare here: it writes its choice into the monster, in
// mode and preferred_range, and both are checked for each case.
TEST_F(MovementTest, RangeByFearManaMoraleAndRaceRange) {
    struct range_case {
        const char* what;
        std::function<void(monster_kind&, dungeon_monster&)> setup;
        int mode, range;
    };
    const std::vector<range_case> cases = {
        {"plain", nullptr, 1, 1},
        {"fear timer", [](monster_kind&, dungeon_monster& m) { m.fear = 5; }, 25, 25},
        {"low mana runner below a sixth", [](monster_kind& r, dungeon_monster& m) {
             // A sixth of 60 mana is 10. With 9 the monster runs, and with exactly 10 in the next
             // case it stays, so the comparison is strict.
             r.behaviour_flags = LOW_MANA_RUN;
             r.mana = 60;
             m.mana = 9;
         }, 25, 25},
        {"low mana runner at a sixth", [](monster_kind& r, dungeon_monster& m) {
             r.behaviour_flags = LOW_MANA_RUN;
             r.mana = 60;
             m.mana = 10;
         }, 1, 1},
        {"peaceful", [](monster_kind&, dungeon_monster& m) { m.status |= monster_status.peaceful; }, 2, 2},
        // morale 10 + 25 + index 1 = 36 against power / 2 + 4
        {"morale just enough", [](monster_kind&, dungeon_monster&) { player->power = 65; }, 1, 1},
        {"morale too low", [](monster_kind&, dungeon_monster&) { player->power = 66; }, 25, 25},
        {"race range 4", [](monster_kind& r, dungeon_monster&) { r.preferred_range = 4; }, 1, 4},
        {"race range 8", [](monster_kind& r, dungeon_monster&) { r.preferred_range = 8; }, 4, 8},
        {"race range 12", [](monster_kind& r, dungeon_monster&) { r.preferred_range = 12; }, 5, 12},
        {"race range while afraid", [](monster_kind& r, dungeon_monster& m) {
             // Fear overrides the race's own range of 8, and the result is the same 25 and 25 as
             // for fear alone.
             r.preferred_range = 8;
             m.fear = 3;
         }, 25, 25},
        {"archer", [](monster_kind& r, dungeon_monster&) { r.behaviour_flags = ARCHER; }, 1, 4},
        {"caster with mana", [](monster_kind& r, dungeon_monster& m) {
             r.spell_chance = 25;
             r.mana = 40;
             // Of 40 mana, 11 is enough to keep a distance of 4 while 10 is not. The next case
             // checks the other side of that limit.
             m.mana = 11;
         }, 1, 4},
        {"caster out of mana", [](monster_kind& r, dungeon_monster& m) {
             r.spell_chance = 25;
             r.mana = 40;
             m.mana = 10;
         }, 1, 1},
        {"breather above half its hit points", [](monster_kind& r, dungeon_monster& m) {
             r.innate_spells = BRTH_FIRE;
             // At 11 hit points the breather keeps a range of 6, and at 10 it closes in. Exactly
             // half therefore does not count as above half.
             m.hit_points = 11;
         }, 1, 6},
        {"breather at half", [](monster_kind& r, dungeon_monster& m) {
             r.innate_spells = BRTH_FIRE;
             m.hit_points = 10;
         }, 1, 1},
    };
    for (const range_case& c : cases) {
        race(1, "ranger", 'p', 10);
        // Reset for each case so that the morale cases do not leak. With power 1 the limit is 1 /
        // 2 + 4 = 4 in whole numbers, far below the morale of 36.
        player->power = 1;
        const std::vector<int> ids = build({"#####", "#a.@#", "#####"}, "a", {1});
        // The slot index is part of the morale sum, so the table holds only for slot 1. Power 65
        // gives 32 + 4 = 36, which 36 still meets, and power 66 gives 33 + 4 = 37, which it does
        // not.
        ASSERT_EQ(ids[0], 1);
        dungeon_monster& m = mon(ids[0]);
        if (c.setup) c.setup(races[1], m);
        monster_choose_range(ids[0]);
        EXPECT_EQ(m.mode, c.mode) << c.what;
        EXPECT_EQ(m.preferred_range, c.range) << c.what;
        clear_monster_list();
    }
}

TEST_F(MovementTest, ScentBySymbolAndAge) {
    struct scent_case {
        char symbol;
        bool unique;
        int age;  // -1 none
        bool smells;
    };
    // 'C' smells up to age 50 and 'o' and 'Y' up to 40, limits included. 'W' smells only when
    // unique, and 'p' not even a fresh trail.
    const std::vector<scent_case> cases = {
        {'C', false, 50, true}, {'C', false, 51, false}, {'Z', false, 0, true},   {'o', false, 40, true},
        {'o', false, 41, false}, {'Y', false, 40, true}, {'W', false, 10, false}, {'W', true, 10, true},
        {'p', false, 0, false},  {'C', false, -1, false},
    };
    for (const scent_case& c : cases) {
        race(1, "sniffer", c.symbol, 5, c.unique ? UNIQUE : 0);
        const std::vector<int> ids = build({"#####", "#a.@#", "#####"}, "a", {1});
        // The map stores the countdown plus the age and keeps 0 for no scent. Age 0 is therefore
        // stored as the countdown itself, which tells a fresh trail from a missing one.
        scent_map[1][1] = c.age < 0 ? 0 : static_cast<uint8_t>(scent_countdown + c.age);
        EXPECT_EQ(scent_age_at(1, 1), c.age);
        EXPECT_EQ(monster_smells_player(mon(ids[0])), c.smells) << c.symbol << " age " << c.age;
        clear_monster_list();
    }
    // A grid outside the level reads as having no scent, with the same -1 as an empty grid.
    EXPECT_EQ(scent_age_at(-1, 0), -1);
}

TEST_F(MovementTest, FlowPicksTheLowestValueAndTiesGoToTheEarlierNeighbour) {
    race(1, "follower", 'p', 5);
    const std::vector<int> ids = build({"#######", "#.....#", "#..a..#", "#.....#", "#....@#", "#######"}, "a", {1});
    const dungeon_monster& m = mon(ids[0]);
    // The monster's own grid needs a value above 0 for flow to be used at all. Its eight
    // neighbours get 4, so every direction is an equal improvement.
    sound_flow_map[2][3] = 5;
    for (int i = 0; i < 8; i++) sound_flow_map[2 + adjacent_grid_order[i].y][3 + adjacent_grid_order[i].x] = 4;
    // The coordinates go in and come out through the same pair, so they are set back to the
    // monster's grid before each further call.
    int y = m.y, x = m.x;
    monster_follow_flow(m, &y, &x);
    EXPECT_EQ(y, 3);  // south, the first entry
    EXPECT_EQ(x, 3);
    sound_flow_map[1][2] = 3;  // north-west, the last entry, now lowest
    y = m.y, x = m.x;
    monster_follow_flow(m, &y, &x);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(x, 2);
    // Values above 250 are no path.
    sound_flow_map[1][2] = 251;
    y = m.y, x = m.x;
    monster_follow_flow(m, &y, &x);
    EXPECT_EQ(y, 3);
    // No flow on its own grid and no scent: straight for the player.
    sound_flow_map[2][3] = 0;
    y = m.y, x = m.x;
    monster_follow_flow(m, &y, &x);
    // The result is the player's grid itself and not the next step, so the caller has to turn it
    // into a direction.
    EXPECT_EQ(y, player->pos_y);
    EXPECT_EQ(x, player->pos_x);
}

// The grid straight north, (4, 3), is wall, so the monster at (5, 3) must go round it by a
// diagonal. Which diagonal is tried first depends only on whether the turn counter is even or odd.
TEST_F(MovementTest, TheFirstSideTriedForATargetDueNorthAlternatesByTurn) {
    race(1, "climber", 'p', 5);
    for (int parity = 0; parity < 2; parity++) {
        const std::vector<int> ids =
            build({"#######", "#.....#", "#.....#", "#.....#", "#..#..#", "#..a..#", "#....@#", "#######"}, "a", {1});
        // The counter is set directly: 1000 leads to the west side at column 2 and 1001 to the
        // east side at column 4.
        turn = 1000 + parity;
        monster_step_toward(ids[0], 1, 3, false);
        EXPECT_EQ(mon(ids[0]).y, 4);
        EXPECT_EQ(mon(ids[0]).x, parity == 0 ? 2 : 4) << "turn parity " << parity;
        clear_monster_list();
    }
}

TEST_F(MovementTest, StumblingNeverRaisesTheStunPastItsCap) {
    race(1, "stumbler", 'p', 5);
    const std::vector<int> ids = build({"#######", "#.....#", "#..a..#", "#.....#", "#....@#", "#######"}, "a", {1});
    set_grid_feature(2, 4, feat.trees);
    dungeon_monster& m = mon(ids[0]);
    m.confusion = 10;
    int peak_wall = 0, peak_tree = 0;
    for (int i = 0; i < 10000; i++) {
        const bool tree = i % 2;
        // A true result would mean the monster did not survive the stumble or its turn ended, and
        // the reference used below could no longer be relied on.
        ASSERT_FALSE(monster_confused_stumble(ids[0], 2, tree ? 4 : 2));
        if (tree) {
            peak_tree = std::max<int>(peak_tree, m.stun);
            // Brings the stun back to a random 0 to 4, so that the following stumbles start from
            // many values below the cap and not only from the cap itself.
            if (m.stun > 4) m.stun = static_cast<uint8_t>(random_below(5));
        } else {
            peak_wall = std::max<int>(peak_wall, m.stun);
            if (m.stun > 8) m.stun = static_cast<uint8_t>(random_below(9));
        }
        if (i % 2 == 1 && i % 50 == 49) m.stun = 0;
    }
    set_grid_feature(2, 2, feat.granite);
    m.stun = 8;
    // Stops at the first change. The stun must then be 11, so a single hit takes it from 8 to the
    // cap in one step of 3.
    for (int i = 0; i < 200 && m.stun == 8; i++) monster_confused_stumble(ids[0], 2, 2);
    EXPECT_EQ(m.stun, 11);
    for (int i = 0; i < 200; i++) monster_confused_stumble(ids[0], 2, 2);
    EXPECT_EQ(m.stun, 11) << "never above 11 from walls";
    // The same check for trees: from 4 one step of 3 gives 7, and the remaining stumbles of the
    // 200 must not add to it.
    m.stun = 4;
    for (int i = 0; i < 200; i++) monster_confused_stumble(ids[0], 2, 4);
    EXPECT_EQ(m.stun, 7) << "never above 7 from trees";
    EXPECT_LE(peak_wall, 11);
    EXPECT_LE(peak_tree, 7);
}

// The conditions are completed one at a time. The monster is perceived and confused from the
// start, then the grid becomes seen, and last the confusion is removed, so each silent call lacks
// one thing.
TEST_F(MovementTest, StumblingMessagesOnlyWhenConfusedPerceivedAndSeen) {
    race(1, "stumbler", 'p', 5);
    const std::vector<int> ids = build({"#####", "#a..#", "#..@#", "#####"}, "a", {1});
    dungeon_monster& m = mon(ids[0]);
    m.visibility = 2;
    m.confusion = 3;
    monster_confused_stumble(ids[0], 1, 0);  // the outer wall is not strictly inside
    EXPECT_EQ(logged_message_count(), 0);
    set_grid_feature(1, 2, feat.granite);
    monster_confused_stumble(ids[0], 1, 2);
    EXPECT_EQ(logged_message_count(), 0) << "grid not seen";
    // This flag is the only difference between the silent call before and the one that logs, so it
    // alone decides the message.
    cave_info[1][2] |= cave_flags.seen;
    monster_confused_stumble(ids[0], 1, 2);
    EXPECT_TRUE(logged("The stumbler bashes into a wall."));
    m.confusion = 0;
    const int before = logged_message_count();
    monster_confused_stumble(ids[0], 1, 2);
    EXPECT_EQ(logged_message_count(), before) << "not confused";
}

// Every neighbour of the monster is lava and it has a single hit point, so the first stumble into
// the lava kills it during its own turn.
TEST_F(MovementTest, ALavaDeathEndsTheTurnWithTheSlotFree) {
    race(1, "blunderer", 'p', 5);
    int deaths = 0;
    for (int trial = 0; trial < 40; trial++) {
        const std::vector<int> ids = build({"#####", "#...#", "#.a.#", "#...#", "#...#", "#..@#", "#####"}, "a", {1});
        for (int y = 1; y <= 3; y++) {
            for (int x = 1; x <= 3; x++) {
                if (y != 2 || x != 2) set_grid_feature(y, x, feat.lava);
            }
        }
        dungeon_monster& m = mon(ids[0]);
        m.hit_points = m.max_hit_points = 1;
        // The slot is tested before each turn, since death frees it and a further turn would work
        // on an empty record.
        for (int i = 0; i < 60 && monster_at_slot(ids[0]); i++) {
            // Confusion is renewed each turn, as otherwise it could run out before a stumble
            // happens. The monster is fetched again through its slot.
            mon(ids[0]).confusion = 10;
            monster_take_turn(ids[0]);
            // Runs after the fatal turn as well, which is when a removal in the middle of a turn
            // could leave the list inconsistent.
            expect_sound_list();
        }
        if (!monster_at_slot(ids[0])) {
            deaths++;
            EXPECT_EQ(monster_count, 0);
            for (int y = 1; y <= 3; y++) {
                // The whole block of nine grids is checked, because the monster may have been
                // entered on its own grid or on the lava it stumbled into.
                for (int x = 1; x <= 3; x++) EXPECT_EQ(cave_monster_index[y][x], 0);
            }
        }
        clear_monster_list();
    }
    // Not all 40 trials need to end in death, since stumbling is random and a trial stops after 60
    // turns.
    EXPECT_GT(deaths, 30);
}

TEST_F(MovementTest, AnAfraidMonsterAvoidsThePlayersGridUntilItHasNoOtherWay) {
    race(1, "coward", 'p', 5);
    // Open ground: the afraid monster steps elsewhere, never onto the player.
    for (int seed = 0; seed < 50; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed + 1));
        const std::vector<int> ids = build({"#######", "#.....#", "#..a@.#", "#.....#", "#######"}, "a", {1});
        dungeon_monster& m = mon(ids[0]);
        m.mode = monster_mode.afraid;
        m.fear = 10;
        // The player's own grid is given as the goal, which is the strongest pull towards it. The
        // other free neighbours must still be preferred.
        monster_step_toward(ids[0], player->pos_y, player->pos_x, true);
        // The unchanged timer shows that the monster did not turn to fight, since turning sets
        // fear to 0.
        EXPECT_EQ(mon(ids[0]).fear, 10);
        EXPECT_FALSE(logged("The coward turns on you!"));
        clear_monster_list();
    }
    // A dead end: the only way is through the player.
    const std::vector<int> ids = build({"#####", "#a@.#", "#####"}, "a", {1});
    dungeon_monster& m = mon(ids[0]);
    m.mode = monster_mode.afraid;
    m.fear = 10;
    m.visibility = 2;
    // A target beyond the player is set so that the last check means something: turning on the
    // player must also drop the old destination.
    m.target_y = 1;
    m.target_x = 3;
    monster_step_toward(ids[0], player->pos_y, player->pos_x, true);
    EXPECT_TRUE(logged("The coward turns on you!"));
    EXPECT_EQ(m.fear, 0);
    // Cornering changes the whole state together. Fear, mode, range and target are all reset,
    // since a leftover fear timer would make the next range choice afraid again.
    EXPECT_EQ(m.mode, monster_mode.close_in);
    EXPECT_EQ(m.preferred_range, 1);
    EXPECT_EQ(m.target_y, 0);
}

}  // namespace
