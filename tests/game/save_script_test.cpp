// Saving and loading end to end on the headless machine: a new character
// saved with Ctrl-S, found again by the next start, listed in the menu; and
// a terminal that goes away in play or in the menu.
#include "game_script.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// The save directory carries over from run to run.
class SaveScript : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        fresh_save_dir = false;
    }
    // With -n for a new character; colours adds the attribute rows to the dumps.
    result run_with(const std::string& script, bool new_character, bool colours = false) {
        extra_env.clear();
        if (colours) extra_env.push_back("QUELMIRE_SCREEN_ATTRS=1");
        return run(script, new_character ? std::vector<std::string>{"-n"} : std::vector<std::string>{});
    }
};

// The rows of the map and the side panel.
std::vector<std::string> map_and_panel(const std::string& dump) {
    const std::vector<std::string> rows = rows_of(dump);
    return std::vector<std::string>(rows.begin() + 1, rows.begin() + std::min<size_t>(rows.size(), 23));
}

std::vector<std::string> files_in(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string& creation = bob_creation_keys;

}  // namespace

TEST_F(SaveScript, ASavedCharacterIsFoundAgainWithItsLevel) {
    const result first = run_with(creation + "\\e;6\\e;2\\e;4{dump}^S{wait:10}{dump}^X", true);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> d = dumps(first.screen);
    ASSERT_GE(d.size(), 2u) << first.screen;
    // The two messages share the message line.
    const std::string line = rows_of(d[1])[0];
    EXPECT_EQ(line.rfind("Saving game...", 0), 0u) << d[1];
    EXPECT_NE(line.find("done.", 14), std::string::npos) << d[1];
    EXPECT_EQ(files_in(lib + "save"), (std::vector<std::string>{"Bob", "global.svg"}));
    EXPECT_EQ(read_whole_file(lib + "save/global.svg"), "1Bob@Bob, the Human is alive\n");

    // No -n: the list's first living character loads without the menu.
    const result second = run_with(" {wait:10}{dump} {wait:10}{dump}^X", false);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<std::string> e = dumps(second.screen);
    ASSERT_GE(e.size(), 2u) << second.screen;
    EXPECT_TRUE(has(e[0], "['Q' to quit, 'C' to play another character, or any other key to continue]")) << e[0];
    EXPECT_TRUE(has(e[0], "Bob")) << e[0];
    EXPECT_EQ(map_and_panel(e[1]), map_and_panel(d[0])) << e[1] << "\nbefore saving:\n" << d[0];

    // 'C' at the sheet opens the menu, which lists the character as alive.
    const result menu = run_with(" {wait:10}C{wait:10}{dump}\\e", false, true);
    const std::vector<std::string> m = dumps(menu.screen);
    ASSERT_GE(m.size(), 1u) << menu.screen;
    const std::vector<std::string> rows = rows_of(m[0]);
    // The text rows, then as many rows of colour letters.
    const size_t text_rows = rows.size() / 2;
    ASSERT_GT(text_rows, 6u) << m[0];
    EXPECT_TRUE(has(rows[6], "c) Bob")) << m[0];
    EXPECT_TRUE(has(rows[4], "Bob, the Human is alive")) << m[0];
    // Light green ('G') under the description.
    const std::string& colours = rows[text_rows + 4];
    const size_t at = rows[4].find("Bob");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(colours.substr(at, 3), "GGG") << colours;
    EXPECT_EQ(files_in(lib + "save"), (std::vector<std::string>{"Bob", "global.svg"}));
}

TEST_F(SaveScript, AHangUpSavesDuringPlayButNotInTheMenu) {
    const result played = run_with(creation + "\\e;6{hangup}", true);
    EXPECT_TRUE(has(played.err, "The terminal has gone away.")) << played.err;
    EXPECT_EQ(files_in(lib + "save"), (std::vector<std::string>{"Bob", "global.svg"}));
    const result again = run_with(" {wait:10}{dump} {wait:10}{dump}^X", false);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(has(again.screen, "['Q' to quit, 'C' to play another character")) << again.screen;

    fs::remove_all(lib + "save");
    fs::create_directories(lib + "save");
    // No savefile: start-up ends in the menu, where the terminal goes away.
    const result menu = run_with(" {wait:10}{dump}{hangup}", false);
    EXPECT_TRUE(has(menu.screen, "New Character")) << menu.screen;
    EXPECT_TRUE(has(menu.err, "The terminal has gone away.")) << menu.err;
    EXPECT_TRUE(files_in(lib + "save").empty());
}
