// Blinks, teleports, pushes, the nexus scramble, the level shift and
// stepping into walls, on small fixture levels with seeded draws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "data/terrain.h"
#include "magic/displacement.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_upkeep.h"
#include "player/skills.h"
#include "projection_fixture.h"
#include "world/grids.h"
#include "state/level_storage.h"

namespace {

// An open level of the given size: a wall border, floor inside.
std::vector<std::string> open_level(int rows, int cols, int py, int px) {
    std::vector<std::string> out(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '.'));
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < cols; x++) {
            if (y == 0 || x == 0 || y == rows - 1 || x == cols - 1) out[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
        }
    }
    // The player is written after the border, so a position on the edge would replace a wall and
    // open the level. The tests here pass interior grids.
    out[static_cast<size_t>(py)][static_cast<size_t>(px)] = '@';
    return out;
}

}  // namespace

// The base fixture has to be set up before the plain races are added to it, hence the order in
// SetUp. Each test then draws its level with picture and places monsters by race number, row and
// column.
class displacement_test : public projection_test {
protected:
    void SetUp() override {
        projection_test::SetUp();
        plain_races();
    }
    // Row comes first, as in the make_pair(y, x) values it is compared with.
    static std::pair<int, int> at() { return {player->pos_y, player->pos_x}; }
};

TEST_F(displacement_test, TeleportReachBandAndTriesFromTheMiddleOfTheLargestLevel) {
    picture(open_level(LEVEL_MAX_ROWS, LEVEL_MAX_COLUMNS, 44, 77));
    int reach = 0, band = 0, tries = 0;
    // The three results come back through pointers, so the same variables are overwritten by the
    // second call. Distance 0 still gives a reach of 1, which leaves the neighbouring grids open,
    // while the band shrinks to 0.
    random_teleport_span(100, &reach, &band, &tries);
    EXPECT_EQ(reach, 76);
    EXPECT_EQ(band, 25);
    EXPECT_EQ(tries, 248);
    random_teleport_span(0, &reach, &band, &tries);
    EXPECT_EQ(reach, 1);
    EXPECT_EQ(band, 0);

    // In an open level the first round lands: within the reach each way and
    // inside the band of distances.
    int nearest = 1000, farthest = 0;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        // Each pass has its own seed, so a failing draw can be repeated exactly.
        rng_seed_table(seed);
        // The previous pass left the player somewhere else. Both the per-axis limits and the
        // distance are measured from (44, 77), so the player goes back there before each jump.
        swap_grid_occupants(player->pos_y, player->pos_x, 44, 77);
        random_teleport_player(100, false, false);
        const int dy = std::abs(player->pos_y - 44), dx = std::abs(player->pos_x - 77);
        ASSERT_LE(dy, 76);
        ASSERT_LE(dx, 76);
        const int d = grid_distance(44, 77, player->pos_y, player->pos_x);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
        // The map marks the player's grid with -1. Checking it at the new position shows that the
        // map moved along with the player's coordinates.
        ASSERT_EQ(cave_monster_index[player->pos_y][player->pos_x], -1);
    }
    // These bounds are the reach less and plus the band found above: 76 - 25 = 51 and 76 + 25 =
    // 101.
    EXPECT_GE(nearest, 51);
    EXPECT_LE(farthest, 101);
    EXPECT_LT(nearest, 60);  // the band is used, not only its far end
}

TEST_F(displacement_test, ATeleportOfDistanceZeroMovesOneGridAtMost) {
    picture(open_level(9, 9, 4, 4));
    for (uint32_t seed = 1; seed <= 50; seed++) {
        rng_seed_table(seed);
        // Every grid is marked beforehand, so a clear mark on the landing grid can only come from
        // the teleport itself.
        for (int y = 0; y < 9; y++)
            for (int x = 0; x < 9; x++) cave_info[y][x] |= cave_flags.temp_mark;
        random_teleport_player(0, false, false);
        // Staying put counts as distance 0 and passes too.
        EXPECT_LE(grid_distance(4, 4, player->pos_y, player->pos_x), 1);
        EXPECT_EQ(cave_info[player->pos_y][player->pos_x] & cave_flags.temp_mark, 0);
        // The swap back comes after the checks, because they read the landing grid. It also gives
        // the next seed the same centre to measure from.
        swap_grid_occupants(player->pos_y, player->pos_x, 4, 4);
    }
}

