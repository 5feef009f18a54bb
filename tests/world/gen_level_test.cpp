// Whole levels from make_level: the invariants every level keeps, the
// driver's tables, restarts and the town.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "gen_fixture.h"
#include "world/gen_driver.h"
#include "world/gen_town.h"
#include "world/gen_vaults.h"
#include "data/monster_data.h"
#include "data/vaults.h"
#include "monsters/monster_list.h"
#include <vector>
#include "game/play_loop.h"
#include "state/play_state.h"
#include "ui/messages.h"

namespace {

// Counts of the four ways off a level, kept apart because check_dungeon has separate depth limits
// for staircases and for shafts.
struct level_stats {
    int down_stairs = 0;
    int up_stairs = 0;
    int down_shafts = 0;
    int up_shafts = 0;
};

class LevelTest : public GenerationTest {
protected:
    // Both the index and the table of the generator are set again, so a level depends on the seed
    // and not on the builds before it. The depth is only a request: make_level may change
    // player->dungeon_level, as the gate tests show when build(5, seed) ends at 30.
    void build(int depth, uint32_t seed) {
        rng_index = 0;
        rng_seed_table(seed);
        player->dungeon_level = static_cast<int16_t>(depth);
        make_level();
    }
    level_stats count_stairs() const {
        level_stats s;
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) {
                // The player may stand on the stair he arrived by. Leaving that grid out means a
                // positive count proves a further way off the level, but it also means the
                // player's own grid needs its own check where no stair is allowed.
                if (y == player->pos_y && x == player->pos_x) continue;
                const int f = cave_feat[y][x];
                if (f == feat.down_staircase) s.down_stairs++;
                if (f == feat.up_staircase) s.up_stairs++;
                if (f == feat.down_shaft) s.down_shafts++;
                if (f == feat.up_shaft) s.up_shafts++;
            }
        return s;
    }
    // The invariants every dungeon level keeps; depth is the built depth.
    void check_dungeon(int depth, const std::string& what) {
        // A failed ASSERT below leaves only this helper, not the test that called it, so the
        // caller goes on to its next seed. The trace puts the depth and seed into each failure
        // message.
        SCOPED_TRACE(what);
        // Levels are made of blocks of 11 grids, so the bounds below are 3 to 8 blocks high (33 to
        // 88) and 3 to 14 blocks wide (33 to 154).
        ASSERT_EQ(level_height % 11, 0);
        ASSERT_EQ(level_width % 11, 0);
        ASSERT_GE(level_height, 33);
        ASSERT_LE(level_height, 88);
        ASSERT_GE(level_width, 33);
        ASSERT_LE(level_width, 154);
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) {
                const bool border = y == 0 || x == 0 || y == level_height - 1 || x == level_width - 1;
                if (border) {
                    ASSERT_EQ(cave_feat[y][x], feat.permanent_wall) << y << "," << x;
                }
                // Scratch marks must not outlive the build. This goes with the empty
                // temp_grid_list checked after the loop.
                ASSERT_FALSE(cave_info[y][x] & cave_flags.temp_mark) << y << "," << x;
                const bool marked = (cave_info[y][x] & cave_flags.has_trap) != 0;
                // The trap flag and the trap list must agree in both directions: a flag with no
                // trap behind it fails, and so does a trap whose grid was not flagged.
                ASSERT_EQ(marked, cave_trap_check(y, x, 0)) << y << "," << x;
            }
        EXPECT_EQ(temp_grid_list.count, 0);
        const int py = player->pos_y, px = player->pos_x;
        ASSERT_TRUE(grid_in_interior(py, px));
        EXPECT_EQ(cave_monster_index[py][px], -1);
        EXPECT_TRUE(flags_at(py, px) & TF_PASSABLE);
        EXPECT_FALSE(cave_info[py][px] & cave_flags.has_trap);
        const level_stats s = count_stairs();
        if (depth < 127) {
            EXPECT_GT(s.down_stairs + s.down_shafts, 0);
        } else {
            // Depth 127 has no way down. count_stairs passed over the player's grid, so the next
            // check covers it.
            EXPECT_EQ(s.down_stairs + s.down_shafts, 0);
            EXPECT_NE(cave_feat[py][px], feat.down_staircase);
        }
        if (depth > 125) {
            EXPECT_EQ(s.down_shafts, 0);
        }
        if (depth <= 4) {
            EXPECT_EQ(s.up_shafts, 0);
        }
        for (int i = 1; i < trap_list_size; i++) {
            const trap_record& t = trap_list[i];
            // A zero kind is an empty slot within the list, so its other fields mean nothing.
            if (!t.kind) continue;
            EXPECT_TRUE(flags_at(t.y, t.x) & TF_TRAP);
            EXPECT_TRUE(cave_info[t.y][t.x] & cave_flags.has_trap);
            if (depth > 126) {
                EXPECT_NE(t.kind, TRAP_TRAP_DOOR);
            }
            if (depth < 30) {
                EXPECT_NE(t.kind, TRAP_HEX);
            }
        }
        // Room must be left in the trap list after the build. With the smallest accepted limit of
        // 51 slots the size may be at most 2, which means one trap, in slot 1.
        EXPECT_LE(trap_list_size, size_limits.traps - 49);
        EXPECT_EQ(object_depth, depth);
        EXPECT_EQ(monster_level, depth);
        EXPECT_FALSE(monster_theme.installed);
        EXPECT_EQ(level_is_live, 1);

