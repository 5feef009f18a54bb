// Targets and direction prompts, the n-th closest monster, the sense tally,
// music by danger, and the light stencil.

#include "map_fixture.h"

#include <fstream>
#include <set>

#include "ui/input.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "monsters/closest_monster.h"
#include "world/generate.h"
#include "world/level_mapping.h"
#include "world/light_stencil.h"
#include "world/sense_tally.h"
#include "world/targets.h"

namespace {

// Player at (2, 2), a pillar at (2, 4) hiding 'a' at (2, 5); 'b' farther
// down the open column.
const std::vector<std::string> pillar_room = {
    "#########",
    "#.......#",
    "#.@.#a..#",
    "#.......#",
    "#.......#",
    "#.......#",
    "#.b.....#",
    "#.......#",
    "#########",
};

// Places slot 1 ('a') out of sight behind the pillar and slot 2 ('b') four grids down the player's
// column. The tests name these slots by number, so a change to either placement or to the room
// changes what they prove.
class Targets : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        level(pillar_room);
        monster(1, 1, 2, 5);
        monster(2, 2, 6, 2);
        // Runs after both monsters are placed, so that the view and light the tests ask about
        // belong to the finished room.
        recompute_view_and_light();
    }
    // Clears the screen file before the base class tears down, because RepeatableDirectionPrompt
    // sets one and leaves it set.
    void TearDown() override {
        headless_set_screen_file("", false);
        MapTest::TearDown();
    }
    // The first screen row at the next key read.
    std::string prompt_at_read(const std::string& keys, bool* result, int* d) {
        const std::string file = test_temp_dir() + "prompt.txt";
        // Empties the file left by an earlier call. If the prompt answers without reading a key
        // nothing is dumped, and the returned line is empty rather than a stale prompt.
        std::ofstream(file, std::ios::trunc).close();
        headless_set_screen_file(file, false);
        // {dump} comes first, so the screen is saved before any real key is used up and the prompt
        // is still in its opening form.
        load_keys("{dump}" + keys);
        *result = prompt_aim_direction(d);
        headless_set_screen_file("", false);
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
};

// Directions are keypad digits: 8 is up, 2 down, 6 right, 4 left, and odd digits are the
// diagonals. From (5, 5) to (2, 5) the row falls by three, which gives 8. The same grid gives 0.
TEST_F(Targets, DirectionsBetweenGridsAndFromKeys) {
    struct row {
        int y2, x2, d;
    };
    for (const row& r : {row{5, 5, 0}, row{2, 5, 8}, row{8, 5, 2}, row{5, 9, 6}, row{5, 1, 4}, row{7, 7, 3},
                         row{7, 3, 1}, row{3, 7, 9}, row{3, 3, 7}})
        EXPECT_EQ(direction_between_grids(5, 5, r.y2, r.x2), r.d) << r.y2 << "," << r.x2;

    // The middle key is a digit but no direction, so it gives the same 0 as a key that means
    // nothing.
    EXPECT_EQ(key_to_direction('5'), 0);
    EXPECT_EQ(key_to_direction('6'), 6);
    EXPECT_EQ(key_to_direction('0'), 0);
    set_option(option_id::rogue_like_commands, true);
    // The keymap table is global. The three entries are kept here and put back at the end, so that
    // the actions made up for this test do not reach others.
    char* saved_l = keymap_actions[1]['l'];
    char* saved_k = keymap_actions[1]['k'];
    char* saved_z = keymap_actions[1]['z'];
    keymap_actions[1]['l'] = string_duplicate(";6");
    // An action made of 5 alone resolves to 0, just as the plain '5' key does.
    keymap_actions[1]['k'] = string_duplicate(";5");
    keymap_actions[1]['z'] = string_duplicate("12a");
    EXPECT_EQ(key_to_direction('l'), 6);
    EXPECT_EQ(key_to_direction('k'), 0);
    EXPECT_EQ(key_to_direction('z'), 2);  // the last digit of the action
    EXPECT_EQ(key_to_direction('Q'), 0);
    set_option(option_id::rogue_like_commands, false);
    EXPECT_EQ(key_to_direction('l'), 0) << "the default key set has its own keymap";
    // The copies made above are released before the saved pointers overwrite them; in the other
    // order they could no longer be reached. A failed EXPECT does not leave the test, so this part
    // still runs.
    string_release(keymap_actions[1]['l']);
    string_release(keymap_actions[1]['k']);
    string_release(keymap_actions[1]['z']);
    keymap_actions[1]['l'] = saved_l;
    keymap_actions[1]['k'] = saved_k;
    keymap_actions[1]['z'] = saved_z;
}