TEST_F(displacement_test, WithNoFreeGridEveryoneStaysAndEverySearchReturns) {
    // The player and a monster walled in, each on its own grid.
    picture({
        "#######",
        "#@#####",
        "#######",
        "#####.#",
        "#######",
    });
    // The monster takes the one floor grid outside the player's cell, so no empty floor is left
    // for any of the searches below.
    const int m = sturdy(1, 3, 5);
    random_teleport_player(100, false, false);
    random_teleport_player(100, true, true);
    // The aim (3, 1) is itself a wall, and widening the search around it finds nothing either.
    teleport_to(3, 1, 0, true, 0);
    EXPECT_EQ(at(), std::make_pair(1, 1));
    blink_monster_away(m, 10, false);
    move_monster_beside(3, 5, 1, 1);
    // The monster's own record and the map index are both checked, since a half-finished move
    // could change one and not the other.
    EXPECT_EQ(monster_at_slot(m)->y, 3);
    EXPECT_EQ(monster_at_slot(m)->x, 5);
    EXPECT_EQ(cave_monster_index[3][5], m);
}

TEST_F(displacement_test, GridsOutsideTheLevelAreRefused) {
    picture(open_level(9, 9, 4, 4));
    const int m = sturdy(1, 2, 2);
    // The level is 9 by 9, so each call names at least one row or column outside it: negative
    // ones, column 200, and the grid (40, 40). Neither the player nor the monster may move as a
    // result.
    teleport_to(-1, 4, 0, true, 0);
    teleport_to(4, 200, 0, true, 0);
    phase_player_into(4, -3);
    thrust_away(-1, 40, 40, 5);
    move_monster_beside(-1, 2, 4, 4);
    EXPECT_EQ(at(), std::make_pair(4, 4));
    EXPECT_EQ(monster_at_slot(m)->y, 2);
}

TEST_F(displacement_test, ASafeLandingNeverEndsInTreesRubbleOrLava) {
    picture(open_level(21, 21, 10, 10));
    // Most of the level is rough ground; a few floor grids remain.
    for (int y = 1; y < 20; y++) {
        for (int x = 1; x < 20; x++) {
            // Grids whose row and column add up to a multiple of 5 stay floor, one in five along a
            // row. The rest cycle through the three rough kinds: (1, 1) gives 8 % 3 = 2, lava, and
            // (1, 2) gives 9 % 3 = 0, trees.
            if ((y + x) % 5 == 0 || (y == 10 && x == 10)) continue;
            const uint8_t rough[3] = {feat.trees, feat.rubble, feat.lava};
            cave_feat[y][x] = rough[(y * 7 + x) % 3];
        }
    }
    const int hp = player->hp_now;
    // The player is not put back between seeds, so each jump starts from the last landing. Hit
    // points are compared once at the end, which covers all 1000 landings.
    for (uint32_t seed = 1; seed <= 1000; seed++) {
        rng_seed_table(seed);
        random_teleport_player(6, true, false);
        ASSERT_EQ(cave_feat[player->pos_y][player->pos_x], feat.floor) << "seed " << seed;
    }
    EXPECT_EQ(player->hp_now, hp);
    // Without a safe landing the rough ground is reached, and hurts.
    bool rough_reached = false;
    // One rough landing proves the point, so the loop stops at the first; a hundred draws are the
    // limit.
    for (uint32_t seed = 1; seed <= 100 && !rough_reached; seed++) {
        rng_seed_table(seed);
        random_teleport_player(6, false, false);
        rough_reached = cave_feat[player->pos_y][player->pos_x] != feat.floor;
    }
    EXPECT_TRUE(rough_reached);
}

TEST_F(displacement_test, TeleportToWithSpreadZeroLandsOnTheAimedGridWhenItIsFree) {
    picture(open_level(15, 15, 2, 2));
    teleport_to(9, 11, 0, true, 0);
    EXPECT_EQ(at(), std::make_pair(9, 11));
    EXPECT_EQ(cave_info[9][11] & cave_flags.temp_mark, 0);
    // An occupied aim: the next ring, with the mode's text.
    const int m = sturdy(1, 5, 5);
    // The monster on (5, 5) keeps its grid, so the nearest possible landing is at distance 1. The
    // last argument selects the message.
    teleport_to(5, 5, 0, true, 1);
    EXPECT_EQ(grid_distance(5, 5, player->pos_y, player->pos_x), 1);
    EXPECT_TRUE(said("commands you to return."));
    EXPECT_EQ(monster_at_slot(m)->y, 5);
    // An unknown mode is reported through a message rather than passed over silently.
    teleport_to(5, 5, 0, true, 7);
    EXPECT_TRUE(said("teleport_to(): mode not recognized."));
}

