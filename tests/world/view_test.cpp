// Line of sight, the view tables and the view around the player.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "level_picture.h"
#include "world/grids.h"
#include "world/view.h"

namespace {

std::vector<std::string> walls(int h, int w) { return std::vector<std::string>(h, std::string(w, '#')); }

// In solid rock the neighbours and the grid itself are still in sight, because no grid lies
// between the ends; at two steps the grid between blocks.
TEST(LineOfSight, NeighboursAndTheSameGridSeeThroughWalls) {
    ASSERT_TRUE(make_level_from_picture(walls(5, 5)));
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) EXPECT_TRUE(grids_have_los(2, 2, 2 + dy, 2 + dx)) << dy << "," << dx;
    EXPECT_FALSE(grids_have_los(2, 0, 2, 2));
    EXPECT_FALSE(grids_have_los(0, 2, 2, 2));
    EXPECT_FALSE(grids_have_los(0, 0, 2, 2));
}

// A single wall is tried on each of the ten floor grids in turn, the two ends included. Walls on
// the ends and on the four uncrossed grids must leave the line open, from both sides.
TEST(LineOfSight, EndsNeverBlockAndEveryTestedGridDoes) {
    // From (1,1) to (2,5) the line crosses exactly (1,2), (1,3), (2,3) and (2,4).
    const std::set<std::pair<int, int>> crossed = {{1, 2}, {1, 3}, {2, 3}, {2, 4}};
    std::vector<std::string> open = {"#######", "#.....#", "#.....#", "#######"};
    for (int y = 1; y <= 2; y++) {
        for (int x = 1; x <= 5; x++) {
            std::vector<std::string> picture = open;
            picture[y][x] = '#';
            ASSERT_TRUE(make_level_from_picture(picture));
            const bool blocks = crossed.count({y, x}) != 0;
            EXPECT_EQ(grids_have_los(1, 1, 2, 5), !blocks) << "wall at " << y << "," << x;
            EXPECT_EQ(grids_have_los(2, 5, 1, 1), !blocks) << "wall at " << y << "," << x;
        }
    }
    // Straight lines test every grid between the ends.
    ASSERT_TRUE(make_level_from_picture({"#.....#", "#.#...#", "#.....#"}));
    // The row tests start and end in walls, which do not count; what lies between does. In row 1
    // and in column 2 that is the wall at (1, 2).
    EXPECT_TRUE(grids_have_los(0, 0, 0, 6));
    EXPECT_FALSE(grids_have_los(1, 0, 1, 6));
    EXPECT_FALSE(grids_have_los(0, 2, 2, 2));
    EXPECT_TRUE(grids_have_los(0, 3, 2, 3));
}

TEST(LineOfSight, KnightsMoveTestsOnlyTheFirstGridsCorner) {
    // (1,1) to (3,2): the corner on the first grid's side is (2,1), open;
    // the other corner (2,2) is a wall.
    ASSERT_TRUE(make_level_from_picture({
        "####",
        "#.##",
        "#.##",
        "#..#",
        "####",
    }));
    EXPECT_TRUE(grids_have_los(1, 1, 3, 2));
    // Looked at from (3, 2), the first grid's corner is (2, 2), the wall, so the same pair of
    // grids fails in this direction.
    EXPECT_FALSE(grids_have_los(3, 2, 1, 1));
    // The same along rows: (1,1) to (2,3) past (1,2).
    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#..##",
        "###.#",
        "#####",
    }));
    EXPECT_TRUE(grids_have_los(1, 1, 2, 3));
    EXPECT_FALSE(grids_have_los(2, 3, 1, 1));
}

TEST(LineOfSight, ExactDiagonalSkipsTheCornerGrids) {
    // Only the grids on the diagonal itself are tested.
    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#.###",
        "##.##",
        "###.#",
        "#####",
    }));
    EXPECT_TRUE(grids_have_los(1, 1, 3, 3));
    EXPECT_TRUE(grids_have_los(3, 3, 1, 1));
    set_grid_feature(2, 2, feat.granite);
    EXPECT_FALSE(grids_have_los(1, 1, 3, 3));
}

