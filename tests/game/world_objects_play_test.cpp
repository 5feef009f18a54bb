// Saved levels played by the game program: a torch that fades while the
// character rests, a recall that takes the character to the town, and a rod
// inscribed "!!" that tells when it is charged again. Each runs twice from
// fresh files and must show the same screens.
#include "scenario_support.h"

namespace {

// A lit room at depth 5 with the given extra lines.
std::string room(const std::string& extra) {
    return "###########\n"
           "#.........#\n"
           "#.........#\n"
           "#....@....#\n"
           "#.........#\n"
           "#.........#\n"
           "###########\n"
           "lit\n"
           "depth 5\n" +
           extra;
}

}  // namespace

class WorldObjectsPlay : public ScenarioPlay {};

TEST_F(WorldObjectsPlay, ATorchFadesWhileResting) {
    const auto d = play_twice(room("wear 39 0 1 fuel 1501\n"), " {wait:10} {wait:10}\\e\\eR5\\r{dump}\\e\\e^X");
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(top_row(d[0]), "Your torch fades.") << d[0];
}

TEST_F(WorldObjectsPlay, RecallTakesTheCharacterToTheTown) {
    const auto d = play_twice(room("recall 3\n"), " {wait:10} {wait:10}\\e\\eR9\\r\\e{dump}\\e\\e^X");
    ASSERT_GE(d.size(), 1u);
    const std::vector<std::string> rows = rows_of(d[0]);
    ASSERT_GE(rows.size(), 24u);
    bool town = false;
    for (const std::string& r : rows) town |= r.find("Town") != std::string::npos && r.find('#') == std::string::npos;
    EXPECT_TRUE(town) << d[0];
}

TEST_F(WorldObjectsPlay, AnInscribedRodTellsWhenItIsCharged) {
    const auto d = play_twice(room("item 66 0 1 timeout 2 inscription !!\n"),
                              " {wait:10} {wait:10}\\e\\eR9\\r{dump}\\e\\e^X");
    ASSERT_GE(d.size(), 1u);
    const std::string top = top_row(d[0]);
    EXPECT_EQ(top.rfind("Your ", 0), 0u) << d[0];
    ASSERT_GE(top.size(), 14u);
    EXPECT_EQ(top.substr(top.size() - 14), " is recharged.") << d[0];
}
