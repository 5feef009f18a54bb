// Grid geometry, the small grid tests, terrain changes, the temporary grid
// list and the hook-driven sort.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/random.h"
#include "level_picture.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/view.h"

namespace {

// Pins down the grid helpers by exact results, often worked out by hand or rebuilt independently
// from grid_distance. The geometry tests use only tables and arithmetic. The GridPictureTest cases
// draw a small level from strings, which fills the global cave arrays and places the player, then
// call one helper and read the arrays back; the fixture restores the shared state they alter. The
// sort tests install global compare and swap hooks that work on a sort_arrays object and record
// any index outside the permitted range. The last test covers the picture reader that the level
// cases depend on.
TEST(GridDistance, HalvesTheShorterLeg) {
    struct row {
        int y1, x1, y2, x2, expected;
    };
    // The distance is the longer leg plus half the shorter, rounded down: (2, 2) gives 2 + 1 = 3
    // and (5, 5) gives 5 + 2 = 7.
    const row rows[] = {
        {0, 0, 3, 1, 3}, {0, 0, 1, 3, 3}, {0, 0, 2, 2, 3}, {0, 0, 5, 5, 7}, {5, 5, 0, 0, 7}, {4, 9, 4, 9, 0},
    };
    for (const row& r : rows) EXPECT_EQ(grid_distance(r.y1, r.x1, r.y2, r.x2), r.expected) << r.y2 << "," << r.x2;
}

TEST(GridTables, RingsGrowByDistanceAndNeighboursAreDistinct) {
    // Each ring of the nearby list is exactly the grids of that ring's radius.
    for (int r = 0; r <= 3; r++) {
        std::set<std::pair<int, int>> listed, expected;
        for (int i = 0; i < grids_within_radius[r]; i++) listed.insert({nearby_grid_offsets[i].y, nearby_grid_offsets[i].x});
        // A box of 3 each way is enough, because the distance is never less than the longer leg.
        for (int y = -3; y <= 3; y++)
            for (int x = -3; x <= 3; x++)
                if (grid_distance(0, 0, y, x) <= r) expected.insert({y, x});
        EXPECT_EQ(listed, expected) << "radius " << r;
        // A set swallows repeats, so equal sizes prove that the first grids_within_radius[r]
        // entries are distinct.
        EXPECT_EQ(listed.size(), static_cast<size_t>(grids_within_radius[r]));
    }
    // Keypad steps agree with the digits' places on a keypad.
    for (int d = 1; d <= 9; d++) {
        // Rows grow downwards, so 1..3 on the bottom of the keypad step by +1 and 7..9 by -1. For
        // the column, 7 gives 6 % 3 - 1 = -1, to the left.
        EXPECT_EQ(keypad_offsets[d].y, d <= 3 ? 1 : d >= 7 ? -1 : 0) << d;
        EXPECT_EQ(keypad_offsets[d].x, (d - 1) % 3 - 1) << d;
    }
    // The ninth entry is the grid itself, so a loop over the first eight visits neighbours only.
    EXPECT_EQ(direction_offsets_ddd[8].y, 0);
    EXPECT_EQ(direction_offsets_ddd[8].x, 0);
}

TEST(GridCodes, OffsetsWrapAsSixteenBitNumbers) {
    // The row is the high byte and the column the low one: 3 * 256 + 2 = 770. Taking 5 away gives
    // 765, which is 2 * 256 + 253.
    const uint16_t g = grid_code(3, 2);
    EXPECT_EQ(g, 3 * 256 + 2);
    const uint16_t left = grid_code_add(g, -5);  // column 2 - 5 wraps into the row above
    EXPECT_EQ(grid_code_row(left), 2);
    EXPECT_EQ(grid_code_column(left), 253);
    // 257 - 768 is -511, which wraps to 65025 = 254 * 256 + 1. A step off the top therefore comes
    // out as a large row, not a negative one.
    const uint16_t up = grid_code_add(grid_code(1, 1), static_cast<int16_t>(-3 * 256));
    EXPECT_EQ(grid_code_row(up), 254);
}

// Gives the level tests a player who carries no light and can see, so that the only light is what
// the picture or the test puts there. The player and the cave arrays are global and outlive a
// test, which is why everything changed here is put back.
class GridPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_light = player->light_radius;
        saved_blind = player->counter_blind;
        player->light_radius = -1;
        player->counter_blind = 0;
    }
    void TearDown() override {
        // Clears the marks along with the list; a mark left in cave_info would make a later test's
        // add_temp_grid refuse that grid as a repeat.
        clear_temp_grids();
        player->light_radius = saved_light;
        player->counter_blind = saved_blind;
        level_is_live = 0;
        // The hook is a global pointer, so one test's artifact rule would otherwise decide
        // grid_is_clearable in the next.
        grid_pile_has_artifact_hook = nullptr;
    }
    int16_t saved_light = 0;
    int16_t saved_blind = 0;
};

