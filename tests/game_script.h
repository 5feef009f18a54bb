#pragma once
// The game program played from a key script on the headless machine, on a
// private copy of the library, and what its screen dumps show.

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

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Copies the library without its caches and written files into dir + "lib/",
// so that runs never share one.
inline std::string copy_library_for_run(const std::string& dir) {
    namespace fs = std::filesystem;
    const std::string lib = dir + "lib/";
    for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        fs::create_directories(lib + name);
        if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
        fs::copy(entry.path(), lib + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    return lib;
}

struct game_run_result {
    int status = -1;     // exit status, 128 + the signal when killed by one; -1 when hung
    std::string screen;  // the whole screen file
    std::string err;     // what the program wrote to its error stream
};

// Runs build/quelmire (or another program of the build) with the arguments
// on the headless machine: the key script, a fixed clock, the library at lib
// and any extra variables (which replace inherited and default ones of the
// same name); gives up (and fails the test) after two minutes.
inline game_run_result run_game_script(const std::string& dir, const std::string& lib, const std::string& script,
                                       const std::vector<std::string>& args = {"-n"},
                                       const std::vector<std::string>& extra_env = {},
                                       const std::string& program_name = "quelmire") {
    const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/" + program_name;
    const std::string keys = dir + "keys.txt";
    const std::string screen = dir + "screen.txt";
    const std::string err = dir + "stderr.txt";
    std::ofstream(keys, std::ios::binary) << script;
    std::remove(screen.c_str());
    std::vector<std::string> vars;
    const auto given = [&extra_env](const char* entry) {
        for (const std::string& v : extra_env) {
            const size_t name = v.find('=');
            if (name != std::string::npos && std::strncmp(entry, v.c_str(), name + 1) == 0) return true;
        }
        return false;
    };
    for (char** e = environ; *e; e++) {
        if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0 && !given(*e))
            vars.emplace_back(*e);
    }
    for (const std::string& v : {std::string("QUELMIRE_MACHINE=headless"), std::string("QUELMIRE_CLOCK=1700000000"),
                                 "QUELMIRE_KEYS=" + keys, "QUELMIRE_SCREEN=" + screen, "Quelmire_PATH=" + lib}) {
        if (!given(v.c_str())) vars.push_back(v);
    }
    for (const std::string& v : extra_env) vars.push_back(v);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(err_fd, 2);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    game_run_result r;
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << program_name << " hung";
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
    r.screen = read_whole_file(screen);
    r.err = read_whole_file(err);
    return r;
}

// The dumps of a screen file, split at their separator lines.
inline std::vector<std::string> screen_dumps(const std::string& screen) {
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

// A test that runs the game: a directory of its own with a fresh library.
class GameScriptTest : public ::testing::Test {
protected:
    std::string dir;
    std::string lib;
    std::vector<std::string> extra_env;  // more variables for the game's environment
    // A run that quits leaves its savefile; with this set every run starts
    // from an empty save directory instead.
    bool fresh_save_dir = true;

    using result = game_run_result;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_temp_dir() + info->test_suite_name() + "-" + info->name() + "/";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        lib = copy_library_for_run(dir);
    }

    // Runs "quelmire -n" (or the given arguments) with the script.
    result run(const std::string& script, const std::vector<std::string>& args = {"-n"}) {
        if (fresh_save_dir) {
            std::filesystem::remove_all(lib + "save");
            std::filesystem::create_directories(lib + "save");
        }
        return run_game_script(dir, lib, script, args, extra_env);
    }

    static std::vector<std::string> dumps(const std::string& screen) { return screen_dumps(screen); }
};

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The screen rows of a dump (up to its "cursor:" line).
inline std::vector<std::string> rows_of(const std::string& dump) {
    std::vector<std::string> rows;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line) && line.rfind("cursor:", 0) != 0) rows.push_back(line);
    return rows;
}

// The top row of a dump (the message line), trailing blanks removed.
inline std::string top_row(const std::string& dump) {
    const std::vector<std::string> rows = rows_of(dump);
    std::string s = rows.empty() ? "" : rows[0];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline char cell(const std::vector<std::string>& rows, int y, int x) {
    if (y < 0 || y >= static_cast<int>(rows.size()) || x < 0 || x >= static_cast<int>(rows[y].size())) return ' ';
    return rows[y][x];
}

// The one '@' of the map (columns 13 on, rows 1 to 22); false when not one.
inline bool find_player(const std::vector<std::string>& rows, int* y, int* x) {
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
inline std::string bottom_row(const std::vector<std::string>& rows) {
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
inline constexpr direction_step keypad_steps[] = {
    {'6', 0, 1, '4'}, {'4', 0, -1, '6'}, {'2', 1, 0, '8'}, {'8', -1, 0, '2'},
    {'3', 1, 1, '7'}, {'1', 1, -1, '9'}, {'9', -1, 1, '1'}, {'7', -1, -1, '3'},
};

// The news screen, a male human rolled and named Bob, the key past the sheet.
inline const std::string bob_creation_keys = " {wait:10}ba\\r{wait:10}Bob\\r{wait:10} ";
