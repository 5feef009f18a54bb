// '/': the symbol's description, the race lists by filter, their sort
// orders and where browsing starts.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <vector>

#include "../monsters/monster_fixture.h"
#include "ui/input.h"
#include "core/terminal.h"
#include "game/symbol_command.h"
#include "player/pending_updates.h"
#include "platform/headless.h"
#include "world/grids.h"

namespace {

class symbol_test : public monster_test {
protected:
    void SetUp() override {
        monster_test::SetUp();
        set_option(option_id::cheat_know, false);
        // Races: three dragons (one never seen, one of rarity 0), a kobold, a unique.
        race(1, "Baby dragon", 'd', 9).experience = 30;
        race(2, "Young dragon", 'd', 20).experience = 200;
        race(3, "Hidden dragon", 'd', 5);
        race(4, "Quest dragon", 'd', 30).rarity = 0;
        race(5, "Kobold", 'k', 2).experience = 5;
        race(6, "Grip", 'C', 2, monster_test_flags::UNIQUE).experience = 30;
        monster_kind_names = names.data();
        for (int r : {1, 2, 4, 5, 6}) monster_memory_list[r].sightings = 1;
        player->dungeon_level = 15;
        messages_in_subwindow = 1;  // no -more- between the answers
    }
    void TearDown() override {
        messages_in_subwindow = 0;
        monster_test::TearDown();
    }
    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    static std::string top() {
        terminal_refresh();
        std::string s = machine_row_text(0);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // The screen dumped at each {dump} of the script.
    std::vector<std::string> run_dumped(const std::string& script) {
        const std::string file = test_temp_dir() + "symbol-dump.txt";
        std::remove(file.c_str());
        headless_set_screen_file(file, false);
        keys(script);
        identify_symbol_command();
        headless_set_screen_file("", false);
        std::ifstream in(file);
        std::vector<std::string> out(1);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("--------------------", 0) == 0) {
                out.emplace_back();
                continue;
            }
            out.back() += line + "\n";
        }
        if (out.back().empty()) out.pop_back();
        return out;
    }
    static std::string first_line(const std::string& dump) { return dump.substr(0, dump.find('\n')); }
};

TEST_F(symbol_test, TheTableHoldsEachSymbolOnce) {
    std::string seen;
    for (const char* e : symbol_descriptions) {
        ASSERT_EQ(e[1], ':') << e;
        EXPECT_EQ(seen.find(e[0]), std::string::npos) << e;
        seen += e[0];
    }
    EXPECT_STREQ(symbol_descriptions[0], " :A dark grid");
    EXPECT_STREQ(symbol_descriptions[88], "&:Major Demon");
}

TEST_F(symbol_test, ASymbolListsOnlyTheKnownRacesOfIt) {
    // 'd', then 'y' for race order, then a step through every entry.
    const auto d = run_dumped("d{dump}y{dump} {dump} {dump}\\e");
    ASSERT_GE(d.size(), 4u);
    EXPECT_TRUE(first_line(d[0]).rfind("d - Dragon.", 0) == 0) << d[0];
    EXPECT_TRUE(first_line(d[0]).find("Recall details? (y/n, (k)ills, (l)evel)") != std::string::npos) << d[0];
    // Race order starts at the deepest non-unique race not below the depth:
    // the baby dragon (9); the young one (20) is too deep.
    EXPECT_TRUE(first_line(d[1]).rfind("The Baby dragon ('d')/('d'):[(r)ecall, ESC]", 0) == 0) << d[1];
    EXPECT_TRUE(first_line(d[1]).find("(#1 of 2)") != std::string::npos) << d[1];
    EXPECT_TRUE(first_line(d[2]).rfind("The Young dragon", 0) == 0) << d[2];
    EXPECT_TRUE(first_line(d[2]).find("(#2 of 2)") != std::string::npos) << d[2];
    EXPECT_TRUE(first_line(d[3]).rfind("The Baby dragon", 0) == 0) << d[3];  // wraps
    EXPECT_EQ(top(), "d - Dragon.");
    // The unseen dragon and the rarity-0 one never show.
    for (const auto& dump : d) {
        EXPECT_EQ(dump.find("Hidden dragon"), std::string::npos);
        EXPECT_EQ(dump.find("Quest dragon"), std::string::npos);
    }
}

TEST_F(symbol_test, KilledListWithoutKillsEndsAfterTheHeader) {
    keys("^Ky");
    identify_symbol_command();
    EXPECT_EQ(top(), "Killed monster list.");
    EXPECT_GT(headless_script_left(), 0u);  // the 'y' is never read
}

TEST_F(symbol_test, SortModes) {
    monster_memory_list[1].kills = 3;
    monster_memory_list[2].kills = 1;
    monster_memory_list[5].kills = 1;
    struct sort_case {
        int mode;
        std::vector<int16_t> expected;
    };
    // Races 1 (level 9, 30 exp, 3 kills), 2 (20, 200, 1), 5 (2, 5, 1), 6 (2, 30, 0).
    const sort_case table[] = {
        {0, {1, 2, 5, 6}},
        {1, {5, 1, 6, 2}},
        {2, {5, 6, 1, 2}},
        {3, {6, 5, 2, 1}},
        {4, {6, 5, 2, 1}},
    };
    for (const sort_case& c : table) {
        SCOPED_TRACE(c.mode);
        std::vector<int16_t> races = {6, 2, 5, 1};
        int mode = c.mode;
        sort_compare_hook = compare_monster_list_entries;
        sort_swap_hook = swap_monster_list_entries;
        sort_with_hooks(races.data(), &mode, static_cast<int>(races.size()));
        EXPECT_EQ(races, c.expected);
    }
    // 'k' sorts by kills and starts at the first entry; '-' goes back, wrapping.
    const auto d = run_dumped("^Ak{dump}-{dump}\\e");
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(first_line(d[0]).rfind("Grip ('C')", 0), 0u) << d[0];
    EXPECT_EQ(first_line(d[1]).rfind("The Baby dragon", 0), 0u) << d[1];
}

TEST_F(symbol_test, BadKeysAskAgain) {
    // A printable key not in the table is ignored; a control key is not understood.
    keys("^Bxkn");
    identify_symbol_command();
    EXPECT_TRUE(logged_message_count() > 0 && std::string(logged_message_text(0)) == "This command was not understood.");
    EXPECT_EQ(top(), "k - Kobold.");
}

}  // namespace
