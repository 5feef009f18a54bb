// Starbursts, veins, mazes and the building routines: room space in blocks,
// doors, stairs, scattering and wrecking.

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <vector>

#include "gen_fixture.h"
#include "world/gen_shapes.h"

namespace {

using terrain_copy = std::vector<std::vector<uint8_t>>;

// Copies the terrain at the current level size, so clear_level must have run first. Flags in
// cave_info are not part of the copy and need their own checks.
terrain_copy copy_terrain() {
    terrain_copy t(level_height, std::vector<uint8_t>(level_width));
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) t[y][x] = cave_feat[y][x];
    return t;
}

// Each box breaks one rule of size or position. One copy of the terrain serves for all of them,
// since a refused call must leave the level as it was.
TEST_F(GenerationTest, StarburstRefusesBadBoxes) {
    clear_level(40, 60, feat.granite);
    const terrain_copy before = copy_terrain();
    struct box {
        int y1, x1, y2, x2;
    };
    const box boxes[] = {
        {10, 10, 11, 11},  // 2 x 2
        {10, 10, 12, 11},  // too narrow
        {30, 40, 40, 50},  // touches the bottom edge (row 40 is outside)
        {10, 50, 20, 60},  // past the right edge
        {-3, 10, 8, 20},   // negative top
        {5, -2, 15, 8},    // negative left
    };
    for (const box& b : boxes) {
        EXPECT_FALSE(build_starburst(b.y1, b.x1, b.y2, b.x2, false, feat.floor, true)) << b.y1 << "," << b.x1;
        EXPECT_EQ(copy_terrain(), before);
    }
}

// Splits the level into three zones: inside the box anything may change, on its border granite may
// only become outer wall, and outside it neither terrain nor the room flag may change.
TEST_F(GenerationTest, StarburstChangesOnlyTheInsideOfItsBox) {
    for (uint32_t seed = 0; seed < 40; seed++) {
        rng_seed_table(seed);
        clear_level(44, 66, feat.granite);
        const terrain_copy before = copy_terrain();
        const int y1 = 5, x1 = 8, y2 = 30, x2 = 50;
        ASSERT_TRUE(build_starburst(y1, x1, y2, x2, true, feat.floor, true));
        int floors = 0;
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) {
                // Strict comparisons put rows 5 and 30 and columns 8 and 50 into the border zone,
                // which leaves 24 by 41 grids inside.
                const bool inside = y > y1 && y < y2 && x > x1 && x < x2;
                const bool edge = !inside && y >= y1 && y <= y2 && x >= x1 && x <= x2;
                if (!inside && !edge) {
                    ASSERT_EQ(cave_feat[y][x], before[y][x]) << y << "," << x;
                    ASSERT_EQ(cave_info[y][x] & cave_flags.room, 0);
                } else if (edge && cave_feat[y][x] != before[y][x]) {
                    ASSERT_EQ(cave_feat[y][x], feat.outer_wall);  // the walls of the floor
                }
                if (cave_feat[y][x] == feat.floor) {
                    floors++;
                    EXPECT_TRUE(cave_info[y][x] & cave_flags.room);
                    EXPECT_TRUE(cave_info[y][x] & cave_flags.glowing);
                    // Floor on the border has already failed above, so this grid lies inside the
                    // box and its eight neighbours are within the level without a bounds check.
                    for (int i = 0; i < 8; i++) {
                        const int ny = y + direction_offsets_ddd[i].y, nx = x + direction_offsets_ddd[i].x;
                        EXPECT_NE(cave_feat[ny][nx], feat.granite) << "unwalled floor at " << y << "," << x;
                    }
                }
            }
        // A low bound against the 984 grids inside, there to catch a burst that is nearly empty
        // while allowing for its ragged shape.
        EXPECT_GT(floors, 50);
        // The grid list is shared scratch space, so a builder must hand it back empty.
        EXPECT_EQ(temp_grid_list.count, 0);
    }
}

