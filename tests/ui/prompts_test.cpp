// Line editing and the standard questions, answered by scripted keys.

#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ui/output_fixture.h"

namespace {

int help_calls = 0;
void count_help() { help_calls++; }

int bell_messages() {
    int n = 0;
    for (int age = 0; age < logged_message_count(); ++age)
        if (std::strcmp(logged_message_text(age), "Illegal edit key!") == 0) n++;
    return n;
}

}  // namespace

class PromptTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
        quantity_default = 1;
        show_context_help_hook = nullptr;
        help_calls = 0;
    }
    void TearDown() override {
        show_context_help_hook = nullptr;
        free_message_log();
        OutputTest::TearDown();
    }

    // Edits a buffer of exactly length bytes holding the default, at row 5.
    struct edit_result {
        bool accepted;
        std::string text;
    };
    edit_result edit(const char* initial, int length, const std::string& keys, bool keypad = false) {
        load_keys(keys);
        std::unique_ptr<char[]> buf(new char[static_cast<size_t>(length)]);
        copy_bounded(buf.get(), initial, static_cast<size_t>(length));
        set_cursor_position(5, 10);
        const bool ok = edit_line(buf.get(), length, keypad);
        return {ok, buf.get()};
    }
};

TEST_F(PromptTest, EditLineKeys) {
    struct row {
        const char* initial;
        const char* keys;
        bool accepted;
        const char* expected;
    };
    const row rows[] = {
        {"abc", "x\\r", true, "x"},                // typing replaces the default
        {"abc", "^Fx\\r", true, "axbc"},           // Control-F keeps it and moves right
        {"abc", "^F^F^F^F^Fx\\n", true, "abcx"},   // the point stops after the text
        {"abc", "^F^F^Bx\\r", true, "axbc"},
        {"abc", "^F^F\\x08\\r", true, "ac"},      // backspace deletes left of the point
        {"abc", "\\x08\\r", true, "abc"},          // nothing left of the start
        {"abc", "^F^D\\r", true, "ac"},
        {"abc", "^D\\r", true, "bc"},
        {"abc", "^F\\e", false, ""},
        {"", "a?b\\r", true, "ab"},                // '?' is never typed
        {"abc", "?z\\r", true, "z"},               // nor does it count as an edit
        {"a[eacute]", "^F\\r", true, "a\xE9"},     // escapes decoded on Enter
    };
    for (const row& r : rows) {
        const edit_result got = edit(r.initial, 16, r.keys);
        EXPECT_EQ(got.accepted, r.accepted) << r.keys;
        EXPECT_EQ(got.text, r.expected) << r.keys;
    }
}

TEST_F(PromptTest, EditLineIsBoundedByItsLength) {
    // Five cells hold four characters; further keys replace the last one.
    edit_result got = edit("", 5, "abcdefg\\r");
    EXPECT_EQ(got.text, "abcg");
    // Inserting into a full buffer drops the character pushed off the end.
    got = edit("abcd", 5, "^F^Fx\\r");
    EXPECT_EQ(got.text, "abxc");
    // A default longer than the field is cut to it.
    load_keys("\\r");
    char longer[16] = "abcdefgh";
    set_cursor_position(5, 10);
    EXPECT_TRUE(edit_line(longer, 4, false));
    EXPECT_STREQ(longer, "abc");
    // The field stops at the right edge of the window.
    load_keys("0123456789abcdef\\r");
    char wide[40] = "";
    set_cursor_position(7, 70);
    EXPECT_TRUE(edit_line(wide, sizeof wide, false));
    EXPECT_EQ(std::string(wide), "01234567f");
}

TEST_F(PromptTest, EditLineIllegalKeyRingsAndChangesNothing) {
    game_in_progress = 1;
    const edit_result got = edit("abc", 16, "^A{wait:10}\\r");  // the bell flushes waiting keys
    EXPECT_EQ(got.text, "abc");
    EXPECT_EQ(bell_messages(), 1);
}

TEST_F(PromptTest, EditLineShowsTheTextAndTheDefaultColour) {
    load_keys("{wait:10}\\r");
    char buf[16] = "abc";
    set_cursor_position(5, 10);
    // Row 5 from column 10 is cleared for the field.
    put_text("zzzzzzzzzzzzzzzzzzzzzzz", 5, 10);
    set_cursor_position(5, 10);
    ASSERT_TRUE(edit_line(buf, sizeof buf, false));
    EXPECT_EQ(row_text(5), std::string(10, ' ') + "abc" + std::string(13, ' ') + "zzzzzzz");
    EXPECT_EQ(cell_color(5, 10), 11);
}

