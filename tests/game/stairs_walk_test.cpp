// The staircase commands and the walking commands on small levels.
#include "play_fixture.h"

#include <memory>

#include "data/monster_data.h"
#include "data/terrain.h"
#include "game/stairs_walk.h"
#include "world/map_draw.h"

namespace {

// Puts the player at row 2, column 2 of a walled 5x5 level, the centre that the staircase table
// later overwrites with its own features. SetUp runs the base set-up first because the level is
// built on top of it.
class StairsTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_TRUE(make_level_from_picture({
            "#####",
            "#...#",
            "#.@.#",
            "#...#",
            "#####",
        }));
        // The quest list is a global that may already exist. It is allocated here only when null,
        // and own_quests being set is what tells TearDown that the fixture owns it.
        if (!quest_list) {
            own_quests.reset(new quest_record[size_limits.quests]());
            quest_list = own_quests.get();
        }
        // Blanks the records even when the list was borrowed, so no quest from elsewhere can stop
        // a shaft early.
        for (int i = 0; i < size_limits.quests; i++) quest_list[i] = quest_record{};
    }
    void TearDown() override {
        // The global is cleared before its array is freed, so it never points at released memory.
        // A borrowed list is left in place.
        if (own_quests) quest_list = nullptr;
        own_quests.reset();
        PlayTest::TearDown();
    }
    std::unique_ptr<quest_record[]> own_quests;
};

struct stairs_case {
    char command;
    int feature;
    int level;
    int mode;
    int quest_level;  // 0 none
    int new_level;    // -1: refused
    // Expected player->arrival_stairs, leading back the opposite way. It is a shaft only when two
    // levels were really covered; refused rows hold 0, which is not compared.
    int arrival;
};

}  // namespace

// A staircase moves one level and a shaft two, but a shaft is cut to one level by a quest level in
// between, by the town at 0 or by the bottom at 127. From 126 a down shaft would reach 128, so the
// player lands on 127 and arrives on an up staircase.
TEST_F(StairsTest, StaircasesAndShafts) {
    const int ironman = CHARACTER_MODE_IRONMAN, normal = CHARACTER_MODE_NORMAL;
    const stairs_case table[] = {
        {'>', feat.down_staircase, 1, normal, 0, 2, feat.up_staircase},
        {'>', feat.down_shaft, 1, normal, 0, 3, feat.up_shaft},
        {'>', feat.down_shaft, 1, normal, 2, 2, feat.up_staircase},  // never skips a quest level
        {'>', feat.down_staircase, 125, normal, 0, 126, feat.up_staircase},
        {'>', feat.down_shaft, 125, normal, 0, 127, feat.up_shaft},
        {'>', feat.down_shaft, 126, normal, 0, 127, feat.up_staircase},
        {'>', feat.down_staircase, 127, normal, 0, -1, 0},
        {'>', feat.down_shaft, 127, normal, 0, -1, 0},
        {'>', feat.floor, 5, normal, 0, -1, 0},
        {'<', feat.up_staircase, 5, normal, 0, 4, feat.down_staircase},
        {'<', feat.up_shaft, 4, normal, 0, 2, feat.down_shaft},
        {'<', feat.up_shaft, 4, normal, 3, 3, feat.down_staircase},
        {'<', feat.up_shaft, 1, normal, 0, 0, feat.down_staircase},  // stops at the town
        {'<', feat.up_staircase, 5, ironman, 0, -1, 0},
        {'<', feat.down_staircase, 5, normal, 0, -1, 0},
    };
    for (const stairs_case& c : table) {
        SCOPED_TRACE(testing::Message() << c.command << " on " << c.feature << " at " << c.level);
        cave_feat[2][2] = static_cast<uint8_t>(c.feature);
        // Record 1 is rewritten for each row; a row without a quest sets level and kind to 0,
        // which removes the quest of the row before.
        quest_list[1].level = static_cast<uint8_t>(c.quest_level);
        quest_list[1].kind = c.quest_level ? QUEST_KIND_FIXED : 0;
        player->dungeon_level = static_cast<int16_t>(c.level);
        player->character_mode = static_cast<uint8_t>(c.mode);
        // The rows share one player, so the results of the last move are cleared. Otherwise a
        // leave_level of 1 would fail the next refused row.
        player->leave_level = 0;
        player->arrival_stairs = 0;
        player->command_energy = 0;
        set_up_message_log();
        if (c.command == '>')
            go_down_command();
        else
            go_up_command();
        if (c.new_level < 0) {
            EXPECT_EQ(player->dungeon_level, c.level);
            EXPECT_EQ(player->command_energy, 0);
            EXPECT_EQ(player->leave_level, 0);
            // The ironman row stands on a real up staircase, so the mode alone refuses it. At
            // level 127 even a real down staircase gives the ordinary "no down staircase" message.
            const char* text = c.mode == ironman ? "The only way back is through Morgoth, Lord of Darkness!"
                               : c.command == '>' ? "I see no down staircase here."
                                                  : "I see no up staircase here.";
            EXPECT_TRUE(logged(text));
        } else {
            EXPECT_EQ(player->dungeon_level, c.new_level);
            EXPECT_EQ(player->arrival_stairs, c.arrival);
            EXPECT_EQ(player->command_energy, 100);
            EXPECT_EQ(player->leave_level, 1);
            EXPECT_TRUE(logged(c.command == '>' ? "You enter a maze of down staircases."
                                                : "You enter a maze of up staircases."));
        }
    }
}