// The pool's box covers most of the room and the whole pocket, while columns 25 and 26 keep rock
// between them. Its centre falls in the room, so water in the pocket would mean that the shape was
// filled without regard to the wall.
TEST_F(GenerationTest, APoolInAnOpenRoomCoversOnlyFloorJoinedToItsCentre) {
    for (uint32_t seed = 0; seed < 30; seed++) {
        rng_seed_table(seed);
        clear_level(30, 40, feat.granite);
        // An open room, and a closed pocket of floor beside it inside the pool's box.
        fill_rect(5, 5, 24, 24, feat.floor);
        fill_rect(10, 27, 18, 34, feat.floor);
        // The flag is set by hand on the room and not on the pocket. The second half of the test
        // leaves it out, and there the pool counts as lying in rock.
        for (int y = 5; y <= 24; y++)
            for (int x = 5; x <= 24; x++) cave_info[y][x] |= cave_flags.transparent;
        ASSERT_TRUE(build_starburst(6, 6, 23, 35, false, feat.water, false));
        int water = 0;
        for (int y = 10; y <= 18; y++)
            for (int x = 27; x <= 34; x++) EXPECT_EQ(cave_feat[y][x], feat.floor) << y << "," << x;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) {
                if (cave_feat[y][x] == feat.water) water++;
                // Marks used while spreading the water must be cleared over the whole level, as
                // later steps use the same bit.
                EXPECT_FALSE(cave_info[y][x] & cave_flags.temp_mark);
            }
        EXPECT_GT(water, 0);
    }
    // Inside rock the pool covers any floor of its shape.
    rng_seed_table(3);
    clear_level(30, 40, feat.granite);
    fill_rect(12, 15, 16, 24, feat.floor);
    // The centre of this box, row 14 and column 20, lies in the strip of floor, so some of the
    // pool's shape has floor to cover.
    ASSERT_TRUE(build_starburst(4, 8, 24, 32, false, feat.water, false));
    int water = 0;
    for (int y = 12; y <= 16; y++)
        for (int x = 15; x <= 24; x++) water += cave_feat[y][x] == feat.water;
    EXPECT_GT(water, 0);
}

// Sows floors, doors and room walls into granite, digs one vein for each seed and compares with
// the copy. Each changed grid must have been granite and must now be magma with or without
// treasure.
TEST_F(GenerationTest, VeinsOnlyReplaceGraniteAndTreasureFollowsTheRate) {
    int veins = 0, treasure = 0;
    for (uint32_t seed = 0; seed < 40; seed++) {
        rng_seed_table(seed);
        clear_level(66, 99, feat.granite);
        // Floors and doors that a vein must leave alone, and room walls it may cross.
        for (int y = 1; y < 65; y += 4)
            for (int x = 1; x < 98; x += 3) cave_feat[y][x] = feat.floor;
        // Floors take rows 1, 5, 9 and so on, doors rows 2, 10, 18 and walls rows 3, 11, 19, so no
        // pattern overwrites another.
        for (int y = 2; y < 65; y += 8)
            for (int x = 2; x < 98; x += 5) cave_feat[y][x] = feat.closed_door;
        for (int y = 3; y < 65; y += 8)
            for (int x = 1; x < 98; x += 7) cave_feat[y][x] = feat.outer_wall;
        const terrain_copy before = copy_terrain();
        dig_mineral_vein(feat.magma, 8);
        for (int y = 0; y < 66; y++)
            for (int x = 0; x < 99; x++) {
                if (cave_feat[y][x] == before[y][x]) continue;
                ASSERT_TRUE(feature_list[before[y][x]].flags & TF_GRANITE) << y << "," << x;
                ASSERT_FALSE(feature_list[before[y][x]].flags & TF_DOOR_ANY) << y << "," << x;
                ASSERT_TRUE(cave_feat[y][x] == feat.magma || cave_feat[y][x] == feat.magma_treasure);
                veins++;
                treasure += cave_feat[y][x] == feat.magma_treasure;
            }
    }
    // The ratio below needs a large sample, so too few vein grids end the test here.
    ASSERT_GT(veins, 1000);
    // About one in 8, with a countdown drawn up to twice the rate.
    EXPECT_GT(treasure * 16, veins);
    // Together the two bounds allow a share between 1/16 and 1/4, a factor of two on either side
    // of 1/8. For 1600 vein grids that is 101 to 399 with treasure.
    EXPECT_LT(treasure * 4, veins);
}

