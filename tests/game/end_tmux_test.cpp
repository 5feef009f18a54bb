// The end of a game in a real terminal: five interrupts (the fourth warns), a termination
// signal and a closed terminal, and the terminal's modes afterwards.

#include "tmux_support.h"

#include <signal.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class EndTmux : public tmux_support::tmux_game_test {
protected:
    pid_t game_pid() {
        std::ifstream in(dir + "pid");
        long pid = 0;
        in >> pid;
        return static_cast<pid_t>(pid);
    }
    // The modes the console must give back; stty prints a '-' before an
    // unset one.
    static void expect_sane_modes(const std::string& screen) {
        for (const char* mode : {"icrnl", "ixon", "icanon", "echo"}) {
            const std::string on = std::string(" ") + mode + " ";
            const std::string off = std::string("-") + mode + " ";
            EXPECT_TRUE(screen.find(on) != std::string::npos && screen.find(off) == std::string::npos)
                << mode << "\n" << screen;
        }
    }
    static const char* stty_line() {
        return "printf ' '; stty -a | grep -o -w -E -- '-?(icrnl|ixon|icanon|echo)' | tr '\\n' ' '; echo '|'; "
               "echo STTY-DONE";
    }
};

TEST_F(EndTmux, FiveInterruptsShowTheTombstoneAndTheTerminalComesBack) {
    start_game(stty_line());
    ASSERT_TRUE(enter_town("Bob"));
    for (int i = 0; i < 4; i++) {
        send_keys("C-c");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The fourth warns on the top row, while the game still waits for a key.
    std::string screen = wait_for({"Contemplating suicide!"});
    ASSERT_EQ(rows(screen).at(0).rfind("Contemplating suicide!", 0), 0u) << screen;
    send_keys("C-c");
    screen = wait_for({"R E S T    I N    P E A C E"});
    ASSERT_NE(screen.find("R E S T    I N    P E A C E"), std::string::npos) << screen;
    EXPECT_NE(screen.find("interrupts)."), std::string::npos) << screen;
    escape_then("");
    screen = wait_for({"Do you want to quit?"});
    ASSERT_NE(screen.find("Do you want to quit?"), std::string::npos) << screen;
    send_keys("y");
    screen = wait_for({"GAME-EXIT=", "STTY-DONE"});
    EXPECT_NE(screen.find("GAME-EXIT=1"), std::string::npos) << screen;
    expect_sane_modes(screen);
}

TEST_F(EndTmux, TerminationDuringPlaySavesAndTheTerminalComesBack) {
    start_game(stty_line());
    ASSERT_TRUE(enter_town("Bob"));
    const pid_t pid = game_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::string screen = wait_for({"GAME-EXIT=", "STTY-DONE"});
    EXPECT_NE(screen.find("GAME-EXIT=1"), std::string::npos) << screen;
    // The name made an empty savefile; the panic save filled it.
    EXPECT_TRUE(fs::exists(dir + "lib/save/Bob") && fs::file_size(dir + "lib/save/Bob") > 0) << screen;
    expect_sane_modes(screen);
}

TEST_F(EndTmux, AClosedTerminalSavesTheGame) {
    start_game();
    ASSERT_TRUE(enter_town("Bob"));
    const pid_t pid = game_pid();
    ASSERT_GT(pid, 0);
    // Naming the character made its savefile, empty until a save.
    ASSERT_TRUE(fs::exists(dir + "lib/save/Bob"));
    ASSERT_EQ(fs::file_size(dir + "lib/save/Bob"), 0u);
    tmux_support::run_output(tmux() + " kill-server 2>/dev/null");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(kill(pid, 0), 0) << "the game outlived its terminal";
    EXPECT_TRUE(fs::exists(dir + "lib/save/Bob") && fs::file_size(dir + "lib/save/Bob") > 0);
}

}  // namespace