        // The rooms kept their depths, caps and the budget.
        int budget = 0;
        int counts[ROOM_TYPE_COUNT] = {};
        for (int i = 0; i < room_log.count; i++) {
            const built_room_entry& r = room_log.rooms[i];
            // This has to be an ASSERT, since the type is used just below as an index into
            // room_profiles and counts.
            ASSERT_LT(r.type, ROOM_TYPE_COUNT);
            EXPECT_GE(depth, room_profiles[r.type].min_depth) << int(r.type);
            counts[r.type]++;
            // The sum is compared before this room's own cost is added. The last room may
            // therefore carry the total past the limit, but no room may follow once it is past.
            EXPECT_LE(budget, ROOM_BUDGET_LIMIT);
            budget += room_cost(r.type);
        }
        EXPECT_LE(counts[5], 1);
        EXPECT_LE(counts[6], 1);
        if (last_generation.destroyed) {
            EXPECT_GT(depth, 5);
            EXPECT_EQ(counts[5] + counts[6] + counts[8] + counts[9], 0);
        }
        for (const gen_loop_stat& l : gen_loop_stats) {
            // Loops marked as guards may use only half their cap, so one with a cap of 100 fails
            // from 51 rounds on. Other loops may run right up to the cap.
            EXPECT_LE(l.max, l.guard ? l.cap / 2 : l.cap) << l.name;
        }
    }
};

// Builds 13 depths with 6 levels each, seeds 1000 to 1077. Many of the depths lie at or beside a
// limit in check_dungeon, such as 5, 30, 126 and 127, so keep such neighbours when changing the
// list.
TEST_F(LevelTest, DungeonLevelsKeepTheirInvariants) {
    const int depths[] = {1, 2, 3, 5, 7, 10, 20, 30, 41, 60, 99, 126, 127};
    const int arrivals[] = {0, 8, 9, 4, 5};
    int n = 0;
    for (int depth : depths) {
        for (int k = 0; k < 6; k++) {
            // The loop maxima are cleared for each build, so that a failure names the level whose
            // seed is in the trace and not an earlier one.
            reset_loop_stats();
            // Six values of k over five entries try each arrival at least once at each depth.
            // Adding the depth shifts which of them comes twice.
            player->arrival_stairs = static_cast<int16_t>(arrivals[(k + depth) % 5]);
            // This must be asked before the build, because make_level sets arrival_stairs back to
            // 0. A result of 0 means no stair is owed and the player must start on plain floor.
            const int arrival = arrival_stair_kind(player->arrival_stairs, depth);
            build(depth, static_cast<uint32_t>(1000 + n++));
            // n has already gone up by one here, so 999 + n is the seed just used.
            check_dungeon(depth, "depth " + std::to_string(depth) + " seed " + std::to_string(999 + n));
            if (arrival) {
                EXPECT_EQ(cave_feat[player->pos_y][player->pos_x], arrival);
            }
            else {
                EXPECT_TRUE(flags_at(player->pos_y, player->pos_x) & TF_FLOOR);
            }
            EXPECT_EQ(player->arrival_stairs, 0);
            if (depth == 1) {
                for (int i = 0; i < room_log.count; i++) {
                    const int t = room_log.rooms[i].type;
                    EXPECT_TRUE(t == 1 || t == 2 || t == 7) << t;
                }
            }
        }
    }
}