// Walks the floor from the first cell and counts the cells it meets. Reaching all of them proves
// that no part of the maze is walled off.
TEST_F(GenerationTest, EveryMazeCellIsConnected) {
    struct box {
        int y1, x1, y2, x2;
    };
    const box boxes[] = {{2, 2, 6, 6}, {1, 1, 17, 29}, {3, 4, 13, 8}};
    for (const box& b : boxes) {
        for (uint32_t seed = 0; seed < 20; seed++) {
            rng_seed_table(seed);
            clear_level(30, 40, feat.granite);
            build_maze(b.y1, b.x1, b.y2, b.x2, feat.inner_wall, feat.floor);
            // A cell sits on every second row and column between the outer walls. The box from (1,
            // 1) to (17, 29) has 8 rows and 14 columns, 112 cells in all.
            const int rows = (b.y2 - b.y1) / 2, cols = (b.x2 - b.x1) / 2;
            std::vector<std::vector<bool>> seen(30, std::vector<bool>(40));
            std::queue<std::pair<int, int>> q;
            q.push({b.y1 + 1, b.x1 + 1});
            seen[b.y1 + 1][b.x1 + 1] = true;
            int cells = 0;
            while (!q.empty()) {
                const auto [y, x] = q.front();
                q.pop();
                // Cells lie at odd distances from the box corner in both directions. Other floor
                // is an opening between two cells and is walked through without being counted.
                if ((y - b.y1) % 2 == 1 && (x - b.x1) % 2 == 1) cells++;
                for (int i = 0; i < 4; i++) {
                    const int ny = y + direction_offsets_ddd[i].y, nx = x + direction_offsets_ddd[i].x;
                    if (seen[ny][nx] || cave_feat[ny][nx] != feat.floor) continue;
                    // Fails if the outer wall of the maze has a gap. It also keeps every queued
                    // grid strictly inside the box, so its neighbours are valid indices.
                    ASSERT_TRUE(ny > b.y1 && ny < b.y2 && nx > b.x1 && nx < b.x2);
                    seen[ny][nx] = true;
                    q.push({ny, nx});
                }
            }
            EXPECT_EQ(cells, rows * cols) << b.y2 - b.y1 + 1 << "x" << b.x2 - b.x1 + 1 << " seed " << seed;
        }
    }
}

// Tries an outer wall and one grid on each side of the frame, rows and columns 0 and 9. The plain
// granite at (5, 5) must change, or a setter that does nothing would pass.
TEST_F(GenerationTest, GuardedSetterSparesOuterWallsAndTheFrame) {
    clear_level(10, 10, feat.granite);
    cave_feat[4][4] = feat.outer_wall;
    set_feat_guarded(4, 4, feat.floor);
    set_feat_guarded(0, 5, feat.floor);
    set_feat_guarded(5, 9, feat.floor);
    set_feat_guarded(9, 5, feat.floor);
    set_feat_guarded(5, 0, feat.floor);
    set_feat_guarded(5, 5, feat.floor);
    EXPECT_EQ(cave_feat[4][4], feat.outer_wall);
    EXPECT_EQ(cave_feat[0][5], feat.granite);
    EXPECT_EQ(cave_feat[5][9], feat.granite);
    EXPECT_EQ(cave_feat[9][5], feat.granite);
    EXPECT_EQ(cave_feat[5][0], feat.granite);
    EXPECT_EQ(cave_feat[5][5], feat.floor);
}

// A room takes its width divided by 11 and rounded up, so 11 columns need one block and 12 already
// need two. The test finds the blocks again by the label the search wrote into the map.
TEST_F(GenerationTest, RoomSpaceTakesWholeBlocks) {
    struct row {
        int width;
        int blocks;
    };
    const row rows[] = {{11, 1}, {12, 2}, {17, 2}, {22, 2}, {33, 3}};
    for (const row& r : rows) {
        for (uint32_t seed = 0; seed < 30; seed++) {
            rng_seed_table(seed);
            clear_level(88, 154, feat.granite);
            int cy = 0, cx = 0;
            ASSERT_TRUE(find_room_space(&cy, &cx, 11, r.width));
            int first = -1, count = 0;
            for (int c = 0; c < dun_data.block_cols; c++) {
                if (dun_data.block_map[0][c] == 0 && dun_data.block_map[cy / 11][c] == 0) continue;
                // The first room placed on a cleared level is labelled 1, so these are the blocks
                // of this room.
                if (dun_data.block_map[cy / 11][c] != 1) continue;
                if (first < 0) first = c;
                count++;
            }
            EXPECT_EQ(count, r.blocks) << r.width;
            // Rooms three blocks wide may start only at block columns 0, 3, 6 and so on.
            if (r.blocks == 3) {
                EXPECT_EQ(first % 3, 0) << "seed " << seed;
            }
            // The centre is the middle of the blocks taken, not of the asked width. With first = 3
            // and three blocks it is 9 * 11 / 2 = 49, rounded down.
            EXPECT_EQ(cx, (2 * first + r.blocks) * 11 / 2);
            EXPECT_EQ(dun_data.centre_count, 1);
        }
    }
}

