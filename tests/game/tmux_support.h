#pragma once
// The game in a real terminal: a detached tmux session of 80 x 50 running a
// fresh copy of lib/, polled through capture-pane.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_script.h"
#include "test_support.h"

namespace tmux_support {

namespace fs = std::filesystem;

inline std::string run_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class tmux_game_test : public ::testing::Test {
protected:
    std::string socket_name;
    std::string dir;

    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        socket_name = std::string("quelmire-") + info->name() + "-" + std::to_string(getpid());
        dir = test_temp_dir() + "tmux-" + info->name() + "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        copy_library_for_run(dir);
    }
    void TearDown() override {
        if (socket_name.empty()) return;
        std::string socket_path = run_output(tmux() + " display-message -p '#{socket_path}' 2>/dev/null");
        run_output(tmux() + " kill-server 2>/dev/null");
        while (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
        if (!socket_path.empty()) unlink(socket_path.c_str());
    }

    std::string tmux() const { return "LC_ALL=C.UTF-8 tmux -u -L " + socket_name; }

    // Runs `quelmire -n` in the session's shell, which outlives a Ctrl-C
    // (a handler, reset for the game by exec); its process id goes to
    // dir + "pid", then "GAME-EXIT=<status>" and the shell's commands after.
    void start_game(const std::string& after = "") {
        const std::string script = dir + "run.sh";
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "trap : INT QUIT\n"
                     "sh -c 'echo $$ > \"%spid\"; exec env -u QUELMIRE_MACHINE -u QUELMIRE_KEYS LC_ALL=C.UTF-8 "
                     "Quelmire_PATH=\"%slib/\" \"%s/quelmire\" -n'\n"
                     "echo \"GAME-EXIT=$?\"\n%s\nsleep 60\n",
                     dir.c_str(), dir.c_str(), QUELMIRE_BINARY_DIR, after.c_str());
        std::fclose(f);
        const std::string cmd = tmux() + " -f /dev/null new-session -d -x 80 -y 50 -s play 'sh " + script + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // From the start-up picture through creation into the town, as the
    // character name; false (with the failure added) when a screen never came.
    bool enter_town(const std::string& name) {
        const std::pair<const char*, std::string> steps[] = {
            {"[Press any key to continue]", "Space"},
            {"Choose a gender", "b a"},
            {"Return to accept", "Enter"},
            // The prompt flushes typed-ahead keys, so the name waits for it.
            {"Enter a name for your character", "'" + name + "' Enter"},
            {"any other key to continue", "Space"},
        };
        for (const auto& s : steps) {
            const std::string screen = wait_for({s.first});
            if (screen.find(s.first) == std::string::npos) {
                ADD_FAILURE() << "never shown: " << s.first << "\n" << screen;
                return false;
            }
            send_keys(s.second);
        }
        const std::string screen = wait_for({"Town"});
        if (screen.find("Town") != std::string::npos) return true;
        ADD_FAILURE() << "no town\n" << screen;
        return false;
    }

    std::string capture() { return run_output(tmux() + " capture-pane -p -t play"); }
    void send_keys(const std::string& keys) { run_output(tmux() + " send-keys -t play " + keys); }
    // Escape on its own, so that the terminal does not read it as the start
    // of a longer key sequence, then the keys.
    void escape_then(const std::string& keys) {
        send_keys("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (!keys.empty()) send_keys(keys);
    }

    // Polls until the pane shows every text (or a generous time passes).
    std::string wait_for(std::initializer_list<std::string> texts) {
        std::string screen;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (;;) {
            screen = capture();
            bool all = true;
            for (const std::string& t : texts) all = all && screen.find(t) != std::string::npos;
            if (all || std::chrono::steady_clock::now() > give_up) return screen;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Polls until the player's '@' stands at (y, x).
    bool wait_for_player_at(int y, int x) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        for (;;) {
            int py = -1, px = -1;
            if (find_player(rows(capture()), &py, &px) && py == y && px == x) return true;
            if (std::chrono::steady_clock::now() > give_up) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    static std::vector<std::string> rows(const std::string& screen) {
        std::vector<std::string> out;
        std::istringstream in(screen);
        std::string line;
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }
    static bool find_player(const std::vector<std::string>& r, int* y, int* x) {
        int found = 0;
        for (int row = 1; row < 23 && row < static_cast<int>(r.size()); row++)
            for (int col = 13; col < static_cast<int>(r[row].size()); col++)
                if (r[row][col] == '@') {
                    *y = row;
                    *x = col;
                    found++;
                }
        return found == 1;
    }
};

}  // namespace tmux_support