TEST_F(Targets, MonsterAndGridTargets) {
    EXPECT_FALSE(monster_is_targetable(1, true)) << "behind the pillar";
    EXPECT_TRUE(monster_is_targetable(2, false));
    choose_monster_target(2);
    EXPECT_EQ(player->target_kind, 1);
    EXPECT_EQ(player->target_monster, 2);
    // Compares the whole list, so taking a target must ask for exactly one status redraw, and the
    // two targetable checks before it for none.
    EXPECT_EQ(status_items, std::vector<int>{STATUS_ITEM_ACTIVE_TARGET});
    EXPECT_TRUE(target_is_valid());

    // It moves along the open column: the target follows.
    cave_monster_index[6][2] = 0;
    // The grid it left was cleared first, otherwise two grids would both claim slot 2.
    monster(2, 2, 7, 2);
    EXPECT_TRUE(target_is_valid());
    // The target was taken at row 6. Asking whether it is valid also brings the stored position up
    // to date, so the row is read after that call.
    EXPECT_EQ(player->target_y, 7);
    // It steps behind the pillar: invalid, but still set.
    cave_monster_index[7][2] = 0;
    monster(2, 2, 2, 6);
    EXPECT_FALSE(target_is_valid());
    EXPECT_EQ(player->target_kind, 1);
    EXPECT_EQ(player->target_monster, 2);
    // Seen while hallucinating, or disguised, it cannot be targeted.
    monster(2, 2, 5, 2);
    // The monster is back in the open column, so only the hallucination, and then the disguise,
    // can be the reason for refusal.
    player->counter_hallucinating = 3;
    EXPECT_FALSE(monster_is_targetable(2, false));
    player->counter_hallucinating = 0;
    monsters[2].disguised = true;
    EXPECT_FALSE(monster_is_targetable(2, false));
    monsters[2].disguised = false;
    // target_kind is still 1 here, so a negative slot has to be turned down by the validity check
    // itself.
    player->target_monster = -3;
    EXPECT_FALSE(target_is_valid());

    choose_monster_target(1);  // not in view: cleared
    EXPECT_EQ(player->target_kind, 0);
    EXPECT_EQ(player->target_monster, 0);

    choose_grid_target(3, 3);
    // Grid targets share target_kind 1 with monster targets; target_monster 0 tells them apart.
    // Such a target stays valid with no monster on it.
    EXPECT_EQ(player->target_kind, 1);
    EXPECT_EQ(player->target_monster, 0);
    EXPECT_TRUE(target_is_valid());
    choose_grid_target(0, 3);  // the outer wall
    EXPECT_EQ(player->target_kind, 0);
    EXPECT_EQ(player->target_y, 0);
    choose_grid_target(3, 8);
    EXPECT_EQ(player->target_kind, 0);
    // Five choices were made: two monsters and three grids. Each one asks for a redraw, including
    // the three that ended with the target cleared, and the validity checks add none.
    EXPECT_EQ(status_items.size(), 5u);
}

// 'a' is 3 grids away and 'b' is 4, so going by distance alone would pick slot 1. The prompt
// answers 5, which stands for the current target, and the target fields hold where that is.
TEST_F(Targets, ClosestSkipsTheMonsterBehindThePillar) {
    bool ok = false;
    int d = 0;
    prompt_at_read(".", &ok, &d);
    ASSERT_TRUE(ok);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(player->target_monster, 2);
    EXPECT_EQ(player->target_y, 6);
    EXPECT_EQ(player->target_x, 2);
    EXPECT_EQ(player->health_bar_monster, 2);
    EXPECT_EQ(player->command_direction, 5);
}

TEST_F(Targets, PromptTextsBadKeysAndEscape) {
    bool ok = false;
    int d = 0;
    // 'x' is refused with a message and the question is put again, so 6 is the answer. No target
    // is set yet, which is why the text offers '.' for the closest.
    EXPECT_EQ(prompt_at_read("x6", &ok, &d), "Direction ('*' to choose a target, '.' for closest, Escape to cancel)?");
    EXPECT_TRUE(ok);
    EXPECT_EQ(d, 6);
    EXPECT_EQ(last_message(), "Illegal aim direction!");

    // A direction left in command_direction, here 6, would answer the next prompt without a key
    // being read, and so would one stored for repeating. Both are cleared before each new
    // question.
    player->command_direction = 0;
    command_replay_count = command_replay_position = 0;
    choose_monster_target(2);
    // With a valid target the text changes to offer '5', and 't' is accepted for the same answer.
    EXPECT_EQ(prompt_at_read("t", &ok, &d), "Direction ('5' for target, '*' to re-target, Escape to cancel)?");
    EXPECT_TRUE(ok);
    EXPECT_EQ(d, 5);

    player->command_direction = 0;
    command_replay_count = command_replay_position = 0;
    prompt_at_read("\\e", &ok, &d);
    EXPECT_FALSE(ok);

    // No monster to take: the message (a key to read it), the bell, and the question again.
    player->command_direction = 0;
    cave_monster_index[6][2] = 0;
    // Wiping slot 2 leaves only the hidden 'a', so '.' finds nothing to take. The old target is
    // dropped too, so it cannot answer in its place.
    monsters[2] = {};
    choose_monster_target(0);
    prompt_at_read(". 8", &ok, &d);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d, 8);
    const std::vector<std::string> shown = messages();
    // Stops the test if there are fewer than two messages, as the index below would otherwise run
    // off the front of the list.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "No targetable monsters!");
    EXPECT_EQ(shown.back(), "Illegal aim direction!");
}