TEST_F(LevelTest, NoTallRoomsOnTheShortScreen) {
    // SetUp gives 44 rows, and does so again before the next test, so this needs no undoing. Room
    // types without a check below may have any variant.
    map_view_rows = 22;
    for (int seed = 0; seed < 30; seed++) {
        build(20, static_cast<uint32_t>(seed));
        for (int i = 0; i < room_log.count; i++) {
            const built_room_entry& r = room_log.rooms[i];
            if (r.type == 1) {
                EXPECT_TRUE(r.variant != 3 && r.variant != 4);
            }
            if (r.type == 3) {
                EXPECT_LT(r.variant, 4);
            }
            if (r.type == 4) {
                EXPECT_LT(r.variant, 8);
            }
        }
    }
}

TEST_F(LevelTest, SameSeedSameLevel) {
    build(30, 77);
    std::string first;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) first += static_cast<char>(cave_feat[y][x]);
    // The second build starts from whatever the first one left behind, so this also shows that no
    // earlier level leaks into the terrain. Only features are compared, not flags, monsters or
    // objects.
    build(30, 77);
    std::string second;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) second += static_cast<char>(cave_feat[y][x]);
    EXPECT_EQ(first, second);
}

// Each side starts at 8 rows or 14 columns of blocks; a cut (one chance in
// five, twice) takes a sixth of what is left, rounded at random. By hand:
// rows 8 64 %, 7 21.3 %, 6 12.9 %, 5 1.8 %; columns 14 64 %, 12 21.3 %,
// 11 10.7 %, 10 2.9 %, 9 1.1 %, and never 13.
TEST(LevelSize, BothSidesFollowTheirTwoCuts) {
    struct share {
        int blocks;
        double expected;
    };
    // The 14 column shares work out so: one cut happens with chance 0.32 and takes 14 / 6 = 2.33,
    // so 2 in two cases of three (12 blocks, 0.2133) and 3 otherwise (11 blocks, 0.1067). Two cuts
    // have chance 0.04: from 12 they lead to 10, from 11 to 9 in five cases of six and else to 10.
    // That gives 10 the share 0.0267 + 0.0022 = 0.0289, and 9 the share 0.0111.
    const struct {
        int start;
        std::vector<share> shares;
    } sides[] = {
        {8, {{8, 0.64}, {7, 0.21333}, {6, 0.12889}, {5, 0.01778}}},
        {14, {{14, 0.64}, {13, 0.0}, {12, 0.21333}, {11, 0.10667}, {10, 0.02889}, {9, 0.01111}}},
    };
    // A plain TEST has no fixture to set up the generator, so the test does it here.
    rng_quick_mode = 0;
    rng_index = 0;
    rng_seed_table(44);
    constexpr int draws = 40000;
    for (const auto& side : sides) {
        std::map<int, int> seen;
        for (int i = 0; i < draws; i++) seen[level_blocks_after_cuts(side.start)]++;
        int counted = 0;
        for (const share& s : side.shares) {
            const double got = static_cast<double>(seen[s.blocks]) / draws;
            // Five standard deviations, and at least 0.2 %.
            const double margin = std::max(5 * std::sqrt(s.expected * (1 - s.expected) / draws), 0.002);
            // For 8 rows the deviation is sqrt(0.64 * 0.36 / 40000) = 0.0024, which makes the
            // margin 0.012. The lower bound of 0.002 matters for 13 columns, where an expected
            // share of 0 would leave no margin.
            EXPECT_NEAR(got, s.expected, margin) << side.start << " -> " << s.blocks;
            counted += seen[s.blocks];
        }
        // A size missing from the table would not be looked up above, but it would leave this sum
        // short of the number of draws.
        EXPECT_EQ(counted, draws) << side.start;
    }
}

TEST_F(LevelTest, NoLevelIsThirteenBlocksWide) {
    // Before the mend one level in ten was 143 wide.
    for (uint32_t seed = 0; seed < 200; seed++) {
        build(1, 500 + seed);
        EXPECT_NE(level_width, 143) << seed;
        // Widths in blocks are 14 for 154, 12 for 132 and 9 for 99. This ties the block draw
        // tested above to the width that a whole build really gets.
        EXPECT_TRUE(level_width == 154 || (level_width >= 99 && level_width <= 132)) << level_width;
    }
}