// Random levels with 10, 20 and 30 % walls are used to compare sight in both directions.
// Differences are tolerated for pairs one by two apart, and at least one must occur, or the
// samples would not have reached that case.
TEST(LineOfSight, SymmetricExceptForKnightsMoves) {
    rng_quick_mode = 0;
    rng_seed_table(4242);
    for (int round = 0; round < 3; round++) {
        std::vector<std::string> picture(30, std::string(40, '.'));
        for (std::string& row : picture)
            for (char& c : row)
                if (random_below(100) < 10 + 10 * round) c = '#';
        ASSERT_TRUE(make_level_from_picture(picture));
        int asymmetric = 0, knight_differences = 0;
        for (int n = 0; n < 20000; n++) {
            const int y1 = random_below(30), x1 = random_below(40);
            // random_below(21) - 10 gives offsets from -10 to 10, which may leave the level; such
            // targets are passed over.
            const int y2 = y1 + random_below(21) - 10, x2 = x1 + random_below(21) - 10;
            if (!grid_in_level(y2, x2)) continue;
            const bool there = grids_have_los(y1, x1, y2, x2), back = grids_have_los(y2, x2, y1, x1);
            const int ay = std::abs(y2 - y1), ax = std::abs(x2 - x1);
            const bool knight = (ay == 1 && ax == 2) || (ay == 2 && ax == 1);
            if (there != back) {
                if (knight) {
                    knight_differences++;
                } else {
                    asymmetric++;
                }
            }
        }
        EXPECT_EQ(asymmetric, 0);
        EXPECT_GT(knight_differences, 0);
    }
}

// The table covers one octant, with 0 <= y <= x, and the other seven come from mirrored offsets.
// Slopes are whole numbers, 100000 standing for 1, and links lead from an entry to the grids
// behind it.
TEST(ViewTables, EntriesSlopesAndLinks) {
    build_view_tables();
    // Every grid of the first octant within distance 20, each once.
    std::set<std::pair<int, int>> seen;
    for (const view_table_entry& e : view_table) {
        EXPECT_LE(e.y, e.x);
        EXPECT_EQ(e.distance, grid_distance(0, 0, e.y, e.x));
        EXPECT_LE(e.distance, view_radius);
        seen.insert({e.y, e.x});
    }
    // The set drops duplicates, so an equal count proves that no grid is listed twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(VIEW_TABLE_ENTRIES));
    EXPECT_EQ(view_table[0].y, 0);
    EXPECT_EQ(view_table[0].x, 0);
    EXPECT_EQ(view_table[1].y, 0);
    EXPECT_EQ(view_table[1].x, 1);
    EXPECT_EQ(view_table[2].y, 1);
    EXPECT_EQ(view_table[2].x, 1);
    for (int i = 1; i < VIEW_SLOPE_COUNT; i++) EXPECT_LT(view_slopes[i - 1], view_slopes[i]);
    EXPECT_EQ(view_slopes[VIEW_SLOPE_COUNT - 1], view_slope_scale);

    // Entries 1 and 2 together hold every slope.
    EXPECT_EQ(view_table[1].slope_bits[0] | view_table[2].slope_bits[0], 0x3FFFFFFFu);
    // Words 1 to 3 are full with 32 bits each and word 0 holds the other 30, which makes 3 * 32 +
    // 30 = 126 slopes.
    for (int w = 1; w < 4; w++) EXPECT_EQ(view_table[1].slope_bits[w] | view_table[2].slope_bits[w], 0xFFFFFFFFu);

    for (int n = 0; n < VIEW_TABLE_ENTRIES; n++) {
        const view_table_entry& e = view_table[n];
        const int y = e.y, x = e.x;
        // Mirrors of (y, x) into the eight octants.
        const int mirrored[8][2] = {{y, x}, {x, y}, {x, -y}, {y, -x}, {-y, -x}, {-x, -y}, {-x, y}, {-y, x}};
        for (int o = 0; o < 8; o++) {
            // The base (40, 60) is more than 20 from zero in both directions, so no mirrored
            // offset makes a row or column negative.
            const uint16_t g = grid_code_add(grid_code(40, 60), e.grids[o]);
            EXPECT_EQ(grid_code_row(g), 40 + mirrored[o][0]) << n << " " << o;
            EXPECT_EQ(grid_code_column(g), 60 + mirrored[o][1]) << n << " " << o;
        }
        // Links past the radius lead to entry 0, the player's own grid, instead of being null.
        auto beyond = [](int ty, int tx) { return grid_distance(0, 0, ty, tx) > view_radius; };
        const view_table_entry* diagonal = e.next_diagonal;
        if (beyond(y + 1, x + 1)) {
            EXPECT_EQ(diagonal, &view_table[0]) << n;
        } else {
            EXPECT_EQ(diagonal->y, y + 1);
            EXPECT_EQ(diagonal->x, x + 1);
        }
        if (y == x) {
            EXPECT_EQ(e.next_across, e.next_diagonal) << n;
        } else if (beyond(y, x + 1)) {
            EXPECT_EQ(e.next_across, &view_table[0]) << n;
        } else {
            EXPECT_EQ(e.next_across->y, y);
            EXPECT_EQ(e.next_across->x, x + 1);
        }
        // Entry 0 is the centre itself: x is 0 there, and the slope below would divide by it.
        if (n == 0) continue;
        // The centre slope lies within the slopes of the grid.
        const int32_t centre = view_slope_scale * y / x;
        // Both are slope indices. They are equal when the grid holds a slope that runs exactly
        // through its centre; otherwise they enclose the centre from below and above.
        const int low = e.centre_slope_low, high = e.centre_slope_high;
        // The words are stored high part first: index 100 is bit 4 of word 0, and index 5 is bit 5
        // of word 3.
        auto has = [&](int i) { return (e.slope_bits[3 - i / 32] >> (i % 32)) & 1u; };
        int exact = -1;
        for (int i = 0; i < VIEW_SLOPE_COUNT; i++)
            if (has(i) && view_slopes[i] == centre) exact = i;
        if (exact >= 0) {
            EXPECT_EQ(low, exact) << n;
            EXPECT_EQ(high, exact) << n;
        } else {
            // 0 and 63 pass here without being held slopes; the loop below still rejects them if a
            // held slope lies nearer to the centre.
            EXPECT_TRUE(low == 0 || (has(low) && view_slopes[low] < centre)) << n;
            EXPECT_TRUE(high == 63 || (has(high) && view_slopes[high] > centre)) << n;
            for (int i = 0; i < VIEW_SLOPE_COUNT; i++) {
                if (!has(i)) continue;
                if (view_slopes[i] < centre) {
                    EXPECT_LE(view_slopes[i], view_slopes[low]) << n;
                } else {
                    EXPECT_GE(view_slopes[i], view_slopes[high]) << n;
                }
            }
        }
        // Bits are exactly the slopes strictly between the grid's corner slopes:
        // they are contiguous and none sits outside the grid's wedge.
        int first = -1, last = -1, count = 0;
        for (int i = 0; i < VIEW_SLOPE_COUNT; i++) {
            if (!has(i)) continue;
            if (first < 0) first = i;
            last = i;
            count++;
        }
        ASSERT_GT(count, 0) << n;
        // Bits 10 to 14 make a count of 5, and 14 - 10 + 1 is 5 as well; a gap would leave the
        // count smaller.
        EXPECT_EQ(last - first + 1, count) << n;
        // For (1, 2) the corners give 0.5 / 2.5 = 0.2 and 1.5 / 1.5 = 1.0. The margin of 1e-4
        // allows for slopes rounded to whole numbers.
        const double corner_low = (y - 0.5) / (x + 0.5), corner_high = (y + 0.5) / (x - 0.5);
        EXPECT_GT(view_slopes[first] / 100000.0, corner_low - 1e-4) << n;
        EXPECT_LT(view_slopes[last] / 100000.0, corner_high + 1e-4) << n;
    }
}