TEST_F(GridPictureTest, DarknessAroundThePlayer) {
    // '@' stays dark: only the open door beside it is lit from the room.
    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#,,,#",
        "##'##",
        "##@##",
        "##.##",
        "#####",
    }));
    recompute_view_and_light();
    EXPECT_TRUE(player_grid_dark());
    // Radius 0 weighs the player's own grid alone, and that is dark.
    EXPECT_EQ(surrounding_darkness_percent(0), 100);
    // Player 9 dark, floor below 5 dark, lit door 5: 14 of 19 is 73, lowered to 33.
    EXPECT_EQ(surrounding_darkness_percent(1), 33);

    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#,@,#",
        "#####",
    }));
    recompute_view_and_light();
    EXPECT_FALSE(player_grid_dark());
    EXPECT_EQ(surrounding_darkness_percent(0), 0);
    EXPECT_EQ(surrounding_darkness_percent(3), 0);
}

TEST_F(GridPictureTest, DarknessWithoutALitNeighbourIsTheDarkShare) {
    ASSERT_TRUE(make_level_from_picture({
        "#######",
        "#.....#",
        "#..@..#",
        "#.....#",
        "#######",
    }));
    player->light_radius = -1;
    recompute_view_and_light();
    EXPECT_EQ(surrounding_darkness_percent(2), 100);
    // A lit grid two steps away is seen but does not lower the result to 33.
    cave_info[2][5] |= cave_flags.glowing;
    recompute_view_and_light();
    // Counted: 9 + 8 x 5 + the 6 floor grids of the second ring x 3 = 67;
    // dark: all but the seen 3.
    EXPECT_EQ(surrounding_darkness_percent(2), 64 * 100 / 67);
}

TEST_F(GridPictureTest, DarknessOnAnUnframedLevelStaysInside) {
    // The player on row 1 of a level without an outer wall: radius 3 reaches row -2.
    ASSERT_TRUE(make_level_from_picture({
        ".....",
        "..@..",
        ".....",
    }));
    recompute_view_and_light();
    EXPECT_EQ(surrounding_darkness_percent(3), 100);
    // This grid touches the player. Counted are 9 + 8 x 5 + 6 x 3 = 67, and 62 of them are dark,
    // which makes 92 before the lit neighbour lowers it to 33.
    cave_info[0][2] |= cave_flags.glowing;
    recompute_view_and_light();
    EXPECT_EQ(surrounding_darkness_percent(3), 33);
}

TEST_F(GridPictureTest, SetGridFeatureKeepsTransparencyInStep) {
    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#.+.#",
        "#####",
    }));
    EXPECT_FALSE(cave_info[1][2] & cave_flags.transparent);
    set_grid_feature(1, 2, feat.open_door);
    EXPECT_EQ(cave_feat[1][2], feat.open_door);
    EXPECT_TRUE(cave_info[1][2] & cave_flags.transparent);
    set_grid_feature(1, 2, feat.granite);
    EXPECT_FALSE(cave_info[1][2] & cave_flags.transparent);
    // Other bits are left alone.
    cave_info[1][2] |= cave_flags.room | cave_flags.remembered;
    set_grid_feature(1, 2, feat.floor);
    EXPECT_EQ(cave_info[1][2], cave_flags.room | cave_flags.remembered | cave_flags.transparent);

    // A feature past the loaded table, or a grid past the arrays, changes nothing.
    for (int bad : {-1, static_cast<int>(size_limits.features), 255, 256, 1000}) {
        set_grid_feature(1, 2, bad);
        EXPECT_EQ(cave_feat[1][2], feat.floor) << bad;
    }
    // One coordinate at a time is just outside: row -1, then the first column and the first row
    // past the arrays.
    set_grid_feature(-1, 0, feat.granite);
    set_grid_feature(0, LEVEL_MAX_COLUMNS, feat.granite);
    set_grid_feature(LEVEL_MAX_ROWS, 0, feat.granite);
}