TEST(LevelFeeling, RatingsDepthsAndGhosts) {
    struct row {
        int rating, depth;
        bool ghost;
        int expected;
    };
    // The ratings 0 and 1, and 105 and 106 at depth 60, lie on either side of a step in the
    // feeling. A rating below zero counts like zero, and depth 0 gives 0 even with a ghost or a
    // high rating.
    const row rows[] = {
        {0, 10, false, 10}, {1, 10, false, 9},  {106, 60, false, 2}, {105, 60, false, 3},
        {500, 10, true, 1}, {500, 0, false, 0}, {0, 0, true, 0},     {-5, 10, false, 10},
    };
    for (const row& r : rows)
        EXPECT_EQ(feeling_for_rating(r.rating, r.depth, r.ghost), r.expected) << r.rating << " at " << r.depth;
}

TEST_F(GenerationTest, ArrivalStairKinds) {
    struct row {
        int recorded, depth, expected;
    };
    // A shaft near the end of the dungeon shrinks to a staircase, and at 127, with nothing below,
    // a way down turns into a way up. A recorded feature that is no stair still gives one, up in
    // the dungeon and down in the town, while 0 gives none.
    const row rows[] = {
        {feat.down_shaft, 124, feat.down_shaft},  {feat.down_shaft, 126, feat.down_staircase},
        {feat.down_shaft, 127, feat.up_staircase}, {feat.down_staircase, 127, feat.up_staircase},
        {feat.up_shaft, 1, feat.up_staircase},     {feat.up_shaft, 2, feat.up_shaft},
        {feat.up_shaft, 125, feat.up_shaft},       {feat.up_staircase, 40, feat.up_staircase},
        {feat.floor, 40, feat.up_staircase},       {feat.floor, 0, feat.down_staircase},
        {0, 40, 0},
    };
    for (const row& r : rows) EXPECT_EQ(arrival_stair_kind(r.recorded, r.depth), r.expected) << r.recorded << "@" << r.depth;
    // Quests next door turn shafts into staircases.
    quest_record quests[3] = {};
    // Record 0 stays blank and quests are counted from 1, so three records hold two quests.
    quests[1].level = 41;
    quests[1].kind = 1;
    quests[2].level = 59;
    quests[2].kind = 1;
    quest_record* saved = quest_list;
    const uint16_t saved_count = size_limits.quests;
    quest_list = quests;
    size_limits.quests = 3;
    // The quest at 41 is right below 40, so a shaft there would pass it by. From 39 the shaft
    // stays. Going up, the quest at 59 does the same to depth 60 but not to 61.
    EXPECT_EQ(arrival_stair_kind(feat.down_shaft, 40), feat.down_staircase);
    EXPECT_EQ(arrival_stair_kind(feat.down_shaft, 39), feat.down_shaft);
    EXPECT_EQ(arrival_stair_kind(feat.up_shaft, 60), feat.up_staircase);
    EXPECT_EQ(arrival_stair_kind(feat.up_shaft, 61), feat.up_shaft);
    // The records are local to this test, so the global pointer must not outlive them.
    quest_list = saved;
    size_limits.quests = saved_count;

    set_option(option_id::birth_no_return_stair, true);
    EXPECT_EQ(arrival_stair_kind(feat.down_staircase, 10), 0);
    // Switched off again so that the 0 below comes from the character mode alone.
    set_option(option_id::birth_no_return_stair, false);
    player->character_mode = CHARACTER_MODE_IRONMAN;
    EXPECT_EQ(arrival_stair_kind(feat.down_staircase, 10), 0);
}

TEST_F(LevelTest, AFullObjectListRestartsTheBuildAndNotesIt) {
    // Every build ends with the list counted full: the level is built again
    // until the restart limit ends the game.
    const uint16_t saved = size_limits.objects;
    size_limits.objects = 1;
    // The endless restarts run in a child process, so the exit ends only the child and this
    // process keeps its level and lists.
    EXPECT_DEATH(build(10, 3), "Cannot generate a level \\(too many restarts\\)\\.");
    size_limits.objects = saved;

    // The first build of each call ends with the monster list full: the note
    // only under the note bit.
    static int builds;
    builds = 0;
    generation_services.clear_monster_list = []() { builds++; };
    // The clear hook counts the attempts within one make_level call, so the list looks overfull in
    // the first attempt and nearly empty in the second. That gives exactly one restart.
    generation_services.monster_list_size = []() { return builds == 1 ? 100000 : 1; };
    set_up_message_log();
    game_in_progress = 1;
    build(10, 4);
    EXPECT_EQ(last_generation.restarts, 1);
    EXPECT_EQ(logged_message_count(), 0);
    // Without this the count would go on from 2, no attempt would be the first, and nothing would
    // restart.
    builds = 0;
    player->score_flags = score_flags.note_levels;
    build(10, 4);
    ASSERT_GE(logged_message_count(), 1);
    EXPECT_STREQ(logged_message_text(0), "Generation restarted (too many monsters)");

    // The same with the object list filled by the first build's objects.
    generation_services.monster_list_size = nullptr;
    generation_services.put_random_object_at = [](int, int, bool, bool, bool) {
        // The list is filled from inside the first attempt, so the restart also has to empty it,
        // or the second attempt would fail as well.
        if (builds == 1) object_list_size = static_cast<int16_t>(size_limits.objects);
        return true;
    };
    builds = 0;
    set_up_message_log();
    build(10, 5);
    EXPECT_EQ(last_generation.restarts, 1);
    ASSERT_GE(logged_message_count(), 1);
    EXPECT_STREQ(logged_message_text(0), "Generation restarted (too many objects)");
    object_list_size = 1;
    game_in_progress = 0;
    free_message_log();
}

