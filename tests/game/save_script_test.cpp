// Saving and loading end to end on the headless machine: a new character
// saved with Ctrl-S, found again by the next start, listed in the menu; and
// a terminal that goes away in play or in the menu.
#include <gtest/gtest.h>

#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

class SaveScript : public ::testing::Test {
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

    // Runs quelmire (with -n when asked) with the script and a fixed clock;
    // the save directory carries over from run to run.
    result run(const std::string& script, bool new_character, bool colors = false) {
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
        if (colors) vars.push_back("QUELMIRE_SCREEN_ATTRS=1");
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "-n";
        char* argv[] = {arg0.data(), new_character ? arg1.data() : nullptr, nullptr};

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

// The rows of the map and the side panel.
std::vector<std::string> map_and_panel(const std::string& dump) {
    const std::vector<std::string> rows = rows_of(dump);
    return std::vector<std::string>(rows.begin() + 1, rows.begin() + std::min<size_t>(rows.size(), 23));
}

std::vector<std::string> files_in(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The news screen, a male human rolled and named Bob, the key past the sheet.
const std::string creation = " {wait:10}ba\\r{wait:10}Bob\\r{wait:10} ";

}  // namespace

TEST_F(SaveScript, ASavedCharacterIsFoundAgainWithItsLevel) {
    const result first = run(creation + "\\e;6\\e;2\\e;4{dump}^S{wait:10}{dump}^X", true);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> d = dumps(first.screen);
    ASSERT_GE(d.size(), 2u) << first.screen;
    // The two messages share the message line.
    const std::string line = rows_of(d[1])[0];
    EXPECT_EQ(line.rfind("Saving game...", 0), 0u) << d[1];
    EXPECT_NE(line.find("done.", 14), std::string::npos) << d[1];
    EXPECT_EQ(files_in(lib + "save"), (std::vector<std::string>{"Bob", "global.svg"}));
    EXPECT_EQ(read_all(lib + "save/global.svg"), "1Bob@Bob, the Human is alive\n");

    // No -n: the list's first living character loads without the menu.
    const result second = run(" {wait:10}{dump} {wait:10}{dump}^X", false);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<std::string> e = dumps(second.screen);
    ASSERT_GE(e.size(), 2u) << second.screen;
    EXPECT_TRUE(has(e[0], "['Q' to quit, 'C' to play another character, or any other key to continue]")) << e[0];
    EXPECT_TRUE(has(e[0], "Bob")) << e[0];
    EXPECT_EQ(map_and_panel(e[1]), map_and_panel(d[0])) << e[1] << "\nbefore saving:\n" << d[0];

    // 'C' at the sheet opens the menu, which lists the character as alive.
    const result menu = run(" {wait:10}C{wait:10}{dump}\\e", false, true);
    const std::vector<std::string> m = dumps(menu.screen);
    ASSERT_GE(m.size(), 1u) << menu.screen;
    const std::vector<std::string> rows = rows_of(m[0]);
    // The text rows, then as many rows of colour letters.
    const size_t text_rows = rows.size() / 2;
    ASSERT_GT(text_rows, 6u) << m[0];
    EXPECT_TRUE(has(rows[6], "c) Bob")) << m[0];
    EXPECT_TRUE(has(rows[4], "Bob, the Human is alive")) << m[0];
    // Light green ('G') under the description.
    const std::string& colours = rows[text_rows + 4];
    const size_t at = rows[4].find("Bob");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(colours.substr(at, 3), "GGG") << colours;
    EXPECT_EQ(files_in(lib + "save"), (std::vector<std::string>{"Bob", "global.svg"}));
}

TEST_F(SaveScript, AHangUpSavesDuringPlayButNotInTheMenu) {
    const result played = run(creation + "\\e;6{hangup}", true);
    EXPECT_TRUE(has(played.err, "The terminal has gone away.")) << played.err;
    EXPECT_EQ(files_in(lib + "save"), (std::vector<std::string>{"Bob", "global.svg"}));
    const result again = run(" {wait:10}{dump} {wait:10}{dump}^X", false);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(has(again.screen, "['Q' to quit, 'C' to play another character")) << again.screen;

    fs::remove_all(lib + "save");
    fs::create_directories(lib + "save");
    // No savefile: start-up ends in the menu, where the terminal goes away.
    const result menu = run(" {wait:10}{dump}{hangup}", false);
    EXPECT_TRUE(has(menu.screen, "New Character")) << menu.screen;
    EXPECT_TRUE(has(menu.err, "The terminal has gone away.")) << menu.err;
    EXPECT_TRUE(files_in(lib + "save").empty());
}
