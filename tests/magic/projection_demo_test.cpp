// The projection demo run end to end on the headless machine: a picture, a
// key script, options, and the screens it dumps.

#include <gtest/gtest.h>

#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct demo_run {
    int status = -1;
    std::vector<std::vector<std::string>> screens;  // one per dump, 50 rows each
    std::string err;
};

class ProjectionDemo : public ::testing::Test {
protected:
    static inline std::string dir;

    static void SetUpTestSuite() {
        dir = test_temp_dir() + "projection-demo/";
        fs::remove_all(dir);
        const fs::path source = fs::path(QUELMIRE_SOURCE_DIR) / "lib";
        for (const auto& entry : fs::directory_iterator(source)) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            fs::create_directories(dir + "lib/" + name);
            if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
            fs::copy(entry.path(), dir + "lib/" + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }

    static demo_run run(const std::vector<std::string>& picture, const std::string& keys,
                        const std::vector<std::string>& options) {
        const std::string pic_path = dir + "picture.txt", key_path = dir + "keys.txt";
        const std::string screen_path = dir + "screen.txt", err_path = dir + "stderr.txt";
        {
            std::ofstream pic(pic_path);
            for (const std::string& row : picture) pic << row << "\n";
            std::ofstream(key_path) << keys;
        }
        std::remove(screen_path.c_str());
        std::vector<std::string> vars;
        for (char** e = environ; *e; e++)
            if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0) vars.emplace_back(*e);
        vars.push_back("QUELMIRE_MACHINE=headless");
        vars.push_back("QUELMIRE_KEYS=" + key_path);
        vars.push_back("QUELMIRE_SCREEN=" + screen_path);
        vars.push_back("QUELMIRE_CLOCK=1000000000");
        vars.push_back("Quelmire_PATH=" + dir + "lib");
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = std::string(QUELMIRE_BINARY_DIR) + "/projection_demo";
        std::vector<std::string> args = options;
        std::vector<char*> argv = {program.data(), const_cast<char*>(pic_path.c_str())};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        demo_run r;
        const pid_t pid = fork();
        if (pid == 0) {
            const int null_fd = open("/dev/null", O_RDWR);
            const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(err_fd, 2);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "projection_demo hung";
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        std::ifstream in(screen_path);
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("cursor:", 0) == 0) continue;
            if (line == std::string(80, '-')) {
                r.screens.push_back(rows);
                rows.clear();
                continue;
            }
            rows.push_back(line);
        }
        std::ifstream err(err_path);
        std::stringstream s;
        s << err.rdbuf();
        r.err = s.str();
        return r;
    }

    // The character at (row, col) of a dumped screen, ' ' past a row's end.
    static char at(const std::vector<std::string>& screen, int row, int col) {
        if (row >= static_cast<int>(screen.size())) return ' ';
        const std::string& s = screen[row];
        return col < static_cast<int>(s.size()) ? s[col] : ' ';
    }
};

std::vector<std::string> lit_room_with_monster() {
    return {
        "###########################",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,@,,,,,,,,,k,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "###########################",
    };
}

TEST_F(ProjectionDemo, AKeptFireBallAroundTheMonster) {
    const auto started = std::chrono::steady_clock::now();
    for (const char* delay : {"0", "10"}) {
        SCOPED_TRACE(delay);
        const demo_run r = run(lit_room_with_monster(), "Ko6{dump}", {"--kind", "10", "--delay", delay});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.screens.size(), 1u);
        const std::vector<std::string>& s = r.screens[0];
        int stars = 0;
        for (int row = 1; row <= 9; row++)
            for (int col = 13; col < 13 + 27; col++) stars += at(s, row, col) == '*';
        EXPECT_EQ(stars, 21);
        EXPECT_EQ(at(s, 1 + 4, 13 + 14), '*') << "centred on the monster";
        EXPECT_EQ(at(s, 1 + 4, 13 + 16), '*');
        EXPECT_NE(at(s, 1 + 4, 13 + 17), '*');
        // Delay 0 still holds the bolt 10 ms on the creature it stops at.
        const std::string waited = std::string(delay) == "0" ? "waited 10 ms" : "waited 1060 ms";
        EXPECT_EQ(s[47], "noticed 1 grids 21 " + waited);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

}  // namespace