TEST_F(PromptTest, EditLineKeypadDigitsMoveOnlyWhenAKeyFollows) {
    // A keypad key arrives with more keys behind it ({wait:0}: at once); a
    // typed digit alone, whether the next key comes later or only when the
    // editor waits again.
    EXPECT_EQ(edit("", 16, "ab4{wait:0}x\\r", true).text, "axb");
    EXPECT_EQ(edit("", 16, "ab4{wait:100}\\r", true).text, "ab4");
    EXPECT_EQ(edit("", 16, "ab4\\r", true).text, "ab4");
    EXPECT_EQ(edit("", 16, "ab4x\\r", false).text, "ab4x");
}

TEST_F(PromptTest, QuestionMarkOpensTheContextHelp) {
    show_context_help_hook = count_help;
    edit("", 16, "?\\r");
    EXPECT_EQ(help_calls, 0);  // no topic
    player->help_context = 3;
    edit("", 16, "??\\r");
    EXPECT_EQ(help_calls, 2);
}

TEST_F(PromptTest, PromptForTextWritesThePromptAndErasesIt) {
    load_keys("{wait:10}Bob\\r");
    char name[16] = "";
    set_cursor_position(0, 0);
    EXPECT_TRUE(prompt_for_text("Name:", name, sizeof name));
    EXPECT_STREQ(name, "Bob");
    EXPECT_EQ(row_text(0), "");

    load_keys("\\e");
    char other[16] = "kept";
    set_cursor_position(0, 0);
    EXPECT_FALSE(prompt_for_text("Name:", other, sizeof other));
    EXPECT_STREQ(other, "");
}

TEST_F(PromptTest, QuantityLimits) {
    set_option(option_id::allow_quantity, true);
    struct row {
        int32_t proposal;
        int32_t minimum;
        int32_t maximum;
        const char* keys;
        int32_t expected;
        int stored;  // answers kept for the repeat command
    };
    const row rows[] = {
        {1, 1, 20, "7\\r", 7, 1},
        {1, 1, 20, "99\\r", 20, 1},       // clamped to the maximum
        {1, 5, 20, "2\\r", 5, 1},         // and to the minimum
        {1, 1, 20, "x\\r", 20, 1},        // a letter means the maximum
        {3, 1, 20, "\\r", 3, 1},          // the proposal accepted
        {40, 1, 20, "\\r", 20, 1},        // a proposal above the maximum is clamped
        {1, 0, 20, "0\\r", 0, 0},         // 0 is not stored
        {5, 1, 20, "\\e", 0, 0},         // cancelled
        {9, 1, 1, "", 1, 1},             // maximum 1 asks nothing
    };
    for (const row& r : rows) {
        command_replay_count = 0;
        command_replay_position = 0;
        quantity_default = r.proposal;
        load_keys(r.keys);
        EXPECT_EQ(prompt_for_quantity(nullptr, r.minimum, r.maximum), r.expected) << r.keys;
        EXPECT_EQ(command_replay_count, r.stored) << r.keys;
        if (r.stored) {
            EXPECT_EQ(command_replay_keys[0], r.expected);
        }
        EXPECT_EQ(headless_script_left(), 0u) << r.keys;
        // Cancelling keeps the proposal for next time.
        EXPECT_EQ(quantity_default, std::string(r.keys) == "\\e" ? r.proposal : 1) << r.keys;
    }
}

TEST_F(PromptTest, QuantityWithoutAskingAndFromTheRepeatBuffer) {
    set_option(option_id::allow_quantity, false);
    quantity_default = 7;
    load_keys("5\\r");
    EXPECT_EQ(prompt_for_quantity("How many?", 1, 20), 7);
    EXPECT_EQ(headless_script_left(), 2u);  // nothing was read

    // A typed count wins and is used up.
    set_option(option_id::allow_quantity, true);
    player->command_quantity = 12;
    command_replay_count = 0;
    EXPECT_EQ(prompt_for_quantity(nullptr, 1, 10), 10);
    EXPECT_EQ(player->command_quantity, 0);

    // The repeat command replays the stored answer and the next one stays in place.
    command_replay_keys[0] = 'd';
    command_replay_keys[1] = 4;
    command_replay_keys[2] = 'a';
    command_replay_count = 3;
    command_replay_position = 1;
    load_keys("");
    EXPECT_EQ(prompt_for_quantity(nullptr, 1, 10), 4);
    int32_t next = 0;
    EXPECT_TRUE(repeat_key_next(&next));
    EXPECT_EQ(next, 'a');
    EXPECT_EQ(command_replay_count, 3);
}

