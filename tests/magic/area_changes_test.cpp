// Lighting a room, making stairs, the feature projections and the weather.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "area_fixture.h"
#include "magic/area_effects.h"
#include "magic/feature_projections.h"
#include "magic/weather.h"

namespace {

using namespace monster_test_flags;

// Only names the suite; the helpers the tests call without a qualifier, such as picture, drop and
// covered_at, come from area_test or the headers above.
class area_changes : public area_test {};

// A room (rows 1..5, columns 1..11) with a corridor going east from (3, 12).
std::vector<std::string> room_with_corridor() {
    return {
        "####################",
        "#...........########",
        "#...........########",
        "#.....@.............",
        "#...........########",
        "#...........########",
        "####################",
    };
}

// Sets the room flag on the walls as well as the floor, since the lighting test expects both to
// glow. Column 12 is the room's east wall except at (3, 12), the corridor's first grid, which
// therefore counts as part of the room here.
void mark_room() {
    for (int y = 0; y <= 6; y++)
        for (int x = 0; x <= 12; x++) cave_info[y][x] |= cave_flags.room;
}

TEST_F(area_changes, LightRoomLightsTheRoomAndRousesItsSleepers) {
    plain_races();
    races[2].behaviour_flags = INVISIBLE;  // stays unseen in the light
    picture(room_with_corridor());
    // Has to come after the level is built: make_level_from_picture zeroes cave_info, and it gives
    // the room flag only to grids beside a ',' floor, which this picture does not have.
    mark_room();
    const int seen = sturdy(1, 2, 3), unseen = sturdy(2, 4, 9), deep = sturdy(1, 5, 2);
    monster_at_slot(seen)->sleep = 50;
    monster_at_slot(unseen)->sleep = 50;
    monster_at_slot(unseen)->visibility = 0;
    monster_at_slot(deep)->sleep = 255;

    light_room(3, 6);
    for (int y = 0; y <= 6; y++)
        for (int x = 0; x <= 12; x++) EXPECT_TRUE(cave_info[y][x] & cave_flags.glowing) << y << "," << x;
    // Starts at column 13 because (3, 12) carries the room mark and is lit with the room. The rest
    // of the corridor is unmarked, so the light must not spread into it.
    for (int x = 13; x < 20; x++) EXPECT_FALSE(cave_info[3][x] & cave_flags.glowing) << x;
    // Lowered by 50..250: the two at 50 always wake, the deep one drops to 5..205.
    EXPECT_EQ(monster_at_slot(seen)->sleep, 0);
    EXPECT_EQ(monster_at_slot(unseen)->sleep, 0);
    const int deep_sleep = monster_at_slot(deep)->sleep;
    EXPECT_TRUE(deep_sleep == 0 || (deep_sleep >= 5 && deep_sleep <= 205)) << deep_sleep;
    int wake_texts = 0;
    for (const std::string& m : messages()) wake_texts += m.find("wakes up.") != std::string::npos;
    EXPECT_TRUE(said("The kobold wakes up."));
    // The kobold that slept at 50 gives one message, and the deep sleeper a second one only if its
    // random loss took it to 0. The orc wakes too but adds none, because its visibility is 0.
    EXPECT_EQ(wake_texts, deep_sleep == 0 ? 2 : 1);  // never the unseen orc
    EXPECT_FALSE(said("The orc wakes up."));

    // The list of temporary grids is shared, so the spell has to hand it back empty. The loop
    // below also checks that no grid of the level keeps a leftover temp_mark.
    EXPECT_EQ(temp_grid_list.count, 0);
    recompute_view_and_light();
    for (int y = 0; y < level_rows(); y++)
        for (int x = 0; x < level_columns(); x++) EXPECT_FALSE(cave_info[y][x] & cave_flags.temp_mark);
    EXPECT_TRUE(cave_info[1][1] & cave_flags.seen);

    // A grid outside the level does nothing.
    light_room(-1, 500);
    EXPECT_EQ(temp_grid_list.count, 0);
}

TEST_F(area_changes, LightAreaTellsUnlessBlind) {
    picture(room_with_corridor());
    mark_room();
    EXPECT_TRUE(light_area(2, 2));
    EXPECT_TRUE(said("You are surrounded by white light."));
    // A far corner of the room, five columns east of the player at (3, 6), to show that the whole
    // marked room is lit and not just the grids nearby.
    EXPECT_TRUE(cave_info[5][11] & cave_flags.glowing);
    // Starts the log afresh; otherwise the message from the first call would still be found and
    // the blind check below would fail.
    set_up_message_log();
    player->counter_blind = 5;
    EXPECT_TRUE(light_area(2, 2));
    EXPECT_FALSE(said("white light"));
}

TEST_F(area_changes, CreateStairsTable) {
    struct row {
        const char* name;
        int depth;
        bool quest_level, artifact, trap;
        int want;  // -1: either staircase
    };
    // Depths 0 and 127 allow one direction each, while 126 still allows both. A quest on the
    // current level leaves only the way up, and an artifact on the grid keeps the floor as it was.
    const row rows[] = {
        {"town", 0, false, false, false, feat.down_staircase},
        {"depth 127", 127, false, false, false, feat.up_staircase},
        {"depth 126", 126, false, false, true, -1},
        {"fixed quest", 40, true, false, false, feat.up_staircase},
        {"artifact", 10, false, true, false, feat.floor},
        {"trap under the player", 10, false, false, true, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        picture(open_room(3, 5));
        set_up_message_log();
        const int py = player->pos_y, px = player->pos_x;
        player->dungeon_level = static_cast<int16_t>(r.depth);
        // Cleared for every row, so that the quest set up for one row cannot decide the staircase
        // of a later one.
        quests[1] = quest_record{};
        if (r.quest_level) {
            quests[1].kind = 1;
            quests[1].level = static_cast<uint8_t>(r.depth);
        }
        // Every row starts with an object under the player. Ordinary ones must be gone once the
        // stairs are made, so the pile size is 0 except in the artifact row, where it stays 1.
        drop(tval.scroll, 0, py, px);
        // Subtracting object_list turns the pointer to the pile's top into an index, through which
        // the entry itself is marked as an artifact.
        if (r.artifact) object_list[grid_pile_top(py, px) - object_list].artifact_idx = 1;
        if (r.trap) {
            ASSERT_TRUE(set_random_trap(py, px, TRAP_PIT, 5));
        }
        create_stairs();
        if (r.want == -1)
            EXPECT_TRUE(cave_feat[py][px] == feat.up_staircase || cave_feat[py][px] == feat.down_staircase);
        else
            EXPECT_EQ(cave_feat[py][px], r.want);
        EXPECT_EQ(said("The object resists the spell."), r.artifact);
        EXPECT_EQ(pile_size(py, px), r.artifact ? 1 : 0);
        if (r.trap) {
            EXPECT_FALSE(cave_trap_check(py, px, 0));
        }
    }
    // In the dungeon either staircase, about as often.
    int up = 0;
    // An even choice gives about 200 of 400 with a standard deviation of 10, so the limits of 160
    // and 240 lie four deviations out and a chance failure is very rare.
    for (int i = 0; i < 400; i++) {
        // Rebuilt each time, because the previous round left a staircase under the player.
        picture(open_room(3, 5));
        player->dungeon_level = 10;
        create_stairs();
        up += cave_feat[player->pos_y][player->pos_x] == feat.up_staircase;
    }
    EXPECT_GT(up, 160);
    EXPECT_LT(up, 240);
}

// The corridor east of the player at (3, 2); each row sets its own grids.
std::vector<std::string> corridor() {
    return {
        "##########",
        "##########",
        "#........#",
        "#.@......#",
        "#........#",
        "##########",
    };
}

TEST_F(area_changes, FeatureProjectionsTable) {
    // Static locals can be used inside the lambdas without a capture. They keep their values
    // between rows, so the loop resets them.
    static int jammed = 0, handed = 0;
    struct row {
        const char* name;
        std::function<void()> set_up;
        std::function<bool()> fire;
        std::vector<std::pair<int, int>> covered;  // must be covered
        std::vector<std::pair<int, int>> not_covered;
        std::function<void()> check;
    };
    // Direction 6 is east, so the beams and bolts run along row 3 from the player at (3, 2). A
    // grid that stops the projection is itself covered but the one behind it is not: granite at
    // (3, 6) is reached and (3, 7) is not. The "around" rows cover the neighbouring grids, corners
    // included, but not (3, 4), two columns away.
    const std::vector<row> rows = {
        {"stone to mud beam", [] { place(3, 6, feat.granite); }, [] { return project_dir_type100(6, 20); },
         {{3, 3}, {3, 6}}, {{3, 7}}, [] { EXPECT_TRUE(grid_feature_flags(3, 6) & TF_FLOOR); }},
        {"destroy doors beam", [] { place(3, 5, feat.closed_door); }, [] { return project_dir_type102(6); },
         {{3, 5}}, {}, [] { EXPECT_EQ(cave_feat[3][5], feat.floor); }},
        {"spike bolt", [] { place(3, 5, feat.closed_door); }, [] { return project_dir_type107(6); }, {{3, 5}},
         {{3, 6}}, [] { EXPECT_EQ(jammed, 1); }},
        {"door beam, hidden", [] { place(3, 8, feat.granite); }, [] { return project_dir_type101(6); },
         {{3, 3}, {3, 7}}, {}, [] {}},
        {"nab", [] { drop(tval.scroll, 0, 3, 5); }, [] { return nab_objects_bolt(6, 300); }, {{3, 5}}, {},
         [] {
             EXPECT_EQ(handed, 1);
             EXPECT_EQ(pile_size(3, 5), 0);
         }},
        {"disarm east", [] { place(3, 3, feat.locked_door + 2); }, [] { return disarm_in_direction(6); },
         {{3, 3}}, {{3, 4}, {3, 2}}, [] { EXPECT_EQ(cave_feat[3][3], feat.closed_door); }},
        {"disarm here", [] {}, [] { return disarm_in_direction(5); }, {{3, 2}}, {{3, 3}, {2, 2}}, [] {}},
        {"doors around", [] {}, [] { return project_around_type105(); },
         {{2, 1}, {2, 3}, {4, 1}, {4, 3}, {3, 2}}, {{3, 4}},
         [] {
             // A plain floor grid next to the player becomes a door, while the player's own grid
             // is covered too but stays floor.
             EXPECT_EQ(cave_feat[2][2], feat.closed_door);
             EXPECT_EQ(cave_feat[3][2], feat.floor);  // the player's grid
         }},
        {"destroy doors around", [] { place(4, 3, feat.closed_door); }, [] { return project_around_type102(); },
         {{2, 1}, {4, 3}}, {{3, 4}}, [] { EXPECT_EQ(cave_feat[4][3], feat.floor); }},
        {"doors around, affected", [] {}, [] { return project_around_type101(); }, {{2, 1}, {4, 3}}, {{3, 4}},
         [] {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        picture(corridor());
        jammed = handed = 0;
        projection_jam_door_hook = [](int, int) { jammed++; };
        // Returns true on every call, since the count is at least 1 after the increment; the
        // object then has to be gone from the floor.
        projection_hand_object_hook = [](const object_entry*) { return ++handed > 0; };
        r.set_up();
        // Reset after set_up and just before firing, so that exactly one projection is counted and
        // only its grids are recorded.
        observed_calls = 0;
        covered.clear();
        r.fire();
        EXPECT_EQ(observed_calls, 1);
        for (const auto& [y, x] : r.covered) EXPECT_GE(covered_at(y, x), 0) << y << "," << x;
        for (const auto& [y, x] : r.not_covered) EXPECT_EQ(covered_at(y, x), -1) << y << "," << x;
        r.check();
    }
    // Directions outside 1..9 do nothing.
    picture(corridor());
    observed_calls = 0;
    EXPECT_FALSE(project_dir_type100(0, 20));
    EXPECT_FALSE(project_dir_type107(10));
    EXPECT_FALSE(disarm_in_direction(-3));
    EXPECT_FALSE(nab_objects_bolt(11, 100));
    EXPECT_EQ(observed_calls, 0);
}

TEST_F(area_changes, WeatherChangesAddAndClamp) {
    struct row {
        std::array<int16_t, 3> before;
        int h, w, t;
        std::array<int16_t, 3> after;
        bool changed;
    };
    // The sums are clamped to -7..7 on each axis: in the third row 6 + 5 = 11 becomes 7 and 0 - 9
    // becomes -7. The first row reports no change although 20 was added, because 7 was already the
    // upper limit.
    const row rows[] = {
        {{7, 0, -3}, 20, 0, 0, {7, 0, -3}, false},
        {{7, 0, -3}, 20, -1, 2, {7, -1, -1}, true},
        {{-7, 6, 0}, -1, 5, -9, {-7, 7, -7}, true},
        {{20, -30, 0}, 1, 0, 0, {7, -7, 0}, true},  // out of bounds on entry: clamped too
        {{0, 0, 0}, 2147483647, -2147483647, 1, {7, -7, 1}, true},
    };
    for (const row& r : rows) {
        player->weather = r.before;
        EXPECT_EQ(weather_change(r.h, r.w, r.t), r.changed);
        EXPECT_EQ(player->weather, r.after);
    }
}

TEST_F(area_changes, WeatherDriftsWithinBoundsTowardTargets) {
    int unchanged_axes = 0, total_axes = 0, far_moves = 0;
    for (int i = 0; i < 10000; i++) {
        // Gives each axis one of the 15 values from -7 to 7, so every round starts within bounds
        // and independently of the last.
        for (auto& v : player->weather) v = static_cast<int16_t>(random_below(15) - 7);
        const std::array<int16_t, 3> before = player->weather;
        // Three zeros ask for the random drift instead of a fixed change.
        const bool changed = weather_change(0, 0, 0);
        EXPECT_EQ(changed, player->weather != before);
        for (size_t a = 0; a < 3; a++) {
            EXPECT_GE(player->weather[a], -7);
            EXPECT_LE(player->weather[a], 7);
            const int moved = std::abs(player->weather[a] - before[a]);
            unchanged_axes += moved == 0;
            far_moves += moved >= 2;
            total_axes++;
        }
    }
    // A value stays only when its target is where it sits: 1 in 15.
    EXPECT_GT(unchanged_axes, total_axes * 5 / 100);
    // There are 30000 axis samples, of which 1 in 15, about 2000, should stay put; the two limits
    // are 1500 and 2550.
    EXPECT_LT(unchanged_axes, total_axes * 85 / 1000);
    // The stepping repeats with chance 1 in 3, so moves of two or more are common.
    EXPECT_GT(far_moves, total_axes / 5);
}

}  // namespace