TEST_F(GridPictureTest, ClearableGridsAreNotPermanentAndHoldNoArtifact) {
    ASSERT_TRUE(make_level_from_picture({
        "====",
        "=.#=",
        "====",
    }));
    EXPECT_FALSE(grid_is_clearable(0, 0));
    EXPECT_TRUE(grid_is_clearable(1, 1));
    EXPECT_TRUE(grid_is_clearable(1, 2));
    // Reports an artifact at row 1, column 1 only, so the other interior grid shows that the
    // answer is taken per grid.
    grid_pile_has_artifact_hook = [](int y, int x) { return y == 1 && x == 1; };
    EXPECT_FALSE(grid_is_clearable(1, 1));
    EXPECT_TRUE(grid_is_clearable(1, 2));
}

TEST_F(GridPictureTest, NearbyVisibleGridIsNearAndInSight) {
    ASSERT_TRUE(make_level_from_picture({
        "#########",
        "#...#...#",
        "#...#...#",
        "#.......#",
        "#########",
    }));
    rng_quick_mode = 0;
    rng_seed_table(99);
    // Distance 5 reaches past the level, to rows -3..7, so the picks have to be kept inside it.
    for (int distance : {1, 2, 3, 5}) {
        for (int n = 0; n < 200; n++) {
            int y = -1, x = -1;
            pick_nearby_visible_grid(&y, &x, 2, 3, distance);
            ASSERT_TRUE(grid_in_level(y, x));
            EXPECT_LE(std::max(std::abs(y - 2), std::abs(x - 3)), distance);
            if (distance > 1) {
                EXPECT_LE(grid_distance(2, 3, y, x), distance);
            }
            // Nearness alone is not enough: the grid at row 2, column 5 is only two away but
            // hidden by the wall at column 4.
            EXPECT_TRUE(grids_have_los(2, 3, y, x)) << y << "," << x;
        }
    }
    // A negative distance is distance 0: the grid itself.
    int y = -1, x = -1;
    pick_nearby_visible_grid(&y, &x, 2, 3, -4);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(x, 3);
    // Not in the interior: the out parameters are left alone.
    y = x = -7;
    pick_nearby_visible_grid(&y, &x, 0, 3, 2);
    EXPECT_EQ(y, -7);
    EXPECT_EQ(x, -7);
}

// Drops the order of the list, so tests compare which grids were found and not how the fill
// reached them. Repeats collapse as well, which is why the count is checked separately where it
// matters.
std::set<std::pair<int, int>> listed_temp_grids() {
    std::set<std::pair<int, int>> s;
    for (int i = 0; i < temp_grid_list.count; i++) s.insert({temp_grid_list.rows[i], temp_grid_list.columns[i]});
    return s;
}

// Scans the whole array, including columns beyond the level, so a mark set outside the level is
// counted too. Comparing it with the list's count shows whether marks and list agree.
int marked_grid_count() {
    int n = 0;
    for (int y = 0; y < LEVEL_MAX_ROWS; y++)
        for (int x = 0; x < CAVE_INFO_ROW_STRIDE; x++)
            if (cave_info[y][x] & cave_flags.temp_mark) n++;
    return n;
}