// The sources are tried one at a time: the direction given with the command, the old target, then
// the stored one. Each block clears what the previous block left, so that only the source under
// test can answer.
TEST_F(Targets, AnswersWithoutAsking) {
    bool ok = false;
    int d = 0;
    // A direction given with the command.
    player->command_direction = 4;
    EXPECT_TRUE(prompt_aim_direction(&d));
    EXPECT_EQ(d, 4);
    EXPECT_EQ(command_replay_keys[command_replay_count - 1], 4) << "stored for repeating";

    // use_old_target with a valid target.
    player->command_direction = 0;
    set_option(option_id::use_old_target, true);
    choose_monster_target(2);
    // With an empty key queue, the 5 can only come from the old target.
    load_keys("");
    EXPECT_TRUE(prompt_aim_direction(&d));
    EXPECT_EQ(d, 5);
    set_option(option_id::use_old_target, false);

    // A repeated command's stored direction.
    command_replay_keys[0] = 3;
    // One stored key with the position at 0 means that the next direction is read back rather than
    // asked for.
    command_replay_count = 1;
    command_replay_position = 0;
    player->command_direction = 0;
    EXPECT_TRUE(prompt_aim_direction(&d));
    EXPECT_EQ(d, 3);
    // A stored 5 whose target is gone is dropped: the prompt asks.
    command_replay_keys[0] = 5;
    command_replay_count = 1;
    command_replay_position = 0;
    // Dropping the target makes the stored 5 useless, while a stored 3 would still have been
    // replayed.
    choose_monster_target(0);
    prompt_at_read("2", &ok, &d);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d, 2);
    // The new answer takes the place of the dropped 5. A count of 2 would mean the stale key was
    // kept and replayed first.
    EXPECT_EQ(command_replay_count, 1);
    EXPECT_EQ(command_replay_keys[0], 2);

    // '*' opens the target mode; while it is missing it counts as cancelled.
    player->command_direction = 0;
    command_replay_count = command_replay_position = 0;
    interactive_targeting_hook = nullptr;
    // '*' is refused like any bad key, and the 9 after it answers the question asked again.
    prompt_at_read("*9", &ok, &d);
    EXPECT_EQ(d, 9);
    EXPECT_EQ(last_message(), "Illegal aim direction!");
    interactive_targeting_hook = [](int mode) {
        targeting_calls++;
        EXPECT_EQ(mode, 0x11);
        return true;
    };
    // Enter and space open the target mode as '*' does. No target is set at this point, so the 5
    // rests on the hook returning true.
    for (const char* key : {"*", "\\r", " "}) {
        player->command_direction = 0;
        prompt_at_read(key, &ok, &d);
        EXPECT_EQ(d, 5) << key;
    }
    EXPECT_EQ(targeting_calls, 3);
}

// Aiming at a valid target with '5' does not escape confusion: the answer becomes one of the eight
// real directions, and that direction is what gets stored.
TEST_F(Targets, ConfusionScramblesDirections) {
    choose_monster_target(2);
    player->counter_confused = 10;
    const std::set<int> eight = {1, 2, 3, 4, 6, 7, 8, 9};
    // If the eight are equally likely, 100 draws miss at least one of them about once in 80,000
    // runs (8 times 7/8 to the power 100), so the full set can be demanded below.
    std::set<int> drawn;
    for (int i = 0; i < 100; i++) {
        player->command_direction = 0;
        command_replay_count = command_replay_position = 0;
        bool ok = false;
        int d = 0;
        set_up_message_log();
        const int before = logged_message_count();
        message_line_busy = 0;  // the last message was read
        prompt_at_read("5", &ok, &d);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(eight.count(d)) << d;
        drawn.insert(d);
        EXPECT_EQ(logged_message_count(), before + 1);
        EXPECT_EQ(last_message(), "You are confused.");
        // A repeat replays the direction taken, not the one aimed at.
        EXPECT_EQ(command_replay_keys[0], d);
    }
    EXPECT_EQ(drawn, eight);

    // The adjacent-action scramble: 5 always, others three times in four.
    int changed = 0;
    for (int i = 0; i < 400; i++) {
        int d = 6;
        // The result says whether the direction really changed. A scramble that happens to draw 6
        // again counts as false and leaves d alone.
        if (scramble_direction_if_confused(&d)) {
            changed++;
            EXPECT_NE(d, 6);
            EXPECT_EQ(player->command_direction, d);
        } else {
            EXPECT_EQ(d, 6);
        }
        int five = 5;
        // 5 is not among the eight, so replacing it can never give the same value back, and the
        // call returns true each time.
        EXPECT_TRUE(scramble_direction_if_confused(&five));
        EXPECT_TRUE(eight.count(five));
    }
    // 3/4 replaced, 7/8 of those differ: about 262 of 400.
    EXPECT_GT(changed, 200);
    EXPECT_LT(changed, 320);
    player->counter_confused = 0;
    int d = 6;
    EXPECT_FALSE(scramble_direction_if_confused(&d));
    EXPECT_EQ(d, 6);
}

