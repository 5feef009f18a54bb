// The program on the headless machine: after a new character is made, the
// side panel and the status line are drawn before the game waits for a key.
#include "game_script.h"

namespace {

// Runs "quelmire -n" on a private copy of the library; the screen file with
// its colour letters, or "" when the run did not exit 0.
std::string run_with_attrs(const std::string& script) {
    const std::string dir = test_temp_dir() + "panel-script/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string lib = copy_library_for_run(dir);
    const game_run_result r = run_game_script(dir, lib, script, {"-n"}, {"QUELMIRE_SCREEN_ATTRS=1"});
    return r.status == 0 ? r.screen : "";
}

// The lines of the last dump: 50 text rows, then 50 rows of colour letters.
std::vector<std::string> last_dump(const std::string& screen) {
    std::vector<std::vector<std::string>> dumps(1);
    std::istringstream in(screen);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("--------------------", 0) == 0) {
            dumps.emplace_back();
            continue;
        }
        dumps.back().push_back(line);
    }
    while (!dumps.empty() && dumps.back().empty()) dumps.pop_back();
    return dumps.empty() ? std::vector<std::string>{} : dumps.back();
}

std::string cut(const std::vector<std::string>& lines, size_t row, size_t col, size_t n) {
    if (row >= lines.size()) return "";
    const std::string& l = lines[row];
    return col >= l.size() ? "" : l.substr(col, n);
}

}  // namespace

TEST(PanelScript, SidePanelAfterCreation) {
    const std::string screen =
        run_with_attrs(" {wait:10}{dump}ba{wait:10}{dump}\\r{wait:10}Ann Marie Smith\\r{wait:10}{dump}  {wait:10}{dump}^X");
    ASSERT_FALSE(screen.empty());
    const std::vector<std::string> d = last_dump(screen);
    // The game plays in the 25-row mode: the text rows, as many rows of
    // colour letters, then the cursor line.
    ASSERT_GE(d.size(), 51u);
    const size_t rows = (d.size() - 1) / 2;
    const auto attr = [&d, rows](size_t row, size_t col) { return cut(d, rows + row, col, 1); };
    // The panel is the 13 columns left of the map.
    EXPECT_EQ(cut(d, 1, 0, 13), "Ann Marie    ");
    EXPECT_EQ(attr(1, 0), "G");
    EXPECT_EQ(cut(d, 2, 0, 13), "Adventurer   ");
    EXPECT_EQ(attr(2, 0), "B");
    EXPECT_EQ(cut(d, 4, 0, 13), "EXP        3 ");
    EXPECT_EQ(cut(d, 5, 0, 3), "AU ");
    EXPECT_EQ(cut(d, 6, 0, 1), "K");
    EXPECT_EQ(attr(6, 0), "s");
    const char* labels[] = {"STR: ", "INT: ", "WIS: ", "DEX: ", "CON: ", "CHR: "};
    for (int s = 0; s < 6; s++) EXPECT_EQ(cut(d, 7 + s, 0, 5), labels[s]);
    EXPECT_EQ(cut(d, 14, 0, 7), "Cur AC ");
    ASSERT_EQ(cut(d, 15, 0, 3), "HP ");
    EXPECT_EQ(cut(d, 15, 3, 4), cut(d, 15, 8, 4));
    EXPECT_EQ(attr(15, 6), "G");
    EXPECT_EQ(cut(d, rows - 1, 72, 7), "   Town");
}