TEST_F(GridPictureTest, TempListRefusesTheFullListAndRepeats) {
    ASSERT_TRUE(make_level_from_picture(std::vector<std::string>(LEVEL_MAX_ROWS, std::string(LEVEL_MAX_COLUMNS, '.'))));
    add_temp_grid(5, 5, false);
    add_temp_grid(5, 5, false);
    EXPECT_EQ(temp_grid_list.count, 1);
    clear_temp_grids();
    // Rows of 100 distinct grids, one more than the list holds: index 2000 becomes row 20, column
    // 0, the one that must be refused.
    for (int i = 0; i < TEMP_GRID_LIST_SIZE + 1; i++) add_temp_grid(i / 100, i % 100, false);
    EXPECT_EQ(temp_grid_list.count, TEMP_GRID_LIST_SIZE);
    // A refused grid must not keep the mark either, since clearing by way of the list would never
    // reach it.
    EXPECT_FALSE(cave_info[20][0] & cave_flags.temp_mark);  // the 2001st
    EXPECT_EQ(listed_temp_grids().size(), static_cast<size_t>(TEMP_GRID_LIST_SIZE));
    EXPECT_EQ(marked_grid_count(), TEMP_GRID_LIST_SIZE);
    // Outside the level: absent.
    clear_temp_grids();
    EXPECT_EQ(marked_grid_count(), 0);
    add_temp_grid(LEVEL_MAX_ROWS, 0, false);
    add_temp_grid(0, LEVEL_MAX_COLUMNS, false);
    add_temp_grid(-1, 3, false);
    EXPECT_EQ(temp_grid_list.count, 0);
    // Room only refuses grids without the room bit.
    cave_info[3][3] |= cave_flags.room;
    // The first grid lacks the room bit and is dropped; the second has it and is listed.
    add_temp_grid(3, 4, true);
    add_temp_grid(3, 3, true);
    EXPECT_EQ(listed_temp_grids(), (std::set<std::pair<int, int>>{{3, 3}}));
}

TEST_F(GridPictureTest, FloodFillListsWallsWithoutSpreadingFromThem) {
    ASSERT_TRUE(make_level_from_picture({
        "#########",
        "#,,,#...#",
        "#,,,'...#",
        "#,,,#...#",
        "#########",
    }));
    // room_only: the lit room's floor and the walls and door around it.
    spread_temp_grids(2, 2, 0, true);
    std::set<std::pair<int, int>> expected;
    for (int y = 0; y <= 4; y++)
        for (int x = 0; x <= 4; x++) expected.insert({y, x});
    EXPECT_EQ(listed_temp_grids(), expected);
    // The list has to be emptied between fills, because grids still marked from the last one would
    // be refused.
    clear_temp_grids();

    // Without room_only the fill passes the open door but never a wall.
    spread_temp_grids(2, 2, 0, false);
    EXPECT_EQ(temp_grid_list.count, 9 * 5);
    clear_temp_grids();
    // A closed door acts like a wall: it is listed but not passed, which brings back the 5 by 5
    // block of 25 grids.
    set_grid_feature(2, 4, feat.closed_door);
    spread_temp_grids(2, 2, 0, false);
    EXPECT_EQ(listed_temp_grids(), expected);
    EXPECT_EQ(marked_grid_count(), 25);
}

TEST_F(GridPictureTest, FloodFillStopsSpreadingAtMaxDistance) {
    ASSERT_TRUE(make_level_from_picture(std::vector<std::string>(21, std::string(21, '.'))));
    spread_temp_grids(10, 10, 3, false);
    // Grids nearer than 3 spread; grids at 3 (and their neighbours beyond) are only listed.
    std::set<std::pair<int, int>> expected;
    // Rebuilds the result without a fill: every grid nearer than 3 lists itself and its eight
    // neighbours. The edge is therefore uneven: (12, 11) is at distance 2 and lists (13, 12),
    // which is at distance 4.
    for (int y = 0; y < 21; y++)
        for (int x = 0; x < 21; x++)
            if (grid_distance(10, 10, y, x) < 3)
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) expected.insert({y + dy, x + dx});
    EXPECT_EQ(listed_temp_grids(), expected);
    EXPECT_TRUE(expected.count({13, 10}));
    // Would be listed only if (13, 10), at distance 3, were allowed to spread.
    EXPECT_FALSE(expected.count({14, 10}));
}

