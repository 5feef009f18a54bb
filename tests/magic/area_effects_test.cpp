// Waking and angering the level, darkening rooms and draining the light of an area.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "magic/area_effects.h"
#include "magic/monsters_in_view.h"
#include "platform/headless.h"
#include "projection_fixture.h"

namespace {

// Draws small maps as text, stands sturdy monsters on them, makes one call and then reads the
// monster slots, the grid flags in cave_info and the message log. The stirring tests fix who is
// woken, who is hastened and which text is told, by placing monsters just inside and just outside
// each limit. The other tests darken a room, strike around a grid, or count and drain the lit
// grids of a long row. All of them work on shared global state, so each test draws its map before
// placing monsters, and clears the log or the pending bits before the call whose effect it reads.
class area_effects : public projection_test {
protected:
    // A sturdy monster of race 1, asleep when sleep is above 0.
    int monster(int y, int x, int sleep, int haste = 0) {
        const int i = sturdy(1, y, x);
        monster_at_slot(i)->sleep = static_cast<uint8_t>(sleep);
        monster_at_slot(i)->haste = static_cast<uint8_t>(haste);
        return i;
    }
    static const dungeon_monster& mon(int i) { return *monster_at_slot(i); }
    static int newest_type() { return message_type_of(0); }
};

// Two halls, the player at (1, 1) in the upper one; a wall hides the lower one.
const std::vector<std::string> long_hall = {
    "##############################################",
    "#@...........................................#",
    "##############################################",
    "#............................................#",
    "##############################################",
};

TEST_F(area_effects, PlayerStirHastensWhatHeSeesAndWakesWhatHearsHim) {
    plain_races();
    picture(long_hall);
    const int seen_awake = monster(1, 5, 0, 196);
    const int unseen_awake = monster(3, 10, 0, 7);
    const int sleeper_39 = monster(1, 40, 60);
    const int sleeper_40 = monster(1, 41, 60);
    // These checks pin what the results below rest on: the sleeper at column 40 is 39 from the
    // player, and only the upper hall is in view. A changed map then fails here and not in the
    // outcome.
    ASSERT_EQ(mon(sleeper_39).distance, 39);
    ASSERT_TRUE(cave_info[1][5] & cave_flags.in_view);
    ASSERT_FALSE(cave_info[3][10] & cave_flags.in_view);
    // Cleared after the monsters are placed, so the health bit tested at the end must come from
    // the call.
    player->pending_redraw = 0;

    // Source 0 counts from the player. An awake monster needs his sight to be hastened, while a
    // sleeper needs only a distance below 40: 39 wakes and 40 sleeps on.
    wake_and_anger_monsters(0, false, nullptr);
    EXPECT_EQ(mon(seen_awake).haste, 200);  // 196 + 10, at most 200
    EXPECT_EQ(mon(unseen_awake).haste, 7);
    EXPECT_EQ(mon(sleeper_39).sleep, 0);
    EXPECT_EQ(mon(sleeper_39).haste, 0);  // woken, not hastened
    EXPECT_EQ(mon(sleeper_40).sleep, 60);
    EXPECT_TRUE(said("You feel a sudden stirring nearby!"));
    EXPECT_TRUE(player->pending_redraw & pending_redraw.health);
}

TEST_F(area_effects, StirDefaultTexts) {
    plain_races();
    picture(long_hall);
    struct row {
        bool seen_awake, near_sleeper, angry;
        const char* message;
        const char* shown;  // null: nothing at all
        int type;
    };
    // With no text given, a hastened monster yields the "feel" text even when a sleeper wakes too,
    // and a woken sleeper alone yields the "hear" text. A calm stir that reaches nobody is silent,
    // but an angry one is told even on an empty level. The type is 212 for every angry stir; a
    // calm one has 201 with a text of the caller's and 0 with a default text.
    const row rows[] = {
        {true, false, false, nullptr, "You feel a sudden stirring nearby!", 0},
        {true, true, false, nullptr, "You feel a sudden stirring nearby!", 0},
        {false, true, false, nullptr, "You hear a sudden stirring in the distance!", 0},
        {false, false, false, nullptr, nullptr, 0},
        {false, false, true, nullptr, "You hear angry stirring everywhere!", 212},
        {false, false, false, "The chest shrieks for help!", "The chest shrieks for help!", 201},
        {true, false, false, "An alarm rings!", "An alarm rings!", 201},
        {false, false, true, "An alarm rings!", "An alarm rings!", 212},
        // A text with a stray format mark is shown as it stands.
        {false, false, false, "100% alarm %s", "100% alarm %s", 201},
    };
    for (const row& r : rows) {
        // The map is drawn once, so the monsters of the row before are taken off here; otherwise
        // they would stir in this row as well.
        for (int i = 1; i < monster_list_size; i++) {
            if (monster_at_slot(i)) remove_monster(i);
        }
        if (r.seen_awake) monster(1, 5, 0);
        if (r.near_sleeper) monster(1, 20, 40);
        // Emptied after the placing, so that the count of 1 or 0 below covers the call alone.
        set_up_message_log();
        // A source of -1 counts from the player, as 0 does: the sleeper at column 20 is 19 from
        // him and wakes.
        wake_and_anger_monsters(-1, r.angry, r.message);
        if (!r.shown) {
            EXPECT_EQ(logged_message_count(), 0);
            continue;
        }
        ASSERT_EQ(logged_message_count(), 1) << r.shown;
        EXPECT_STREQ(logged_message_text(0), r.shown);
        EXPECT_EQ(newest_type(), r.type) << r.shown;
    }
}

TEST_F(area_effects, AngryStirReachesTheWholeLevelButNeverTheSource) {
    plain_races();
    picture(long_hall);
    const int source = monster(1, 3, 90, 0);
    // 41 columns from the source and behind the wall, so a calm stir would miss it. Its haste of
    // 150 also tests the limit: 150 + 100 stops at 200, while near_awake goes from 0 to 100.
    const int far_sleeper = monster(3, 44, 200, 150);
    const int near_awake = monster(1, 6, 0, 0);
    wake_and_anger_monsters(source, true, nullptr);
    EXPECT_EQ(mon(source).sleep, 90);
    EXPECT_EQ(mon(source).haste, 0);
    EXPECT_EQ(mon(far_sleeper).sleep, 0);
    EXPECT_EQ(mon(far_sleeper).haste, 200);
    EXPECT_EQ(mon(near_awake).haste, 100);
    EXPECT_EQ(newest_type(), 212);
}

TEST_F(area_effects, MonsterStirCountsFromTheMonster) {
    plain_races();
    picture(long_hall);
    // The source stands in row 3, which the player cannot see.
    const int source = monster(3, 20, 0, 0);
    const int beside_source = monster(3, 25, 0, 0);        // in its sight
    const int by_player = monster(1, 2, 0, 0);             // in the player's view, not the source's
    const int sleeper_behind_wall = monster(1, 30, 50);    // 11 from the source, through the wall
    const int sleeper_20 = monster(3, 40, 50);
    ASSERT_FALSE(grids_have_los(3, 20, 1, 30));
    ASSERT_EQ(grid_distance(3, 20, 3, 40), 20);
    // A monster's stir wakes sleepers nearer than 20, half the player's reach. Walls do not shield
    // a sleeper, but haste needs the source's own line of sight, so by_player stays at 0 although
    // the player sees it.
    wake_and_anger_monsters(source, false, nullptr);
    EXPECT_EQ(mon(source).haste, 0);
    EXPECT_EQ(mon(beside_source).haste, 10);
    EXPECT_EQ(mon(by_player).haste, 0);
    EXPECT_EQ(mon(sleeper_behind_wall).sleep, 0);
    EXPECT_EQ(mon(sleeper_20).sleep, 50);
    EXPECT_TRUE(said("You feel a sudden stirring nearby!"));

    // A source that is no monster stirs nobody.
    const int before = logged_message_count();
    // Angry on purpose: that stir reaches the whole level, so an unchanged sleeper and log show
    // that an empty source slot ends the call before anything is done.
    wake_and_anger_monsters(SLOTS - 1, true, nullptr);
    EXPECT_EQ(logged_message_count(), before);
    EXPECT_EQ(mon(sleeper_20).sleep, 50);
}

// A lit room of 3 x 4 on the left, a second lit room on the right, a corridor between.
const std::vector<std::string> two_rooms = {
    "##############",
    "#,,,,#####,,,#",
    "#,,@,.....,,,#",
    "#,,,,#####,,,#",
    "##############",
};

TEST_F(area_effects, DarkenRoomForgetsTheFloorAndKeepsTheWalls) {
    picture(two_rooms);
    // Every grid starts remembered, walls too, so a bit missing later was cleared by the
    // darkening.
    for (int y = 0; y < level_rows(); y++)
        for (int x = 0; x < level_columns(); x++) cave_info[y][x] |= cave_flags.remembered;
    ASSERT_TRUE(cave_info[1][1] & cave_flags.glowing);
    darken_room(2, 2);
    for (const grid_offset g : {grid_offset{1, 1}, grid_offset{2, 4}, grid_offset{3, 3}}) {
        EXPECT_FALSE(cave_info[g.y][g.x] & cave_flags.glowing) << int(g.y) << "," << int(g.x);
        EXPECT_FALSE(cave_info[g.y][g.x] & cave_flags.remembered) << int(g.y) << "," << int(g.x);
    }
    // A corner and two side walls of the same room: they lose their glow like the floor but stay
    // on the player's map.
    for (const grid_offset g : {grid_offset{0, 0}, grid_offset{1, 5}, grid_offset{4, 2}}) {
        EXPECT_FALSE(cave_info[g.y][g.x] & cave_flags.glowing) << int(g.y) << "," << int(g.x);
        EXPECT_TRUE(cave_info[g.y][g.x] & cave_flags.remembered) << int(g.y) << "," << int(g.x);
    }
    // The other room is untouched, and the temporary list is left empty.
    EXPECT_TRUE(cave_info[2][11] & cave_flags.glowing);
    EXPECT_TRUE(cave_info[2][11] & cave_flags.remembered);
    EXPECT_EQ(temp_grid_list.count, 0);
    EXPECT_FALSE(cave_info[2][2] & cave_flags.temp_mark);
}

TEST_F(area_effects, DarkenAreaStrikesAroundThePlayerAndDarkensHisRoom) {
    for (const bool blind : {false, true}) {
        picture(two_rooms);
        player->counter_blind = blind ? 5 : 0;
        set_up_message_log();
        observed_calls = 0;
        // Damage 10 and radius 2 around the player at (2, 3). Blindness withholds only the text;
        // the strike and the darkening are the same in both rounds.
        EXPECT_TRUE(darken_area(10, 2));
        EXPECT_EQ(said("Darkness surrounds you."), !blind);
        EXPECT_EQ(covered_at(2, 3), 0);
        EXPECT_EQ(covered_at(2, 5), 2);
        EXPECT_EQ(damage_by_distance[0], 10);
        EXPECT_FALSE(cave_info[1][1] & cave_flags.glowing);
        EXPECT_TRUE(cave_info[2][11] & cave_flags.glowing);
    }
}

// One lit row of 150 grids, with the player out of its sight.
std::vector<std::string> lit_row() {
    // 150 lit grids and a wall at each end make 152, and the player's row must come to the same
    // width.
    const std::string wall(152, '#');
    return {wall, "#" + std::string(150, ',') + "#", wall, "#@" + std::string(149, '.') + "#", wall};
}

TEST_F(area_effects, DrainedLightCountsTheRowAndNamesItsBolt) {
    picture(lit_row());
    struct row {
        int radius;
        const char* phrase;
    };
    // From (1, 1) radius r reaches r + 1 lit grids.
    for (const row r : {row{0, "in a tiny bolt."}, row{9, "in a tiny bolt."}, row{10, "in a small bolt."},
                        row{24, "in a small bolt."}, row{25, "as a bolt."}, row{44, "as a bolt."},
                        row{45, "as a large bolt."}, row{69, "as a large bolt."}, row{70, "as a large bolt!"},
                        row{99, "as a large bolt!"}, row{100, "in a powerful bolt!"},
                        row{144, "in a powerful bolt!"}, row{145, "in a massive bolt!"}}) {
        char text[40] = "unchanged";
        // The last argument false only counts. The phrase steps up from 10 lit grids to 11, from
        // 25 to 26, 45 to 46, 70 to 71, 100 to 101 and 145 to 146, so each pair of radii stands on
        // both sides of a step.
        EXPECT_EQ(drain_area_light(0, 1, 1, r.radius, text, sizeof text, false), r.radius + 1);
        EXPECT_STREQ(text, r.phrase) << r.radius;
    }
    // Counting alone changes nothing.
    EXPECT_TRUE(cave_info[1][50] & cave_flags.glowing);

    // The phrase is cut to the room given; no room, no phrase.
    char small[8];
    // Filled beforehand so that a missing end mark would show: 8 bytes hold the seven characters
    // of "in a ti" and the closing zero.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(drain_area_light(0, 1, 1, 3, small, sizeof small, false), 4);
    EXPECT_STREQ(small, "in a ti");
    EXPECT_EQ(drain_area_light(0, 1, 1, 3, nullptr, 0, false), 4);
    // The whole row, however large the radius.
    EXPECT_EQ(drain_area_light(0, 1, 1, 100000, nullptr, 0, false), 150);
    // A negative radius acts as 0 and still counts the starting grid.
    EXPECT_EQ(drain_area_light(0, 1, 1, -5, nullptr, 0, false), 1);
}

TEST_F(area_effects, DrainingPutsOutTheLightItCounted) {
    picture(lit_row());
    for (int x = 0; x < level_columns(); x++) cave_info[1][x] |= cave_flags.remembered;
    char text[40];
    player->pending_update = 0;
    // From column 10, radius 5 takes columns 5 to 15, which is 11 grids; columns 4 and 16 below
    // are the first ones outside.
    EXPECT_EQ(drain_area_light(1, 1, 10, 5, text, sizeof text, true), 11);
    for (int x = 5; x <= 15; x++) {
        EXPECT_FALSE(cave_info[1][x] & cave_flags.glowing) << x;
        EXPECT_FALSE(cave_info[1][x] & cave_flags.remembered) << x;
    }
    EXPECT_TRUE(cave_info[1][16] & cave_flags.glowing);
    EXPECT_TRUE(cave_info[1][4] & cave_flags.remembered);
    EXPECT_TRUE(cave_info[0][10] & cave_flags.glowing);  // walls block sight and keep their light
    EXPECT_TRUE(player->pending_update & pending_update.view);
    // Nothing is left to drain there.
    EXPECT_EQ(drain_area_light(1, 1, 10, 5, text, sizeof text, true), 0);
    // A count of 0 still writes the smallest phrase, so the text alone does not tell whether light
    // was drained.
    EXPECT_STREQ(text, "in a tiny bolt.");
}

TEST_F(area_effects, DrainingPacesEachRingByTheDelayFactor) {
    struct row {
        int delay, pace;
        bool drain;
        uint64_t waited_ms;  // over the three rings of radius 2
    };
    // Radius 2 has the rings 0, 1 and 2, each with its own wait. At delay 3 a pace of 1 waits 3 ms
    // a ring, 9 in all; a pace of 0 or below waits 9 + 50 ms a ring, 177 in all. Delay 0 drops the
    // 50 as well, and counting without draining never waits.
    for (const row r : {row{3, 1, true, 3 * 3}, row{2, 1, true, 0}, row{3, 0, true, 3 * (3 * 3 + 50)},
                        row{3, -4, true, 3 * (3 * 3 + 50)}, row{0, 0, true, 0}, row{3, 0, false, 0}}) {
        // Drawn anew for each row, because a draining row puts out the 5 grids that the next one
        // must count.
        picture(lit_row());
        player_settings.delay_factor = static_cast<uint8_t>(r.delay);
        const uint64_t before = headless_clock_microseconds();
        EXPECT_EQ(drain_area_light(r.pace, 1, 10, 2, nullptr, 0, r.drain), 5);
        EXPECT_EQ(headless_clock_microseconds() - before, r.waited_ms * 1000) << r.delay << " " << r.pace;
    }
    // The setting is global and the last row leaves it at 3, so it is put back for the tests that
    // follow.
    player_settings.delay_factor = 0;
}

TEST_F(area_effects, TrapsAroundAGridCoverItsNeighbours) {
    picture({
        "#######",
        "#@....#",
        "#.....#",
        "#.....#",
        "#######",
    });
    observed_calls = 0;
    project_around_at_type106(2, 4);
    // The grid itself at distance 0 and its eight neighbours, all open floor here; covered_at
    // gives -1 for a grid that was not reached.
    EXPECT_EQ(covered.size(), 9u);
    EXPECT_EQ(covered_at(2, 4), 0);
    for (const grid_offset g : {grid_offset{1, 3}, grid_offset{3, 5}, grid_offset{2, 5}}) EXPECT_EQ(covered_at(g.y, g.x), 1);
    EXPECT_EQ(covered_at(1, 1), -1);
}

}  // namespace
