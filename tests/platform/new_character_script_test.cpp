// The program itself on the headless machine: a new character made from a
// key script, seen through the screen dumps.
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

// Starts the built game as a child process, feeds it a key script and checks the text it writes to
// its screen file. The fixture gives a test its own directory with a private copy of the library,
// and that has to exist before the game is run. A run returns the exit status, the screen text and
// the error output, and the screen text is then cut into dumps that the tests index in script
// order. The clock is fixed and inherited game settings are dropped, so the same script can be
// expected to give the same screens.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class NewCharacterScript : public ::testing::Test {
protected:
    std::string dir;
    std::string lib;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_temp_dir() + info->name() + "/";
        // The directory is named after the test, so files left by an earlier run of the same test
        // are deleted first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        lib = dir + "lib/";
        // The library without its caches and written files, so runs never share one.
        for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            // The directory is made before the skip below, so the five skipped names still exist
            // in the copy, but empty.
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
        // A test may run the game twice. Without this, a second run that wrote nothing would be
        // judged by the first run's dumps.
        std::remove(screen.c_str());
        std::vector<std::string> vars;
        for (char** e = environ; *e; e++) {
            // Settings inherited from the caller's shell are left out, so the values pushed below
            // are the ones in force. The counts 9 and 14 are the lengths of the two prefixes and
            // must change with them.
            if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0)
                vars.emplace_back(*e);
        }
        vars.push_back("QUELMIRE_MACHINE=headless");
        vars.push_back("QUELMIRE_CLOCK=1700000000");
        vars.push_back("QUELMIRE_KEYS=" + keys);
        vars.push_back("QUELMIRE_SCREEN=" + screen);
        vars.push_back("Quelmire_PATH=" + lib);
        std::vector<char*> envp;
        // The pointers refer to the strings inside vars, so vars must not grow or change from here
        // until execve has used them.
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "-n";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};

        // Strings and arrays are built before the fork, which leaves the child with nothing but
        // system calls to make before execve.
        const pid_t pid = fork();
        if (pid == 0) {
            const int null_fd = open("/dev/null", O_RDWR);
            const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(err_fd, 2);
            execve(program.c_str(), argv, envp.data());
            // Reached only when execve fails. _exit ends the child without running the test
            // program's exit handlers or flushing its copied buffers, and the parent sees status
            // 127.
            _exit(127);
        }
        result r;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop can poll every 2
        // ms and stop after 120 seconds.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid, SIGKILL);
                // The killed child must still be waited for, or it would stay as a zombie. The
                // result goes back with status -1 and no text.
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "quelmire hung";
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A child ended by a signal has no exit code and keeps the -1, which fails the tests'
        // check for 0.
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
        // A separator opens a new entry even at the end of the text: A, rule, B, rule gives three
        // entries, and the empty third is dropped here. An empty screen gives an empty list.
        if (out.back().empty()) out.pop_back();
        return out;
    }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(NewCharacterScript, ManualRollingAndNaming) {
    // The doubled backslash puts a backslash and an r in the key file, not a carriage return. The
    // keys b and a choose Male and Human, which the second dump must show.
    const std::string script = " {wait:10}{dump}ba{wait:10}{dump}\\r{wait:10}Ann Marie Smith\\r{wait:10}{dump} ^X";
    const result first = run(script);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> d = dumps(first.screen);
    ASSERT_GE(d.size(), 3u) << first.screen;
    EXPECT_TRUE(has(d[0], "Create a Quelmire Character")) << d[0];
    EXPECT_TRUE(has(d[0], "a) Female"));
    EXPECT_TRUE(has(d[0], "b) Male"));
    EXPECT_TRUE(has(d[0], "a-b) Choose a gender  *) Choose at random"));
    EXPECT_TRUE(has(d[1], "Male")) << d[1];
    EXPECT_TRUE(has(d[1], "Human"));
    for (const char* label : {"STR: ", "INT: ", "WIS: ", "DEX: ", "CON: ", "CHR: "}) EXPECT_TRUE(has(d[1], label)) << label;
    EXPECT_TRUE(has(d[1], "['r' to reroll, 'S' to restart, or Return to accept]"));
    EXPECT_TRUE(has(d[2], "Ann Marie Smith")) << d[2];
    EXPECT_TRUE(has(d[2], "['Q' to quit, 'S' to start over, or any other key to continue]"));

    // The first run left its savefile: the second starts from the same empty save directory.
    fs::remove_all(lib + "save");
    fs::create_directories(lib + "save");
    const result second = run(script);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.screen, first.screen);
}

TEST_F(NewCharacterScript, AutorollerFromTheBirthOptions) {
    const std::string script =
        " =222222y\\e{wait:10}{dump}ba17\\r17\\r\\e\\e\\e\\e{wait:10}{dump}y{wait:600000}{dump}\\r{wait:10}Bo\\r ^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_TRUE(has(d[0], "-Using the autoroller.")) << d[0];
    // The same odds that birth_test.cpp expects for a Human with minimums 17, 17, 3, 3, 3, 3. The
    // four Escapes in the script leave the last four stats at 3.
    EXPECT_TRUE(has(d[1], "Approximately one out of every 5863 adventurers will meet your criteria.")) << d[1];
    EXPECT_TRUE(has(d[2], "STR:        17")) << d[2];
    EXPECT_TRUE(has(d[2], "INT:        17"));
}
