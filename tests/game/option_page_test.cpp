// The yes/no option page, driven by scripted keys on the headless display.
#include "game/option_menus.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/output_fixture.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "state/player_record.h"

namespace {

class OptionPageTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
        saved = player_settings;
        set_option_defaults();
    }
    void TearDown() override {
        player_settings = saved;
        free_message_log();
        OutputTest::TearDown();
    }
    // Runs the difficulty page with the keys; the rows as they were at its last key.
    std::vector<std::string> run_page(const std::string& keys, bool* changed) {
        load_keys(keys);
        toggle_option_page(4, "Birth/Difficulty Options", changed);
        std::vector<std::string> rows;
        for (int r = 0; r < 12; r++) rows.push_back(row_text(r));
        return rows;
    }
    player_settings_record saved{};
};

}  // namespace

TEST_F(OptionPageTest, BirthOptionsOnlyBeforeTheGame) {
    bool changed = false;
    std::vector<std::string> rows = run_page("\\e", &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(rows[0], "Birth/Difficulty Options (RET to advance, y/n to set, ESC to accept)");
    EXPECT_EQ(rows[2], std::string("Allow multiple lives") + std::string(26, ' ') + ": no      (beginner_play)");
    EXPECT_NE(rows[8].find("(birth_autoroll)"), std::string::npos);
    EXPECT_NE(rows[9].find("(cheat_know)"), std::string::npos);

    game_in_progress = 1;
    rows = run_page("\\e", &changed);
    EXPECT_NE(rows[2].find("(beginner_play)"), std::string::npos);
    EXPECT_NE(rows[3].find("(cheat_know)"), std::string::npos);
    EXPECT_EQ(rows[4], "");
}

TEST_F(OptionPageTest, KeysSetToggleAndMove) {
    bool changed = false;
    // y sets and moves on, n clears, 8 steps back, t toggles in place.
    run_page("yn8t\\e", &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(option_on(option_id::ironman_play));
    EXPECT_FALSE(option_on(option_id::beginner_play));  // cleared by ironman
    EXPECT_FALSE(option_on(option_id::birth_no_stores));
    EXPECT_EQ(player->character_mode, CHARACTER_MODE_IRONMAN);

    // 8 from the first entry wraps to the last.
    set_option_defaults();
    run_page("8y\\e", &changed);
    EXPECT_TRUE(option_on(option_id::cheat_know));

    // Every advancing key moves one entry; 6 and + set, - and _ clear.
    set_option_defaults();
    set_option(option_id::birth_autoroll, true);
    set_option(option_id::cheat_know, true);
    run_page("+\\t2\\r 6-_\\e", &changed);
    EXPECT_TRUE(option_on(option_id::beginner_play));
    EXPECT_FALSE(option_on(option_id::birth_no_artifacts));
    EXPECT_TRUE(option_on(option_id::birth_smart_cheat));
    EXPECT_FALSE(option_on(option_id::birth_autoroll));
    EXPECT_FALSE(option_on(option_id::cheat_know));
    EXPECT_EQ(player->character_mode, CHARACTER_MODE_BEGINNER);

    // An unknown key rings and changes nothing.
    set_option_defaults();
    changed = false;
    run_page("Z\\e", &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(player->character_mode, CHARACTER_MODE_NORMAL);
}

TEST_F(OptionPageTest, IronmanClearsBeginnerAtOnce) {
    bool changed = false;
    run_page("y{dump}y\\e", &changed);  // beginner on, then ironman on
    EXPECT_TRUE(option_on(option_id::ironman_play));
    EXPECT_FALSE(option_on(option_id::beginner_play));
    EXPECT_EQ(player->character_mode, CHARACTER_MODE_IRONMAN);
    const std::vector<std::string> rows = run_page("\\e", &changed);
    EXPECT_NE(rows[2].find(": no "), std::string::npos);
    EXPECT_NE(rows[3].find(": yes"), std::string::npos);
}
