// The level feeling and the victory screen.
#include "play_fixture.h"

#include "game/interface_commands.h"
#include "world/sense_tally.h"
#include "data/limits.h"
#include "data/monster_data.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Drives the level feeling, the victory screen, notes, the version line and the quest status
// through the game's own calls, then checks what the player would have seen. Each test starts on a
// tiny walled level with the character in the middle. Results are read back from the message log,
// from cells of the terminal, or from a screen file written while a call waits for a key. Keys
// therefore have to be loaded before the call that reads them. State shared with the game, such as
// the log and the quest list, is set by each test before use.
class InterfaceTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_TRUE(make_level_from_picture({
            "#####",
            "#.@.#",
            "#####",
        }));
    }
};

}  // namespace

TEST_F(InterfaceTest, LevelFeelings) {
    struct feeling_case {
        int level;
        int feeling;
        bool pending;
        const char* text;  // null: the feeling's own text
        int type;          // its message type
    };
    // At level 0 the town line replaces the text of feeling 5, and a pending feeling gives the
    // uncertain line instead; both are logged with type 0.
    const feeling_case table[] = {
        {0, 5, false, "The town seems safe enough.", 0},
        {3, 5, true, "You are still uncertain about this place...", 0},
        {3, 5, false, nullptr, 211},
        {3, 0, false, nullptr, 202},
        {3, 2, false, nullptr, 204},
        {3, 14, false, nullptr, 201},  // above 10 is held at 10
    };
    for (const feeling_case& c : table) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " feeling " << c.feeling);
        for (const uint8_t arrival : {0, 1}) {
            // A fresh log for each pass keeps a text from the pass before from satisfying
            // logged(), and makes message 0 the one just announced.
            set_up_message_log();
            message_line_busy = 0;
            message_column = 0;
            player->dungeon_level = static_cast<int16_t>(c.level);
            level_feeling = static_cast<uint8_t>(c.feeling);
            feeling_pending = c.pending;
            announce_level_feeling(arrival);
            const int shown = c.feeling > 10 ? 10 : c.feeling;
            EXPECT_TRUE(logged(c.text ? c.text : level_feeling_text[shown]));
            EXPECT_EQ(message_type_of(0), c.type);
            // The stored feeling must be lowered too, not only the text chosen: after the row with
            // 14, level_feeling itself may be at most 10.
            EXPECT_LE(level_feeling, 10);
        }
    }
}

TEST_F(InterfaceTest, VictoryTexts) {
    set_option(option_id::quick_messages, true);
    struct victory_case {
        int race;
        const char* seen;  // null: an empty screen
    };
    const victory_case table[] = {
        {767, "Morgoth, Lord of Darkness, awaits you!"},
        {768, "When ready to assume the crown that awaits you, press 'Q' to retire."},
        {100, nullptr},
    };
    for (const victory_case& c : table) {
        SCOPED_TRACE(c.race);
        terminal_clear();
        // This marker serves twice: it must be gone while the victory text is up, and back at
        // column 20 of row 10 afterwards.
        put_text("the map before", 10, 20);
        // The dump is taken while show_victory_text waits, and the space after it then answers the
        // wait.
        load_keys("{dump} ");
        std::string screen;
        // The screen as the key is waited for.
        std::remove((test_temp_dir() + "victory.txt").c_str());
        // The screen file has to be named before the call, because the dump happens inside it.
        headless_set_screen_file(test_temp_dir() + "victory.txt", false);
        show_victory_text(c.race);
        std::ifstream in(test_temp_dir() + "victory.txt");
        std::stringstream s;
        s << in.rdbuf();
        screen = s.str();
        if (c.seen) {
            EXPECT_NE(screen.find(c.seen), std::string::npos) << screen;
        } else {
            EXPECT_EQ(screen.find("the map before"), std::string::npos) << "a cleared screen";
            EXPECT_EQ(screen.find("Morgoth"), std::string::npos);
        }
        if (c.race == 768) {
            EXPECT_NE(screen.find("the Human"), std::string::npos) << "the race's name" << screen;
        }
        EXPECT_EQ(row_text(10).find("the map before"), 20u) << "the screen is put back";
    }
}

TEST_F(InterfaceTest, NotesVersionLastMessageAndQuestStatus) {
    set_up_message_log();
    // A cancelled, empty or blank-led note is not logged.
    for (const char* keys : {"\\e", "\\r", " lead\\r"}) {
        load_keys(keys);
        take_note_command();
    }
    EXPECT_EQ(logged_message_count(), 0);
    load_keys("hello [world] 100%\\r\\e");
    take_note_command();
    EXPECT_TRUE(logged("Note: hello [world] 100%"));

    show_version_message();
    EXPECT_TRUE(logged("You are playing Quelmire 1.0.0.  Type '?' for more info."));

    // The newest message again, in its colour, over the whole top row.
    log_message("A bell message.", msg_bell);
    // Colour 12 is given to this message type so that the cell at column 2, the first letter after
    // "> ", can be tested for it.
    define_message_colour(msg_bell, 12);
    // This text is longer than the message shown over it, so comparing the whole row also proves
    // that the tail was erased.
    put_text("something long on the top row, to be erased", 0, 0);
    show_previous_message();
    EXPECT_EQ(row_text(0), "> A bell message.");
    EXPECT_EQ(cell_color(0, 2), 12);

    // The quest taken at the inn: none, done (its level is 0), under way.
    quest_record* const saved_list = quest_list;
    const uint16_t saved_count = size_limits.quests;
    std::array<quest_record, 3> quests{};
    quests[1].level = 0;
    quests[2].level = 7;
    // The game now reads a local array: level 4 matches no record, while level 7 matches record 2.
    quest_list = quests.data();
    size_limits.quests = 3;
    set_up_message_log();
    player->current_quest = 0;
    show_quest_status();
    EXPECT_TRUE(logged("You are not currently undertaking a quest."));
    player->current_quest = 4;  // no quest at its level any more: done
    show_quest_status();
    EXPECT_TRUE(logged("Collect your reward at the Inn!"));
    const int before = logged_message_count();
    player->current_quest = 7;
    show_quest_status();
    char task[256] = "";
    // The task's text comes from the quest module; nothing else is said.
    if (!quest_task_text(7, 4, task, sizeof task)) EXPECT_EQ(logged_message_count(), before);
    else EXPECT_GT(logged_message_count(), before);
    // The global list must not outlive the local array it points to. The checks above are EXPECTs,
    // which carry on after a failure, so this restore is still reached.
    quest_list = saved_list;
    size_limits.quests = saved_count;
    player->current_quest = 0;
}