TEST_F(Targets, AConfusedPlayersRepeatedAimGoesWhereTheFirstWent) {
    player->counter_confused = 10;
    int repeats_as_aimed = 0;
    for (int i = 0; i < 50; i++) {
        // Each round has its own seed, which gives 50 different but repeatable first throws.
        rng_seed_table(static_cast<uint32_t>(100 + i));
        // A throw aimed east, then the repeat command.
        player->command_direction = 0;
        player->current_command = 'v';
        // Called with an ordinary command this begins a new record, to which the prompt adds its
        // direction. Called below with the repeat command, it puts 'v' back and the recorded
        // direction is read again.
        remember_command_for_repeat();
        bool ok = false;
        int first = 0;
        message_line_busy = 0;  // the last message was read
        prompt_at_read("6", &ok, &first);
        ASSERT_TRUE(ok);
        player->command_direction = 0;
        player->current_command = 22;  // the repeat command
        remember_command_for_repeat();
        EXPECT_EQ(player->current_command, 'v');
        message_line_busy = 0;
        int again = 0;
        // The player is still confused and no key is queued. Scrambling the stored direction a
        // second time would make it differ from the first in most rounds.
        EXPECT_TRUE(prompt_aim_direction(&again));
        EXPECT_EQ(again, first) << i;
        if (again == 6) repeats_as_aimed++;
    }
    // The first throw goes east one time in eight; its repeat with it.
    EXPECT_LT(repeats_as_aimed, 20);
    player->counter_confused = 0;
}

TEST_F(Targets, RepeatableDirectionPrompt) {
    const std::string file = test_temp_dir() + "repeatable.txt";
    // The dump is set up by hand here because prompt_at_read calls the aiming prompt, not this
    // one.
    headless_set_screen_file(file, false);
    load_keys("{dump}x3");
    int d = 0;
    EXPECT_TRUE(prompt_repeatable_direction(&d));
    EXPECT_EQ(d, 3);
    EXPECT_EQ(player->command_direction, 3);
    EXPECT_EQ(last_message(), "Illegal repeatable direction!");
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Direction (Escape to cancel)?");
    player->counter_confused = 5;  // this prompt does not scramble
    player->command_direction = 0;
    command_replay_count = command_replay_position = 0;
    // 5 is refused and the question asked again, then Escape cancels it. If 5 were accepted, the
    // call would return true without reaching the Escape.
    load_keys("5\\e");
    EXPECT_FALSE(prompt_repeatable_direction(&d)) << "5 is no direction here";
}

TEST_F(Targets, CollectingAndStepping) {
    level({
        "###############",
        "#.............#",
        "#.............#",
        "#......@......#",
        "#.............#",
        "#.............#",
        "###############",
    });
    monster(1, 1, 3, 13);  // straight east, 6 away
    monster(2, 2, 1, 10);  // up and east: nearer, but off the line
    monster(3, 3, 5, 1);
    monster(4, 4, 3, 9);
    monsters[4].visibility = 0;  // not perceived
    // An object pile is a target of its own in mode 0, so the list holds it and the three
    // perceived monsters; slot 4 is left out.
    piles[grid_code(4, 7)] = {3, 1, 40};
    recompute_view_and_light();
    collect_targets(0);
    ASSERT_EQ(target_list_count, 4);
    // Twice the usual grid distance: the longer side doubled, plus the shorter. The object scores
    // 2, (1, 10) scores 8, (3, 13) scores 12 and (5, 1) scores 14, which is the order the list
    // must have.
    auto key = [](int i) {
        const int dy = std::abs(target_list_rows[i] - 3), dx = std::abs(target_list_cols[i] - 7);
        return dy > dx ? 2 * dy + dx : 2 * dx + dy;
    };
    for (int i = 1; i < target_list_count; i++) EXPECT_LE(key(i - 1), key(i));
    EXPECT_EQ(target_list_rows[0], 4);  // the object, one step away
    EXPECT_EQ(target_list_cols[0], 7);

    // East: (1, 10) scores 2*3 + 2 = 8 plus a deviation penalty, (3, 13) 12.
    const int east = next_target_in_direction(3, 7, 0, 1);
    // -1 means no target lies that way and would index before the list, so it is ruled out before
    // the rows are read.
    ASSERT_GE(east, 0);
    EXPECT_EQ(target_list_rows[east], 3);
    EXPECT_EQ(target_list_cols[east], 13);
    const int north_east = next_target_in_direction(3, 7, -1, 1);
    ASSERT_GE(north_east, 0);
    EXPECT_EQ(target_list_cols[north_east], 10);
    // Nothing stands up and to the left, and a step of (0, 0) has no direction at all; both give
    // -1.
    EXPECT_EQ(next_target_in_direction(3, 7, -1, -1), -1);
    EXPECT_EQ(next_target_in_direction(3, 7, 0, 0), -1);

    // This mode leaves out the object and keeps the three monsters. Hallucination, tried next,
    // empties even the mode 0 list.
    collect_targets(TARGET_MONSTERS_IN_FIRE);
    EXPECT_EQ(target_list_count, 3);
    player->counter_hallucinating = 2;
    collect_targets(0);
    EXPECT_EQ(target_list_count, 0);
}

