// The bytes the console back end sends to a real terminal for one player
// turn: nothing for a turn in which nothing on the screen changes, and a
// small update for a step, with the map, side panel and status line up.
// The game runs on a pseudo-terminal from a hand-drawn, lit level.
#include "pty_game.h"
#include "scenario_support.h"

namespace {

class TurnBytes : public ScenarioPlay {};

TEST_F(TurnBytes, AStillTurnSendsNothingAndAStepLittle) {
    const struct {
        const char* what;
        const char* picture;
    } places[] = {{"a lit corridor", lit_corridor_picture}, {"a lit room", lit_room_picture}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        std::filesystem::remove_all(lib + "save");
        std::filesystem::create_directories(lib + "save");
        const program_result saved = save_scenario(place.picture, "Cyd");
        ASSERT_EQ(saved.status, 0) << saved.err;
        pty_game game;
        ASSERT_TRUE(game.start(std::string(QUELMIRE_BINARY_DIR) + "/quelmire", {"-uCyd"}, pty_game_env(lib, dir)));
        bool ok = true;
        game.sent_for(" ", &ok);  // past the news
        game.sent_for(" ", &ok);  // past the character sheet, to the map
        ASSERT_TRUE(ok) << shown_bytes(game.all_output());
        ASSERT_NE(game.all_output().find("HP"), std::string::npos) << "no side panel";
        // The first hold shows a hint, the second clears it.
        game.sent_for(",", &ok);
        game.sent_for(",", &ok);
        for (int hold = 0; hold < 2; hold++) {
            const std::string sent = game.sent_for(",", &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(sent.size(), 0u) << "a hold with nothing new in view sent: " << shown_bytes(sent);
        }
        for (const char* step : {"6", "6", "4"}) {
            const std::string sent = game.sent_for(step, &ok);
            ASSERT_TRUE(ok);
            EXPECT_GT(sent.size(), 0u) << "step " << step << " drew nothing";
            EXPECT_LE(sent.size(), 200u) << "step " << step << ": " << shown_bytes(sent);
        }
    }
}

}  // namespace
