// Detection: the area, the grid and object routines, monsters by flag, and the room.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_fixture.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "magic/detection.h"

namespace {

using namespace monster_test_flags;

// Clears the stored detection centre after each test. It is a pair of globals, and a centre left
// over would move the first detection of the next test.
class detection : public area_test {
protected:
    void TearDown() override {
        detection_centre_y = detection_centre_x = -1;
        area_test::TearDown();
    }
};

// The edges of a detection area, with bottom and right one past the last row and column. The
// defaulted comparison lets a whole area be checked at once.
struct box {
    int top, left, bottom, right;
    bool operator==(const box&) const = default;
};
// Lets the test library print the four edges when a comparison of areas fails.
std::ostream& operator<<(std::ostream& os, const box& b) {
    return os << "{" << b.top << ", " << b.left << ", " << b.bottom << ", " << b.right << "}";
}

// Asks detection_area for the edges. The call uses up a stored centre, so two calls in a row can
// give different areas.
box area_of(bool extended) {
    box b{};
    detection_area(extended, &b.top, &b.left, &b.bottom, &b.right);
    return b;
}

TEST_F(detection, AreaEdgesTable) {
    empty_level(LEVEL_MAX_ROWS, LEVEL_MAX_COLUMNS, 44, 77);
    struct row {
        int y, x;
        bool extended;
        box want;  // bottom and right one past the last row and column
    };
    // The edges move in steps of 11. Row 32 lies in the step from 22, so the area runs from 22 -
    // 22 = 0 to 22 + 33 = 55; row 33 starts the next step and gives 11 to 66. The extended area
    // reaches 11 farther on each side, and all edges are cut at the level's size of 88 by 154.
    const row rows[] = {
        {0, 0, false, {0, 0, 33, 33}},
        {0, 0, true, {0, 0, 44, 44}},
        {32, 32, false, {0, 0, 55, 55}},
        {33, 33, false, {11, 11, 66, 66}},
        {33, 33, true, {0, 0, 77, 77}},
        {87, 153, false, {55, 121, 88, 154}},
        {87, 153, true, {44, 110, 88, 154}},
        {44, 77, false, {22, 55, 77, 110}},
    };
    for (const row& r : rows) {
        detection_centre_y = r.y;
        detection_centre_x = r.x;
        EXPECT_EQ(area_of(r.extended), r.want) << r.y << "," << r.x;
        EXPECT_EQ(detection_centre_y, -1);
        EXPECT_EQ(detection_centre_x, -1);
        // Used once: the next area is the player's again.
        EXPECT_EQ(area_of(false), (box{22, 55, 77, 110}));
    }
    // A centre outside the level is ignored.
    for (const auto& [y, x] : std::vector<std::pair<int, int>>{{-1, 5}, {5, -1}, {88, 5}, {5, 154}, {-1, -1}}) {
        detection_centre_y = y;
        detection_centre_x = x;
        EXPECT_EQ(area_of(false), (box{22, 55, 77, 110})) << y << "," << x;
        EXPECT_EQ(detection_centre_y, -1);
    }
}

// sense_everything runs several detections on one stored centre. A single detection uses the
// centre up.
TEST_F(detection, StoredCentreServesOneDetectionButSenseEverythingUsesItForAll) {
    race(1, "kobold", 'k', 0);
    finish_races();
    empty_level(LEVEL_MAX_ROWS, LEVEL_MAX_COLUMNS, 5, 5);
    // Everything lies beyond the player's area (rows and columns 0..32).
    ASSERT_TRUE(hidden_trap(70, 130, TRAP_PIT));
    place(70, 131, feat.secret_door);
    place(70, 132, feat.down_staircase);
    place(70, 133, feat.magma_hidden_treasure);
    drop(tval.gold, 1, 71, 130);
    drop(tval.scroll, 0, 71, 131);
    const int m = sturdy(1, 72, 130);
    // Makes the monster unseen, so that it has to be found by the detection.
    monster_at_slot(m)->visibility = 0;

    detection_centre_y = 70;
    detection_centre_x = 130;
    EXPECT_TRUE(sense_everything(false, false));
    EXPECT_EQ(detection_centre_y, -1);
    // All seven messages must appear. Each kind of thing lies near (70, 130), so a detection that
    // fell back to the player's area would find nothing and say nothing.
    for (const char* text : {"You sense the presence of traps!", "You sense the presence of doors!",
                             "You sense the presence of stairs!", "You sense the presence of buried treasure!",
                             "You sense the presence of treasure!", "You sense the presence of objects!",
                             "You sense the presence of monsters!"})
        EXPECT_TRUE(said(text)) << text;
    EXPECT_EQ(cave_feat[70][133], feat.magma_treasure);
    EXPECT_TRUE(monster_at_slot(m)->status & monster_status.detected);

    // A single detection uses the centre up, so the next one is the player's.
    place(70, 134, feat.up_staircase);
    detection_centre_y = 70;
    detection_centre_x = 130;
    // This call takes the stored centre and finds the stair at (70, 134). The next stair is placed
    // after it, so the second call, back at the player's area, must miss it.
    EXPECT_TRUE(sense_stairs(false));
    place(70, 135, feat.up_staircase);
    EXPECT_FALSE(sense_stairs(false));
    EXPECT_FALSE(remembered(70, 135));
}

// Every area routine must report a thing the first time and stay silent the second, and must pass
// over objects that do not lie on the floor.
TEST_F(detection, AreaRoutinesFindOnceAndOnlyFloorObjects) {
    race(1, "kobold", 'k', 0);
    finish_races();
    empty_level(20, 40, 10, 20);
    ASSERT_TRUE(hidden_trap(2, 2, TRAP_PIT));
    ASSERT_TRUE(hidden_trap(2, 4, TRAP_LOOSE_ROCK));
    // The two doors stand in columns 0 and 39, the outermost of the level, so the search has to
    // include its edges.
    place(4, 0, feat.secret_door);
    place(4, 39, feat.closed_door);
    place(6, 5, feat.up_shaft);
    place(6, 6, feat.down_shaft);
    place(6, 7, feat.up_staircase);
    place(6, 8, feat.down_staircase);
    place(8, 5, feat.magma_hidden_treasure);
    place(8, 6, feat.quartz_hidden_treasure);
    place(8, 7, feat.golden_pillar);
    drop(tval.gold, 1, 12, 5);
    const int scroll = drop(tval.scroll, 0, 12, 6);
    const int essence = drop(tval.essence, 0, 12, 7);
    // Junk is not magic, so it is still unnoticed when the last row of the table runs and gives
    // sense_objects something new to find.
    drop(tval.junk, 1, 12, 8);
    // Objects carried by a monster or loaded into a trap are never found.
    const int holder = sturdy(1, 14, 5);
    object_entry carried{};
    fill_object_from_kind(&carried, find_kind_quietly(tval.potion, 0));
    ASSERT_GT(give_object_to_monster(holder, carried), 0);
    // Wipes what placing things may have made known, so that each first detection has news to
    // tell.
    forget_everything();

    // The lambdas capture nothing and convert to plain function pointers, which gives routines
    // with different parameters one common form.
    struct row {
        const char* name;
        bool (*sense)();
        const char* found;
    };
    // The order matters: sense_objects notices the scroll too, so if it ran before
    // sense_magic_objects, the magic row would have nothing new to report.
    const row rows[] = {
        {"traps", [] { return sense_traps(false, false); }, "You sense the presence of traps!"},
        {"doors", [] { return sense_doors(false); }, "You sense the presence of doors!"},
        {"stairs", [] { return sense_stairs(false); }, "You sense the presence of stairs!"},
        {"treasure", [] { return sense_buried_treasure(false); }, "You sense the presence of buried treasure!"},
        {"gold", [] { return sense_gold(false); }, "You sense the presence of treasure!"},
        {"magic", [] { return sense_magic_objects(false); }, "You sense the presence of magic objects!"},
        {"objects", [] { return sense_objects(false); }, "You sense the presence of objects!"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_up_message_log();
        EXPECT_TRUE(r.sense());
        ASSERT_EQ(logged_message_count(), 1);
        EXPECT_STREQ(logged_message_text(0), r.found);
        // A second call finds the same things already known, returns false and adds no message.
        EXPECT_FALSE(r.sense());
        EXPECT_EQ(logged_message_count(), 1);
    }
    // The pit is shown, the loose rock stays hidden.
    EXPECT_TRUE(cave_visible_trap(2, 2));
    EXPECT_FALSE(cave_visible_trap(2, 4));
    EXPECT_TRUE(remembered(2, 2));
    // The secret door is now a closed, locked or jammed door, and remembered.
    EXPECT_GE(cave_feat[4][0], feat.closed_door);
    EXPECT_LE(cave_feat[4][0], feat.last_jammed_door);
    for (const auto& [y, x] : std::vector<std::pair<int, int>>{{4, 0}, {4, 39}, {6, 5}, {6, 6}, {6, 7}, {6, 8}, {8, 5}, {8, 6}, {8, 7}})
        EXPECT_TRUE(remembered(y, x)) << y << "," << x;
    EXPECT_EQ(cave_feat[8][5], feat.magma_treasure);
    EXPECT_EQ(cave_feat[8][6], feat.quartz_treasure);
    EXPECT_NE(object_list[scroll].noticed, 0);
    // The essence stays unnoticed even after sense_objects has run, so that routine passes over
    // this kind of object.
    EXPECT_EQ(object_list[essence].noticed, 0);
    EXPECT_EQ(object_list[monster_at_slot(holder)->held_object].noticed, 0);

    // Only the trap detection tells of nothing, and only when asked.
    set_up_message_log();
    // The second argument asks for a message when nothing is found.
    EXPECT_FALSE(sense_traps(false, true));
    EXPECT_STREQ(logged_message_text(0), "You sense no traps nearby.");
    EXPECT_FALSE(sense_doors(false));
    EXPECT_FALSE(sense_gold(false));
    EXPECT_EQ(logged_message_count(), 1);

    // A remembered stair is still no news, but an object loaded into a trap is never found.
    object_entry loaded{};
    fill_object_from_kind(&loaded, find_kind_quietly(tval.wand, 0));
    const int slot = grab_object_slot();
    object_list[slot] = loaded;
    // The wand is a kind that counts as magic, but it is held by a trap and does not lie on a
    // grid, so it must not be found.
    object_list[slot].holder = -1;
    trap_list[1].held_object = static_cast<int16_t>(slot);
    EXPECT_FALSE(sense_magic_objects(false));
    EXPECT_EQ(object_list[slot].noticed, 0);
}

TEST_F(detection, MagicObjectRule) {
    empty_level(10, 30, 5, 15);
    struct row {
        const char* name;
        int tval, sval;
        int artifact, ego, to_armor, to_skill, to_deadliness;
        bool magic;
    };
    // For the swords the sum of to_skill and to_deadliness decides: +3 and -3 give 0, not magic,
    // while -1 and +2 give 1, magic. An ego item or an artifact counts without any bonus, and so
    // do the listed devices, jewellery, scrolls, potions and books.
    const row rows[] = {
        {"plain sword", tval.sword, 1, 0, 0, 0, 0, 0, false},
        {"sword +1 to-skill", tval.sword, 1, 0, 0, 0, 1, 0, true},
        {"sword +3,-3", tval.sword, 1, 0, 0, 0, 3, -3, false},
        {"sword -1,+2", tval.sword, 1, 0, 0, 0, -1, 2, true},
        {"armour +1", tval.soft_armor, 1, 0, 0, 1, 0, 0, true},
        {"ego sword", tval.sword, 1, 0, 1, 0, 0, 0, true},
        {"artifact sword", tval.sword, 1, 1, 0, 0, 0, 0, true},
        {"amulet", tval.amulet, 0, 0, 0, 0, 0, 0, true},
        {"ring", tval.ring, 0, 0, 0, 0, 0, 0, true},
        {"staff", tval.staff, 0, 0, 0, 0, 0, 0, true},
        {"wand", tval.wand, 0, 0, 0, 0, 0, 0, true},
        {"rod", tval.rod, 0, 0, 0, 0, 0, 0, true},
        {"scroll", tval.scroll, 0, 0, 0, 0, 0, 0, true},
        {"potion", tval.potion, 0, 0, 0, 0, 0, 0, true},
        {"book", tval.dark_book, 0, 0, 0, 0, 0, 0, true},
        {"food", tval.food, 0, 0, 0, 0, 0, 0, false},
        {"junk", tval.junk, 1, 0, 0, 0, 0, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const int i = drop(r.tval, r.sval, 3, 10);
        ASSERT_GT(i, 0);
        object_entry& o = object_list[i];
        o.artifact_idx = static_cast<uint8_t>(r.artifact);
        o.ego_idx = static_cast<uint8_t>(r.ego);
        o.to_armor = static_cast<int16_t>(r.to_armor);
        o.to_skill = static_cast<int16_t>(r.to_skill);
        o.to_deadliness = static_cast<int16_t>(r.to_deadliness);
        EXPECT_EQ(sense_magic_objects(false), r.magic);
        // Empties the grid, so that the next row tests its own object and nothing left from this
        // one.
        clear_grid_pile(3, 10);
    }
}

// Runs each monster detection on the same three monsters and checks who is found, which marks
// change and which flags are learned about the race.
TEST_F(detection, MonstersByFlagTable) {
    race(1, "ghost", 'G', 0).behaviour_flags = INVISIBLE;
    races[1].kind_flags = UNDEAD | EVIL;
    race(2, "wolf", 'C', 0).kind_flags = ANIMAL;
    race(3, "mimic", '!', 0).kind_flags = EVIL | DEMON;
    finish_races();
    empty_level(20, 40, 10, 20);
    // Placed in this order, the monsters get slots 1 to 3, the same numbers as their races. The
    // checks below therefore use one index for the monster, its memory and the learned flags.
    const int ghost = sturdy(1, 3, 3), wolf = sturdy(2, 4, 30), mimic = sturdy(3, 15, 10);
    // One detection with the slots it must find and the last words of its message. Entry 0 of the
    // learned flags is unused, so the index is the race number.
    struct row {
        const char* name;
        bool (*sense)(bool, bool);
        std::vector<int> found;  // monster indices 1..3
        const char* words;
        uint32_t learned_behaviour[4], learned_kind[4];
    };
    // The ghost is invisible, so the first row misses it and the last finds it. A detection by
    // evil, undead, animal or invisible teaches that flag for the monsters found; the plain, life
    // and all rows teach nothing.
    const row rows[] = {
        {"monsters", sense_monsters, {2, 3}, "monsters", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"invisible", sense_invisible, {1}, "invisible creatures", {0, INVISIBLE, 0, 0}, {0, 0, 0, 0}},
        {"evil", sense_evil, {1, 3}, "evil", {0, 0, 0, 0}, {0, EVIL, 0, EVIL}},
        {"undead", sense_undead, {1}, "undead", {0, 0, 0, 0}, {0, UNDEAD, 0, 0}},
        {"life", sense_life, {2}, "life", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"animals", sense_animals, {2}, "animals", {0, 0, 0, 0}, {0, 0, ANIMAL, 0}},
        {"all", sense_all_monsters, {1, 2, 3}, "monsters", {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (int i : {ghost, wolf, mimic}) {
            dungeon_monster* m = monster_at_slot(i);
            m->visibility = 0;
            // Assigning the status, rather than adding to it, also removes the detected marks left
            // by the row before.
            m->status = monster_status.disguised;
        }
        // Starts each row with empty memories, or flags learned in earlier rows would spoil the
        // comparison.
        for (int i = 1; i <= 3; i++) monster_memory_list[i] = monster_memory{};
        // Set to 1 so that the check for 0 shows that the detection itself turned it off.
        clear_monster_marks_next_turn = 1;
        set_up_message_log();
        EXPECT_TRUE(r.sense(false, false));
        EXPECT_EQ(logged_message_text(0), "You sense the presence of " + std::string(r.words) + "!");
        EXPECT_EQ(clear_monster_marks_next_turn, 0);
        for (int i : {ghost, wolf, mimic}) {
            const bool want = std::find(r.found.begin(), r.found.end(), i) != r.found.end();
            const dungeon_monster& m = *monster_at_slot(i);
            // Found monsters must gain both marks and lose their disguise, and the others must
            // keep their state, so each check compares both ways.
            EXPECT_EQ((m.status & monster_status.detected) != 0, want) << i;
            EXPECT_EQ((m.status & monster_status.fully_sensed) != 0, want) << i;
            EXPECT_EQ((m.status & monster_status.disguised) == 0, want) << i;
            if (want) {
                EXPECT_GT(m.visibility, 0) << i;
            }
            EXPECT_EQ(monster_memory_list[i].known_behaviour_flags, r.learned_behaviour[i]) << i;
            EXPECT_EQ(monster_memory_list[i].known_kind_flags, r.learned_kind[i]) << i;
        }
    }
    // Nothing there: "You feel safe." only when asked.
    for (int i : {ghost, wolf, mimic}) remove_monster(i);
    set_up_message_log();
    EXPECT_FALSE(sense_evil(false, false));
    EXPECT_EQ(logged_message_count(), 0);
    EXPECT_FALSE(sense_evil(true, true));
    EXPECT_STREQ(logged_message_text(0), "You feel safe.");
}

TEST_F(detection, ObjectsInTheRoomAndInView) {
    // A dark room west of the player's corridor, another room out of sight.
    picture({
        "####################",
        "#.....#......#.....#",
        "#.....#......#.....#",
        "#.....+..@...#.....#",
        "#.....#......#.....#",
        "####################",
    });
    for (int y = 1; y <= 4; y++)
        for (int x = 1; x <= 5; x++) cave_info[y][x] |= cave_flags.room;
    // Adds the surrounding walls and the door at (3, 6) to the room, so that the marked part is
    // closed, as a real room would be.
    for (int y = 0; y <= 5; y++)
        for (int x = 0; x <= 6; x++) cave_info[y][x] |= cave_flags.room;
    // The view must be worked out again after the map is drawn, because the routine also reports
    // objects in view outside the room.
    recompute_view_and_light();
    ASSERT_FALSE(cave_info[1][1] & cave_flags.in_view);
    ASSERT_TRUE(cave_info[3][11] & cave_flags.in_view);

    // Only gold in the room (unseen), an object in view outside it, an essence, and an object far away.
    const int gold = drop(tval.gold, 1, 1, 1);
    const int seen = drop(tval.scroll, 0, 3, 11);
    const int essence = drop(tval.essence, 0, 2, 2);
    const int away = drop(tval.scroll, 0, 2, 16);

    // From the room: gold in the room and the scroll in view.
    EXPECT_TRUE(sense_objects_in_room(2, 3));
    EXPECT_STREQ(logged_message_text(0), "You sense the presence of objects and gold!");
    EXPECT_NE(object_list[gold].noticed, 0);
    EXPECT_NE(object_list[seen].noticed, 0);
    EXPECT_EQ(object_list[essence].noticed, 0);
    EXPECT_EQ(object_list[away].noticed, 0);
    // The temporary grid list and its marks are shared working space and must be left empty, or
    // the next user would start with stale grids.
    EXPECT_EQ(temp_grid_list.count, 0);
    for (int y = 0; y < level_rows(); y++)
        for (int x = 0; x < level_columns(); x++) EXPECT_FALSE(cave_info[y][x] & cave_flags.temp_mark);

    set_up_message_log();
    EXPECT_FALSE(sense_objects_in_room(2, 3));
    EXPECT_EQ(logged_message_count(), 0);

    // New gold alone, then a new scroll alone, give the other two forms of the message. Things
    // noticed before do not affect the wording.
    drop(tval.gold, 2, 4, 5);
    EXPECT_TRUE(sense_objects_in_room(2, 3));
    EXPECT_STREQ(logged_message_text(0), "You sense the presence of gold!");
    drop(tval.scroll, 1, 4, 4);
    EXPECT_TRUE(sense_objects_in_room(2, 3));
    // The log is not cleared between the two calls, so index 0 has to be the newest message.
    EXPECT_STREQ(logged_message_text(0), "You sense the presence of objects!");
}

}  // namespace