TEST_F(LevelTest, TheTownIsFramedAndHoldsEveryEntranceOnce) {
    for (uint32_t seed = 0; seed < 200; seed++) {
        town_seed = seed * 7919u;
        // 49999 is the last turn of the day and 50000 the first of the night, so the layout is
        // checked under both.
        turn = (seed % 2) ? 50000 : 49999;
        build(0, seed);
        ASSERT_EQ(level_height, 22);
        ASSERT_EQ(level_width, 66);
        EXPECT_EQ(level_feeling, 0);
        int entrances[9] = {};
        int ey[9] = {}, ex[9] = {};
        for (int y = 0; y < 22; y++)
            for (int x = 0; x < 66; x++) {
                const int f = cave_feat[y][x];
                const bool border = y == 0 || x == 0 || y == 21 || x == 65;
                if (border) {
                    ASSERT_EQ(f, feat.building_wall);
                }
                // This relies on the nine entrances having consecutive feature numbers, with the
                // inn last at index 8. A gap or a different order would break the array indexes.
                if (f >= feat.shop_entrance && f <= feat.inn_entrance) {
                    entrances[f - feat.shop_entrance]++;
                    ey[f - feat.shop_entrance] = y;
                    ex[f - feat.shop_entrance] = x;
                }
            }
        for (int k = 0; k < 9; k++) EXPECT_EQ(entrances[k], 1) << "entrance " << k << " seed " << seed;
        // The inn's entrance shares store 0's wall, within 3 grids.
        EXPECT_TRUE((ey[8] == ey[0] && std::abs(ex[8] - ex[0]) <= 3) || (ex[8] == ex[0] && std::abs(ey[8] - ey[0]) <= 3))
            << seed;
        EXPECT_EQ(cave_feat[player->pos_y][player->pos_x], feat.down_staircase);
        // Buildings keep to their rows and slots, so streets run between them.
        for (int y = 1; y < 21; y++)
            for (int x = 1; x < 65; x++) {
                const int f = cave_feat[y][x];
                if (f != feat.building_wall && !(f >= feat.shop_entrance && f <= feat.inn_entrance)) continue;
                EXPECT_TRUE((y >= 3 && y <= 8) || (y >= 13 && y <= 18)) << y << "," << x << " seed " << seed;
                const int slot = std::max(x - 5, 0) / 14;  // slot centres 12, 26, 40, 54; walls at most 5 away
                // Column 21 falls in slot 1 with centre 26 and is just 5 away, so a wall may stand
                // there. Columns 18 to 20 are 6 or more from their centre and must stay street.
                // The min keeps columns from 61 on in the last slot, where they fail by distance.
                EXPECT_LE(std::abs(x - (12 + 14 * std::min(slot, 3))), 5) << y << "," << x;
            }
    }
    // The fixture does not reset the turn, so later tests would otherwise start with this one.
    turn = 0;
}

TEST_F(LevelTest, TheTownLayoutDependsOnlyOnItsSeed) {
    town_seed = 12345;
    int sy = 0, sx = 0;
    auto picture = [&]() {
        std::string s;
        for (int y = 0; y < 22; y++)
            for (int x = 0; x < 66; x++) s += static_cast<char>(cave_feat[y][x]);
        return s;
    };
    clear_level(22, 66, feat.granite);
    rng_seed_table(1);
    lay_out_town(&sy, &sx);
    const std::string first = picture();
    const int fy = sy, fx = sx;

    clear_level(22, 66, feat.granite);
    // A different seed, and quick mode as well, would change the picture if the layout drew from
    // the shared generator without setting its own seed. The state is copied after this so that
    // the layout can be shown to put it back.
    rng_seed_table(99);
    const uint16_t index = rng_index;
    const auto table = rng_table;
    rng_quick_mode = 1;
    rng_quick_state = 4242;
    lay_out_town(&sy, &sx);
    EXPECT_EQ(picture(), first);
    EXPECT_EQ(sy, fy);
    EXPECT_EQ(sx, fx);
    // The main generator and the quick mode are as they were.
    EXPECT_EQ(rng_index, index);
    EXPECT_EQ(rng_table, table);
    EXPECT_EQ(rng_quick_mode, 1);
    EXPECT_EQ(rng_quick_state, 4242u);
    rng_quick_mode = 0;
}

