// Destruction, the collapsing ceiling and the earthquake.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_fixture.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "magic/destruction.h"
#include "platform/headless.h"

namespace {

using namespace monster_test_flags;
// Flag bits are looked up by name in the monster flag tables while compiling, so the tests do not
// repeat the bit values.
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
constexpr uint32_t HURT_ROCK = monster_flag(monster_kind_flag_names, "HURT_ROCK");

// Adds to area_test the helpers that the tests of destroy_area, wreck_area and quake_area share: a
// check for newly made terrain, an artifact on the floor and a count of traps on a grid.
class destruction : public area_test {
protected:
    void SetUp() override {
        area_test::SetUp();
        // The noise is a global that outlives a test. From zero, the lower limits checked later
        // can be met by the tested call alone.
        pending_noise = 0;
    }
    // The four terrains a destroyed grid may turn into. Floor is among them, so a grid that is
    // still floor may have been destroyed too.
    static bool new_terrain(int f) {
        return f == feat.granite || f == feat.quartz || f == feat.magma || f == feat.floor;
    }
    // Drops a sword, turns it into the given artifact and marks that artifact as created, as if
    // the level had generated it. Returns the object's slot.
    int artifact_on(int y, int x, int artifact, bool known) {
        const int i = drop(tval.sword, 1, y, x);
        object_list[i].artifact_idx = static_cast<uint8_t>(artifact);
        if (known) object_list[i].knowledge |= object_knowledge.known;
        artifact_list[artifact].created = 1;
        return i;
    }
    // Counts the entries in use, those with a nonzero kind, whose position is this grid. Slot 0 is
    // skipped.
    static int trap_count(int y, int x) {
        int n = 0;
        for (int i = 1; i < trap_list_size; i++) n += trap_list[i].kind && trap_list[i].y == y && trap_list[i].x == x;
        return n;
    }
};

// Destroys radius 15 around (15, 22) with the centre spared, then checks the protected grids one
// by one and all the other grids in a sweep.
TEST_F(destruction, DestroyAreaSparesVaultsPermanentRockThePlayerAndTheCentre) {
    plain_races();
    empty_level(30, 40, 15, 20);
    const int cy = 15, cx = 22;
    cave_info[12][22] |= cave_flags.vault;
    place(18, 22, feat.permanent_wall);
    const int spared = sturdy(1, cy, cx);
    const int gone = sturdy(2, 13, 24);
    const int other = sturdy(2, 17, 22);
    // The two artifacts differ in being known. Both objects vanish, but the created mark is taken
    // back for the unknown one alone.
    const int unknown = artifact_on(10, 22, 1, false);
    const int known = artifact_on(10, 23, 2, true);
    (void)unknown;
    (void)known;
    for (int x = 10; x < 30; x++) set_random_trap(20, x, TRAP_PIT, 5);
    player->hp_now = player->hp_max;
    // Cleared so that the update and redraw requests checked at the end must come from
    // destroy_area.
    player->pending_update = player->pending_redraw = player->pending_window = 0;

    destroy_area(cy, cx, 15, false);

    EXPECT_EQ(cave_feat[15][20], feat.floor);             // the player's grid
    EXPECT_EQ(cave_feat[cy][cx], feat.floor);             // the spared centre
    EXPECT_TRUE(monster_at_slot(spared));
    EXPECT_FALSE(monster_at_slot(gone));
    EXPECT_FALSE(monster_at_slot(other));
    EXPECT_EQ(cave_feat[12][22], feat.floor);             // the vault grid
    EXPECT_EQ(cave_feat[18][22], feat.permanent_wall);
    EXPECT_EQ(artifact_list[1].created, 0);               // can be found again
    EXPECT_EQ(artifact_list[2].created, 1);               // gone for good
    EXPECT_EQ(pile_size(10, 22) + pile_size(10, 23), 0);
    int walls = 0, floors = 0;
    for (int y = 1; y < 29; y++) {
        // Columns 7 to 37 are the centre column 22 plus and minus the radius 15. The rows stop
        // inside the outer wall.
        for (int x = 7; x <= 37; x++) {
            // Leaves out grids beyond the radius and the four checked above: the player's, the
            // centre, the vault grid and the permanent wall.
            if (grid_distance(cy, cx, y, x) > 15 || (y == 15 && x == 20) || (y == cy && x == cx) ||
                (y == 12 && x == 22) || (y == 18 && x == 22))
                continue;
            EXPECT_TRUE(new_terrain(cave_feat[y][x])) << y << "," << x;
            EXPECT_FALSE(cave_info[y][x] & (cave_flags.remembered | cave_flags.glowing | cave_flags.room));
            (cave_feat[y][x] == feat.floor ? floors : walls)++;
        }
    }
    // Both kinds of result must occur, or the trap check below would test just one of its two
    // cases.
    EXPECT_GT(walls, 0);
    EXPECT_GT(floors, 0);
    // Traps stay on the new floor and go with the new rock.
    for (int x = 10; x < 30; x++) EXPECT_EQ(trap_count(20, x), cave_feat[20][x] == feat.floor ? 1 : 0) << x;

    EXPECT_TRUE(said("There is a searing blast of light!"));
    EXPECT_TRUE(said("You are blinded!"));
    EXPECT_GE(player->counter_blind, 25);
    EXPECT_LE(player->counter_blind, 50);
    EXPECT_GE(pending_noise, 500000);
    EXPECT_TRUE(player->pending_update & pending_update.forget_view);
    EXPECT_TRUE(player->pending_update & pending_update.view);
    EXPECT_TRUE(player->pending_update & pending_update.monsters);
    EXPECT_TRUE(player->pending_redraw & pending_redraw.map);
    EXPECT_TRUE(player->pending_window & pending_window.overhead_map);
}

TEST_F(destruction, DestroyAreaBlindsOnlyACaughtPlayerWhoDoesNotResist) {
    // One case: where the player stands, one resistance if any, whether the player is decorporeal,
    // and whether the light is told and blinds.
    struct row {
        int py, px;  // the player's grid; the area is radius 3 around (10, 10)
        int resist;  // -1 none
        bool decorporeal;
        bool searing, blinded;
    };
    // At column 12 the player is 2 from the centre and caught; at column 16 the distance is 6,
    // beyond radius 3. Resistance 6 or 8 stops the blindness but not the message, while being
    // decorporeal stops both.
    const row rows[] = {
        {10, 12, -1, false, true, true},  {10, 12, 6, false, true, false}, {10, 12, 8, false, true, false},
        {10, 12, -1, true, false, false}, {10, 16, -1, false, false, false},
    };
    for (const row& r : rows) {
        empty_level(20, 20, r.py, r.px);
        set_up_message_log();
        player->counter_blind = 0;
        // Takes away the resistance given by the row before, so that each case has at most one.
        player->resist_flags = {};
        if (r.resist >= 0) player->resist_flags[static_cast<size_t>(r.resist)] = 1;
        player->counter_decorporeal = r.decorporeal ? 10 : 0;
        destroy_area(10, 10, 3, true);
        EXPECT_EQ(said("There is a searing blast of light!"), r.searing) << r.px << " " << r.resist;
        EXPECT_EQ(player->counter_blind > 0, r.blinded) << r.px << " " << r.resist;
        EXPECT_EQ(cave_feat[r.py][r.px], feat.floor);
    }
}

TEST_F(destruction, DestroyAtTargetAsksForATargetInLineOfFire) {
    empty_level(20, 30, 10, 10);
    player->target_kind = 1;
    // No monster is targeted, so the stored grid (10, 18) is what the aimed call has to use.
    player->target_monster = 0;
    player->target_y = 10;
    player->target_x = 18;
    ASSERT_TRUE(cave_info[10][18] & cave_flags.in_line_of_fire);

    // The direction 6 is not accepted as a target. The call asks again, gets no target and returns
    // false with the terrain unchanged.
    ASSERT_TRUE(headless_load_keys("6\\e", nullptr));
    EXPECT_FALSE(destroy_area_at_target(true));
    EXPECT_TRUE(said("Please choose a target in line of fire."));
    EXPECT_EQ(player->command_direction, 0);
    EXPECT_EQ(cave_feat[10][18], feat.floor);

    ASSERT_TRUE(headless_load_keys("45", nullptr));
    EXPECT_TRUE(destroy_area_at_target(true));
    // The centre goes too; radius at most 4, so the player's grid is far outside.
    EXPECT_FALSE(cave_info[10][18] & cave_flags.remembered);
    EXPECT_TRUE(new_terrain(cave_feat[10][18]));
    // Everything farther than 4 from the target must still be floor, which shows that the area
    // lies around the target and not around the player.
    for (int y = 1; y < 19; y++)
        for (int x = 1; x < 29; x++)
            if (grid_distance(10, 18, y, x) > 4) {
                EXPECT_EQ(cave_feat[y][x], feat.floor) << y << "," << x;
            }

    // Not aimed: somewhere within 5 of the player that the player sees, radius 4..8.
    empty_level(40, 40, 20, 20);
    player->pending_update = 0;
    EXPECT_TRUE(destroy_area_at_target(false));
    EXPECT_TRUE(player->pending_update & pending_update.forget_view);
    int changed = 0;
    for (int y = 1; y < 39; y++)
        for (int x = 1; x < 39; x++) {
            // Floor may be old or newly made, so just the grids that are no longer floor count as
            // changed.
            if (cave_feat[y][x] == feat.floor) continue;
            changed++;
            // The centre is at most 5 from the player and the radius at most 8, so no change can
            // lie farther than 5 + 8 = 13.
            EXPECT_LE(grid_distance(20, 20, y, x), 13) << y << "," << x;
        }
    EXPECT_GT(changed, 0);
}

// A room of 9 x 15 (rows 1..9, columns 1..15), a corridor down from (10, 8).
std::vector<std::string> room_and_corridor() {
    // Builds 16 rows of 17 characters. The gap at index 8 of rows 10 to 14 is the corridor, which
    // opens into the bottom row of the room.
    std::vector<std::string> p;
    p.emplace_back(17, '#');
    for (int y = 1; y <= 9; y++) p.push_back("#" + std::string(15, '.') + "#");
    for (int y = 10; y <= 14; y++) p.push_back("########.########");
    p.emplace_back(17, '#');
    return p;
}

TEST_F(destruction, WreckStrikesRoomGridsFartherThanCorridorGrids) {
    plain_races();
    race(3, "rock eater", 'X', 0).kind_flags = HURT_ROCK;
    std::vector<std::string> p = room_and_corridor();
    // Puts the player at the far end of the corridor, 8 rows below the centre of the wreck.
    p[14][8] = '@';
    picture(p);
    // Marks the room's floor and leaves the corridor unmarked. The test compares a marked with an
    // unmarked grid at the same distance of 5.
    for (int y = 1; y <= 9; y++)
        for (int x = 1; x <= 15; x++) cave_info[y][x] |= cave_flags.room;
    set_skill(SKILL_DODGING, 0);
    const int cy = 6, cx = 8;
    // Power 100: reach 16, energy 5 x 100, half 8.
    const int artifact = artifact_on(6, 12, 1, false);
    const int rock_eater = sturdy(3, 6, 10);
    std::vector<int> plain;
    // Harm to a single monster depends on the roll, so four are placed near the centre and at
    // least one must be hurt.
    for (int x : {5, 6, 9, 11}) plain.push_back(sturdy(1, 5, x));
    // Every grid starts as remembered, so a grid that has lost the mark was struck.
    for (int y = 0; y < level_rows(); y++)
        for (int x = 0; x < level_columns(); x++) cave_info[y][x] |= cave_flags.remembered;
    EXPECT_TRUE(wreck_area(cy, cx, 100));

    // Room grid (6, 3): distance 5, no walls near: shelter 5, struck and rubble.
    // Corridor grid (11, 8): distance 5, six walls around: shelter 11 > 8.
    EXPECT_EQ(cave_feat[6][3], feat.rubble);
    EXPECT_FALSE(cave_info[6][3] & cave_flags.remembered);
    EXPECT_EQ(cave_feat[11][8], feat.floor);
    EXPECT_TRUE(cave_info[11][8] & cave_flags.remembered);
    // The artifact's grid is not clearable.
    EXPECT_EQ(cave_feat[6][12], feat.floor);
    EXPECT_EQ(object_list[artifact].k_idx != 0, true);
    // The monster with HURT_ROCK stands 2 grids from the centre and still keeps all its hit
    // points.
    EXPECT_EQ(monster_at_slot(rock_eater)->hit_points, 30000);
    int hurt = 0;
    for (int i : plain) hurt += monster_at_slot(i)->hit_points < 30000;
    EXPECT_GT(hurt, 0);
    // The player, in the corridor, is out of reach.
    EXPECT_EQ(player->hp_now, 1000);
    EXPECT_GE(pending_noise, 50000);
    EXPECT_TRUE(player->pending_redraw & pending_redraw.health);
}

// Unlike destroy_area, wreck_area does change the grid under the player: it becomes rubble, and
// the scroll and the trap there are gone.
TEST_F(destruction, WreckOnThePlayerBuriesThePlayersGrid) {
    picture(open_room(7, 11));
    for (int y = 1; y <= 7; y++)
        for (int x = 1; x <= 11; x++) cave_info[y][x] |= cave_flags.room;
    const int py = player->pos_y, px = player->pos_x;
    drop(tval.scroll, 0, py, px);
    set_random_trap(py, px, TRAP_PIT, 5);
    EXPECT_TRUE(wreck_area(py, px, 60));
    EXPECT_EQ(cave_feat[py][px], feat.rubble);
    EXPECT_EQ(pile_size(py, px), 0);
    EXPECT_EQ(trap_count(py, px), 0);
    // Whatever the roll, one of the four outcomes was told.
    EXPECT_TRUE(said("You are pummeled with debris!") || said("You are bashed by rubble!") ||
                said("You are crushed by falling rock!") || said("You nimbly dodge aside!"));
}

TEST_F(destruction, WeakWreckStrikesWithoutHarmAndTheTownIsSpared) {
    plain_races();
    picture(open_room(7, 11));
    for (int y = 0; y < level_rows(); y++)
        for (int x = 0; x < level_columns(); x++) cave_info[y][x] |= cave_flags.remembered | cave_flags.room;
    const int m = sturdy(1, 2, 2);
    // Power 19: reach 7, but 19 / 20 x 19 = 0 damage.
    EXPECT_TRUE(wreck_area(4, 6, 19));
    // The centre loses its marks even though the damage is 0, so a weak wreck does strike grids.
    // It just leaves no rubble and hurts nobody.
    EXPECT_FALSE(cave_info[4][6] & cave_flags.remembered);
    EXPECT_FALSE(cave_info[4][6] & cave_flags.room);
    for (int y = 1; y <= 7; y++)
        for (int x = 1; x <= 11; x++) EXPECT_NE(cave_feat[y][x], feat.rubble);
    EXPECT_EQ(monster_at_slot(m)->hit_points, 30000);
    EXPECT_EQ(player->hp_now, 1000);

    // A negative power acts as 0.
    EXPECT_TRUE(wreck_area(4, 6, -500));
    // A centre outside the level does nothing.
    pending_noise = 0;
    EXPECT_FALSE(wreck_area(-1, 500, 100));
    quake_area(200, 3, 5);
    destroy_area(-5, -5, 3, true);
    EXPECT_EQ(pending_noise, 0);

    picture(open_room(7, 11));
    for (int y = 0; y < level_rows(); y++)
        for (int x = 0; x < level_columns(); x++) cave_info[y][x] |= cave_flags.remembered | cave_flags.room;
    // Dungeon level 0 is the town. There even a power of 200 returns false, leaves marks and
    // terrain alone and makes no noise.
    player->dungeon_level = 0;
    pending_noise = 0;
    EXPECT_FALSE(wreck_area(4, 6, 200));
    EXPECT_TRUE(cave_info[4][6] & cave_flags.remembered);
    EXPECT_EQ(cave_feat[4][6], feat.floor);
    EXPECT_EQ(pending_noise, 0);
}

// The player stands on the centre itself, and twenty quakes must neither move nor hurt the player
// nor change that grid.
TEST_F(destruction, QuakeNeverTouchesThePlayerOnTheCentre) {
    plain_races();
    empty_level(30, 30, 15, 15);
    for (int i = 0; i < 20; i++) {
        quake_area(15, 15, 12);
        EXPECT_EQ(player->pos_y, 15);
        EXPECT_EQ(player->pos_x, 15);
        EXPECT_EQ(cave_feat[15][15], feat.floor);
    }
    EXPECT_EQ(player->hp_now, 1000);
    EXPECT_GE(pending_noise, 50000);
    // Something else did change.
    int changed = 0;
    // Rows and columns 3 to 27 are the centre 15 plus and minus the radius 12.
    for (int y = 3; y <= 27; y++)
        for (int x = 3; x <= 27; x++) changed += cave_feat[y][x] != feat.floor;
    EXPECT_GT(changed, 0);
}

TEST_F(destruction, QuakeMonsters) {
    race(1, "statue", 'g', 0, NEVER_MOVE);
    race(2, "kobold", 'k', 0);
    finish_races();
    // Repeated quakes until the monster's grid is shaken.
    {
        SCOPED_TRACE("a monster that never moves always takes 5d80 and stays");
        empty_level(30, 30, 2, 2);
        const int m = sturdy(1, 15, 18);
        // A quake shakes a given grid by chance, so it is repeated until the monster is hurt, 200
        // times at most. Stopping at the first harm keeps the loss to one roll.
        for (int i = 0; i < 200 && monster_at_slot(m)->hit_points == 30000; i++) quake_area(15, 15, 6);
        const dungeon_monster& s = *monster_at_slot(m);
        // One roll of 5d80 lies between 5 and 400, which gives the two limits on the hit points
        // left.
        EXPECT_LE(s.hit_points, 30000 - 5);
        EXPECT_GE(s.hit_points, 30000 - 400);
        EXPECT_EQ(s.y, 15);
        EXPECT_EQ(s.x, 18);
        EXPECT_TRUE(said(" wails out in pain!"));
    }
    {
        SCOPED_TRACE("boxed in by walls: 5d80 and no move");
        empty_level(30, 30, 2, 2);
        // Permanent walls on all eight neighbours leave no grid to move to, and quakes do not
        // remove them.
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (dy || dx) place(15 + dy, 20 + dx, feat.permanent_wall);
        const int m = sturdy(2, 15, 20);
        for (int i = 0; i < 200 && monster_at_slot(m)->hit_points == 30000; i++) quake_area(15, 15, 6);
        EXPECT_LE(monster_at_slot(m)->hit_points, 30000 - 5);
        EXPECT_EQ(monster_at_slot(m)->x, 20);
    }
    {
        SCOPED_TRACE("a weak monster is embedded in the rock");
        empty_level(30, 30, 2, 2);
        // The last argument gives the monster 2 hit points, fewer than the 5 that the smallest
        // roll takes.
        const int m = sturdy(2, 15, 18, 2);
        for (int i = 0; i < 200 && monster_at_slot(m); i++) quake_area(15, 15, 6);
        EXPECT_FALSE(monster_at_slot(m));
        EXPECT_TRUE(said(" is embedded in the rock!"));
        expect_sound_list();
    }
    {
        SCOPED_TRACE("a monster with room to move moves off its shaken grid");
        empty_level(30, 30, 2, 2);
        const int m = sturdy(2, 15, 18);
        for (int i = 0; i < 200 && monster_at_slot(m)->hit_points == 30000; i++) quake_area(15, 15, 6);
        const dungeon_monster& k = *monster_at_slot(m);
        // A monster able to step aside loses 32 at most, far less than the 5d80 of one that cannot
        // move.
        EXPECT_GE(k.hit_points, 30000 - 32);
        EXPECT_EQ(grid_distance(15, 18, k.y, k.x), 1);
        // The grid index must follow the monster to its new place, or the map and the monster list
        // would disagree.
        EXPECT_EQ(cave_monster_index[k.y][k.x], m);
    }
}

TEST_F(destruction, QuakeCatchesThePlayerWithTownTexts) {
    for (const bool town : {false, true}) {
        SCOPED_TRACE(town);
        empty_level(30, 30, 15, 17);
        player->dungeon_level = town ? 0 : 5;
        set_up_message_log();
        // Repeats the quake until something is logged, so the texts checked below come from the
        // first quake that caught the player.
        for (int i = 0; i < 200 && logged_message_count() == 0; i++) quake_area(15, 15, 6);
        const std::vector<std::string> cave = {"The cave ceiling collapses!", "The cave floor twists in an unnatural way!",
                                               "The cave quakes!", "You are crushed between the floor and ceiling!"};
        const std::vector<std::string> ground = {"The ground jerks suddenly!", "The ground twists in an unnatural way!",
                                                 "The ground writhes violently!", "You are severely shaken!"};
        bool first_seen = false;
        for (const std::string& t : town ? ground : cave) first_seen |= said(t);
        EXPECT_TRUE(first_seen);
        // None of the texts of the other place may appear, so a cave text in the town fails the
        // test, and the reverse.
        for (const std::string& t : town ? cave : ground) EXPECT_FALSE(said(t)) << t;
        // These two texts announce the same outcome in their two settings, and it is followed by
        // the message about debris.
        if (said("The cave quakes!") || said("The ground writhes violently!")) {
            EXPECT_TRUE(said("You are pummeled with debris!"));
        }
    }
}

TEST_F(destruction, QuakeWithNoWayOutCrushesThePlayer) {
    empty_level(30, 30, 15, 17);
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dy || dx) place(15 + dy, 17 + dx, feat.permanent_wall);
    // Waits for the crushing message itself, because a quake may leave the player's grid unshaken.
    for (int i = 0; i < 200 && !said("You are severely crushed!"); i++) quake_area(15, 15, 6);
    EXPECT_TRUE(said("You are severely crushed!"));
    EXPECT_EQ(player->pos_x, 17);
    // The player starts with 1000 hit points, must lose at least 5 and stays on the same grid
    // because every way out is walled.
    EXPECT_LE(player->hp_now, 1000 - 5);
    EXPECT_EQ(cave_feat[15][17], feat.floor);  // the player's grid is never changed
}

}  // namespace
