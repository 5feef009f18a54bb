// Looking, targeting and locating in the town, played from a key script on
// the headless machine and seen through screen dumps.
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

class LookPlay : public ::testing::Test {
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

std::string top_row(const std::string& dump) {
    std::istringstream in(dump);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The news screen, a male human rolled and named Bob, the key past the sheet.
const std::string creation = " {wait:10}ba\\r{wait:10}Bob\\r{wait:10} ";

}  // namespace

TEST_F(LookPlay, LookTargetAndLocateInTheTown) {
    // 'l' and a dump, Escape; '*' and Escape; 'L' and a dump, a step east and
    // a dump, Escape; then quit.
    const std::string script = creation + "\\el{dump}\\e{dump}\\e*\\e{dump}\\eL{dump}6{dump}\\e{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 6u) << r.screen;
    // The look names what the nearest interesting grid holds, with the keys of the mode.
    const std::string look = top_row(d[0]);
    EXPECT_EQ(look.rfind("You see ", 0), 0u) << d[0];
    EXPECT_TRUE(has(look, ",?,<dir>]")) << d[0];
    // Leaving clears the top line.
    EXPECT_EQ(top_row(d[1]), "") << d[1];
    EXPECT_TRUE(has(top_row(d[2]), "Target Aborted.")) << d[2];
    // Locate: the player's own sector, then a sector east of it (when the
    // town is wider than one panel) or still the own one.
    EXPECT_TRUE(has(top_row(d[3]), "which is your sector.  Direction?")) << d[3];
    const std::string east = top_row(d[4]);
    EXPECT_TRUE(has(east, "which is East of your sector.  Direction?") || has(east, "which is your sector.")) << d[4];
    EXPECT_EQ(top_row(d[5]), "") << d[5];
    // Two runs give the same screens.
    EXPECT_EQ(run(script).screen, r.screen);
}

TEST_F(LookPlay, FireThrowAndLightInTheTown) {
    // 'f' without a launcher; 'v' a ration eastwards; the pack; wielding a
    // torch and '(' on it twice.
    const std::string script = creation + "\\ef{dump}\\e\\eva6{dump}\\e\\ei{dump}\\e\\ewb\\e\\e(f{dump}\\e\\e(f{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 5u) << r.screen;
    EXPECT_EQ(top_row(d[0]), "You have no missile launcher equipped.") << d[0];
    EXPECT_TRUE(has(top_row(d[1]), "Trail Ration")) << d[1];
    EXPECT_TRUE(has(d[2], "a) 2 Trail Rations")) << d[2];
    EXPECT_TRUE(has(top_row(d[3]), "You douse your Wooden Torch")) << d[3];
    EXPECT_TRUE(has(top_row(d[4]), "You light your Wooden Torch")) << d[4];
    EXPECT_EQ(run(script).screen, r.screen);
}

TEST_F(LookPlay, IdentifyASymbol) {
    // '/' and 'm': the description on the top row; no mold is known yet, so
    // the command ends there. Then the help window and Escape.
    const std::string script = creation + "\\e/m{dump}\\e/\\r{dump}\\e{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_EQ(top_row(d[0]), "m - Mold.") << d[0];
    EXPECT_TRUE(has(d[1], "Control-K for the killed monster list")) << d[1];
    EXPECT_FALSE(has(d[2], "Control-K")) << d[2];
}