// The quitting call runs in a child process, so the tables built here stay whole for the tests
// that follow. The first build is needed to have a slope at index 40 to leave out.
TEST(ViewTablesDeathTest, OneSlopeLessQuits) {
    build_view_tables();
    const int32_t slope = view_slopes[40];
    EXPECT_EXIT(build_view_tables_without(slope), ::testing::ExitedWithCode(1),
                "Too few LOS slopes \\(125 < 126\\)!");
}

// ---------------------------------------------------------------------------
// The view

// Expected marks per grid: 'S' seen and in line of fire, 's' seen only,
// 'V' in view and in line of fire, 'v' in view only, '-' none, '?' any.
struct view_case {
    const char* name;
    std::vector<std::string> picture;
    // -1 leaves even the player's own grid dark, 0 lights that grid alone.
    int light_radius;
    int blind;
    std::vector<std::string> expected;
};

char view_mark_at(int y, int x) {
    const uint16_t info = cave_info[y][x];
    const bool seen = info & cave_flags.seen, in_view = info & cave_flags.in_view,
               fire = info & cave_flags.in_line_of_fire;
    // A grid that is seen or in line of fire has to be in view as well; the '!' for a breach of
    // this occurs in no expected picture and so fails the comparison.
    if (!in_view) return fire || seen ? '!' : '-';
    if (seen) return fire ? 'S' : 's';
    return fire ? 'V' : 'v';
}

// The player is shared with other tests, so light radius and blindness are saved and put back, and
// temporary marks are removed.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_light = player->light_radius;
        saved_blind = player->counter_blind;
    }
    void TearDown() override {
        player->light_radius = saved_light;
        player->counter_blind = saved_blind;
        clear_temp_grids();
    }
    int16_t saved_light = 0;
    int16_t saved_blind = 0;
};