using Closest = MapTest;

TEST_F(Closest, SlotOrderDistanceAndSight) {
    level({
        "##############################",
        "#.............#..............#",
        "#..@..........#..............#",
        "#.............#..............#",
        "##############################",
    });
    recompute_view_and_light();
    int y = 0, x = 0;
    // No match is reported as (0, 0). That grid is a corner of the outer wall, where no monster
    // stands, so it cannot be mistaken for a real answer.
    nth_closest_monster(1, 2, 3, &y, &x, false);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(x, 0);
    monster(3, 1, 1, 5);  // distance 2
    monster(1, 1, 3, 5);  // distance 2
    monster(2, 1, 2, 4);  // distance 1
    monster(4, 1, 2, 20); // behind the wall: not in view
    nth_closest_monster(1, 2, 3, &y, &x, false);
    EXPECT_EQ(x, 4);
    nth_closest_monster(2, 2, 3, &y, &x, false);
    EXPECT_EQ(y, 3) << "equal keys keep slot order: slot 1 before slot 3";
    nth_closest_monster(3, 2, 3, &y, &x, false);
    EXPECT_EQ(y, 1);
    nth_closest_monster(4, 2, 3, &y, &x, false);
    EXPECT_EQ(y, 0);
    nth_closest_monster(0, 2, 3, &y, &x, false);
    EXPECT_EQ(x, 4) << "n 0 is the closest too";
    monsters[2].disguised = true;
    // With the last argument true the disguised monster at distance 1 is passed over, and the
    // first of the two at distance 2 becomes the closest.
    nth_closest_monster(1, 2, 3, &y, &x, true);
    EXPECT_EQ(y, 3);
    monsters[2].disguised = false;

    // From another grid: within 20 and in sight.
    monster(5, 1, 2, 24);  // 4 from (2, 20)
    monster(6, 1, 1, 28);  // beyond sight of (2, 8): the wall
    nth_closest_monster(1, 2, 17, &y, &x, false);
    EXPECT_EQ(x, 20) << "monster 4 stands 3 away";
    nth_closest_monster(1, 2, 15, &y, &x, false);
    EXPECT_EQ(x, 20);
    // Counts upward until the (0, 0) answer. Only slots 1 to 3 share this side of the wall with
    // (3, 8), so the fourth request ends the loop.
    int count = 0;
    for (int n = 1; n < 10; n++) {
        nth_closest_monster(n, 3, 8, &y, &x, false);
        if (y == 0 && x == 0) break;
        EXPECT_LE(x, 13) << "the wall at column 14 hides the rest";
        count++;
    }
    EXPECT_EQ(count, 3);
    // 21 away is too far.
    level({
        "##########################",
        "#........................#",
        "##########################",
    });
    player->pos_y = 1;
    player->pos_x = 1;
    // The new map does not by itself empty the monster list. Old slots are wiped and the slot
    // count goes back to 1, as slot 0 stands for no monster.
    monsters.fill({});
    monster_slots = 1;
    monster(1, 1, 1, 23);
    nth_closest_monster(1, 1, 2, &y, &x, false);
    EXPECT_EQ(x, 0) << "21 grids";
    nth_closest_monster(1, 1, 3, &y, &x, false);
    EXPECT_EQ(x, 23) << "20 grids";
}

using Tally = MapTest;

// The argument selects the action: -1 starts a new tally, a positive kind adds one to its count,
// and 0 announces the result. Values outside the table, such as -2 and 100 here, must do no harm.
TEST_F(Tally, AnnouncesWhatWasSensed) {
    player->dungeon_level = 12;
    tally_sensed_things(-1);
    for (int k : {1, 1, 4, 18, 12, 5, 22, -2, 100}) tally_sensed_things(k);
    // Cleared just before the announcement, so the check below shows that announcing is what asks
    // for the flush.
    input_flush_requested = 0;
    const int before = logged_message_count();
    tally_sensed_things(0);
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(logged_message_count(), before + 4);
    EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
              (std::vector<std::string>{"You sense 2 hordes of monsters.", "You sense a dangerous place.",
                                        "You sense something dangerous.",
                                        "You sense an object of wondrous power."}));
    EXPECT_TRUE(input_flush_requested);

    tally_sensed_things(-1);
    for (int i = 0; i < 3; i++) tally_sensed_things(12);
    // Kind 9 is noted after 12 but announced before it: the messages follow the order of the
    // kinds, not of the calls.
    tally_sensed_things(9);
    tally_sensed_things(0);
    EXPECT_EQ(messages().back(), "You sense something dangerous 3 times.");
    EXPECT_EQ(messages()[messages().size() - 2], "You sense a presence.");

    tally_sensed_things(-1);
    for (int i = 0; i < 40000; i++) tally_sensed_things(16);
    // The count stops at the largest signed 16-bit value; 40000 would otherwise wrap to a negative
    // number.
    EXPECT_EQ(sense_tally[16], 32767);

    tally_sensed_things(-1);
    // On level 0, the town, nothing is counted and the announcement stays silent.
    player->dungeon_level = 0;
    tally_sensed_things(1);
    EXPECT_EQ(sense_tally[1], 0);
    const int town_before = logged_message_count();
    tally_sensed_things(0);
    EXPECT_EQ(logged_message_count(), town_before);
}