TEST_F(StairsTest, WhatTheWalkMayStepInto) {
    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#.~.#",
        "#.@a#",
        "#...#",
        "#####",
    }));
    // The walk refuses a wall only when the grid is remembered, so the whole level is marked known
    // before the refusals are tested.
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++) cave_info[y][x] |= cave_flags.remembered;
    cave_feat[1][1] = feat.closed_door;
    // A feature that is neither passable, nor a wall, nor a door: lava made
    // impassable for the test.
    const int odd = feat.lava;
    // The feature table outlives this level, so the flags are saved and put back below. The checks
    // in between are EXPECTs, which do not leave the test early and skip the restore.
    const uint32_t saved_flags = feature_list[odd].flags;
    feature_list[odd].flags &= ~(TF_PASSABLE | TF_WALL | TF_DOOR_CLOSED);
    cave_feat[3][1] = static_cast<uint8_t>(odd);
    // A monster inside the wall above: the walk attacks it only when perceived.
    cave_monster_index[2][3] = 0;
    cave_monster_index[0][2] = 1;
    monster_list[1].race = 1;
    // Unseen, the monster must not change the answer: the remembered wall refuses the step with
    // its usual message. Once visible, the same grid may be entered.
    monster_list[1].visibility = 0;
    EXPECT_FALSE(can_step_into(0, 2));
    EXPECT_TRUE(logged("There is a wall in the way."));
    monster_list[1].visibility = 1;
    EXPECT_TRUE(can_step_into(0, 2));
    // Without the monster, the later checks of this grid depend on the terrain alone.
    cave_monster_index[0][2] = 0;
    EXPECT_TRUE(can_step_into(1, 1)) << "a closed door is opened by the step";
    EXPECT_TRUE(can_step_into(3, 2));
    EXPECT_FALSE(can_step_into(0, 2));
    // Empties the log of the earlier wall messages, so the count of one below belongs to the odd
    // feature.
    set_up_message_log();
    EXPECT_FALSE(can_step_into(3, 1));
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("You cannot cross ", 0), 0u) << messages()[0];
    feature_list[odd].flags = saved_flags;
    // Only this wall grid is forgotten; its neighbours at columns 1 and 3 stay remembered for the
    // two checks that follow.
    cave_info[0][2] &= static_cast<uint16_t>(~cave_flags.remembered);
    EXPECT_TRUE(can_step_into(0, 2)) << "an unknown grid may be tried";
    // While this counter runs, even a remembered wall can be entered, but a permanent wall still
    // refuses.
    player->counter_decorporeal = 5;
    cave_feat[0][3] = feat.permanent_wall;
    EXPECT_TRUE(can_step_into(0, 1));
    EXPECT_FALSE(can_step_into(0, 3));
}

TEST_F(StairsTest, StepsAndBumps) {
    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#...#",
        "#.@.#",
        "#...#",
        "#####",
    }));
    // Only the east wall is known. The top wall at column 3 stays unknown, so the first bump into
    // it costs a turn.
    for (int y = 0; y < 5; y++) cave_info[y][4] |= cave_flags.remembered;
    // A plain step looks at what lies there; with always_pickup the jump does.
    set_option(option_id::always_pickup, true);
    // A step east, then a bump into the remembered wall beyond it (no time),
    // then one into the unknown wall above (remembered now, the turn spent).
    const struct {
        const char* keys;
        int y, x;
        int energy;
        uint32_t notice;
        const char* message;
    } steps[] = {
        {"6", 2, 3, 100, pending_notice.floor_objects, nullptr},
        {"6", 2, 3, 0, 0, "There is a wall in the way."},
        {"8", 1, 3, 100, pending_notice.floor_objects, nullptr},
        {"8", 1, 3, 100, 0, "You feel a wall blocking your way."},
        {"8", 1, 3, 0, 0, "There is a wall in the way."},
    };
    // The position and the remembered grids carry over from row to row, so the order matters:
    // (2,2) to (2,3), a free bump, up to (1,3), a bump that costs 100, then the same bump for
    // free.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.keys);
        load_keys(s.keys);
        set_up_message_log();
        player->command_energy = 0;
        player->pending_notice = 0;
        // A direction, replayed keys or message state left from the previous row could affect how
        // the next key is read, so they are reset before each command.
        player->command_direction = 0;
        command_replay_count = 0;
        command_replay_position = 0;
        message_line_busy = 0;
        message_column = 0;
        jump_command();
        EXPECT_EQ(player->pos_y, s.y);
        EXPECT_EQ(player->pos_x, s.x);
        // The player's own grid is marked with -1 in the monster index, so the mark must follow
        // each step and stay put on a bump.
        EXPECT_EQ(cave_monster_index[s.y][s.x], -1);
        EXPECT_EQ(player->command_energy, s.energy);
        EXPECT_EQ(player->pending_notice, s.notice);
        if (s.message) {
            EXPECT_TRUE(logged(s.message)) << (messages().empty() ? "" : messages().back());
        }
    }
    EXPECT_TRUE(cave_info[0][3] & cave_flags.remembered);
    // The walk asks for the pick-up when the option says so.
    load_keys("2");
    // The player still stands at row 1, column 3, so the key 2 leads south to row 2. With the same
    // option on, this command requests the pick-up where the jump only asked for a look at the
    // floor.
    player->pending_notice = 0;
    player->command_direction = 0;
    command_replay_count = 0;
    command_replay_position = 0;
    message_line_busy = 0;
    message_column = 0;
    walk_command();
    EXPECT_EQ(player->pos_y, 2);
    EXPECT_EQ(player->pending_notice, pending_notice.pickup);
}