TEST_F(GridPictureTest, FloodFillOnAnUnframedLevelStaysInside) {
    ASSERT_TRUE(make_level_from_picture({
        "......",
        "......",
        "......",
    }));
    spread_temp_grids(0, 0, 0, false);
    EXPECT_EQ(temp_grid_list.count, 18);
    // As many marks in the whole array as grids in the 3 by 6 level, so none was set outside it.
    EXPECT_EQ(marked_grid_count(), 18);
}

// ---------------------------------------------------------------------------
// The sort

struct sort_arrays {
    // The values the hooks compare. The ids beside them start as the original positions and are
    // swapped along, so a finished sort tells where each element came from.
    std::vector<int> keys;
    std::vector<int> ids;
    int low = 0, high = -1;  // indices the hooks may touch
    bool strayed = false;
};

// The sort hands over plain indices and passes u through untouched. An index outside low..high is
// recorded and never used to read the vector; the test then fails on strayed instead of on a bad
// access.
bool key_at_most(void* u, void*, int a, int b) {
    sort_arrays& s = *static_cast<sort_arrays*>(u);
    if (a < s.low || a > s.high || b < s.low || b > s.high) {
        s.strayed = true;
        return true;
    }
    return s.keys[a] <= s.keys[b];
}
// Strict variant: it is false for equal keys, even for an element compared with itself, so a scan
// that counts on stopping at an equal key gets no such stop.
bool key_below(void* u, void*, int a, int b) {
    sort_arrays& s = *static_cast<sort_arrays*>(u);
    if (a < s.low || a > s.high || b < s.low || b > s.high) {
        s.strayed = true;
        return true;
    }
    return s.keys[a] < s.keys[b];
}
// Moves key and id together; swapping only the keys would break the link back to the input.
void swap_keys(void* u, void*, int a, int b) {
    sort_arrays& s = *static_cast<sort_arrays*>(u);
    if (a < s.low || a > s.high || b < s.low || b > s.high) {
        s.strayed = true;
        return;
    }
    std::swap(s.keys[a], s.keys[b]);
    std::swap(s.ids[a], s.ids[b]);
}

// Sorts a copy of the keys and returns it with the ids. The hooks are globals that stay installed
// afterwards, so every sort test sets its own pair first. For empty input high is -1, so any index
// a hook receives counts as straying.
sort_arrays sorted_with(const std::vector<int>& keys, sort_compare_fn compare) {
    sort_arrays s;
    s.keys = keys;
    for (size_t i = 0; i < keys.size(); i++) s.ids.push_back(static_cast<int>(i));
    s.high = static_cast<int>(keys.size()) - 1;
    sort_compare_hook = compare;
    sort_swap_hook = swap_keys;
    sort_with_hooks(&s, nullptr, static_cast<int>(keys.size()));
    return s;
}

TEST(SortWithHooks, SortsAscendingWithALessOrEqualHook) {
    std::vector<std::vector<int>> inputs = {
        {}, {7}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {4, 4, 4, 4, 4}, {3, 1, 2}, {2, 1}, {1, 1, 2, 1, 1},
    };
    rng_quick_mode = 0;
    rng_seed_table(1234);
    for (int n = 0; n < 200; n++) {
        std::vector<int> keys(static_cast<size_t>(random_below(60)));
        // Odd rounds draw from 0..4 and so are full of ties; even rounds draw from 0..999 and have
        // few.
        for (int& k : keys) k = random_below(n % 2 ? 5 : 1000);
        inputs.push_back(keys);
    }
    for (const std::vector<int>& keys : inputs) {
        const sort_arrays s = sorted_with(keys, key_at_most);
        std::vector<int> reference = keys;
        std::sort(reference.begin(), reference.end());
        EXPECT_EQ(s.keys, reference);
        EXPECT_FALSE(s.strayed);
        // Every element kept its key.
        for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(keys[static_cast<size_t>(s.ids[i])], s.keys[i]);
    }
}

