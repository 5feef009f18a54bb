// The options menu on the headless display: the settings' edge cases, the
// menu's refusals, and loading and saving pref files.

#include "game/option_menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "test_support.h"

#include "core/strings.h"
#include "core/lib_paths.h"

#include "private_lib_dirs.h"

namespace {

// Plays the options menu from scripted keys and checks the settings, the log and the pref files it
// leaves behind. run() loads the keys, stays in options_main_menu until they close it, then reads
// the screen rows, so a script has to end with enough Escapes to get out. The settings are global:
// SetUp copies them and switches to private directories, and TearDown puts both back so that the
// next test starts from the same state.
class OptionMenusTest : public OutputTest, protected private_lib_dirs {
protected:
    player_settings_record saved{};
    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
        game_in_progress = 1;
        saved = player_settings;
        use_private_lib_dirs("options");
        autosave_frequency = 0;
    }
    void TearDown() override {
        player_settings = saved;
        autosave_frequency = 0;
        restore_lib_dirs();
        free_message_log();
        OutputTest::TearDown();
    }
    std::vector<std::string> run(const std::string& keys, int rows = 24) {
        load_keys(keys);
        options_main_menu();
        std::vector<std::string> out;
        for (int r = 0; r < rows; r++) out.push_back(row_text(r));
        return out;
    }
};

}  // namespace

TEST_F(OptionMenusTest, AFrequencyOutsideTheListStartsAtNever) {
    // 77 is not on offer, so merely opening and leaving the entry turns it into 0, and one step up
    // from there gives 50.
    autosave_frequency = 77;
    run("A\\e\\e");
    EXPECT_EQ(autosave_frequency, 0);
    autosave_frequency = 77;
    run("A8\\e\\e");
    EXPECT_EQ(autosave_frequency, 50);
    // The top of the list holds.
    autosave_frequency = 25000;
    run("A8+\\e\\e");
    EXPECT_EQ(autosave_frequency, 25000);
    // Starts from the 25000 left by the run before; h, - and j together bring it down to 2500.
    run("Ah-j\\e\\e");
    EXPECT_EQ(autosave_frequency, 2500);
}

TEST_F(OptionMenusTest, ADelayAnswerThatIsNoNumberKeepsTheValueAndEnds) {
    player_settings.delay_factor = 9;
    run("Dabc\\r\\e");
    EXPECT_EQ(player_settings.delay_factor, 9);
    run("D\\x08\\r\\e");  // the field emptied
    EXPECT_EQ(player_settings.delay_factor, 9);
    // A number takes a second Return before the Escape, unlike the refused answers above, and -4
    // is raised to 0.
    run("D-4\\r\\r\\e");
    EXPECT_EQ(player_settings.delay_factor, 0);
}

TEST_F(OptionMenusTest, WithoutAUserHookTheMenuHasNoUserInterfaceRow) {
    // The dump is taken while the menu is still open, before the ! that it refuses.
    const auto d = dumps_while("{dump}!\\e", options_main_menu);
    ASSERT_EQ(d.size(), 1u);
    const std::vector<std::string>& rows = d[0];
    ASSERT_GE(rows.size(), 21u);
    EXPECT_EQ(rows[2], "Quelmire options:");
    EXPECT_EQ(rows[8], "     (5) Difficulty");
    EXPECT_EQ(rows[10], "");
    EXPECT_EQ(rows[11], "     (D) Base Delay Factor");
    EXPECT_EQ(rows[20], "Command:");
    EXPECT_TRUE(was_logged("Illegal command for options!"));
}

TEST_F(OptionMenusTest, LoadingReportsMissingAndBadFiles) {
    run("Lnothing.prf\\r\\e\\e");
    EXPECT_TRUE(was_logged("Failed to load 'nothing.prf'!"));
    std::ofstream(user_dir + "/bad.prf") << "D:7\nQ:what\n";
    run("Lbad.prf\\r\\e\\e\\e\\e");
    EXPECT_TRUE(was_logged("Error 1 in line 1 of file '" + user_dir + "/bad.prf'."));
    EXPECT_TRUE(was_logged("Failed to load 'bad.prf'!"));
    EXPECT_EQ(player_settings.delay_factor, 7);  // the lines before the bad one count
    std::ofstream(user_dir + "/good.prf") << "H:4\n";
    run("Lgood.prf\\r\\e\\e");
    EXPECT_TRUE(was_logged("Loaded 'good.prf'."));
    EXPECT_EQ(player_settings.hitpoint_warn, 4);
}

TEST_F(OptionMenusTest, SavingUnderANameThatLeavesTheDirectoryFails) {
    // The typed name replaces the offered one, and its ../ would put the file beside user_dir
    // instead of in it.
    run("S../up.prf\\r\\e\\e");
    EXPECT_TRUE(was_logged("Failed!"));
    EXPECT_FALSE(std::filesystem::exists(user_dir + "/../up.prf"));
    run("S\\r\\e\\e");  // the offered name
    EXPECT_TRUE(was_logged("Options saved in the \"" + user_dir + "\" directory."));
    EXPECT_TRUE(std::filesystem::exists(user_dir + "/user.prf"));
}
