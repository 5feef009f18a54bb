// Walking, dropping, picking up, running and resting in the town, played
// from a key script on the headless machine and seen through screen dumps.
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

class MovementPlay : public ::testing::Test {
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

    // Runs "quelmire -n" with the script and a fixed clock.
    result run(const std::string& script) {
        // Every run makes a new character; a run that quits leaves its savefile.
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


// A straight line from (y, x) whose first four grids and the grids beside
// them are free floor in the dump.
const direction_step* free_run_line(const std::vector<std::string>& rows, int y, int x) {
    for (const direction_step& d : directions) {
        if (d.dy != 0 && d.dx != 0) continue;
        bool free = true;
        for (int k = 1; k <= 4 && free; k++) {
            const int ly = y + k * d.dy, lx = x + k * d.dx;
            free = cell(rows, ly, lx) == '.' && cell(rows, ly + d.dx, lx + d.dy) == '.' &&
                   cell(rows, ly - d.dx, lx - d.dy) == '.';
        }
        if (free && cell(rows, y + d.dx, x + d.dy) == '.' && cell(rows, y - d.dx, x - d.dy) == '.') return &d;
    }
    return nullptr;
}

}  // namespace

TEST_F(MovementPlay, DropSeePickUpRunAndRestInTheTown) {
    const result look = run(creation + "{dump}\\e^X");
    ASSERT_EQ(look.status, 0) << look.err;
    const std::vector<std::string> first = dumps(look.screen);
    ASSERT_GE(first.size(), 1u) << look.screen;
    const std::vector<std::string> town = rows_of(first[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(town, &py, &px)) << first[0];
    // A free grid to step onto, from which a free line leads on.
    const direction_step* step = nullptr;
    const direction_step* line = nullptr;
    for (const direction_step& d : directions) {
        if (cell(town, py + d.dy, px + d.dx) != '.') continue;
        line = free_run_line(town, py + d.dy, px + d.dx);
        if (line) {
            step = &d;
            break;
        }
    }
    ASSERT_NE(step, nullptr) << "no free floor with a free line beyond it\n" << first[0];
    const int sy = py + step->dy, sx = px + step->dx;

    const std::string run_key = std::string("{S-KP") + line->key + "}";
    const std::string script = creation + "{dump}\\e;" + step->key + "da\\r;" + step->back + ";" + step->key +
                               "{dump}\\eg{dump}\\e" + run_key + "{dump}\\eR5000\\r{wait:20}z{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 5u) << r.screen;

    // Back on the dropped object: the message line names it.
    const std::vector<std::string> seen = rows_of(d[1]);
    int y = 0, x = 0;
    ASSERT_TRUE(find_player(seen, &y, &x)) << d[1];
    EXPECT_EQ(y, sy) << d[1];
    EXPECT_EQ(x, sx) << d[1];
    const std::string see_line = seen[0];
    ASSERT_TRUE(has(see_line, "You see ")) << d[1];
    const size_t name_at = see_line.find("You see ") + 8;
    const size_t name_end = see_line.find('.', name_at);
    ASSERT_NE(name_end, std::string::npos) << see_line;
    std::string name = see_line.substr(name_at, name_end - name_at);
    // "a Ration" becomes "Ration": the pack names its count its own way.
    if (name.rfind("a ", 0) == 0) name = name.substr(2);
    if (name.rfind("an ", 0) == 0) name = name.substr(3);

    // 'g' takes it back into the pack, with its slot label.
    const std::string have_line = rows_of(d[2])[0];
    EXPECT_TRUE(has(have_line, "You have ")) << d[2];
    EXPECT_TRUE(has(have_line, name)) << d[2];
    EXPECT_TRUE(has(have_line, "(a).")) << d[2];

    // One Shift-direction key runs more than one grid along the line.
    const std::vector<std::string> ran = rows_of(d[3]);
    ASSERT_TRUE(find_player(ran, &y, &x)) << d[3];
    const int along = line->dy ? (y - sy) * line->dy : (x - sx) * line->dx;
    EXPECT_GT(along, 1) << d[3];
    EXPECT_EQ(line->dy ? x : y, line->dy ? sx : sy) << d[3];

    // A key while the rest polls cancels it.
    EXPECT_TRUE(has(rows_of(d[4])[0], "Cancelled.")) << d[4];
}