TEST_F(displacement_test, TeleportToKeepsOutOfVaultsUnlessAllowed) {
    picture(open_level(9, 9, 1, 1));
    // The vault is the 3 by 3 block around the aim, so a landing outside it is at least two grids
    // from (4, 4).
    for (int y = 3; y <= 5; y++)
        for (int x = 3; x <= 5; x++) cave_info[y][x] |= cave_flags.vault;
    for (uint32_t seed = 1; seed <= 50; seed++) {
        rng_seed_table(seed);
        teleport_to(4, 4, 0, false, 0);
        ASSERT_FALSE(cave_info[player->pos_y][player->pos_x] & cave_flags.vault);
        // The call before left the player outside the vault, so (4, 4) is free and spread 0 must
        // hit it exactly. From the second seed on, the refusing call starts with the player inside
        // the vault and has to bring them out.
        teleport_to(4, 4, 0, true, 0);
        ASSERT_EQ(at(), std::make_pair(4, 4));
    }
}

TEST_F(displacement_test, ThrustAwayPushesAlongTheLineFromThePusher) {
    picture(open_level(11, 60, 5, 2));
    // The player, 30 grids west of the monster, pushes it east.
    const int m = sturdy(1, 5, 32);
    // The pusher is given by index, with -1 for the player, and the grid names whoever is pushed.
    // Six grids from column 32 give the limit of 38, and any sideways drift may not exceed the
    // eastward gain.
    thrust_away(-1, 5, 32, 6);
    const dungeon_monster* pushed = monster_at_slot(m);
    EXPECT_GT(pushed->x, 32);
    EXPECT_LE(pushed->x, 38);
    EXPECT_LE(std::abs(pushed->y - 5), pushed->x - 32);
    // The monster pushes the player back west, and a wall stops the push.
    swap_grid_occupants(player->pos_y, player->pos_x, 5, 4);
    // From column 4 only columns 3, 2 and 1 are open to the west, so a push of ten grids has to
    // end early at the wall.
    thrust_away(m, 5, 4, 10);
    EXPECT_LT(player->pos_x, 4);
    EXPECT_GE(player->pos_x, 1);
}

TEST_F(displacement_test, AMonsterPushedIntoLavaBurnsAndASurvivorIsBlinkedOut) {
    // The level is drawn afresh for each hit-point value: 1 dies in the lava, 1000 survives it.
    for (const int hp : {1, 1000}) {
        picture(open_level(11, 30, 5, 2));
        for (int y = 1; y < 10; y++)
            for (int x = 11; x <= 13; x++) cave_feat[y][x] = feat.lava;
        // Walls beside the first lava grid keep the push straight east.
        cave_feat[4][11] = cave_feat[6][11] = feat.granite;
        const int m = sturdy(1, 5, 10, hp);
        thrust_away(-1, 5, 10, 1);
        const dungeon_monster* after = monster_at_slot(m);
        if (hp == 1) {
            // A dead monster may show up as a missing slot or as a record with race 0, so both are
            // accepted.
            EXPECT_TRUE(!after || after->race == 0);
            EXPECT_TRUE(said("is burnt up."));
        } else {
            ASSERT_TRUE(after && after->race);
            EXPECT_LT(after->hit_points, hp);
            // The survivor has lost hit points, so it did burn, yet it no longer stands on lava.
            // The distance is measured from (5, 11), the lava grid it was pushed onto.
            EXPECT_NE(cave_feat[after->y][after->x], feat.lava);
            EXPECT_LE(grid_distance(5, 11, after->y, after->x), 3);
        }
    }
}

