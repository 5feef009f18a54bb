// The level feeling and the victory screen.
#include "play_fixture.h"

#include "game/interface_commands.h"
#include "world/sense_tally.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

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
        put_text("the map before", 10, 20);
        load_keys("{dump} ");
        std::string screen;
        // The screen as the key is waited for.
        std::remove((test_temp_dir() + "victory.txt").c_str());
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