TEST(SortWithHooks, TieOrderIsTheAlgorithmsOwn) {
    // Equal keys are not kept in input order: callers depend on this order.
    const sort_arrays s = sorted_with({2, 1, 2, 1}, key_at_most);
    EXPECT_EQ(s.keys, (std::vector<int>{1, 1, 2, 2}));
    // The keys cannot tell equal elements apart; the ids fix which of them lands where.
    EXPECT_EQ(s.ids, (std::vector<int>{1, 3, 0, 2}));
}

TEST(SortWithHooks, AStrictHookStaysInsideTheRange) {
    std::vector<std::vector<int>> inputs = {{3, 1, 2}, {1, 2, 3}, {5, 5, 5}, {9, 8, 7, 6}};
    rng_quick_mode = 0;
    rng_seed_table(77);
    for (int n = 0; n < 100; n++) {
        std::vector<int> keys(static_cast<size_t>(1 + random_below(40)));
        for (int& k : keys) k = random_below(8);
        inputs.push_back(keys);
    }
    for (const std::vector<int>& keys : inputs) {
        // Sort the middle of a larger array; the guards around it must not be touched.
        sort_arrays s;
        // Elements take indices 1..n, with a guard at 0 and another at n + 1. For {3, 1, 2} the
        // range sorted is 1..3 of five entries.
        s.keys = {-100};
        s.keys.insert(s.keys.end(), keys.begin(), keys.end());
        s.keys.push_back(-100);
        // The ids are not checked here, but swap_keys exchanges them as well and needs the vector
        // at full length.
        s.ids.assign(s.keys.size(), 0);
        s.low = 1;
        s.high = static_cast<int>(keys.size());
        sort_compare_hook = key_below;
        sort_swap_hook = swap_keys;
        // Takes the first and last index, both included, unlike sort_with_hooks, which takes a
        // count.
        quick_sort_range(&s, nullptr, s.low, s.high);
        EXPECT_FALSE(s.strayed);
        EXPECT_EQ(s.keys.front(), -100);
        EXPECT_EQ(s.keys.back(), -100);
        // Strips the guards and compares both sides in sorted order, so only the set of elements
        // has to match.
        std::vector<int> middle(s.keys.begin() + 1, s.keys.end() - 1), a = middle, b = keys;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);  // a wrong order, never a lost element
    }
}

}  // namespace

namespace {

TEST(LevelPicture, UnreadablePicturesNameTheirLine) {
    struct row {
        std::vector<std::string> picture;
        const char* message;
    };
    // Messages count lines and columns from 1. The reader rejects uneven widths, unknown
    // characters, a repeated player or creature letter, and a picture without lines.
    const row rows[] = {
        {{"###", "#.", "###"}, "picture line 2 is 2 grids wide"},
        {{"###", "#?#", "###"}, "picture line 2 column 2: unknown grid '?'"},
        {{"#@#", "#@#"}, "picture line 2 column 2: a second '@'"},
        {{"a.a"}, "picture line 1 column 3: a second 'a'"},
        {{}, "picture needs 1..88 lines"},
    };
    for (const row& r : rows) {
        const ::testing::AssertionResult result = make_level_from_picture(r.picture);
        EXPECT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find(r.message), std::string::npos) << result.message();
    }
    level_picture where;
    // The letter decides the monster index: b gives 2 and Z gives 52, so small letters take 1..26
    // and capitals follow. The player's grid holds -1.
    ASSERT_TRUE(make_level_from_picture({"#@#", "#bZ"}, &where));
    EXPECT_EQ(cave_monster_index[0][1], -1);
    EXPECT_EQ(cave_monster_index[1][1], 2);
    EXPECT_EQ(cave_monster_index[1][2], 52);
    EXPECT_EQ(where.creatures[2].y, 1);
    EXPECT_EQ(where.creatures[52].x, 2);
    EXPECT_EQ(player->pos_y, 0);
    EXPECT_EQ(level_width, 3);
    EXPECT_EQ(level_height, 2);
}

}  // namespace
