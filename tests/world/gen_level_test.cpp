// Whole levels from make_level: the invariants every level keeps, the
// driver's tables, restarts and the town.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gen_fixture.h"
#include "world/gen_driver.h"
#include "world/gen_town.h"
#include "game/play_loop.h"
#include "core/messages.h"

namespace {

struct level_stats {
    int down_stairs = 0;
    int up_stairs = 0;
    int down_shafts = 0;
    int up_shafts = 0;
};

class LevelTest : public GenerationTest {
protected:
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
        SCOPED_TRACE(what);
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
                ASSERT_FALSE(cave_info[y][x] & cave_flags.temp_mark) << y << "," << x;
                const bool marked = (cave_info[y][x] & cave_flags.has_trap) != 0;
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
        EXPECT_LE(trap_list_size, size_limits.traps - 49);
        EXPECT_EQ(generation_object_depth, depth);
        EXPECT_EQ(generation_monster_level, depth);
        EXPECT_FALSE(monster_theme.installed);
        EXPECT_EQ(level_is_live, 1);

        // The rooms kept their depths, caps and the budget.
        int budget = 0;
        int counts[ROOM_TYPE_COUNT] = {};
        for (int i = 0; i < room_log.count; i++) {
            const built_room_entry& r = room_log.rooms[i];
            ASSERT_LT(r.type, ROOM_TYPE_COUNT);
            EXPECT_GE(depth, room_profiles[r.type].min_depth) << int(r.type);
            counts[r.type]++;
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
            EXPECT_LE(l.max, l.guard ? l.cap / 2 : l.cap) << l.name;
        }
    }
};

TEST_F(LevelTest, DungeonLevelsKeepTheirInvariants) {
    const int depths[] = {1, 2, 3, 5, 7, 10, 20, 30, 41, 60, 99, 126, 127};
    const int arrivals[] = {0, 8, 9, 4, 5};
    int n = 0;
    for (int depth : depths) {
        for (int k = 0; k < 6; k++) {
            reset_loop_stats();
            player->arrival_stairs = static_cast<int16_t>(arrivals[(k + depth) % 5]);
            const int arrival = arrival_stair_kind(player->arrival_stairs, depth);
            build(depth, static_cast<uint32_t>(1000 + n++));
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
    generation_view_rows = 22;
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
    build(30, 77);
    std::string second;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) second += static_cast<char>(cave_feat[y][x]);
    EXPECT_EQ(first, second);
}

TEST(LevelFeeling, RatingsDepthsAndGhosts) {
    struct row {
        int rating, depth;
        bool ghost;
        int expected;
    };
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
    const row rows[] = {
        {feat.down_shaft, 124, feat.down_shaft},  {feat.down_shaft, 126, feat.down_staircase},
        {feat.down_shaft, 127, feat.up_staircase}, {feat.down_staircase, 127, feat.up_staircase},
        {feat.up_shaft, 1, feat.up_staircase},     {feat.up_shaft, 2, feat.up_shaft},
        {feat.up_shaft, 125, feat.up_shaft},       {feat.up_staircase, 40, feat.up_staircase},
        {feat.floor, 40, feat.up_staircase},       {feat.floor, 0, feat.down_staircase},
        {0, 40, 0},
    };
    for (const row& r : rows) EXPECT_EQ(arrival_stair_kind(r.recorded, r.depth), r.expected) << r.recorded << "@" << r.depth;
    set_option(option_id::birth_no_return_stair, true);
    EXPECT_EQ(arrival_stair_kind(feat.down_staircase, 10), 0);
    set_option(option_id::birth_no_return_stair, false);
    player->character_mode = CHARACTER_MODE_IRONMAN;
    EXPECT_EQ(arrival_stair_kind(feat.down_staircase, 10), 0);
}

TEST_F(LevelTest, AFullObjectListRestartsTheBuildAndNotesIt) {
    // Every build ends with the list counted full: the level is built again
    // until the restart limit ends the game.
    const uint16_t saved = size_limits.objects;
    size_limits.objects = 1;
    EXPECT_DEATH(build(10, 3), "Cannot generate a level \\(too many restarts\\)\\.");
    size_limits.objects = saved;

    // The first build of each call ends with the monster list full: the note
    // only under the note bit.
    static int builds;
    builds = 0;
    generation_services.clear_monster_list = []() { builds++; };
    generation_services.monster_list_size = []() { return builds == 1 ? 100000 : 1; };
    set_up_message_log();
    game_in_progress = 1;
    build(10, 4);
    EXPECT_EQ(last_generation.restarts, 1);
    EXPECT_EQ(logged_message_count(), 0);
    builds = 0;
    player->score_flags = score_flags.note_levels;
    build(10, 4);
    ASSERT_GE(logged_message_count(), 1);
    EXPECT_STREQ(logged_message_text(0), "Generation restarted (too many monsters)");
    game_in_progress = 0;
    free_message_log();
}

TEST_F(LevelTest, TheTownIsFramedAndHoldsEveryEntranceOnce) {
    for (uint32_t seed = 0; seed < 200; seed++) {
        town_seed = seed * 7919u;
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
    }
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
    static int daylight = -1;
    generation_services.set_level_daylight = [](bool day) { daylight = day; };
    struct row {
        int32_t turn;
        bool day;
        int due;
    };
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
