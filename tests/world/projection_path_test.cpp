// Projection paths traced over the view tables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/random.h"
#include "level_picture.h"
#include "magic/projection.h"
#include "world/grids.h"
#include "world/projection_path.h"
#include "world/view.h"

namespace {

// Traces projection paths over levels drawn as text and checks their length, their grids and the
// end point written back to the caller. level() builds the picture and recomputes the player's
// view before a path is traced. trace_projection_path then fills the global projection_path and
// projection_path_length, which path_grids() and path_holds() read. A negative result marks a path
// that had to pass a creature. The targets are passed by address and overwritten, so they must be
// set again before another trace.
class PathTest : public ::testing::Test {
protected:
    // The view depends on light and sight, so both are fixed before a level is built.
    void SetUp() override {
        saved_light = player->light_radius;
        saved_blind = player->counter_blind;
        player->light_radius = 1;
        player->counter_blind = 0;
    }
    // The player outlives the test, so the old values go back for whatever runs next in the same
    // program.
    void TearDown() override {
        player->light_radius = saved_light;
        player->counter_blind = saved_blind;
    }
    // Builds the picture and the player's view (the line of fire).
    ::testing::AssertionResult level(const std::vector<std::string>& picture) {
        ::testing::AssertionResult made = make_level_from_picture(picture, &where);
        // A picture that fails to build skips the view update, and the failure goes back to the
        // caller's ASSERT_TRUE with its message.
        if (made) recompute_view_and_light();
        return made;
    }
    level_picture where;
    int16_t saved_light = 0;
    int16_t saved_blind = 0;
};

// Copies the first projection_path_length entries; those beyond may be left from a longer path.
// The starting grid is not part of the path, so the first entry is one step away from it.
std::vector<std::pair<int, int>> path_grids() {
    std::vector<std::pair<int, int>> grids;
    for (int i = 0; i < projection_path_length; i++)
        grids.push_back({grid_code_row(projection_path[i]), grid_code_column(projection_path[i])});
    return grids;
}

bool path_holds(int y, int x) {
    for (const auto& g : path_grids())
        if (g.first == y && g.second == x) return true;
    return false;
}

// The player stands at (7, 1), at the lower left, so targets more than 30 columns away still lie
// inside the hall.
const std::vector<std::string> open_hall = {
    "##########################################",
    "#........................................#",
    "#........................................#",
    "#........................................#",
    "#........................................#",
    "#........................................#",
    "#........................................#",
    "#@.......................................#",
    "##########################################",
};

// A target too far away is replaced by a nearer one on the same line. The divisor is a distance,
// the longer side plus half the shorter: 32 + 6 / 2 = 35. Adding 17, half of it, before dividing
// rounds to the nearest grid, with the sign following the side.
TEST_F(PathTest, FarTargetIsPulledInAlongTheLine) {
    ASSERT_TRUE(level(open_hall));
    struct row {
        int dy, dx, expected_dy, expected_dx;
    };
    // (19 * 30 + 15) / 30 = 19; (19 * -6 - 17) / 35 = -3, (19 * 32 + 17) / 35 = 17.
    const row rows[] = {{0, 30, 0, 19}, {-6, 32, -3, 17}};
    for (const row& r : rows) {
        int y2 = 7 + r.dy, x2 = 1 + r.dx;
        // The range of 40 does not end these paths; they stop at the target that was pulled in.
        const int steps = trace_projection_path(40, 7, 1, &y2, &x2, 0);
        EXPECT_EQ(y2, 7 + r.expected_dy) << r.dx;
        EXPECT_EQ(x2, 1 + r.expected_dx) << r.dx;
        EXPECT_EQ(steps, projection_path_length);
        EXPECT_EQ(path_grids().back(), std::make_pair(y2, x2));
    }
}

TEST_F(PathTest, RangeZeroAndTheSameGridGiveNoPath) {
    ASSERT_TRUE(level(open_hall));
    int y2 = 3, x2 = 9;
    // A leftover length, put there to show that a call without a path resets it to 0.
    projection_path_length = 5;
    EXPECT_EQ(trace_projection_path(0, 7, 1, &y2, &x2, 0), 0);
    EXPECT_EQ(projection_path_length, 0);
    EXPECT_EQ(y2, 3);
    EXPECT_EQ(x2, 9);
    y2 = 7;
    x2 = 1;
    EXPECT_EQ(trace_projection_path(10, 7, 1, &y2, &x2, 0), 0);
}

// Five steps along the row lead from column 1 to column 6, and that end replaces the target at
// column 15.
TEST_F(PathTest, ShortRangeStopsEarly) {
    ASSERT_TRUE(level(open_hall));
    int y2 = 7, x2 = 15;
    EXPECT_EQ(trace_projection_path(5, 7, 1, &y2, &x2, 0), 5);
    EXPECT_EQ(y2, 7);
    EXPECT_EQ(x2, 6);
}

TEST_F(PathTest, CreaturesWallsAndFlags) {
    struct row {
        const char* name;
        std::vector<std::string> picture;
        uint32_t flags;
        int steps;       // the result (negative: passed a creature)
        char last;       // the grid the path ends on, marked in the picture; 0: the target 'T'
    };
    const uint32_t bolt = projection_flags.stop_at_creature;
    const uint32_t avoid = projection_flags.avoid_creatures;
    const row rows[] = {
        {"a bolt stops on the monster", {"###########", "#@...a...t#", "###########"}, bolt, 4, 'a'},
        {"a plain projection passes it", {"###########", "#@...a...t#", "###########"}, 0, 8, 0},
        {"avoiding, it passes the monster it cannot go around",
         {"###########", "#@...a...t#", "###########"}, avoid, -8, 0},
        {"a wall ends the path on the wall", {"###########", "#@...#...t#", "###########"}, 0, 4, '#'},
        {"through walls it goes on", {"###########", "#@...#...t#", "###########"},
         projection_flags.through_walls, 8, 0},
        {"past the target with pass_target, to the range", {"###############", "#@..t.........#", "###############"},
         projection_flags.pass_target, 12, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(level(r.picture));
        // The target is taken from the picture by its letter, so the pictures can be redrawn
        // without changing numbers here.
        const int ty = where.creatures[picture_creature_index('t')].y, tx = where.creatures[picture_creature_index('t')].x;
        int y2 = ty, x2 = tx;
        // With pass_target the range is what ends the path, so it is 12, which leads from column 1
        // to column 13, the last floor grid before the wall. For the others 20 is more than the 8
        // steps needed and plays no part.
        const int range = (r.flags & projection_flags.pass_target) ? 12 : 20;
        const int steps = trace_projection_path(range, where.player.y, where.player.x, &y2, &x2, r.flags);
        EXPECT_EQ(steps, r.steps);
        // The sign of the result carries the mark for a passed creature, while the stored length
        // is a plain count.
        EXPECT_EQ(std::abs(steps), projection_path_length);
        if (r.last == 'a') {
            EXPECT_EQ(x2, where.creatures[1].x);
        } else if (r.last == '#') {
            EXPECT_EQ(r.picture[y2][x2], '#');
        } else if (r.flags & projection_flags.pass_target) {
            EXPECT_EQ(x2, where.player.x + 12);
        } else {
            EXPECT_EQ(y2, ty);
            EXPECT_EQ(x2, tx);
        }
    }
}

// Traces a clear path first, then puts a monster on its grids one at a time and traces again with
// avoid_creatures. Both outcomes are allowed at a given grid, but the sign must tell truly which
// one happened.
TEST_F(PathTest, AvoidingCreaturesStepsAroundWhenItCan) {
    std::vector<std::string> picture = {
        "##################",
        "#................#",
        "#................#",
        "#................#",
        "#@...............#",
        "##################",
    };
    ASSERT_TRUE(level(picture));
    const int ty = 1, tx = 15;
    int y2 = ty, x2 = tx;
    ASSERT_GT(trace_projection_path(20, 4, 1, &y2, &x2, 0), 0);
    const std::vector<std::pair<int, int>> clear = path_grids();
    int avoided = 0;
    // Stops one short of the end, as the last grid is the target itself and cannot be avoided.
    for (size_t k = 0; k + 1 < clear.size(); k++) {
        // The grid's index alone marks it as occupied; no monster record is filled in. It is set
        // back to 0 at the end of the round, so that a later trace meets one monster at a time.
        cave_monster_index[clear[k].first][clear[k].second] = 5;
        y2 = ty;
        x2 = tx;
        const int steps = trace_projection_path(20, 4, 1, &y2, &x2, projection_flags.avoid_creatures);
        ASSERT_NE(steps, 0);
        EXPECT_EQ(y2, ty);
        EXPECT_EQ(x2, tx);
        // Positive exactly when the path kept off the monster.
        EXPECT_EQ(steps > 0, !path_holds(clear[k].first, clear[k].second)) << "monster at step " << k;
        if (steps > 0) avoided++;
        // With avoid_creatures the answer has two degrees: 2 for a path that kept clear and 1 for
        // one that had to pass the monster.
        EXPECT_EQ(projection_reaches(4, 1, ty, tx, projection_flags.avoid_creatures), steps > 0 ? 2 : 1);
        cave_monster_index[clear[k].first][clear[k].second] = 0;
    }
    // Without this the test would also pass if the path ran through the monster each time.
    EXPECT_GT(avoided, 0);
}

TEST_F(PathTest, BendCheckRefusesADiagonalBetweenTwoWalls) {
    const std::vector<std::string> shut = {
        "######",
        "#@####",
        "##.###",
        "###.##",
        "######",
    };
    ASSERT_TRUE(level(shut));
    int y2 = 3, x2 = 3;
    // Without the check the path slips from (2, 2) to (3, 3) between the walls at (2, 3) and (3,
    // 2).
    EXPECT_EQ(trace_projection_path(20, 1, 1, &y2, &x2, 0), 2);
    y2 = 3;
    x2 = 3;
    // With the check the path ends at (2, 2). The first step, which also runs between two walls,
    // at (1, 2) and (2, 1), is still made.
    EXPECT_EQ(trace_projection_path(20, 1, 1, &y2, &x2, projection_flags.path_bend_check), 1);
    EXPECT_EQ(y2, 2);
    EXPECT_EQ(x2, 2);

    // One corner open: the path bends through it and gets a step more.
    std::vector<std::string> bent = shut;
    bent[2][3] = '.';
    ASSERT_TRUE(level(bent));
    y2 = 3;
    x2 = 3;
    // The range is 2 but three grids are returned: the extra one at (2, 3) is not counted against
    // the range.
    EXPECT_EQ(trace_projection_path(2, 1, 1, &y2, &x2, projection_flags.path_bend_check), 3);
    EXPECT_EQ(path_grids(), (std::vector<std::pair<int, int>>{{2, 2}, {2, 3}, {3, 3}}));
}

TEST_F(PathTest, ReachesRefusesWhatIsNotInLineOfFireAndKeepsTheBuffer) {
    ASSERT_TRUE(level({
        "###########",
        "#.........#",
        "#.........#",
        "#..@.#....#",
        "#.........#",
        "#.........#",
        "###########",
    }));
    // A path being walked.
    int y2 = 1, x2 = 9;
    // This path has to survive all the calls that follow, as a caller may ask what is reachable
    // while it is still walking its own path.
    const int steps = trace_projection_path(20, 3, 3, &y2, &x2, 0);
    ASSERT_GT(steps, 0);
    const auto walked = projection_path;
    const auto walked_score = projection_path_score;

    int refused = 0, reached = 0;
    for (int y = 1; y < level_height - 1; y++) {
        for (int x = 1; x < level_width - 1; x++) {
            // The starting grid has no path to itself.
            if (y == 3 && x == 3) continue;
            const uint16_t info = cave_info[y][x];
            const int r = projection_reaches(3, 3, y, x, 0);
            // Seen but not in the line of fire: for such a grid the answer must be 0.
            if ((info & cave_flags.in_view) && !(info & cave_flags.in_line_of_fire)) {
                EXPECT_EQ(r, 0) << y << "," << x;
                refused++;
            }
            if (r) reached++;
            EXPECT_EQ(projection_path_length, steps);
        }
    }
    EXPECT_GT(refused, 0);
    // Of the 44 interior grids besides the start more than 30 must be reached, so refusing nearly
    // everything does not pass.
    EXPECT_GT(reached, 30);
    EXPECT_EQ(projection_path, walked);
    EXPECT_EQ(projection_path_score, walked_score);
    // The wall itself is in line of fire but does not let a projection in,
    // unless it hits walls or goes through them.
    EXPECT_EQ(projection_reaches(3, 3, 3, 5, 0), 0);
    // Grid (3, 7) lies straight behind the wall at (3, 5), so it is reached with through_walls and
    // not without it.
    EXPECT_EQ(projection_reaches(3, 3, 3, 7, projection_flags.through_walls), 1);
    EXPECT_EQ(projection_reaches(3, 3, 3, 7, 0), 0);
}

// Throws thousands of traces at random levels and checks what must hold for any path: neighbouring
// steps, grids inside the level, an end that matches the target written back, and a length within
// the range.
TEST_F(PathTest, RandomPathsStepBetweenNeighboursInsideTheLevel) {
    rng_quick_mode = 0;
    // A fixed seed makes a failure repeatable. Adding or removing a random draw further down
    // changes all later cases.
    rng_seed_table(555);
    const uint32_t flag_choices[] = {0,
                                     projection_flags.stop_at_creature,
                                     projection_flags.avoid_creatures,
                                     projection_flags.pass_target,
                                     projection_flags.path_bend_check,
                                     projection_flags.path_bend_check | projection_flags.avoid_creatures,
                                     projection_flags.through_walls,
                                     projection_flags.beam | projection_flags.pass_target};
    int traced = 0;
    for (int round = 0; round < 6; round++) {
        std::vector<std::string> picture(40, std::string(60, '.'));
        for (size_t y = 0; y < picture.size(); y++)
            for (size_t x = 0; x < picture[y].size(); x++) {
                const int roll = random_below(100);
                // Walls grow denser by the round, from 5 in 100 grids in the first to 30 in 100 in
                // the sixth, and the border is always wall.
                if (roll < 5 + 5 * round || y == 0 || x == 0 || y == 39 || x == 59) {
                    picture[y][x] = '#';
                }
            }
        picture[20][30] = '@';
        for (int m = 0; m < 12; m++) picture[1 + random_below(38)][1 + random_below(58)] = static_cast<char>('a' + m);
        ASSERT_TRUE(level(picture));
        for (int n = 0; n < 1500; n++) {
            // A third of the traces start at the player, for whom the view was computed; the rest
            // start at any interior grid, which may be a wall.
            const bool from_player = n % 3 == 0;
            const int y1 = from_player ? 20 : 1 + random_below(38), x1 = from_player ? 30 : 1 + random_below(58);
            // Offsets run from -25 to 25, so a target can lie outside the level, for example at
            // row -24 from row 1. The path itself must still stay inside.
            int y2 = y1 + random_below(51) - 25, x2 = x1 + random_below(51) - 25;
            const int range = 1 + random_below(25);
            const uint32_t flags = flag_choices[random_below(8)];
            const int steps = trace_projection_path(range, y1, x1, &y2, &x2, flags);
            ASSERT_EQ(std::abs(steps), projection_path_length);
            if (!steps) continue;
            traced++;
            const auto grids = path_grids();
            EXPECT_EQ(grids.back(), std::make_pair(y2, x2));
            // Counts the grids that were put in to go around a corner. In (2, 2), (2, 3), (3, 3)
            // the first and last are neighbours already, so the middle one is a bend.
            int bends = 0;
            std::pair<int, int> previous = {y1, x1};
            for (size_t k = 0; k < grids.size(); k++) {
                ASSERT_TRUE(grid_in_interior(grids[k].first, grids[k].second));
                ASSERT_LE(std::abs(grids[k].first - previous.first), 1) << k << " from " << y1 << "," << x1 << " to " << y2 << "," << x2 << " flags " << flags << " range " << range << " round " << round << " n " << n;
                ASSERT_LE(std::abs(grids[k].second - previous.second), 1) << k;
                ASSERT_NE(grids[k], previous);
                // A bend grid sits between two grids that are neighbours themselves.
                if (k + 1 < grids.size() && std::abs(grids[k + 1].first - previous.first) <= 1 &&
                    std::abs(grids[k + 1].second - previous.second) <= 1) {
                    bends++;
                }
                previous = grids[k];
            }
            // Bends come on top of the range, as with the three grids for a range of 2 in the bend
            // test.
            EXPECT_LE(projection_path_length, range + bends) << y1 << "," << x1 << " flags " << flags;
            if (!(flags & projection_flags.path_bend_check)) {
                EXPECT_EQ(bends, 0);
            }
        }
    }
    // Of 9000 attempts more than 5000 must have given a path; otherwise most rounds would have
    // skipped the checks.
    EXPECT_GT(traced, 5000);
}

}  // namespace