TEST_F(LevelTest, TownResidentsByDayAndNight) {
    struct spawn_log {
        int away = 0;
        int race7 = 0;
        int away_distance = -1;
    };
    static spawn_log log;
    generation_services.spawn_random_monster_away = [](int distance, bool asleep) {
        log.away++;
        log.away_distance = distance;
        EXPECT_FALSE(asleep);
        return true;
    };
    generation_services.spawn_monster = [](int y, int x, int race, bool asleep, bool companions) {
        EXPECT_EQ(race, 7);
        EXPECT_FALSE(asleep);
        EXPECT_FALSE(companions);
        EXPECT_TRUE(feature_list[cave_feat[y][x]].flags & TF_FLOOR);
        log.race7++;
        return true;
    };
    // Starts at a value that is neither day nor night, so a first build that never calls the hook
    // fails.
    static int daylight = -1;
    generation_services.set_level_daylight = [](bool day) { daylight = day; };
    struct row {
        int32_t turn;
        bool day;
        int due;
    };
    // Day and night take 50000 turns each, and the rows test both sides of a change. By day 8
    // residents are due, by night 4 along with one or two of race 7.
    const row rows[] = {{49999, true, 8}, {50000, false, 4}, {100000, true, 8}, {199999, false, 4}};
    for (const row& r : rows) {
        for (uint32_t seed = 0; seed < 20; seed++) {
            log = spawn_log{};
            turn = r.turn;
            build(0, seed);
            EXPECT_EQ(daylight, r.day ? 1 : 0);
            EXPECT_EQ(log.away, r.due);
            EXPECT_EQ(log.away_distance, 10);
            if (r.day) {
                EXPECT_EQ(log.race7, 0);
            }
            else {
                EXPECT_TRUE(log.race7 == 1 || log.race7 == 2) << log.race7;
            }
        }
    }
    turn = 0;
}

}  // namespace

