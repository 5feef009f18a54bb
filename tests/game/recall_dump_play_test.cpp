// Message recall during play, autosaving, the character dump's questions and
// the screens that replace others, played end to end on the headless machine.
#include "game_script.h"
#include "scenario_support.h"

#include <fstream>
#include <regex>

namespace {

const std::string NEW = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";
const std::string FIVE_INTERRUPTS = "{signal:INT}{signal:INT}{signal:INT}{signal:INT}{signal:INT}{wait:10}";

class RecallDumpPlay : public GameScriptTest {
protected:
    result run_utc(const std::string& script, const std::vector<std::string>& args = {"-n"}) {
        extra_env = {"TZ=UTC"};
        return run(script, args);
    }
};

using AutosavePlay = ScenarioPlay;

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

}  // namespace

TEST_F(AutosavePlay, AutosaveEveryFiftyPlayerTurnsAndCtrlPShowsItsMessages) {
    // "every 50 turns": 100 turns of rest at normal speed are 1000 game turns,
    // two autosaves (not twenty). Escapes answer the "(+)" the saves raise.
    // The drawn room holds no monster and none can appear in it (new ones come
    // at least 25 grids away), so nothing cuts the rest short. A loaded
    // character's options come from its savefile, then from its own pref file.
    std::ofstream(lib + "user/Ann.prf") << "a:1:50\n";
    ASSERT_EQ(save_scenario("#########\n"
                            "#.......#\n"
                            "#...@...#\n"
                            "#.......#\n"
                            "#########\n"
                            "lit\n",
                            "Ann")
                  .status,
              0);
    std::string escapes;
    for (int i = 0; i < 30; i++) escapes += "\\e";
    extra_env = {"TZ=UTC"};
    const result r = run(" {wait:10} {wait:10}\\e\\e\\eR100\\r" + escapes + "^P{dump}\\e^X", {"-uAnn"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u) << r.screen;
    EXPECT_EQ(top_row(d[0]).rfind("Message Recall (0-", 0), 0u) << d[0];
    EXPECT_EQ(count_of(d[0], "\nAutosaving the game...\n"), 2) << d[0];
    EXPECT_TRUE(has(d[0], "is born ===========")) << d[0];
}

TEST_F(RecallDumpPlay, TheSheetsDumpAsksOnTheTopRowAndKeepsEveryDigit) {
    // 'C', 'f', the file name, then the question about messages; the sheet's
    // maximum hit points reach the file whole.
    const result r = run_utc(NEW + "C{dump}f{dump}\\r{dump}\\r\\e\\e\\e^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_EQ(top_row(d[1]), "File name: Ann_Mari.txt") << d[1];
    EXPECT_EQ(top_row(d[2]).rfind("Recall how many recent messages? ", 0), 0u) << d[2];
    EXPECT_TRUE(has(d[2], "cursor: row 0,")) << d[2];

    std::smatch m;
    const std::string sheet = d[0];
    ASSERT_TRUE(std::regex_search(sheet, m, std::regex("Max Hitpoints +([0-9]+)Power +([0-9]+)Max Mana +([0-9]+)")))
        << sheet;
    const std::string file = read_whole_file(lib + "user/Ann_Mari.txt");
    // The value ends at screen column 26; column 0, blank on every row, is left out.
    const std::string line = "Max Hitpoints" + std::string(26 - 13 - m[1].length(), ' ') + m[1].str();
    EXPECT_TRUE(has(file, "\n" + line + "Power")) << line << "\n" << file;
    EXPECT_TRUE(std::regex_search(file, std::regex("Max Mana +" + m[3].str() + "\n"))) << file;
}

TEST_F(RecallDumpPlay, TheDeathMenusDumpAndItemInformation) {
    const result r = run_utc(NEW + FIVE_INTERRUPTS + "f{dump}\\r{dump}\\r   x{dump}a{dump}\\e\\e\\e{wait:10}y");
    ASSERT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 4u) << r.screen;
    EXPECT_EQ(top_row(d[0]), "File name: Ann_Mari.txt") << d[0];
    EXPECT_EQ(top_row(d[1]).rfind("Recall how many recent messages? ", 0), 0u) << d[1];
    // The item's text stands alone: no pick list and no tombstone under it.
    const std::string& info = d[3];
    EXPECT_TRUE(has(info, "Item Information:  a Trail Ration")) << info;
    EXPECT_TRUE(has(d[2], "b) 5 Wooden Torches")) << d[2];
    EXPECT_FALSE(has(info, "b) 5 Wooden Torches")) << info;
    EXPECT_FALSE(has(info, "Adventurer")) << info;
    EXPECT_FALSE(has(info, "[(i)nformation, (m)essages")) << info;
    EXPECT_TRUE(has(read_whole_file(lib + "user/Ann_Mari.txt"), "  [Skills]"));
}

TEST_F(RecallDumpPlay, AHelpFileThatCannotBeOpenedSaysSoOnAClearRow) {
    const result r = run_utc(NEW + "?%nosuchfile\\r{dump}\\e\\e\\e^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u) << r.screen;
    EXPECT_EQ(top_row(d[0]), "Cannot open 'nosuchfile'.  (+)") << d[0];
}

TEST_F(RecallDumpPlay, ALatinOneNameLooksTheSameEverywhere) {
    // É (0xC9) has no letter of its own on the screen: it is shown as E on
    // the panel, the tombstone and in the Hall of Fame alike.
    const result r = run_utc(" {wait:10}ba{wait:10}\\r{wait:10}\\xC9mile\\r{wait:10} {wait:10}\\e{dump}" + FIVE_INTERRUPTS +
                             "{dump}v{dump}\\e{wait:10}\\e{wait:10}y");
    ASSERT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_EQ(rows_of(d[0]).at(1).substr(0, 13), "Emile        ") << d[0];
    EXPECT_TRUE(has(d[1], "|                Emile                   |")) << d[1];
    EXPECT_TRUE(has(d[2], "  1.        0  Emile the Human")) << d[2];
    for (const std::string& dump : d) EXPECT_FALSE(has(dump, "\xE2\x95\x94")) << dump;  // the box corner of code 0xC9
}
