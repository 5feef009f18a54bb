// The message history: paging and stepping by age, the oldest and newest,
// searching, going to an age, and the highlight.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display_support.h"
#include "test_support.h"

#include "ui/messages.h"
#include "game/message_recall.h"
#include "state/options.h"
#include "platform/headless.h"
#include "state/player_record.h"

#include "written_screen.h"

namespace {

// Each test starts with a fresh player record and 100 numbered messages, feeds the recall screen a
// key script through run_dumped, and checks the text and colours it dumped.
class message_recall_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        *player = player_record{};
        set_up_message_log();
        // Ages 0..99: "Message number 100." is the newest.
        for (int k = 1; k <= 100; k++) log_message(("Message number " + std::to_string(k) + ".").c_str(), 0);
    }
    void TearDown() override {
        free_message_log();
        close_dos_display();
    }
    // The screens dumped at each {dump}, as rows of text then rows of colour letters.
    static std::vector<std::vector<std::string>> run_dumped(const std::string& script) {
        const std::string file = test_temp_dir() + "recall-dump.txt";
        // Removed first so that screens dumped by an earlier test are not read as this one's.
        std::remove(file.c_str());
        headless_set_screen_file(file, true);
        std::string error;
        EXPECT_TRUE(headless_load_keys(script, &error)) << error;
        message_recall_screen();
        // Dumping is switched off before the file is read, and later output no longer goes to it.
        headless_set_screen_file("", false);
        return screens_in_file(file);
    }
    // Screen rows are padded with spaces to the full width, so they are cut before being compared
    // with plain text.
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

TEST_F(message_recall_test, KeysMoveThroughTheAgesAndSearchFindsOlderMessages) {
    // The display is 50 rows tall: a page is 46 messages, the newest shown on row 47.
    struct step {
        const char* keys;  // sent before the dump
        // Gives the lowest and highest age on the page, then the number of messages in the log.
        const char* header;
        const char* lowest;  // row 47
    };
    // Each step starts from the age the one before it left, so the order matters. At age a the
    // lowest row shows message 100 - a: a space goes up a page from 0 to 46, which puts number 54
    // there, and '-' adds half a page, 46 + 23 = 69. '#' stops at 100 - 46 = 54 so that the page
    // stays full, while 'g' goes right to 99 and shows a single message.
    const step steps[] = {
        {"", "Message Recall (0-45 of 100)", "Message number 100."},
        {" ", "Message Recall (46-91 of 100)", "Message number 54."},
        {"-", "Message Recall (69-99 of 100)", "Message number 31."},
        {"3", "Message Recall (23-68 of 100)", "Message number 77."},
        {"8", "Message Recall (24-69 of 100)", "Message number 76."},
        {"K", "Message Recall (29-74 of 100)", "Message number 71."},
        {"2", "Message Recall (28-73 of 100)", "Message number 72."},
        {"G", "Message Recall (0-45 of 100)", "Message number 100."},
        {"g", "Message Recall (99-99 of 100)", "Message number 1."},
        {"1", "Message Recall (0-45 of 100)", "Message number 100."},
        {"/number 50\\r", "Message Recall (50-95 of 100)", "Message number 50."},
        {"/no such text\\r", "Message Recall (50-95 of 100)", "Message number 50."},
        {"#7\\r", "Message Recall (7-52 of 100)", "Message number 93."},
        {"#99\\r", "Message Recall (54-99 of 100)", "Message number 46."},
        {"+", "Message Recall (31-76 of 100)", "Message number 69."},
        {"#500\\r", "Message Recall (54-99 of 100)", "Message number 46."},
        {"#-3\\r", "Message Recall (0-45 of 100)", "Message number 100."},
        {"+", "Message Recall (0-45 of 100)", "Message number 100."},
        // Only the message shown lowest holds the text: the search starts above it.
        {"/number 100.\\r", "Message Recall (0-45 of 100)", "Message number 100."},
    };
    std::string script;
    // One dump follows the keys of each step, so dumps[k] belongs to steps[k].
    for (const step& s : steps) script += std::string(s.keys) + "{dump}";
    const auto dumps = run_dumped(script + "\\e");
    ASSERT_GE(dumps.size(), std::size(steps));
    for (size_t k = 0; k < std::size(steps); k++) {
        ASSERT_GE(dumps[k].size(), 50u) << k;
        EXPECT_EQ(trimmed(dumps[k][0]), steps[k].header) << steps[k].keys;
        EXPECT_EQ(trimmed(dumps[k][47]), steps[k].lowest) << steps[k].keys;
        EXPECT_EQ(trimmed(dumps[k][49]), "Press direction keys to move, '/' search, '&' show, or ESCAPE]");
    }
}