TEST_F(displacement_test, LevelShiftRisesOrSinksByTheTable) {
    picture(open_level(9, 9, 4, 4));
    quests[1].level = 10;
    quests[1].kind = 1;
    struct row {
        int depth;
        uint8_t mode;
        int want;  // -1 always rises, +1 always sinks
    };
    const row rows[] = {
        {10, CHARACTER_MODE_NORMAL, -1},   // a quest level that stops descent
        {127, CHARACTER_MODE_NORMAL, -1},  // below the deepest
        {20, CHARACTER_MODE_IRONMAN, 1},
        {0, CHARACTER_MODE_NORMAL, 1},     // the town
    };
    for (const row& r : rows) {
        for (uint32_t seed = 1; seed <= 30; seed++) {
            rng_seed_table(seed);
            // A shift changes the depth and sets leave_level, so both are restored for every seed.
            // From depth 10 the result must be 9, from the town 1.
            player->dungeon_level = static_cast<int16_t>(r.depth);
            player->character_mode = r.mode;
            player->leave_level = 0;
            shift_player_one_level();
            ASSERT_EQ(player->dungeon_level, r.depth + r.want) << "depth " << r.depth;
            ASSERT_EQ(player->leave_level, 1);
            ASSERT_EQ(message_type_of(0), 24);
        }
    }
    // Other levels go either way for other modes.
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        rng_seed_table(seed);
        player->dungeon_level = 20;
        player->character_mode = CHARACTER_MODE_NORMAL;
        shift_player_one_level();
        seen.insert(player->dungeon_level);
    }
    // Comparing the whole set demands both directions and also rules out staying on 20 or moving
    // more than one level.
    EXPECT_EQ(seen, (std::set<int>{19, 21}));
}

TEST_F(displacement_test, PhasingIntoADoorOrAWallHurtsAndBreaksIt) {
    picture({
        "#######",
        "#@+.#.#",
        "#######",
    });
    player->hp_now = 300;
    phase_player_into(1, 2);
    EXPECT_EQ(at(), std::make_pair(1, 2));
    EXPECT_EQ(cave_feat[1][2], feat.broken_door);
    EXPECT_TRUE(said("You emerge in a door!"));
    // The loss is at least 104, leaving 196 or less. It is a bound and not an exact value, so a
    // larger loss passes as well.
    EXPECT_LE(player->hp_now, 300 - 4 - 100);
    const int hp = player->hp_now;
    phase_player_into(1, 4);
    EXPECT_EQ(cave_feat[1][4], feat.rubble);
    EXPECT_TRUE(said("You emerge in the wall!"));
    // The wall costs at least 6 plus half of what was left: from 196 the player would end at 92 or
    // lower.
    EXPECT_LE(player->hp_now, hp - 6 - hp / 2);
    // A decorporeal player passes unhurt and leaves the wall standing.
    player->counter_decorporeal = 5;
    cave_feat[1][5] = feat.granite;
    const int before = player->hp_now;
    phase_player_into(1, 5);
    EXPECT_EQ(at(), std::make_pair(1, 5));
    EXPECT_EQ(cave_feat[1][5], feat.granite);
    EXPECT_EQ(player->hp_now, before);
}

TEST_F(displacement_test, FoeJitterThrowsOrdinaryMonstersAndNeverANexusRace) {
    picture(open_level(40, 40, 20, 20));
    race(3, "Nexus quylthulg", 'Q', 0);
    finish_races();
    player->power = 60;
    player->counter_foe_jitter = 50;
    int kobold_moves = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        rng_seed_table(seed);
        // Both grids are emptied before new monsters are placed. The nexus monster of the last
        // pass is still at (22, 20), as asserted below, while the kobold is removed at the end of
        // the pass from wherever it landed.
        remove_monster_at(18, 20);
        remove_monster_at(22, 20);
        const int kobold = sturdy(1, 18, 20);
        const int nexus = sturdy(3, 22, 20);
        monster_upkeep(kobold);
        monster_upkeep(nexus);
        const dungeon_monster* k = monster_at_slot(kobold);
        const dungeon_monster* n = monster_at_slot(nexus);
        ASSERT_EQ(n->y, 22);
        ASSERT_EQ(n->x, 20);
        if (k->y != 18 || k->x != 20) kobold_moves++;
        remove_monster_at(k->y, k->x);
    }
    // A throw is not demanded on every seed, only on more than 30 of the 40.
    EXPECT_GT(kobold_moves, 30);
}