// Checks that the view list holds the marked grids exactly once, player first.
void expect_view_list_matches_marks() {
    std::set<uint16_t> listed;
    ASSERT_GT(view_grid_count, 0);
    EXPECT_EQ(view_grid_list[0], grid_code(player->pos_y, player->pos_x));
    for (int i = 0; i < view_grid_count; i++) {
        EXPECT_TRUE(listed.insert(view_grid_list[i]).second) << "listed twice: " << view_grid_list[i];
        EXPECT_TRUE(grid_code_in_level(view_grid_list[i]));
    }
    int marked = 0;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            const uint16_t info = cave_info[y][x];
            if (info & (cave_flags.in_view | cave_flags.seen | cave_flags.in_line_of_fire)) {
                marked++;
                EXPECT_TRUE(listed.count(grid_code(y, x))) << y << "," << x;
            }
            // No grid may keep this mark once the view is complete.
            EXPECT_FALSE(info & cave_flags.view_mark);
        }
    // Listed grids are distinct and the marked grids are all listed, so equal counts also rule out
    // a listed grid without a mark.
    EXPECT_EQ(marked, view_grid_count);
}

TEST_F(ViewTest, MarksGridsAsTheLightAndWallsAllow) {
    // A comma in the pictures is lit floor and a dot dark floor. Blindness takes away 'S' and 's'
    // but keeps the line of fire, and for radius 2 the walls one row and two columns off still
    // count as distance 2.
    const view_case cases[] = {
        {"lit room walls are seen from inside",
         {"#######",
          "#,,,,,#",
          "#,,@,,#",
          "#,,,,,#",
          "#######"},
         -1, 0,
         // The corners are seen, but the walls beside them take the line of fire.
         {"sSSSSSs",
          "SSSSSSS",
          "SSSSSSS",
          "SSSSSSS",
          "sSSSSSs"}},
        {"a lit wall seen from a dark corridor needs an open lit grid in front",
         {"#########",
          "#,,,,,,,#",
          "#,,,,,,,#",
          "####.####",
          "####.####",
          "####@####",
          "#########"},
         -1, 0,
         {"?????????",
          "?????????",
          "???sSs???",
          "???vVv???",
          "---VVV---",
          "---VVV---",
          "---VVV---"}},
        {"the same with a lit grid in the doorway",
         {"#########",
          "#,,,,,,,#",
          "#,,,,,,,#",
          "####,####",
          "####.####",
          "####@####",
          "#########"},
         -1, 0,
         {"?????????",
          "?????????",
          "???sSs???",
          "???sSs???",
          "---VVV---",
          "---VVV---",
          "---VVV---"}},
        {"light radius 0 lights only the player's grid",
         {"###########",
          "#....@....#",
          "###########"},
         0, 0,
         // Walls two or more along are hidden from fire by the diagonal ones.
         {"vvvvVVVvvvv",
          "VVVVVSVVVVV",
          "vvvvVVVvvvv"}},
        {"light radius 2 reaches distance 2 in a dark corridor",
         {"###########",
          "#....@....#",
          "###########"},
         2, 0,
         {"vvvsSSSsvvv",
          "VVVSSSSSVVV",
          "vvvsSSSsvvv"}},
        {"a blind player sees nothing that is in view",
         {"#######",
          "#,,,,,#",
          "#,,@,,#",
          "#,,,,,#",
          "#######"},
         2, 1,
         {"vVVVVVv",
          "VVVVVVV",
          "VVVVVVV",
          "VVVVVVV",
          "vVVVVVv"}},
        {"next to a border without an outer wall",
         {"@....",
          ".....",
          "....."},
         1, 0,
         {"SSVVV",
          "SSVVV",
          "VVVVV"}},
    };
    for (const view_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(make_level_from_picture(c.picture));
        player->light_radius = static_cast<int16_t>(c.light_radius);
        player->counter_blind = static_cast<int16_t>(c.blind);
        recompute_view_and_light();
        // Starting from the expected picture makes a '?' agree with itself; the other characters
        // are replaced by the real marks.
        std::vector<std::string> got = c.expected;
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++)
                if (c.expected[y][x] != '?') got[y][x] = view_mark_at(y, x);
        EXPECT_EQ(got, c.expected);
        expect_view_list_matches_marks();
    }
}