TEST_F(PromptTest, QuantityPromptShowsTheMaximum) {
    set_option(option_id::allow_quantity, true);
    load_keys("{wait:10}\\r");
    set_cursor_position(0, 0);
    // The screen was refreshed while the key was awaited.
    EXPECT_EQ(prompt_for_quantity(nullptr, 1, 250), 1);
    EXPECT_EQ(row_text(0), "");
    EXPECT_NE(machine_row_text(0).find("Quantity (0-250): 1"), std::string::npos) << machine_row_text(0);
}

TEST_F(PromptTest, YesNoIgnoresOtherKeys) {
    struct row {
        const char* keys;
        bool expected;
        size_t left;
    };
    const row rows[] = {
        {"abcY", true, 0}, {"qy", true, 0}, {"xnY", false, 1}, {"N", false, 0}, {"1\\e", false, 0},
    };
    for (const row& r : rows) {
        load_keys(r.keys);
        EXPECT_EQ(prompt_yes_no("Really?"), r.expected) << r.keys;
        EXPECT_EQ(headless_script_left(), r.left) << r.keys;
        EXPECT_EQ(row_text(0), r.expected ? "" : "Cancelled.") << r.keys;
    }
}

TEST_F(PromptTest, YesNoIsLoggedDuringAGame) {
    load_keys("y");
    EXPECT_TRUE(prompt_yes_no("Quaff it?"));
    EXPECT_EQ(logged_message_count(), 0);

    game_in_progress = 1;
    load_keys("n");
    EXPECT_FALSE(prompt_yes_no("Quaff it?"));
    ASSERT_EQ(logged_message_count(), 1);
    EXPECT_STREQ(logged_message_text(0), "Quaff it?  n");

    // A long question is cut to 70 characters on the screen.
    load_keys("{wait:10}y");
    const std::string long_question(100, 'q');
    EXPECT_TRUE(prompt_yes_no(long_question.c_str()));
    EXPECT_EQ(machine_row_text(0), std::string(70, 'q') + " [y/n]");
}

TEST_F(PromptTest, PromptForKey) {
    char key = 0;
    load_keys("{wait:10}k");
    EXPECT_TRUE(prompt_for_key("Command:", &key));
    EXPECT_EQ(key, 'k');
    EXPECT_EQ(machine_row_text(0), "Command:");
    EXPECT_EQ(row_text(0), "");

    load_keys("\\e");
    EXPECT_FALSE(prompt_for_key("Command:", &key));
    EXPECT_EQ(key, 27);
}

TEST_F(PromptTest, WaitForAnyKeyCentresItsNoteAndKeepsTheCursorWishes) {
    command_scratch_flags = {1, 0};
    put_text("old", 30, 0);
    load_keys("{wait:10}z");
    wait_for_any_key(30);
    EXPECT_EQ(machine_row_text(30), std::string(26, ' ') + "[Press any key to continue]");
    EXPECT_EQ(row_text(30), "");
    EXPECT_EQ(headless_script_left(), 0u);
    EXPECT_EQ(command_scratch_flags[0], 1);
    EXPECT_EQ(command_scratch_flags[1], 0);
}

TEST(LabelToIndex, BothAlphabets) {
    struct row {
        char label;
        bool ignore_case;
        int expected;
    };
    const row rows[] = {
        {'a', true, 0},   {'B', true, 1},   {'B', false, 27}, {'?', true, -1}, {'?', false, -1},
        {':', true, 26},  {':', false, 52}, {'`', true, 56},  {'0', true, 57}, {'9', false, 92},
        {'z', false, 25}, {'\0', true, -1},
    };
    for (const row& r : rows) EXPECT_EQ(label_to_index(r.label, r.ignore_case), r.expected) << r.label;
}