namespace {

struct away_log {
    int calls = 0;
    int level = -1;
};
// At namespace level because the hook set in SetUp captures nothing. SetUp starts it afresh for
// each test, and a level of -1 means no call was made.
away_log away;

class SpecialLevelTest : public LevelTest {
protected:
    std::vector<quest_record> quests;
    quest_record* saved_quests = nullptr;
    uint16_t saved_quest_count = 0;
    void SetUp() override {
        LevelTest::SetUp();
        away = away_log{};
        generation_services.spawn_random_monster_away = [](int, bool) {
            away.calls++;
            away.level = monster_level;
            // Refusing each monster keeps the level free of them, while the number of requests and
            // the monster level at that moment are still recorded.
            return false;
        };
        saved_quests = quest_list;
        saved_quest_count = size_limits.quests;
    }
    void TearDown() override {
        // Put back before the fixture object goes, since quest_list may point into its quests
        // vector.
        quest_list = saved_quests;
        size_limits.quests = saved_quest_count;
        LevelTest::TearDown();
    }
    // Sets up one quest for each given level, all for 3 of race 5, behind a blank record 0. The
    // pointer is taken last, because assign may move the vector's storage. Levels must fit in 8
    // bits.
    void use_quests(std::initializer_list<int> levels) {
        quests.assign(levels.size() + 1, quest_record{});
        int i = 1;
        for (int level : levels) {
            quests[i].level = static_cast<uint8_t>(level);
            quests[i].kind = 1;
            quests[i].race = 5;
            quests[i].to_kill = 3;
            i++;
        }
        quest_list = quests.data();
        size_limits.quests = static_cast<uint16_t>(quests.size());
    }
};

TEST_F(SpecialLevelTest, AGateLevelDoublesItsMonstersAndOpensItsVault) {
    int vaults = 0;
    for (uint32_t seed = 0; seed < 12; seed++) {
        away = away_log{};
        player->deepest_level = 30;
        player->descend_to_deepest = 1;
        build(5, seed);
        EXPECT_EQ(player->dungeon_level, 30);
        EXPECT_EQ(player->descend_to_deepest, 0);
        // The full 8 by 14 blocks: a gate level is not cut down.
        EXPECT_EQ(level_height, 88);
        EXPECT_EQ(level_width, 154);
        EXPECT_EQ(level_feeling, 1);
        EXPECT_EQ(last_generation.monster_count_spawned, 2 * last_generation.monster_count);
        EXPECT_EQ(last_generation.monster_depth, 33);
        // The hook refuses each time, so equal numbers show that a failed placement is counted and
        // not tried again. The monsters are drawn at 33, three deeper than the level, and
        // monster_level must be back at 30 afterwards.
        EXPECT_EQ(away.calls, last_generation.monster_count_spawned);
        EXPECT_EQ(away.level, 33);
        EXPECT_EQ(monster_level, 30);
        check_dungeon(30, "gate seed " + std::to_string(seed));
        for (int i = 0; i < room_log.count; i++) {
            const built_room_entry& r = room_log.rooms[i];
            if (r.type != 8 && r.type != 9) continue;
            vaults++;
            // Its '%' cells are floor now.
            const vault_plan& v = vault_list[r.plan];
            const char* map = vault_texts + v.map;
            std::vector<char> cells;
            // The map is packed: a byte from 128 up repeats the next byte that many times less
            // 128, so 131 before '%' gives three cells, and lower bytes stand for themselves. The
            // bytes are read as unsigned, because a signed char could never reach 128.
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(map); *p && cells.size() < size_t(v.height * v.width);) {
                if (*p >= 128) {
                    for (int k = 0; k < *p - 128; k++) cells.push_back(static_cast<char>(p[1]));
                    p += 2;
                } else {
                    cells.push_back(static_cast<char>(*p++));
                }
            }
            for (int y = 0; y < v.height; y++)
                for (int x = 0; x < v.width; x++) {
                    if (cells[size_t(y * v.width + x)] != '%') continue;
                    // A mirrored vault is read from its far edge, so with rows flipped map row 0
                    // lies on r.bottom. Without this the check would look at the wrong grids.
                    const int gy = (r.mirror & VAULT_FLIP_ROWS) ? r.bottom - y : r.top + y;
                    const int gx = (r.mirror & VAULT_FLIP_COLS) ? r.right - x : r.left + x;
                    EXPECT_NE(cave_feat[gy][gx], feat.outer_wall) << gy << "," << gx;
                }
        }
    }
    // Makes sure that at least one vault was met, or the checks inside the loop would prove
    // nothing.
    EXPECT_GT(vaults, 0);
}

TEST_F(SpecialLevelTest, AGateWithTheTownAsTheDeepestLevelEndsInTheTown) {
    player->deepest_level = 0;
    player->descend_to_deepest = 1;
    build(3, 7);
    EXPECT_EQ(player->dungeon_level, 0);
    EXPECT_EQ(level_height, 22);
    EXPECT_EQ(level_width, 66);
    EXPECT_EQ(player->descend_to_deepest, 0);
    // The next way down builds the dungeon again.
    build(1, 8);
    EXPECT_EQ(player->dungeon_level, 1);
    EXPECT_NE(level_height, 22);
    check_dungeon(1, "after the gate");
}

TEST_F(SpecialLevelTest, AGateFromDepth99SkipsTheQuestLevels) {
    use_quests({99, 100});
    player->deepest_level = 99;
    player->descend_to_deepest = 1;
    build(40, 5);
    // Both 99 and 100 hold quests, so the gate goes on to 101, the first level beyond them, and
    // the deepest level rises with it.
    EXPECT_EQ(player->dungeon_level, 101);
    EXPECT_EQ(player->deepest_level, 101);
    EXPECT_EQ(last_generation.built_depth, 101);
    EXPECT_EQ(level_feeling, 1);
}