using Music = MapTest;

// A 30 x 30 room with the player in the middle.
std::vector<std::string> framed_room() {
    std::vector<std::string> pic(30, std::string(30, '#'));
    for (int y = 1; y < 29; y++)
        for (int x = 1; x < 29; x++) pic[y][x] = '.';
    pic[15][15] = '@';
    return pic;
}

// Stands in for the main window's request hook and notes the music tracks asked for. Its state is
// static because the replacement lambda captures nothing. Installing twice without removing would
// save the lambda as the original, and it would then call itself without end.
struct music_capture {
    static inline std::vector<int> tracks;
    static inline term_request_hook original = nullptr;
    static void install() {
        tracks.clear();
        original = terminal_windows[0]->on_request;
        terminal_windows[0]->on_request = [](term_request code, int value) {
            if (code == term_request::play_music) tracks.push_back(value);
            // Every request, music included, still goes on to the original hook, so the terminal
            // behaves as before.
            return original(code, value);
        };
    }
    static void remove() { terminal_windows[0]->on_request = original; }
};

TEST_F(Music, TrackByDanger) {
    struct foe {
        int level;
        int y, x;
        bool unique = false;
        uint8_t spells = 0;
        uint8_t mode = 0;
    };
    struct row {
        const char* name;
        std::vector<foe> foes;
        int hp;
        std::function<void()> setup;
        int track;
    };
    const uint8_t afraid = MONSTER_MODE_AFRAID;
    // Hurt scaling works in whole numbers with one added to both hit point values: 2 * 101 / 61 is
    // 3. At -1 hit points that divisor would be 0, and the row for dying expects 5. Monsters at
    // column 24 are 9 grids from the player and count as far; column 18 is 3 grids away.
    const std::vector<row> rows = {
        {"nothing around", {}, 100, [] {}, 1},
        {"one of the player's power", {{30, 10, 15}}, 100, [] {}, 2},
        {"a unique far above the player", {{45, 10, 15, true}}, 100, [] {}, 4},
        {"a crowd caps at 5", {{45, 10, 15, true}, {45, 11, 15, true}, {45, 12, 15, true}, {45, 13, 15, true},
                               {45, 14, 16, true}}, 100, [] {}, 5},
        {"a weak monster", {{1, 10, 15}}, 100, [] {}, 1},
        {"hurt scaling", {{20, 10, 15}}, 60, [] {}, 2},  // 2 * 101 / 61 = 3
        {"dying: -1 hit points", {{1, 10, 15}}, -1, [] {}, 5},
        {"afraid monsters do not count", {{45, 10, 15, false, 0, afraid}}, 100, [] {}, 1},
        {"afraid monsters count when hurt", {{45, 10, 15, false, 0, afraid}}, 90, [] {}, 3},  // 8*101/91
        {"out of view and far: not counted", {{45, 15, 24}}, 100, [] { cave_info[15][24] &= ~cave_flags.in_view; }, 1},
        {"out of view but near", {{45, 15, 18}}, 100, [] { cave_info[15][18] &= ~cave_flags.in_view; }, 3},
        {"far without spells: not counted", {{45, 15, 24}}, 100, [] {}, 1},
        {"far with spells", {{45, 15, 24, false, 10}}, 100, [] {}, 3},
        {"sensed only counts", {{45, 10, 15}}, 100, [] { monsters[1].visibility = 1; }, 3},
        {"disguised does not", {{45, 10, 15}}, 100, [] { monsters[1].disguised = true; }, 1},
        {"feeling 2", {}, 100, [] { level_feeling = 2; }, 4},
        {"feeling 3", {}, 100, [] { level_feeling = 3; }, 3},
        {"feeling 6", {}, 100, [] { level_feeling = 6; }, 2},
        {"feeling 9", {}, 100, [] { level_feeling = 9; }, 1},
        {"feeling not known yet", {}, 100,
         [] {
             level_feeling = 2;
             // Feeling 2 alone gives track 4, as in the earlier row. While it is pending it must
             // not show through the music.
             feeling_pending = 1;
         },
         1},
        {"the quest level", {}, 100, [] { player->current_quest = 7; }, 2},
        {"another quest level", {}, 100, [] { player->current_quest = 8; }, 1},
        {"a vault grid", {}, 100, [] { cave_info[15][15] |= cave_flags.vault; }, 2},
        {"half hit points", {}, 50, [] {}, 2},
        {"a quarter", {}, 25, [] {}, 3},
        {"an eighth", {}, 12, [] {}, 4},
        {"an eighth while resting gets no raise", {}, 12,
         [] {
             player->rest_turns = 3;
             rng_clock_state = 0;  // not used: fade below
         },
         1},
        {"town, full health", {}, 100, [] { player->dungeon_level = 0; }, 0},
        {"town with a strong monster", {{15, 10, 15}}, 100, [] { player->dungeon_level = 0; }, 1},
        {"town, weak monster", {{14, 10, 15}}, 100, [] { player->dungeon_level = 0; }, 0},
        {"town when hurt", {}, 40, [] { player->dungeon_level = 0; }, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a fresh game, so that monsters, cave flags and the quest of one row do not
        // leak into the next. Calling the pair in this order keeps it balanced with the
        // framework's own calls around the test.
        TearDown();
        SetUp();
        level(framed_room());
        player->power = 30;
        player->dungeon_level = 7;
        player->hp_max = 100;
        player->hp_now = static_cast<int16_t>(r.hp);
        level_feeling = 0;
        feeling_pending = 0;
        // Modes 0 and 1 play no music at all, so a mode above them is needed.
        sound_mode = 2;
        recompute_view_and_light();
        int slot = 1;
        for (const foe& f : r.foes) {
            // The slot number serves as the race number too, so each foe can have its own level,
            // spells and flags.
            races[slot] = race('x', 4);
            races[slot].level = static_cast<uint8_t>(f.level);
            races[slot].spell_chance = f.spells;
            if (f.unique) races[slot].gen_flags = monster_flag(monster_gen_flag_names, "UNIQUE");
            monster(slot, slot, f.y, f.x);
            monsters[slot].mode = f.mode;
            slot++;
        }
        // Runs after the view is computed and the monsters are placed. Some rows take away the
        // in_view flag, which a later recompute could put back, and others change monster 1, which
        // has to exist.
        r.setup();
        music_capture::install();
        // True is passed when resting, because a false call while resting is mostly silent by
        // chance and the row needs exactly one track.
        choose_music_for_danger(player->rest_turns != 0);
        // The hook goes back before the ASSERT below, so that a failure there cannot leave it
        // installed.
        music_capture::remove();
        ASSERT_EQ(music_capture::tracks.size(), 1u);
        EXPECT_EQ(music_capture::tracks[0], r.track + (player->rest_turns != 0 ? 100 : 0));
    }
    sound_mode = 0;
}

TEST_F(Music, SoundModesFadeAndRest) {
    level(framed_room());
    player->hp_max = player->hp_now = 100;
    player->dungeon_level = 3;
    recompute_view_and_light();
    music_capture::install();
    for (int mode : {0, 1}) {
        sound_mode = mode;
        choose_music_for_danger(true);
        choose_music_for_danger(false);
    }
    EXPECT_TRUE(music_capture::tracks.empty());
    sound_mode = 3;
    choose_music_for_danger(true);
    ASSERT_EQ(music_capture::tracks.size(), 1u);
    // Passing true adds 100 to the track number: the quiet level gives 1, so 101.
    EXPECT_EQ(music_capture::tracks[0], 101);

    // Resting: silent four times in five, without touching the game's sequence.
    music_capture::tracks.clear();
    player->rest_turns = 10;
    // The game's random table and position are kept for comparison. The draw that decides on
    // silence has to come from elsewhere, or resting would change the dungeon's later random
    // numbers.
    const std::array<uint32_t, RNG_TABLE_WORDS> table = rng_table;
    const uint16_t index = rng_index;
    for (int i = 0; i < 500; i++) choose_music_for_danger(false);
    // One call in five should play, about 100 of 500. The spread is about 9, so both limits are
    // far beyond ordinary chance.
    EXPECT_GT(music_capture::tracks.size(), 50u);
    EXPECT_LT(music_capture::tracks.size(), 160u);
    EXPECT_EQ(rng_table, table);
    EXPECT_EQ(rng_index, index);
    music_capture::remove();
    sound_mode = 0;
}

using Stencil = MapTest;

TEST_F(Stencil, EntriesByRadiusAndTheirConditions) {
    // Running totals, not ring sizes: the rings hold 1, 8, 12, 16, 24 and 28 grids. The table is
    // sorted by distance, so a radius is simply the first counts[r] entries.
    const int counts[] = {1, 9, 21, 37, 61, 89};
    for (int r = 0; r <= 5; r++) EXPECT_EQ(light_offsets_within(r), counts[r]);
    EXPECT_EQ(light_offsets_within(9), 89);
    for (int i = 0; i < LIGHT_OFFSET_COUNT; i++) {
        const int d = grid_distance(0, 0, light_offsets[i].dy, light_offsets[i].dx);
        for (int r = 0; r <= 5; r++) EXPECT_EQ(i < counts[r], d <= r) << i;
    }
    // Gathers the conditions into a set, so their order in the table does not matter to the
    // comparisons.
    auto conditions_of = [](int dy, int dx) {
        std::set<std::pair<int, int>> out;
        for (const light_offset_entry& e : light_offsets)
            if (e.dy == dy && e.dx == dx)
                for (int c = 0; c < e.condition_count; c++) out.insert({e.conditions[c][0], e.conditions[c][1]});
        return out;
    };
    // The centre and its eight neighbours have nothing between them and the light.
    for (int i = 0; i < 9; i++) EXPECT_EQ(light_offsets[i].condition_count, 0);
    EXPECT_EQ(conditions_of(-2, 0), (std::set<std::pair<int, int>>{{-1, 0}}));
    EXPECT_EQ(conditions_of(-1, 3), (std::set<std::pair<int, int>>{{-1, 2}, {0, 1}}));
    EXPECT_EQ(conditions_of(5, 0), (std::set<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));

    // Each entry's conditions are exactly the grids that can block sight to it.
    level(std::vector<std::string>(13, std::string(13, '.')));
    for (const light_offset_entry& e : light_offsets) {
        const std::set<std::pair<int, int>> cond = conditions_of(e.dy, e.dx);
        for (int dy = -5; dy <= 5; dy++)
            for (int dx = -5; dx <= 5; dx++) {
                // The two ends of the line are skipped, as only a grid between them can be a
                // condition.
                if ((dy == 0 && dx == 0) || (dy == e.dy && dx == e.dx)) continue;
                // One grid at a time is made opaque and restored straight after. For entry (-1,
                // 3), sight must fail at (-1, 2) and at (0, 1) and hold for every other grid.
                cave_info[6 + dy][6 + dx] &= ~cave_flags.transparent;
                EXPECT_EQ(grids_have_los(6, 6, 6 + e.dy, 6 + e.dx), !cond.count({dy, dx}))
                    << "entry " << int(e.dy) << "," << int(e.dx) << " grid " << dy << "," << dx;
                cave_info[6 + dy][6 + dx] |= cave_flags.transparent;
            }
    }
}

TEST_F(Stencil, MarkingLitGrids) {
    level({
        "...........",
        "...........",
        "...........",
        ".....#.....",
        "...........",
        "...........",
        "...........",
    });
    player_lit_grid_count = 0;
    mark_grids_in_radius(3, 4, 2);
    EXPECT_TRUE(cave_info[3][5] & cave_flags.torch_lit) << "the wall itself is lit";
    EXPECT_FALSE(cave_info[3][6] & cave_flags.torch_lit) << "behind the wall";
    EXPECT_TRUE(cave_info[3][2] & cave_flags.torch_lit);
    EXPECT_TRUE(cave_info[1][4] & cave_flags.torch_lit);
    EXPECT_FALSE(cave_info[2][6] & cave_flags.torch_lit) << "a knight's move past the wall";
    // A full radius of 2 is 21 grids. The wall at (3, 5) hides (2, 6), (3, 6) and (4, 6), which
    // leaves 18.
    EXPECT_EQ(player_lit_grid_count, 21 - 3);
    for (int i = 0; i < player_lit_grid_count; i++)
        EXPECT_TRUE(cave_info[grid_code_row(player_lit_grids[i])][grid_code_column(player_lit_grids[i])] &
                    cave_flags.torch_lit);
    // An overlapping light adds only the grids not lit yet.
    mark_grids_in_radius(3, 1, 1);
    // Radius 1 around (3, 1) covers nine grids in columns 0 to 2. The three in column 2 are within
    // 2 of the first light, so six are new.
    EXPECT_EQ(player_lit_grid_count, 18 + 6);  // column 2 was lit already
    const int before = player_lit_grid_count;
    mark_grids_in_radius(3, 4, -1);
    EXPECT_EQ(player_lit_grid_count, before);

    // A radius above 5 is 5; a centre off the level lights what its conditions allow.
    level(std::vector<std::string>(20, std::string(20, '.')));
    player_lit_grid_count = 0;
    mark_grids_in_radius(10, 10, 12);
    EXPECT_EQ(player_lit_grid_count, 89);
    level(std::vector<std::string>(6, std::string(8, '.')));
    player_lit_grid_count = 0;
    mark_grids_in_radius(-1, 2, 2);  // (0, 4) needs (-1, 3), outside the level
    EXPECT_TRUE(cave_info[0][4] & cave_flags.torch_lit);
    // This grid is two rows below the centre and depends only on (0, 2), which is open floor
    // inside the level.
    EXPECT_TRUE(cave_info[1][2] & cave_flags.torch_lit);
}

// The 3388 lights overlap heavily and would make up to 301,532 entries between them. Skipping
// grids already lit keeps the list to one entry for each of the 13,552 grids.
TEST_F(Stencil, ManyOverlappingLightsFitTheList) {
    level(std::vector<std::string>(88, std::string(154, '.')));
    player_lit_grid_count = 0;
    for (int y = 0; y < 88; y += 2)
        for (int x = 0; x < 154; x += 2) mark_grids_in_radius(y, x, 5);
    EXPECT_EQ(player_lit_grid_count, 88 * 154);
    // A set drops duplicates, so an equal size shows that no grid was listed twice and that each
    // has its own code.
    std::set<uint16_t> codes(player_lit_grids, player_lit_grids + player_lit_grid_count);
    EXPECT_EQ(codes.size(), static_cast<size_t>(88 * 154));
}

}  // namespace
