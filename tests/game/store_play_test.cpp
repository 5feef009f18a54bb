// The stores and the inn played by the game program in a drawn town: buying
// and selling at the general store, taking a quest and buying the rumour at
// the inn, then a second start that keeps the gold and the quest.
#include "scenario_support.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

// The player between the entrances of the general store (west) and the inn
// (east), by day.
const std::string town_picture =
    "#########\n"
    "#.......#\n"
    "#...@...#\n"
    "#.......#\n"
    "#########\n"
    "town\n"
    "lit\n"
    "entrance 0 2 3\n"
    "entrance 8 2 5\n"
    "gold 2000\n";

// The news screen and the arrival's messages, out of the way.
const std::string arrive = " {wait:10} {wait:10}\\e\\e\\e";
// Into the general store; 'a' bought at its fixed price. The dump shows the
// purchase; Ctrl-R then takes a "(+)" between its two messages or redraws.
const std::string buy = "\\e4{dump}ga\\r{dump}\\r{dump}^R";

// The first number the pattern's group catches in the text, or -1.
long number_in(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return -1;
    return std::stol(m[1].str());
}

class StorePlay : public ScenarioPlay {
protected:
    void save_town(const std::string& name) {
        const program_result saved = save_scenario(town_picture, name);
        ASSERT_EQ(saved.status, 0) << saved.err;
        ASSERT_TRUE(fs::exists(lib + "save/" + name)) << saved.out << saved.err;
    }
};

TEST_F(StorePlay, BuyingSellingAndAQuestAtTheInnLastAcrossAStart) {
    save_town("Tam");
    const std::string saved_game = read_whole_file(lib + "save/Tam");

    // A first look learns the pack letter of the bought object.
    const result probe = run(arrive + buy + "\\e\\e^X", {"-uTam"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::vector<std::string> p = dumps(probe.screen);
    ASSERT_GE(p.size(), 3u) << probe.screen;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(p[2], m, std::regex(R"(You have .* \(([a-w])\)\.)"))) << p[2];
    const std::string letter = m[1].str();

    // Sell it back ("Selling" waits at "(+)"), leave, walk east onto the
    // inn, take the easy quest and buy the rumour.
    const std::string script = arrive + buy + "d" + letter + "z{dump}\\r{dump}^R\\e" + "\\e6\\e6{dump}1{dump}r{dump}\\e\\e^X";
    std::string screens[2];
    for (std::string& screen : screens) {
        std::ofstream(lib + "save/Tam", std::ios::binary | std::ios::trunc) << saved_game;
        const result played = run(script, {"-uTam"});
        ASSERT_EQ(played.status, 0) << played.err;
        screen = played.screen;
    }
    EXPECT_EQ(screens[0], screens[1]);
    const std::vector<std::string> d = dumps(screens[0]);
    ASSERT_GE(d.size(), 9u) << screens[0];

    // The store's screen.
    const std::vector<std::string> store = rows_of(d[0]);
    ASSERT_GT(store.size(), 20u);
    EXPECT_TRUE(std::regex_search(store[3], std::regex(R"(^          \S.* \(\S+\) +General Store \(\d+\)$)"))) << d[0];
    EXPECT_TRUE(has(d[0], "Gold Remaining:")) << d[0];
    EXPECT_TRUE(has(d[0], "     2000")) << d[0];
    EXPECT_EQ(store[6].rfind("a) ", 0), 0u) << d[0];
    EXPECT_TRUE(has(d[1], "Final price : ")) << d[1];

    const long bought = number_in(d[2], R"(You bought .* \(a\) for (\d+) gold\.)");
    ASSERT_GT(bought, 0) << d[2];
    EXPECT_TRUE(has(d[2], "Gold Remaining:      " + std::to_string(2000 - bought))) << d[2];
    EXPECT_TRUE(has(d[3], "Final offer : ")) << d[3];
    const long sold = number_in(d[4], R"(You sold .* \()" + letter + R"(\) for (\d+) gold\.)");
    ASSERT_GT(sold, 0) << d[4];
    EXPECT_LE(sold, bought);

    // The inn, its offer and the quest.
    EXPECT_TRUE(has(d[5], "Welcome, Human.")) << d[5];
    EXPECT_TRUE(has(d[5], "Available Quests:")) << d[5];
    EXPECT_TRUE(std::regex_search(d[5], std::regex(R"(1\)\s+An easy quest\.)"))) << d[5];
    EXPECT_TRUE(has(d[6], "Your current quest:")) << d[6];
    EXPECT_TRUE(has(d[6], "To fulfill your task, you must kill")) << d[6];
    EXPECT_TRUE(has(d[6], "on dungeon level 3.")) << d[6];
    const long rumour = number_in(d[6], R"(Learn about quest monster \(price (\d+) gold\))");
    ASSERT_GT(rumour, 0) << d[6];
    EXPECT_TRUE(has(d[7], "Rumour has it that this")) << d[7];
    std::smatch task;
    ASSERT_TRUE(std::regex_search(d[6], task, std::regex(R"(To fulfill your task, you must kill [^\n]*)")));

    // A second start: the gold on the sheet, and the same quest at the inn
    // (the player still stands on its entrance).
    const result again = run(arrive + "\\eC{dump}\\e\\e,{dump}\\e\\e^X", {"-uTam"});
    ASSERT_EQ(again.status, 0) << again.err;
    const std::vector<std::string> a = dumps(again.screen);
    ASSERT_GE(a.size(), 2u) << again.screen;
    EXPECT_EQ(number_in(a[0], R"(Gold\s+(\d+))"), 2000 - bought + sold - rumour) << a[0];
    EXPECT_TRUE(has(a[1], "Your current quest:")) << a[1];
    EXPECT_TRUE(has(a[1], task[0].str())) << a[1];
}

}  // namespace
