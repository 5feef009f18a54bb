// The game in a real terminal (a detached tmux session): a new character,
// a step in the town and back, the stairs down to "Lev 1", and Ctrl-X.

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

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string run_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class PlayTmux : public ::testing::Test {
protected:
    std::string socket_name;
    std::string dir;

    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
        socket_name = "quelmire-play-" + std::to_string(getpid());
        dir = test_temp_dir() + "play-tmux/";
        fs::remove_all(dir);
        fs::create_directories(dir + "lib");
        for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            fs::create_directories(dir + "lib/" + name);
            if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
            fs::copy(entry.path(), dir + "lib/" + name,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
    void TearDown() override {
        if (socket_name.empty()) return;
        std::string socket_path = run_output(tmux() + " display-message -p '#{socket_path}' 2>/dev/null");
        run_output(tmux() + " kill-server 2>/dev/null");
        while (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
        if (!socket_path.empty()) unlink(socket_path.c_str());
    }

    std::string tmux() const { return "LC_ALL=C.UTF-8 tmux -u -L " + socket_name; }

    void start_game() {
        const std::string script = dir + "run.sh";
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f,
                     "env -u QUELMIRE_MACHINE -u QUELMIRE_KEYS LC_ALL=C.UTF-8 Quelmire_PATH='%slib/' '%s/quelmire' -n\n"
                     "echo \"GAME-EXIT=$?\"\nsleep 60\n",
                     dir.c_str(), QUELMIRE_BINARY_DIR);
        std::fclose(f);
        const std::string cmd = tmux() + " -f /dev/null new-session -d -x 80 -y 50 -s play 'sh " + script + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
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
    const struct {
        const char* key;
        int dy, dx;
        const char* back;
    } steps[] = {{"6", 0, 1, "4"}, {"4", 0, -1, "6"}, {"2", 1, 0, "8"}, {"8", -1, 0, "2"}};
    bool stepped = false;
    for (const auto& s : steps) {
        const int y = py + s.dy, x = px + s.dx;
        if (y < 0 || y >= static_cast<int>(town.size()) || x >= static_cast<int>(town[y].size()) || town[y][x] != '.')
            continue;
        escape_then(std::string("'\\;' ") + s.key);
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
    for (int i = 0; i < 4 && screen.find("GAME-EXIT=0") == std::string::npos; i++) {
        send_keys("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screen = capture();
    }
    screen = wait_for({"GAME-EXIT=0"});
    EXPECT_NE(screen.find("GAME-EXIT=0"), std::string::npos) << screen;
}