// The text is typed in capitals and still matches "number 99", so the highlight ignores case.
TEST_F(message_recall_test, ShownTextIsHighlightedInYellow) {
    const auto dumps = run_dumped("&NUMBER 99\\r{dump}\\e");
    ASSERT_GE(dumps.size(), 1u);
    const std::vector<std::string>& d = dumps[0];
    // A dump holds 50 rows of text and then 50 of colour letters, so the colours of text row r are
    // in d[50 + r].
    ASSERT_GE(d.size(), 100u);
    // "Message number 99." stands one row above the newest.
    ASSERT_EQ(trimmed(d[46]), "Message number 99.");
    const std::string& colours = d[50 + 46];
    // "Message " takes columns 0 to 7, so the nine letters of "number 99" start at column 8 and
    // the space at column 7 must stay plain.
    EXPECT_EQ(colours.substr(8, 9), "yyyyyyyyy") << colours;
    EXPECT_NE(colours[7], 'y') << colours;
    EXPECT_EQ(d[50 + 45].find('y'), std::string::npos) << "number 98 is not highlighted";
}

TEST_F(message_recall_test, ShownTextIsHighlightedOnTheHeaderAndFooterToo) {
    const auto dumps = run_dumped("&RE\\r{dump}\\e");
    ASSERT_GE(dumps.size(), 1u);
    const std::vector<std::string>& d = dumps[0];
    ASSERT_GE(d.size(), 100u);
    ASSERT_EQ(d[0].substr(0, 14), "Message Recall");
    // The 'R' of "Recall" is in column 8, so columns 7 to 10 hold a space, "Re" and 'c', of which
    // only the middle two are yellow.
    EXPECT_EQ(d[50].substr(7, 4), "wyyw") << d[50];  // "Recall"
    ASSERT_EQ(d[49].substr(0, 5), "Press");
    EXPECT_EQ(d[50 + 49].substr(0, 4), "wyyw") << d[50 + 49];
    // Row 47 shows "Message number 100.", which has no "re" in it.
    EXPECT_EQ(d[50 + 47].find('y'), std::string::npos);
}

// Two messages longer than the width take their extra rows, continued from
// column 2: 170 characters add 170 / 75 = 2 rows each.
TEST_F(message_recall_test, LongMessagesTakeExtraRows) {
    // Starts the log again without the 100 messages of SetUp, which leaves 60 + 3 = 63 in the
    // header.
    set_up_message_log();
    for (int k = 1; k <= 60; k++) log_message(("Short " + std::to_string(k) + ".").c_str(), 0);
    const std::string a(170, 'a'), b(170, 'b');
    log_message(b.c_str(), 0);
    log_message("Between.", 0);
    log_message(a.c_str(), 0);
    const auto dumps = run_dumped("{dump}\\e");
    ASSERT_GE(dumps.size(), 1u);
    const std::vector<std::string>& d = dumps[0];
    ASSERT_GE(d.size(), 50u);
    // 42 messages and 4 extra rows fill the 46 rows.
    EXPECT_EQ(trimmed(d[0]), "Message Recall (0-41 of 63)");
    // A long message reads downwards though the list grows upwards: 80 characters on row 45, then
    // 78 and 12 behind a two-column indent, 170 in all.
    EXPECT_EQ(trimmed(d[45]), std::string(80, 'a'));
    EXPECT_EQ(trimmed(d[46]), "  " + std::string(78, 'a'));
    EXPECT_EQ(trimmed(d[47]), "  " + std::string(12, 'a'));
    EXPECT_EQ(trimmed(d[44]), "Between.");
    EXPECT_EQ(trimmed(d[41]), std::string(80, 'b'));
    EXPECT_EQ(trimmed(d[43]), "  " + std::string(12, 'b'));
    EXPECT_EQ(trimmed(d[40]), "Short 60.");
    // Short 60 is on row 40, so Short 22 is 38 rows higher, on row 2, the top of the list. That
    // makes 39 short messages and the three later ones, 42 in all.
    EXPECT_EQ(trimmed(d[2]), "Short 22.");
    EXPECT_EQ(trimmed(d[1]), "");
}

// With no messages the highest age is 0 - 1 = -1, hence "0--1" in the header. Neither going to the
// oldest message nor stepping to an older one may move the age off 0.
TEST_F(message_recall_test, AnEmptyLogStaysAtAgeZero) {
    set_up_message_log();
    const auto dumps = run_dumped("{dump}g{dump}7{dump}8{dump}\\e");
    ASSERT_EQ(dumps.size(), 4u);
    for (size_t k = 0; k < 4; k++) EXPECT_EQ(trimmed(dumps[k][0]), "Message Recall (0--1 of 0)") << k;
}

}  // namespace