TEST_F(GenerationTest, RoomsAfterTheThirtiethKeepNoCentre) {
    clear_level(88, 154, feat.granite);
    int placed = 0;
    // A single search may fail, so up to 200 tries are allowed for the 31 rooms.
    for (int n = 0; n < 200 && placed < 31; n++) {
        int cy = 0, cx = 0;
        if (find_room_space(&cy, &cx, 11, 11)) placed++;
    }
    ASSERT_EQ(placed, 31);
    EXPECT_EQ(dun_data.centre_count, 30);
    int label30 = 0;
    for (int r = 0; r < dun_data.block_rows; r++)
        for (int c = 0; c < dun_data.block_cols; c++) label30 += dun_data.block_map[r][c] == 30;
    // Rooms 30 and 31 are one block each. The label follows the centre count, which stops at 30,
    // so both carry 30 and two blocks show it.
    EXPECT_EQ(label30, 2);

    // Four block columns never fit a level of three.
    clear_level(33, 33, feat.granite);
    for (uint32_t seed = 0; seed < 50; seed++) {
        rng_seed_table(seed);
        int cy = 0, cx = 0;
        // A width of 34 rounds up to four blocks, while 33 columns hold three.
        EXPECT_FALSE(find_room_space(&cy, &cx, 11, 34));
    }
    int cy = 0, cx = 0;
    // This room needs all nine blocks, so it also shows that the refused searches above left none
    // of them taken. Its centre is 3 * 11 / 2 = 16 both ways.
    EXPECT_TRUE(find_room_space(&cy, &cx, 33, 33));
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(cx, 16);
}

// Places 20000 doors on the same grid, each replacing the last, and compares the kinds with the
// expected shares of ten: 3 open, 1 broken, 2 secret and 4 closed or locked.
TEST_F(GenerationTest, DoorKindsAndLocksAtDepthOne) {
    player->dungeon_level = 1;
    clear_level(10, 10, feat.granite);
    std::map<int, int> counts;
    for (int n = 0; n < 20000; n++) {
        place_random_door(5, 5);
        counts[cave_feat[5][5]]++;
    }
    // The closed group covers several terrain numbers, so it is counted as what remains after the
    // three single kinds.
    const int closed_or_locked = 20000 - counts[feat.open_door] - counts[feat.broken_door] - counts[feat.secret_door];
    // 3 : 1 : 2 : 4
    EXPECT_NEAR(counts[feat.open_door], 6000, 400);
    EXPECT_NEAR(counts[feat.broken_door], 2000, 300);
    EXPECT_NEAR(counts[feat.secret_door], 4000, 350);
    EXPECT_NEAR(closed_or_locked, 8000, 450);
    // Reading counts with brackets adds a zero entry for a kind that was not drawn. This is
    // harmless here, as the kinds read so far are all in the accepted set.
    for (const auto& [f, n] : counts) {
        const bool known = f == feat.open_door || f == feat.broken_door || f == feat.secret_door ||
                           f == feat.closed_door || (f >= 33 && f <= 35) || (f >= 40 && f <= 42);
        EXPECT_TRUE(known) << f;
    }
    EXPECT_GT(counts[35], 0);  // divide_random_round(1, 12) may round up
}