TEST_F(displacement_test, BlinkingAMonsterLandsWithinTheDistanceAndClearsItsTarget) {
    picture(open_level(30, 30, 1, 1));
    const int m = sturdy(1, 15, 15);
    for (uint32_t seed = 1; seed <= 100; seed++) {
        rng_seed_table(seed);
        // The pointer is kept across the blink, and the new position and target are read through
        // it afterwards.
        dungeon_monster* mm = monster_at_slot(m);
        swap_grid_occupants(mm->y, mm->x, 15, 15);
        // The target must start out non-zero, or the check that the blink clears it would prove
        // nothing.
        mm->target_y = 3;
        mm->target_x = 4;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 30; x++) cave_info[y][x] |= cave_flags.temp_mark;
        blink_monster_away(m, 8, false);
        ASSERT_EQ(cave_info[mm->y][mm->x] & cave_flags.temp_mark, 0);
        const int d = grid_distance(15, 15, mm->y, mm->x);
        // For a distance of 8 the landing lies between half of it and all of it, 4 to 8 grids
        // away.
        ASSERT_GE(d, 4);
        ASSERT_LE(d, 8);
        ASSERT_EQ(mm->target_y, 0);
        ASSERT_EQ(mm->target_x, 0);
    }
}

TEST_F(displacement_test, NexusOfPower300ReachesEveryKindOfOutcome) {
    // Outcome groups told apart by their effects: a teleport away (1-5),
    // to the source (6), charged air (7), a level shift or a new hit-point
    // table (8), a stat scramble (9-10), a nexus field (11-12).
    picture(open_level(40, 80, 20, 40));
    // The stats run 10, 13, 16 and so on, all different, so exchanging any two of them shows up in
    // the comparison.
    for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = static_cast<int16_t>(10 + 3 * s);
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 400 && seen.size() < 6; seed++) {
        rng_seed_table(seed);
        swap_grid_occupants(player->pos_y, player->pos_x, 20, 40);
        player->counter_charged_air = 0;
        player->counter_nexus_field = 0;
        player->leave_level = 0;
        player->dungeon_level = 5;
        // The snapshot is taken anew on each pass, because a scramble leaves the stats changed for
        // the passes after it.
        const auto stats = player->stat_now;
        const int log = logged_message_count();
        nexus_scramble_player(30, 70, 300);
        const bool near_source = grid_distance(30, 70, player->pos_y, player->pos_x) <= 1;
        // The order of the tests matters at the end: a landing beside the source has also left
        // (20, 40), so "source" must be tried before "away". A pass that shows no effect adds
        // nothing.
        if (player->counter_nexus_field) seen.insert("field");
        else if (player->counter_charged_air) seen.insert("air");
        else if (player->leave_level || said("Your endurance changes...")) seen.insert("shift");
        else if (player->stat_now != stats) seen.insert("scramble");
        else if (near_source) seen.insert("source");
        else if (player->pos_y != 20 || player->pos_x != 40) seen.insert("away");
        (void)log;
        // The log is set up again so that an endurance message from this pass is not found by the
        // next and counted as a shift.
        set_up_message_log();
    }
    EXPECT_EQ(seen.size(), 6u);
    // A weak nexus only ever teleports.
    player->counter_charged_air = 0;
    // The loop above may have ended with either counter set, so both are cleared before the weak
    // nexus is required to leave them at 0.
    player->counter_nexus_field = 0;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        rng_seed_table(seed);
        player->leave_level = 0;
        const auto stats = player->stat_now;
        nexus_scramble_player(30, 70, 4);
        ASSERT_EQ(player->counter_charged_air, 0);
        ASSERT_EQ(player->counter_nexus_field, 0);
        ASSERT_EQ(player->leave_level, 0);
        ASSERT_EQ(player->stat_now, stats);
    }
}

TEST_F(displacement_test, ABlinkAwayFromABlowSpendsACharge) {
    picture(open_level(30, 30, 15, 15));
    player->blink_charges = 3;
    player->skills[SKILL_WIZARDRY].cur = player->skills[SKILL_WIZARDRY].max = 0;
    const bool moved = random_blink_player(0);
    EXPECT_EQ(player->blink_charges, 2);
    // The draw may or may not find a new grid. Either is accepted, provided the returned value
    // agrees with whether the player moved; the charge is spent in both cases.
    EXPECT_EQ(moved, at() != std::make_pair(15, 15));
}