TEST_F(SpecialLevelTest, QuestMonstersArePlacedWithoutRatingAndTheBuildEnds) {
    use_quests({99});
    std::vector<monster_kind> races(40);
    monster_kind* saved = monster_kind_list;
    const uint16_t saved_count = size_limits.monster_races;
    monster_kind_list = races.data();
    size_limits.monster_races = 40;
    static monster_kind* list;
    // Gives the hook below a way to the local race table, whose population it has to raise for
    // each monster it places.
    list = races.data();
    static int quest_spawns;
    quest_spawns = 0;
    generation_services.monster_can_occupy = [](int, int y, int x, bool, bool) {
        return (feature_list[cave_feat[y][x]].flags & TF_FLOOR) && cave_monster_index[y][x] == 0;
    };
    generation_services.spawn_monster = [](int, int, int race, bool asleep, bool companions) {
        EXPECT_EQ(race, 5);
        EXPECT_FALSE(asleep);
        EXPECT_TRUE(companions);
        quest_spawns++;
        list[race].population++;
        level_rating = static_cast<int16_t>(level_rating + 40);  // an out-of-depth monster
        return true;
    };
    build(99, 3);
    EXPECT_EQ(quest_spawns, 3);
    // Three quest monsters add 40 each, 120 in all, so a rating below 40 shows that their share
    // was taken back out.
    EXPECT_LT(level_rating, 40);
    EXPECT_EQ(player->deepest_level, 99);

    // A race that can never be placed (its limit reached) still lets the build end.
    generation_services.spawn_monster = [](int, int, int, bool, bool) { return false; };
    races[5].population = 0;
    quest_spawns = 0;
    build(99, 4);
    EXPECT_EQ(level_is_live, 1);
    monster_kind_list = saved;
    size_limits.monster_races = saved_count;
}

TEST_F(SpecialLevelTest, ArrivingOnAQuestLevelTellsItsTask) {
    use_quests({99});
    std::vector<monster_kind> races(40);
    static const char names[] = "\0Cave troll";
    // Names are offsets into one block of text. Offset 1 skips the leading null byte, so this race
    // is called "Cave troll".
    races[5].name = 1;
    monster_kind* saved = monster_kind_list;
    char* saved_names = monster_kind_names;
    const uint16_t saved_count = size_limits.monster_races;
    monster_kind_list = races.data();
    monster_kind_names = const_cast<char*>(names);
    size_limits.monster_races = 40;
    generation_services.spawn_monster = [](int, int, int, bool, bool) { return false; };
    set_up_message_log();
    game_in_progress = 1;
    build(99, 3);
    game_in_progress = 0;
    bool told = false;
    // The whole log is searched, as arriving may give other messages too. The 3 comes from
    // use_quests, and the name must appear in the plural even though no monster could be placed.
    for (int age = 0; age < logged_message_count(); age++)
        told = told || std::string(logged_message_text(age)) == "For eternal glory, you must kill 3 Cave trolls.";
    EXPECT_TRUE(told);
    monster_kind_list = saved;
    monster_kind_names = saved_names;
    size_limits.monster_races = saved_count;
}

TEST_F(GenerationTest, TerrainTheGeneratorCannotUseStopsStartUp) {
    struct row {
        int feature;
        uint32_t clear;
        uint32_t set;
    };
    // Each row spoils one feature, either by taking away a flag it needs or by adding one it must
    // not have.
    const row rows[] = {
        {feat.floor, TF_TRAP, 0},           {feat.granite, TF_GRANITE, 0},
        {feat.outer_wall, 0, TF_PERMANENT}, {feat.permanent_wall, 0, TF_PASSABLE},
        {feat.secret_door, TF_DOOR_ANY, 0}, {feat.down_staircase, TF_PASSABLE, 0},
        {feat.inn_entrance, TF_PASSABLE, 0},
    };
    // This runs in the test's own process, so if the shipped terrain were refused the whole test
    // run would stop here.
    check_generator_terrain();  // the shipped file passes
    for (const row& r : rows) {
        const uint32_t saved = feature_list[r.feature].flags;
        feature_list[r.feature].flags = (saved & ~r.clear) | r.set;
        // The bracket is part of the pattern so that the number has to end there: feature 1 would
        // otherwise match a message about feature 12.
        const std::string expected = "The terrain file's feature " + std::to_string(r.feature) + " \\(";
        EXPECT_DEATH(check_generator_terrain(), expected) << r.feature;
        feature_list[r.feature].flags = saved;
    }
}

TEST_F(GenerationTest, TooFewTrapSlotsAreRefused) {
    // A copy is changed, so the limits that other tests use stay as they are.
    size_limits_record l = size_limits;  // the shipped limits
    ASSERT_EQ(size_limits_problem(l), nullptr);
    l.traps = 50;
    ASSERT_NE(size_limits_problem(l), nullptr);
    EXPECT_STREQ(size_limits_problem(l), "At least 51 trap slots (M:x) are needed, not 50.");
    l.traps = 51;
    EXPECT_EQ(size_limits_problem(l), nullptr);
}

}  // namespace
