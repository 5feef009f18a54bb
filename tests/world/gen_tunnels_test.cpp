// The tunneller on small hand-made levels: its first direction, junctions
// with old tunnels, hardened entries, walls it may not pierce, and its cap.

#include <gtest/gtest.h>

#include "gen_fixture.h"
#include "world/gen_tunnels.h"

namespace {

// Digs between rooms stamped by hand into a granite level and checks the grids the digger leaves
// behind. A digging test seeds the generator, clears the level, lays the permanent frame, adds its
// rooms and then marks one of them as joined before it calls dig_tunnel_between_rooms. That order
// matters: the rooms are addressed as 0 and 1 on every pass, so the room list has to start again
// with the cleared level. Results are read back from the shared cave_feat and dun_data. Since the
// path depends on random draws, the digging cases repeat over a range of seeds. The remaining
// tests call the direction, block lookup and door helpers directly.
class TunnelTest : public GenerationTest {
protected:
    // A walled room of interior (t..b, l..r) whose centre is recorded as
    // the next room, labelling its block.
    static void add_room(int t, int l, int b, int r) {
        mark_room_rect(t - 1, l - 1, b + 1, r + 1, false);
        draw_rect(t - 1, l - 1, b + 1, r + 1, feat.outer_wall);
        fill_rect(t, l, b, r, feat.floor);
        // Halves round down: interior 14..18 by 3..7 has its centre at row 16, column 5.
        const int cy = (t + b) / 2, cx = (l + r) / 2;
        dun_data.centres[dun_data.centre_count] = {static_cast<uint8_t>(cy), static_cast<uint8_t>(cx)};
        dun_data.centre_count++;
        // Blocks are 11 by 11 grids and hold the room's index plus one, which leaves 0 for a block
        // without a room. The walls count too: columns 57..63 of the right-hand room all fall in
        // block column 5. Two rooms sharing a block would leave only the later one's label.
        for (int y = t - 1; y <= b + 1; y++)
            for (int x = l - 1; x <= r + 1; x++) dun_data.block_map[y / 11][x / 11] = dun_data.centre_count;
    }
    static void frame() {
        for (int x = 0; x < level_width; x++) {
            cave_feat[0][x] = feat.permanent_wall;
            cave_feat[level_height - 1][x] = feat.permanent_wall;
        }
        for (int y = 0; y < level_height; y++) {
            cave_feat[y][0] = feat.permanent_wall;
            cave_feat[y][level_width - 1] = feat.permanent_wall;
        }
    }
};

TEST_F(TunnelTest, FirstDirectionFollowsTheLongerAxis) {
    struct row {
        int y1, x1, y2, x2, dy, dx;
    };
    const row rows[] = {
        {5, 5, 5, 20, 0, 1}, {5, 20, 5, 5, 0, -1}, {5, 5, 20, 5, 1, 0}, {20, 5, 5, 5, -1, 0},
        {5, 5, 9, 9, 0, 1},  // a tie goes horizontal
        {5, 5, 1, 1, 0, -1}, {5, 5, 5, 5, 0, -1}, {0, 0, 7, 6, 1, 0},
    };
    for (const row& r : rows) {
        // 9 is no valid step, so a component that correct_dir fails to write shows up in the
        // comparison.
        int dy = 9, dx = 9;
        correct_dir(&dy, &dx, r.y1, r.x1, r.y2, r.x2);
        EXPECT_EQ(dy, r.dy) << r.y2 << "," << r.x2;
        EXPECT_EQ(dx, r.dx) << r.y2 << "," << r.x2;
    }
    clear_level(33, 66, feat.granite);
    EXPECT_EQ(room_index_at(5, 5), -1);
    // A stored 3 means room index 2, the same offset by one that add_room uses. The cleared
    // level's 0 reads as -1.
    dun_data.block_map[0][0] = 3;
    EXPECT_EQ(room_index_at(5, 5), 2);
    // 33 rows make block rows 0..2 and 66 columns make block columns 0..5, so row 33 and column 66
    // are the first grids beyond them.
    EXPECT_EQ(room_index_at(33, 5), -1);  // past the block rows
    EXPECT_EQ(room_index_at(5, 66), -1);
}

TEST_F(TunnelTest, StopsAtAnOldTunnelOnceTheTargetIsJoined) {
    for (uint32_t seed = 0; seed < 40; seed++) {
        rng_seed_table(seed);
        clear_level(33, 66, feat.granite);
        frame();
        add_room(14, 3, 18, 7);
        add_room(14, 58, 18, 62);
        // The old tunnel covers every row inside the frame, so no path to the right-hand room can
        // go round it.
        for (int y = 1; y < 32; y++) cave_feat[y][30] = feat.floor;  // the old tunnel
        // Marking the target as joined beforehand is what lets the dig end at the old tunnel:
        // reaching that tunnel already connects room 0.
        dun_data.room_joined[1] = 1;
        dig_tunnel_between_rooms(0, 1);
        EXPECT_TRUE(dun_data.room_joined[0]);
        ASSERT_EQ(dun_data.door_count, 1) << "seed " << seed;
        EXPECT_EQ(dun_data.doors[0].x, 30);
        // Granite untouched east of column 30 shows that the dig ended at the junction and did not
        // carry on to the room.
        for (int y = 1; y < 32; y++)
            for (int x = 31; x < 56; x++) ASSERT_EQ(cave_feat[y][x], feat.granite) << y << "," << x << " seed " << seed;
    }
}

TEST_F(TunnelTest, EntriesHardenTheWallsBesideThem) {
    int entries = 0;
    for (uint32_t seed = 0; seed < 40; seed++) {
        rng_seed_table(seed);
        clear_level(33, 66, feat.granite);
        frame();
        add_room(14, 3, 18, 7);
        add_room(14, 58, 18, 62);
        dun_data.room_joined[0] = 1;
        dig_tunnel_between_rooms(0, 1);
        // Every opening in a room's wall ring has no outer wall within 3 along the wall.
        const int rings[2][4] = {{13, 2, 19, 8}, {13, 57, 19, 63}};
        for (const auto& ring : rings) {
            for (int y = ring[0]; y <= ring[2]; y++)
                for (int x = ring[1]; x <= ring[3]; x++) {
                    const bool side = x == ring[1] || x == ring[3];
                    const bool end = y == ring[0] || y == ring[2];
                    if (!side && !end) continue;
                    const int f = cave_feat[y][x];
                    // Outer and solid walls both count as closed; whatever else stands in the ring
                    // is taken as an opening.
                    if (f == feat.outer_wall || f == feat.solid_wall) continue;
                    if (side && end) continue;  // corners
                    entries++;
                    // The scan is clipped to the same wall and leaves out its corners. For an
                    // opening at row 14 of a side wall it covers rows 14..17, so an outer wall at
                    // row 18, four away, is still allowed.
                    for (int d = -3; d <= 3; d++) {
                        if (side && !end && y + d > ring[0] && y + d < ring[2]) {
                            EXPECT_NE(cave_feat[y + d][x], feat.outer_wall) << y << "," << x << " seed " << seed;
                        }
                        if (end && !side && x + d > ring[1] && x + d < ring[3]) {
                            EXPECT_NE(cave_feat[y][x + d], feat.outer_wall) << y << "," << x << " seed " << seed;
                        }
                    }
                }
        }
        EXPECT_TRUE(dun_data.room_joined[1]) << "seed " << seed;
    }
    // 40 seeds with two rooms each need at least one opening per room on average, which also keeps
    // the loop above from passing without finding any.
    EXPECT_GE(entries, 80);
}

TEST_F(TunnelTest, OuterWallsBackedBySolidOrInnerWallsAreNeverPierced) {
    for (int backing : {int(feat.solid_wall), int(feat.inner_wall)}) {
        for (uint32_t seed = 0; seed < 40; seed++) {
            rng_seed_table(seed);
            clear_level(33, 66, feat.granite);
            frame();
            add_room(14, 3, 18, 7);
            add_room(14, 58, 18, 62);
            // Replaces the outermost floor grids of the room, rows 14 and 18 and columns 58 and
            // 62, so that the backing lies directly behind the outer wall. It has to follow
            // add_room, whose floor fill would erase it.
            draw_rect(14, 58, 18, 62, backing);
            dun_data.room_joined[0] = 1;
            dig_tunnel_between_rooms(0, 1);
            for (int y = 13; y <= 19; y++)
                for (int x = 57; x <= 63; x++) {
                    if (y != 13 && y != 19 && x != 57 && x != 63) continue;
                    const int f = cave_feat[y][x];
                    EXPECT_TRUE(f == feat.outer_wall || f == feat.solid_wall) << y << "," << x << " seed " << seed;
                }
        }
    }
}

TEST_F(TunnelTest, PermanentWallsAreNeverPierced) {
    for (uint32_t seed = 0; seed < 60; seed++) {
        rng_seed_table(seed);
        clear_level(33, 66, feat.granite);
        frame();
        add_room(14, 3, 18, 7);
        add_room(14, 58, 18, 62);
        // The barrier leaves rows 1..3 and 29..31 open, so a way round exists. Whether the dig
        // finds it is not asserted, only that the barrier stays whole.
        for (int y = 4; y < 29; y++) cave_feat[y][30] = feat.permanent_wall;
        dun_data.room_joined[0] = 1;
        dig_tunnel_between_rooms(0, 1);
        for (int y = 0; y < 33; y++) {
            ASSERT_EQ(cave_feat[y][0], feat.permanent_wall);
            ASSERT_EQ(cave_feat[y][65], feat.permanent_wall);
        }
        for (int y = 4; y < 29; y++) ASSERT_EQ(cave_feat[y][30], feat.permanent_wall) << y << " seed " << seed;
        EXPECT_LE(dun_data.tunnel_count, 300);
    }
}

TEST_F(TunnelTest, AFullTunnelListStopsTheTunnelAndBecomesFloor) {
    int capped = 0;
    for (uint32_t seed = 0; seed < 60; seed++) {
        rng_seed_table(seed);
        clear_level(88, 154, feat.granite);
        frame();
        add_room(3, 3, 5, 5);
        // The centres (4, 4) and (83, 148) are 79 rows and 144 columns apart, at least 223
        // orthogonal steps, so a few detours are enough to reach the cap of 300.
        add_room(82, 146, 84, 150);
        dun_data.room_joined[0] = 1;
        dig_tunnel_between_rooms(0, 1);
        ASSERT_LE(dun_data.tunnel_count, 300);
        if (dun_data.tunnel_count == 300) capped++;
        for (int i = 0; i < dun_data.tunnel_count; i++) {
            const gen_grid g = dun_data.tunnel[i];
            // Listed grids must have been opened even when the dig gave up at the cap, or the
            // level would keep a tunnel that exists only in the list.
            EXPECT_TRUE(flags_at(g.y, g.x) & (TF_PASSABLE | TF_DOOR_ANY)) << int(g.y) << "," << int(g.x);
        }
    }
    // Without at least one capped run the limit checked above would never have been put to use.
    EXPECT_GT(capped, 0);
}

TEST_F(TunnelTest, JunctionNeighboursInACorridorGetDoors) {
    int doors = 0;
    const int tries = 4000;
    for (int n = 0; n < tries; n++) {
        // A door from the last try would change the next one, so the corridor is rebuilt each
        // time.
        clear_level(7, 7, feat.granite);
        for (int x = 1; x < 6; x++) cave_feat[3][x] = feat.floor;  // an east-west corridor
        try_door(3, 3);
        doors += cave_feat[3][3] != feat.floor;
    }
    // Expects 1200 doors, give or take 200. The standard deviation is about 29, so chance alone
    // will hardly fail this.
    EXPECT_NEAR(doors, tries * 30 / 100, tries / 20);
    // A wall or a room grid never takes one.
    clear_level(7, 7, feat.granite);
    // Door placement is random, so one call proves little; 200 calls at the corridor's rate of 30
    // percent would almost surely show a door.
    for (int n = 0; n < 200; n++) try_door(3, 3);
    EXPECT_EQ(cave_feat[3][3], feat.granite);
}

}  // namespace
