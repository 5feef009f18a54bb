// Runs the terminal demo in a real terminal (a detached tmux session of
// 80 x 50) and checks what it shows and that the terminal is normal again
// after it quits.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>

#include "game/tmux_support.h"

using tmux_support::have_tmux;
using tmux_support::run_output;

class ConsoleDemo : public ::testing::Test {
protected:
    std::string socket_name;
    std::string script_path;

    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
        socket_name = "quelmire-demo-" + std::to_string(getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        if (!socket_name.empty()) {
            std::string socket_path = run_output(tmux() + " display-message -p '#{socket_path}' 2>/dev/null");
            run_output(tmux() + " kill-server 2>/dev/null");
            while (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
            if (!socket_path.empty()) unlink(socket_path.c_str());
        }
        if (!script_path.empty()) unlink(script_path.c_str());
    }

    std::string tmux() const { return "LC_ALL=C.UTF-8 tmux -u -L " + socket_name; }

    // The demo runs under a shell that reports its exit status and the
    // terminal modes afterwards, then stays so that the pane can be read.
    void start_demo() {
        char path[] = "/tmp/quelmire-demo-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        script_path = path;
        // The shell outlives a Ctrl-C meant for the demo (a trap is reset
        // to the default action in the demo itself).
        std::string script =
            "trap 'true' INT\n"
            "printf 'BEFORE-DEMO\\n'\n"
            "env -u QUELMIRE_MACHINE LC_ALL=C.UTF-8 '" QUELMIRE_BINARY_DIR "/term_demo'\n"
            "echo \"DEMO-EXIT=$?\"\n"
            "stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(icrnl|ixon|icanon|echo)$' | tr '\\n' ' '\n"
            "echo STTY-END\n"
            "sleep 60\n";
        ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
        close(fd);
        std::string cmd = tmux() + " -f /dev/null new-session -d -x 80 -y 50 -s demo 'sh " + script_path + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    std::string capture() { return run_output(tmux() + " capture-pane -p -t demo"); }

    // Polls the pane until it holds every one of the texts, or a generous
    // time passes on a loaded machine; the caller then checks each text on
    // the last capture, so a miss names what never appeared.
    std::string wait_for(std::initializer_list<std::string> texts) {
        std::string screen;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            screen = capture();
            bool all = true;
            for (const std::string& t : texts) all = all && screen.find(t) != std::string::npos;
            if (all || std::chrono::steady_clock::now() > give_up) return screen;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void send_keys(const std::string& keys) { run_output(tmux() + " send-keys -t demo " + keys); }

    std::string alternate_on() { return run_output(tmux() + " display-message -p -t demo '#{alternate_on}'"); }

    void expect_restored() {
        std::string screen = wait_for({"BEFORE-DEMO", "DEMO-EXIT=0", "icrnl ixon icanon echo", "STTY-END"});
        EXPECT_NE(screen.find("DEMO-EXIT=0"), std::string::npos) << screen;
        EXPECT_NE(screen.find("BEFORE-DEMO"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Quelmire terminal demo"), std::string::npos) << screen;
        EXPECT_NE(screen.find("icrnl ixon icanon echo"), std::string::npos) << screen;
        EXPECT_EQ(alternate_on().substr(0, 1), "0");
    }
};

TEST_F(ConsoleDemo, ShowsTextBoxesAndKeysThenRestoresOnQ) {
    start_demo();
    std::string screen = wait_for({"Quelmire terminal demo", "\u2554", "\u2550", "Light Umber", "Row 49"});
    ASSERT_NE(screen.find("Quelmire terminal demo"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\u2554"), std::string::npos) << screen;  // top-left double corner
    EXPECT_NE(screen.find("\u2550"), std::string::npos) << screen;  // double horizontal line
    EXPECT_NE(screen.find("Light Umber"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Row 49"), std::string::npos) << screen;
    EXPECT_EQ(alternate_on().substr(0, 1), "1");

    // A plain key and two special keys: F5 (scan 3Fh) and Ctrl+Left (73h).
    send_keys("z F5 C-Left");
    screen = wait_for({"z", "^_x3F", "^_Cx73"});
    EXPECT_NE(screen.find("z"), std::string::npos) << screen;
    EXPECT_NE(screen.find("^_x3F"), std::string::npos) << screen;
    EXPECT_NE(screen.find("^_Cx73"), std::string::npos) << screen;

    send_keys("q");
    expect_restored();
}

TEST_F(ConsoleDemo, CtrlCQuitsAndRestores) {
    start_demo();
    std::string screen = wait_for({"Quelmire terminal demo"});
    ASSERT_NE(screen.find("Quelmire terminal demo"), std::string::npos) << screen;
    send_keys("C-c");
    expect_restored();
}
