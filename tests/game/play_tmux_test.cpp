// The game in a real terminal (a detached tmux session): a new character,
// a step in the town and back, the stairs down to "Lev 1", and Ctrl-X.

#include "tmux_support.h"

namespace {

// Plays a short game through a real terminal, where keys and screen updates take time. Each stage
// therefore sends keys, waits until an expected text or player position shows, and only then goes
// on. The test creates a character, steps off the town's staircase and back, goes down, and quits,
// ending when the exit status appears on the screen.
class PlayTmux : public tmux_support::tmux_game_test {};

}  // namespace

TEST_F(PlayTmux, ATownStepAndTheStairsDown) {
    start_game();
    std::string screen = wait_for({"[Press any key to continue]"});
    ASSERT_NE(screen.find("[Press any key to continue]"), std::string::npos) << screen;
    send_keys("Space");
    screen = wait_for({"Choose a gender"});
    ASSERT_NE(screen.find("Choose a gender"), std::string::npos) << screen;
    send_keys("b");
    send_keys("a");
    screen = wait_for({"Return to accept"});
    ASSERT_NE(screen.find("Return to accept"), std::string::npos) << screen;
    send_keys("Enter");
    // The prompt flushes typed-ahead keys, so the name waits for it.
    screen = wait_for({"Enter a name for your character"});
    ASSERT_NE(screen.find("Enter a name for your character"), std::string::npos) << screen;
    send_keys("Bob Enter");
    screen = wait_for({"any other key to continue"});
    ASSERT_NE(screen.find("any other key to continue"), std::string::npos) << screen;
    send_keys("Space");
    screen = wait_for({"Town"});
    ASSERT_NE(screen.find("Town"), std::string::npos) << screen;

    const std::vector<std::string> town = rows(screen);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(town, &py, &px)) << screen;
    // Each entry holds a key, the change in row and column it makes, and the key that undoes it.
    const struct {
        const char* key;
        int dy, dx;
        const char* back;
    } steps[] = {{"6", 0, 1, "4"}, {"4", 0, -1, "6"}, {"2", 1, 0, "8"}, {"8", -1, 0, "2"}};
    bool stepped = false;
    for (const auto& s : steps) {
        const int y = py + s.dy, x = px + s.dx;
        // The sizes are checked before the character is read, since a row can be shorter than the
        // screen.
        if (y < 0 || y >= static_cast<int>(town.size()) || x >= static_cast<int>(town[y].size()) || town[y][x] != '.')
            continue;
        // tmux takes a bare semicolon as the end of a command, so it is escaped, and the quotes
        // carry the backslash through the shell.
        escape_then(std::string("'\\;' ") + s.key);
        // "Town" is on the screen before and after the step, so the wait is for the position
        // instead.
        ASSERT_TRUE(wait_for_player_at(y, x)) << capture();
        EXPECT_EQ(rows(capture())[py][px], '>') << capture();
        escape_then(std::string("'\\;' ") + s.back);
        ASSERT_TRUE(wait_for_player_at(py, px)) << capture();
        stepped = true;
        break;
    }
    ASSERT_TRUE(stepped) << "no free floor next to the player\n" << screen;

    escape_then("'>'");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    escape_then("");
    screen = wait_for({"Lev 1"});
    EXPECT_NE(screen.find("Lev 1"), std::string::npos) << screen;
    send_keys("C-x");
    // The save's message, then the question about the high scores.
    screen = wait_for({"Press 'S' to see high scores", "-more-"});
    // The number of prompts can differ, so up to four Escapes are sent, half a second apart, until
    // the exit status shows.
    for (int i = 0; i < 4 && screen.find("GAME-EXIT=0") == std::string::npos; i++) {
        send_keys("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screen = capture();
    }
    screen = wait_for({"GAME-EXIT=0"});
    EXPECT_NE(screen.find("GAME-EXIT=0"), std::string::npos) << screen;
}
