// The object commands played end to end: the program on the headless machine
// makes a character, walks into the town and uses its kit, seen through the
// screen dumps.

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

// The POSIX environment array, which a program has to declare for itself. run() copies it entry by
// entry for the child, leaving out the game's own variables.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so a program
// that wrote no screen shows up as a run without dumps.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets a fresh library tree of its own under the temporary directory. run() starts the
// real program on that tree with a key script and hands back its exit status, error output and
// screen dumps, so tests only compare text.
class ObjectCommandsPlay : public ::testing::Test {
protected:
    std::string dir;
    std::string lib;

    void SetUp() override {
        dir = test_temp_dir() + "object-commands-play/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        lib = dir + "lib/";
        for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            fs::create_directories(lib + name);
            // These five directories are created but stay empty, so nothing the source tree holds
            // in them can reach a run.
            if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
            fs::copy(entry.path(), lib + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }

    // The status stays -1 when the program was killed or ended by a signal, so a check for 0 fails
    // in those cases too.
    struct result {
        int status = -1;
        std::vector<std::string> dumps;
        std::string err;
    };

    result run(const std::string& script) {
        const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/quelmire";
        const std::string keys = dir + "keys.txt";
        const std::string screen = dir + "screen.txt";
        const std::string err = dir + "stderr.txt";
        std::ofstream(keys, std::ios::binary) << script;
        // Dumps left by an earlier run must not be taken for this one's.
        std::remove(screen.c_str());
        std::vector<std::string> vars;
        for (char** e = environ; *e; e++) {
            // The lengths 9 and 14 cover the two prefixes exactly. An inherited setting that
            // stayed in would stand beside the one added below under the same name, and the child
            // might read the wrong one.
            if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0)
                vars.emplace_back(*e);
        }
        vars.push_back("QUELMIRE_MACHINE=headless");
        vars.push_back("QUELMIRE_CLOCK=1700000000");
        vars.push_back("QUELMIRE_KEYS=" + keys);
        vars.push_back("QUELMIRE_SCREEN=" + screen);
        vars.push_back("Quelmire_PATH=" + lib);
        std::vector<char*> envp;
        // Pointers are taken only once the list is complete, since a further push_back could move
        // the strings. The closing null is how execve finds the end.
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "-n";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};

        // All strings and arrays are built before the fork, so the child only opens files,
        // redirects and executes. If execve fails it leaves through _exit, which skips the test
        // program's exit handlers and buffered output, and 127 arrives as the status.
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
        // With WNOHANG, waitpid gives 0 while the child still runs, so this polls every 2 ms for
        // up to 120 seconds. After the kill a blocking wait collects the child, so no zombie is
        // left behind.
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
        r.err = read_file(err);
        std::istringstream in(read_file(screen));
        std::string line;
        // A dump is open before the first line is read, and each dashed line closes it and opens
        // the next. Text A, dashes, text B, dashes thus gives A, B and an empty third, which is
        // dropped after the loop.
        r.dumps.emplace_back();
        while (std::getline(in, line)) {
            if (line.rfind("--------------------", 0) == 0) {
                r.dumps.emplace_back();
                continue;
            }
            r.dumps.back() += line + "\n";
        }
        if (r.dumps.back().empty()) r.dumps.pop_back();
        return r;
    }
};

// Without a line break find gives npos, and substr then returns the whole dump.
std::string first_row(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

TEST_F(ObjectCommandsPlay, TheKitInTheTown) {
    // A new male human named Bob; then each command after an Escape.
    const std::string script =
        " {wait:10}ba{wait:10}\\r{wait:10}Bob\\r{wait:10} {wait:10}"
        "\\ei{wait:10}{dump}"           // 0: the inventory screen
        "w{wait:10}{dump}"              // 1: its key runs the wield prompt on the shown list
        "b{wait:10}{dump}"              // 2: the torch is wielded
        "\\ee{wait:10}{dump}"           // 3: the equipment screen
        "\\e\\e\\{a @d1\\r{wait:10}"    // inscribe the rations
        "\\ed1\\r{wait:10}{dump}"       // 4: drop one by its tag
        "\\eka\\r{wait:10}{dump}"       // 5: the destroy question
        "y{wait:10}{dump}"              // 6: destroyed
        "\\etf{wait:10}{dump}"          // 7: the torch comes off
        "\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    // The checks below index dumps 0 to 7, so fewer than eight must end the test here.
    ASSERT_GE(r.dumps.size(), 8u);
    const std::vector<std::string>& d = r.dumps;

    EXPECT_TRUE(has(first_row(d[0]), "(Inventory) burden ")) << d[0];
    EXPECT_TRUE(has(d[0], "a) 3 Trail Rations")) << d[0];
    EXPECT_TRUE(has(d[0], "b) 5 Wooden Torches")) << d[0];

    EXPECT_TRUE(has(first_row(d[1]), "Wear/Wield which item?")) << d[1];
    EXPECT_TRUE(has(d[1], "b) 5 Wooden Torches")) << d[1];
    // The rations cannot be wielded and are filtered out, yet the torches keep their pack label b.
    EXPECT_FALSE(has(d[1], "Trail Ration")) << d[1];

    EXPECT_TRUE(has(first_row(d[2]), "Your light source is a Wooden Torch")) << d[2];
    EXPECT_TRUE(has(first_row(d[2]), "(f).")) << d[2];

    EXPECT_TRUE(has(first_row(d[3]), "(Equipment) burden ")) << d[3];
    std::istringstream rows(d[3]);
    std::string row;
    int light_rows = 0;
    // Both texts have to stand on the same row, and on exactly one.
    while (std::getline(rows, row)) {
        if (has(row, "Light source") && has(row, "Wooden Torch")) light_rows++;
    }
    EXPECT_EQ(light_rows, 1) << d[3];

    // The inscription @d1 lets the key 1 pick the rations at the drop prompt. One of the three
    // goes, 2 stay, and the dropped one still carries the inscription.
    EXPECT_TRUE(has(first_row(d[4]), "You drop a Trail Ration {@d1} (a).")) << d[4];
    EXPECT_TRUE(has(first_row(d[4]), "You have 2 Trail Rations")) << d[4];

    EXPECT_TRUE(has(first_row(d[5]), "Really destroy a Trail Ration")) << d[5];
    EXPECT_TRUE(has(first_row(d[6]), "You destroy a Trail Ration")) << d[6];
    // Three rations less one dropped and one destroyed leave a single one.
    EXPECT_TRUE(has(first_row(d[6]), "You have a Trail Ration {@d1} (a).")) << d[6];

    EXPECT_TRUE(has(first_row(d[7]), "You were holding a Wooden Torch")) << d[7];
}

}  // namespace
