// The game played from a key script on the headless machine: a new
// character in the town, a step there and back, the stairs down, and quitting,
// seen through the screen dumps.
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

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PlayScript : public ::testing::Test {
protected:
    std::string dir;
    std::string lib;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_temp_dir() + info->name() + "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        lib = dir + "lib/";
        // The library without its caches and written files, so runs never share one.
        for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            fs::create_directories(lib + name);
            if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
            fs::copy(entry.path(), lib + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }

    struct result {
        int status = -1;
        std::string screen;
        std::string err;
    };

    // Runs "quelmire -n" with the script and a fixed clock, from an empty
    // save directory (a run that quits leaves its savefile).
    result run(const std::string& script) {
        fs::remove_all(lib + "save");
        fs::create_directories(lib + "save");
        const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/quelmire";
        const std::string keys = dir + "keys.txt";
        const std::string screen = dir + "screen.txt";
        const std::string err = dir + "stderr.txt";
        std::ofstream(keys, std::ios::binary) << script;
        std::remove(screen.c_str());
        std::vector<std::string> vars;
        for (char** e = environ; *e; e++) {
            if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0)
                vars.emplace_back(*e);
        }
        vars.push_back("QUELMIRE_MACHINE=headless");
        vars.push_back("QUELMIRE_CLOCK=1700000000");
        vars.push_back("QUELMIRE_KEYS=" + keys);
        vars.push_back("QUELMIRE_SCREEN=" + screen);
        vars.push_back("Quelmire_PATH=" + lib);
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "-n";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};

        const pid_t pid = fork();
        if (pid == 0) {
            const int null_fd = open("/dev/null", O_RDWR);
            const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(err_fd, 2);
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        result r;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "quelmire hung";
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.screen = read_all(screen);
        r.err = read_all(err);
        return r;
    }

    // The dumps of a run, split at their separator lines.
    static std::vector<std::string> dumps(const std::string& screen) {
        std::vector<std::string> out(1);
        std::istringstream in(screen);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("--------------------", 0) == 0) {
                out.emplace_back();
                continue;
            }
            out.back() += line + "\n";
        }
        if (out.back().empty()) out.pop_back();
        return out;
    }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> rows_of(const std::string& dump) {
    std::vector<std::string> rows;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line) && line.rfind("cursor:", 0) != 0) rows.push_back(line);
    return rows;
}

char cell(const std::vector<std::string>& rows, int y, int x) {
    if (y < 0 || y >= static_cast<int>(rows.size()) || x < 0 || x >= static_cast<int>(rows[y].size())) return ' ';
    return rows[y][x];
}

// The one '@' of the map (columns 13 on, rows 1 to 22); false when not one.
bool find_player(const std::vector<std::string>& rows, int* y, int* x) {
    int found = 0;
    for (int r = 1; r < 23 && r < static_cast<int>(rows.size()); r++)
        for (int c = 13; c < static_cast<int>(rows[r].size()); c++)
            if (rows[r][c] == '@') {
                *y = r;
                *x = c;
                found++;
            }
    return found == 1;
}

// The last non-empty row of the screen.
std::string bottom_row(const std::vector<std::string>& rows) {
    for (int r = static_cast<int>(rows.size()) - 1; r >= 0; r--)
        if (rows[r].find_first_not_of(' ') != std::string::npos) return rows[r];
    return "";
}

// Keypad directions and their steps.
struct direction_step {
    char key;
    int dy, dx;
    char back;
};
constexpr direction_step directions[] = {
    {'6', 0, 1, '4'}, {'4', 0, -1, '6'}, {'2', 1, 0, '8'}, {'8', -1, 0, '2'},
    {'3', 1, 1, '7'}, {'1', 1, -1, '9'}, {'9', -1, 1, '1'}, {'7', -1, -1, '3'},
};

// The news screen, a male human rolled and named Bob, the key past the sheet.
const std::string creation = " {wait:10}ba\\r{wait:10}Bob\\r{wait:10} ";

}  // namespace

TEST_F(PlayScript, FromTheTownDownTheStairs) {
    // A first run shows the town and where a step can go.
    const result look = run(creation + "{dump}\\e^X");
    ASSERT_EQ(look.status, 0) << look.err;
    const std::vector<std::string> first = dumps(look.screen);
    ASSERT_GE(first.size(), 1u) << look.screen;
    const std::vector<std::string> town = rows_of(first[0]);
    EXPECT_TRUE(has(bottom_row(town), "Town")) << first[0];
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(town, &py, &px)) << first[0];
    const direction_step* step = nullptr;
    for (const direction_step& d : directions)
        if (cell(town, py + d.dy, px + d.dx) == '.') {
            step = &d;
            break;
        }
    ASSERT_NE(step, nullptr) << "no free floor next to the player\n" << first[0];

    const std::string script = creation + "{dump}\\e;" + step->key + "{dump}\\e;" + step->back + "{dump}\\e>\\e{dump}^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 4u) << r.screen;

    const std::vector<std::string> before = rows_of(d[0]);
    EXPECT_EQ(before, town) << "the same clock gives the same town";
    const std::vector<std::string> moved = rows_of(d[1]);
    int my = 0, mx = 0;
    ASSERT_TRUE(find_player(moved, &my, &mx)) << d[1];
    EXPECT_EQ(my, py + step->dy) << d[1];
    EXPECT_EQ(mx, px + step->dx) << d[1];
    EXPECT_EQ(cell(moved, py, px), '>') << "the town's staircase where the player stood\n" << d[1];
    EXPECT_TRUE(has(bottom_row(moved), "Town"));

    const std::vector<std::string> back = rows_of(d[2]);
    int by = 0, bx = 0;
    ASSERT_TRUE(find_player(back, &by, &bx)) << d[2];
    EXPECT_EQ(by, py);
    EXPECT_EQ(bx, px);

    const std::vector<std::string> below = rows_of(d[3]);
    EXPECT_TRUE(has(bottom_row(below), "Lev 1")) << d[3];
    EXPECT_FALSE(has(bottom_row(below), "Town"));
    int ly = 0, lx = 0;
    EXPECT_TRUE(find_player(below, &ly, &lx)) << d[3];

    const result again = run(script);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.screen, r.screen) << "two runs give the same screens";
}

TEST_F(PlayScript, AnUnknownKeyThenTildeOpensTheHelp) {
    const result r = run(creation + "\\ex{dump}~{dump}\\e\\e{dump}^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_TRUE(has(rows_of(d[0])[0], "Type '?' for help, or '~' to review commands.")) << d[0];
    EXPECT_TRUE(has(d[1], "Help file")) << d[1];
    EXPECT_FALSE(has(d[1], "Town")) << "a full-screen help page";
    EXPECT_TRUE(has(bottom_row(rows_of(d[2])), "Town")) << "back on the map\n" << d[2];
}