// The floor is lit throughout, so a floor grid in view is also seen, and 's' picks out the grids
// without line of fire.
TEST_F(ViewTest, PillarShadowEdgeIsInViewButNotInLineOfFire) {
    ASSERT_TRUE(make_level_from_picture({
        "###########",
        "#,,,,,,,,,#",
        "#,,,,,,,,,#",
        "#,,@,#,,,,#",
        "#,,,,,,,,,#",
        "#,,,,,,,,,#",
        "###########",
    }));
    player->light_radius = 1;
    player->counter_blind = 0;
    recompute_view_and_light();
    // Straight behind the pillar: out of view. Beside the shadow: in view
    // and seen, but no straight path passes the pillar.
    EXPECT_EQ(view_mark_at(3, 5), 'S');
    EXPECT_EQ(view_mark_at(3, 6), '-');
    EXPECT_EQ(view_mark_at(3, 9), '-');
    int edge = 0;
    // The border is left out so that the neighbours looked at below lie inside the level.
    for (int y = 1; y < level_height - 1; y++)
        for (int x = 1; x < level_width - 1; x++) {
            if (view_mark_at(y, x) != 's') continue;
            bool beside_shadow = false;
            for (const grid_offset& d : direction_offsets_ddd) beside_shadow |= view_mark_at(y + d.y, x + d.x) == '-';
            if (beside_shadow) edge++;
        }
    EXPECT_GT(edge, 0);
    expect_view_list_matches_marks();
}

TEST_F(ViewTest, RecomputingMovesTheMarksAndKeepsTheTempList) {
    ASSERT_TRUE(make_level_from_picture({
        "##########",
        "#........#",
        "#.@......#",
        "#........#",
        "##########",
    }));
    player->light_radius = 1;
    player->counter_blind = 0;
    // The temporary list (the targets' list, say) is filled while the view runs.
    add_temp_grid(1, 1, false);
    add_temp_grid(3, 8, false);
    recompute_view_and_light();
    // With radius 1 from (2, 2) the light reaches column 3 and not column 4, though both are in
    // view.
    EXPECT_EQ(view_mark_at(2, 4), 'V');
    EXPECT_EQ(view_mark_at(2, 3), 'S');
    player->pos_x = 6;
    cave_monster_index[2][2] = 0;
    recompute_view_and_light();
    // The player is at column 6 now: (2, 3) stays in view at distance 3 but has lost its light,
    // and column 7 has gained it.
    EXPECT_EQ(view_mark_at(2, 3), 'V');
    EXPECT_EQ(view_mark_at(2, 7), 'S');
    expect_view_list_matches_marks();
    // The view keeps a list of its own, so the two temporary grids and their marks outlast two
    // recomputations.
    EXPECT_EQ(temp_grid_list.count, 2);
    EXPECT_TRUE(cave_info[1][1] & cave_flags.temp_mark);
    EXPECT_TRUE(cave_info[3][8] & cave_flags.temp_mark);
    EXPECT_FALSE(cave_info[2][2] & cave_flags.temp_mark);
    clear_temp_grids();
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) EXPECT_FALSE(cave_info[y][x] & cave_flags.temp_mark);

    clear_view_marks();
    // Clearing has to empty the list and take the marks off the grids together, or the two would
    // disagree at the next use.
    EXPECT_EQ(view_grid_count, 0);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) EXPECT_EQ(view_mark_at(y, x), '-') << y << "," << x;
}

// With no wall to stop sight, the edge itself must keep the view inside the level.
TEST_F(ViewTest, OpenCavernAtTheEdgeStaysInsideTheArrays) {
    // A full-size level with no outer wall, the player in each corner.
    ASSERT_TRUE(make_level_from_picture(std::vector<std::string>(LEVEL_MAX_ROWS, std::string(LEVEL_MAX_COLUMNS, '.'))));
    player->light_radius = 1;
    player->counter_blind = 0;
    // The last entry, (44, 77), tries a position away from the corners.
    const std::pair<int, int> corners[] = {{0, 0}, {0, LEVEL_MAX_COLUMNS - 1}, {LEVEL_MAX_ROWS - 1, 0},
                                           {LEVEL_MAX_ROWS - 1, LEVEL_MAX_COLUMNS - 1}, {44, 77}};
    for (const auto& [y, x] : corners) {
        player->pos_y = static_cast<int16_t>(y);
        player->pos_x = static_cast<int16_t>(x);
        recompute_view_and_light();
        // With no walls, the grids in view are just those within view_radius, so a plain count by
        // distance gives the right number; from a corner, whatever would lie beyond the edge is
        // not counted.
        int expected = 0;
        for (int ty = 0; ty < level_height; ty++)
            for (int tx = 0; tx < level_width; tx++)
                if (grid_distance(y, x, ty, tx) <= view_radius) expected++;
        EXPECT_EQ(view_grid_count, expected) << y << "," << x;
        expect_view_list_matches_marks();
    }
}

}  // namespace
