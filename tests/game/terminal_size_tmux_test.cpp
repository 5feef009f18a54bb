// A terminal too small for the game, at the start and shrunk during play,
// in a real terminal: what the player is told, and that a game is saved.

#include "tmux_support.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;

class TerminalSizeTmux : public tmux_support::tmux_game_test {
protected:
    // The game in a window of 80 columns and the given rows, its error
    // stream in dir + "err.txt", then "GAME-EXIT=<status>".
    void start_sized(int rows) {
        const std::string script = dir + "sized.sh";
        std::ofstream(script) << "env -u QUELMIRE_MACHINE -u QUELMIRE_KEYS LC_ALL=C.UTF-8 Quelmire_PATH=\"" << dir
                              << "lib/\" \"" << QUELMIRE_BINARY_DIR << "/quelmire\" -n 2> \"" << dir << "err.txt\"\n"
                              << "echo \"GAME-EXIT=$?\"\nsleep 60\n";
        const std::string cmd = tmux() + " -f /dev/null new-session -d -x 80 -y " + std::to_string(rows) +
                                " -s play 'sh " + script + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::string error_stream() { return read_whole_file(dir + "err.txt"); }
};

TEST_F(TerminalSizeTmux, AKeyOnATooSmallStartEndsWithTheAdvice) {
    start_sized(24);
    std::string screen = wait_for({"Make the window at least 80 x 50 and the game goes on; any key quits."});
    ASSERT_NE(screen.find("this one is 80 x 24."), std::string::npos) << screen;
    send_keys("x");
    screen = wait_for({"GAME-EXIT="});
    EXPECT_NE(screen.find("GAME-EXIT=1"), std::string::npos) << screen;
    const std::string err = error_stream();
    EXPECT_NE(err.find("Quelmire needs a terminal of at least 80 x 50 (this one is 80 x 24): make the window that "
                       "large and start it again."),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("gone away"), std::string::npos) << err;
}

TEST_F(TerminalSizeTmux, ShrunkDuringPlayTheGameSavesAndSaysSo) {
    // Play uses the 25-row mode: 24 rows are one too few.
    start_sized(50);
    ASSERT_TRUE(enter_town("Bob"));
    // The name prompt leaves a new, empty savefile; only the save fills it.
    ASSERT_EQ(fs::file_size(dir + "lib/save/Bob"), 0u);
    tmux_support::run_output(tmux() + " resize-window -t play -x 80 -y 24");
    std::string screen = wait_for({"Make the window at least 80 x 25 and the game goes on"});
    ASSERT_NE(screen.find("this one is 80 x 24."), std::string::npos) << screen;
    send_keys("x");
    screen = wait_for({"GAME-EXIT="});
    EXPECT_NE(screen.find("GAME-EXIT=1"), std::string::npos) << screen;
    const std::string err = error_stream();
    EXPECT_NE(err.find("at least 80 x 25 (this one is 80 x 24): make the window that large and start it again. "
                       "The game was saved."),
              std::string::npos)
        << err;
    EXPECT_GT(fs::file_size(dir + "lib/save/Bob"), 0u);
}

}  // namespace