// Each row asks for the staircase that its depth cannot have, up at depth 0 and down at 127, so
// every stair placed must have been turned round.
TEST_F(GenerationTest, StairsByDepthAndQuest) {
    struct row {
        int depth;
        int asked;
        bool only_down;
        bool only_up;
    };
    const row rows[] = {{0, feat.up_staircase, true, false}, {127, feat.down_staircase, false, true}};
    for (const row& r : rows) {
        player->dungeon_level = static_cast<int16_t>(r.depth);
        clear_level(30, 40, feat.granite);
        fill_rect(1, 1, 28, 38, feat.floor);
        place_random_stairs(r.asked, 12, 0);
        int down = 0, up = 0;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 40; x++) {
                // Shafts count with the staircases of their direction, since a request for stairs
                // may produce either. Without them the total could fall short of 12.
                down += cave_feat[y][x] == feat.down_staircase || cave_feat[y][x] == feat.down_shaft;
                up += cave_feat[y][x] == feat.up_staircase || cave_feat[y][x] == feat.up_shaft;
            }
        EXPECT_EQ(down + up, 12);
        if (r.only_down) {
            EXPECT_EQ(up, 0);
        }
        if (r.only_up) {
            EXPECT_EQ(down, 0);
        }
    }
    // A trapped grid never takes a staircase.
    player->dungeon_level = 10;
    // The trapped grid is the one floor grid on this level, so the search has no other place and
    // must give up without putting the stair there.
    clear_level(5, 5, feat.granite);
    cave_feat[2][2] = feat.floor;
    ASSERT_TRUE(set_random_trap(2, 2, TRAP_PIT, 10));
    place_random_stairs(feat.down_staircase, 1, 0);
    EXPECT_EQ(cave_feat[2][2], feat.floor);
}

// The whole floor belongs to a room, so a request limited to corridors has no grid to use. It must
// return 0 instead of searching on, while the second call places its five on the same level.
TEST_F(GenerationTest, ScatteringWithoutSuitableGridsEnds) {
    clear_level(20, 20, feat.granite);
    fill_rect(1, 1, 18, 18, feat.floor);
    or_rect_flags(1, 1, 18, 18, cave_flags.room);
    EXPECT_EQ(scatter_level_things(1, 1, 5), 0);  // no corridor anywhere
    EXPECT_EQ(scatter_level_things(2, 1, 5), 5);
    EXPECT_EQ(scatter_level_things(3, 3, 0), 0);
}

TEST_F(GenerationTest, WreckingSparesPermanentArtifactAndOccupiedGrids) {
    // Static, so that the hook below can read the position without a capture and sees the values
    // set for each seed.
    static int artifact_y, artifact_x;
    grid_pile_has_artifact_hook = [](int y, int x) { return y == artifact_y && x == artifact_x; };
    for (uint32_t seed = 0; seed < 20; seed++) {
        rng_seed_table(seed);
        clear_level(33, 44, feat.floor);
        for (int y = 0; y < 33; y++)
            for (int x = 0; x < 44; x++) {
                // Permanent wall forms the frame and also single pillars in column 20 on every
                // third row, so that some of it lies in the middle of the areas being wrecked.
                if (y == 0 || x == 0 || y == 32 || x == 43 || (x == 20 && y % 3 == 0)) cave_feat[y][x] = feat.permanent_wall;
                // Traps go on odd columns of even rows where there is still floor, which puts them
                // all over the level.
                if (y % 2 == 0 && x % 2 == 1 && cave_feat[y][x] == feat.floor) set_random_trap(y, x, TRAP_PIT, 5);
            }
        artifact_y = 10;
        artifact_x = 11;
        player->pos_y = 16;
        player->pos_x = 22;
        // The player's grid is marked with -1 and a monster's with a positive index. Both must
        // count as occupied.
        cave_monster_index[16][22] = -1;
        cave_monster_index[12][30] = 3;
        const terrain_copy before = copy_terrain();
        wreck_level_areas(false);
        for (int y = 0; y < 33; y++)
            for (int x = 0; x < 44; x++) {
                if (before[y][x] == feat.permanent_wall) {
                    EXPECT_EQ(cave_feat[y][x], feat.permanent_wall);
                }
                // Terrain and trap flag must agree: wrecking may remove a trap, but where the flag
                // remains the terrain must still be able to hold one.
                if (cave_info[y][x] & cave_flags.has_trap) {
                    EXPECT_TRUE(flags_at(y, x) & TF_TRAP) << "trap buried at " << y << "," << x;
                }
            }
        EXPECT_EQ(cave_feat[10][11], feat.floor);
        EXPECT_EQ(cave_feat[16][22], feat.floor);
        EXPECT_EQ(cave_feat[12][30], feat.floor);
        // The same rule from the side of the trap list. A record whose flag was cleared but whose
        // grid became wall would slip past the check above.
        for (int i = 1; i < trap_list_size; i++)
            if (trap_list[i].kind) {
                EXPECT_TRUE(flags_at(trap_list[i].y, trap_list[i].x) & TF_TRAP);
            }
    }
    // The hook is global and reads this test's statics, so it is removed before other tests run.
    grid_pile_has_artifact_hook = nullptr;
}

}  // namespace
