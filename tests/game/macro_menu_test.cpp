// The macro and keymap menu on the headless display: triggers read whole,
// definitions, removals, the full table, code 0, and the keymap dump of the
// roguelike key set.

#include "game/macro_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "test_support.h"

#include "ui/pref_files.h"
#include "core/strings.h"
#include "core/lib_paths.h"

namespace {

class MacroMenuTest : public OutputTest {
protected:
    char* saved_user = nullptr;
    std::string user_dir;
    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
        game_in_progress = 1;
        set_up_macro_table();
        for (auto& set : keymap_actions)
            for (char*& a : set) {
                string_release(a);
                a = nullptr;
            }
        keymap_pending = nullptr;
        pref_pending_action.fill(0);
        copy_bounded(player_settings.base_name, "Ann", sizeof player_settings.base_name);
        static int serial = 0;
        user_dir = test_temp_dir() + "macro-user" + std::to_string(++serial);
        std::filesystem::create_directories(user_dir);
        saved_user = lib_dir_user;
        lib_dir_user = string_duplicate(user_dir.c_str());
    }
    void TearDown() override {
        string_release(lib_dir_user);
        lib_dir_user = saved_user;
        free_macro_table();
        free_message_log();
        OutputTest::TearDown();
    }
    void run_menu(const std::string& keys) {
        load_keys(keys);
        macro_keymap_menu();
    }
    static std::string action_of(const std::string& trigger) {
        const int i = find_macro_by_trigger(trigger.c_str());
        return i < 0 ? "<none>" : macro_actions[i];
    }
};

const std::string F1 = "\x1F" "x3B";
const std::string F2 = "\x1F" "x3C";

}  // namespace

TEST_F(MacroMenuTest, AFunctionKeyIsOneTriggerAndRedefiningKeepsTheCount) {
    // The action text "\e1" typed into the editor.
    run_menu("4{F1}\\\\e1\\r\\e\\e");
    ASSERT_EQ(macro_count, 1);
    EXPECT_EQ(std::string(macro_triggers[0]), F1);
    EXPECT_EQ(action_of(F1), "\x1B" "1");
    EXPECT_TRUE(was_logged("Added a macro."));

    run_menu("4{F1}abc\\r\\e\\e");
    EXPECT_EQ(macro_count, 1);
    EXPECT_EQ(action_of(F1), "abc");

    // The query copies the action into the pending one, shown in text form.
    pref_pending_action.fill(0);
    run_menu("3{F1}\\e{dump}\\e");
    EXPECT_STREQ(pref_pending_action.data(), "abc");
    EXPECT_TRUE(was_logged("Found a macro."));
    run_menu("3{F2}\\e\\e");
    EXPECT_TRUE(was_logged("Found no macro."));
}

TEST_F(MacroMenuTest, RemovingAnAbsentMacroMakesItTypeItsOwnTrigger) {
    run_menu("5{F1}\\e\\e");
    EXPECT_TRUE(was_logged("Removed a macro."));
    run_menu("5q\\e\\e");
    ASSERT_EQ(macro_count, 2);
    EXPECT_EQ(action_of(F1), F1);
    EXPECT_EQ(action_of("q"), "q");

    // Each delivers its keys once: the function key's trigger is passed over
    // as an unknown trigger, 'q' comes through as itself.
    load_keys("{F1}xq");
    EXPECT_EQ(read_key(0), 'x');
    EXPECT_EQ(read_key(0), 'q');
    EXPECT_EQ(read_key(0), 27);  // the script is used up
}

TEST_F(MacroMenuTest, AFullTableAddsNothing) {
    for (int i = 0; i < MACRO_LIMIT; i++) {
        const std::string t = "#" + std::to_string(i);
        ASSERT_EQ(define_macro(t.c_str(), "x"), MACRO_DEFINED);
    }
    run_menu("4{F1}z\\r\\e{dump}\\e");
    EXPECT_EQ(macro_count, MACRO_LIMIT);
    EXPECT_EQ(find_macro_by_trigger(F1.c_str()), -1);
    EXPECT_TRUE(was_logged("Too many macros!"));
    EXPECT_FALSE(was_logged("Added a macro."));
}

TEST_F(MacroMenuTest, KeymapsOfTheRoguelikeSet) {
    set_option(option_id::rogue_like_commands, true);
    // Removing a keymap that is not there still reports.
    run_menu("9q\\e\\e");
    EXPECT_TRUE(was_logged("Removed a keymap."));
    // An 8-bit key indexes the table as an unsigned byte.
    run_menu("8q\\\\e\\r\\e8\\xE9w\\r\\e6km.prf\\r\\e\\e");
    EXPECT_STREQ(keymap_actions[1]['q'], "\x1B");
    EXPECT_STREQ(keymap_actions[1][0xE9], "w");
    EXPECT_EQ(keymap_actions[0]['q'], nullptr);
    std::ifstream in(user_dir + "/km.prf");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("\n\n\nA:\\e\nC:1:q\n\nA:w\nC:1:\\xE9\n\n\n"), std::string::npos) << s.str();
    EXPECT_TRUE(was_logged("Keymaps saved in the \"" + user_dir + "\" directory."));

    run_menu("7q\\e\\e");
    EXPECT_TRUE(was_logged("Found a keymap."));
    EXPECT_STREQ(pref_pending_action.data(), "\x1B");
}

TEST_F(MacroMenuTest, AFailedDumpSaysSo) {
    ASSERT_EQ(define_macro("q", "x"), MACRO_DEFINED);
    run_menu("2../out.prf\\r\\e\\e");
    EXPECT_TRUE(was_logged("Failed!"));
    EXPECT_FALSE(std::filesystem::exists(user_dir + "/../out.prf"));
}
