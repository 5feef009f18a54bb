// The program on the headless machine: after a new character is made, the
// side panel and the status line are drawn before the game waits for a key.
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

namespace {

namespace fs = std::filesystem;

// Runs "quelmire -n" on a private copy of the library; the screen file with
// its colour letters, or "" when the run did not exit 0.
std::string run_with_attrs(const std::string& script) {
    const std::string dir = test_temp_dir() + "panel-script/";
    fs::remove_all(dir);
    const std::string lib = dir + "lib/";
    for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        fs::create_directories(lib + name);
        if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
        fs::copy(entry.path(), lib + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const std::string keys = dir + "keys.txt", screen = dir + "screen.txt";
    std::ofstream(keys, std::ios::binary) << script;
    std::vector<std::string> vars;
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0) vars.emplace_back(*e);
    for (const std::string& v : {std::string("QUELMIRE_MACHINE=headless"), std::string("QUELMIRE_CLOCK=1700000000"),
                                 "QUELMIRE_KEYS=" + keys, "QUELMIRE_SCREEN=" + screen,
                                 std::string("QUELMIRE_SCREEN_ATTRS=1"), "Quelmire_PATH=" + lib})
        vars.push_back(v);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = std::string(QUELMIRE_BINARY_DIR) + "/quelmire", flag = "-n";
    char* argv[] = {program.data(), flag.data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    std::ifstream in(screen, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of the last dump: 50 text rows, then 50 rows of colour letters.
std::vector<std::string> last_dump(const std::string& screen) {
    std::vector<std::vector<std::string>> dumps(1);
    std::istringstream in(screen);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("--------------------", 0) == 0) {
            dumps.emplace_back();
            continue;
        }
        dumps.back().push_back(line);
    }
    while (!dumps.empty() && dumps.back().empty()) dumps.pop_back();
    return dumps.empty() ? std::vector<std::string>{} : dumps.back();
}

std::string cut(const std::vector<std::string>& lines, size_t row, size_t col, size_t n) {
    if (row >= lines.size()) return "";
    const std::string& l = lines[row];
    return col >= l.size() ? "" : l.substr(col, n);
}

}  // namespace

TEST(PanelScript, SidePanelAfterCreation) {
    const std::string screen =
        run_with_attrs(" {wait:10}{dump}ba{wait:10}{dump}\\r{wait:10}Ann Marie Smith\\r{wait:10}{dump}  {wait:10}{dump}^X");
    ASSERT_FALSE(screen.empty());
    const std::vector<std::string> d = last_dump(screen);
    // The game plays in the 25-row mode: the text rows, as many rows of
    // colour letters, then the cursor line.
    ASSERT_GE(d.size(), 51u);
    const size_t rows = (d.size() - 1) / 2;
    const auto attr = [&d, rows](size_t row, size_t col) { return cut(d, rows + row, col, 1); };
    // The panel is the 13 columns left of the map.
    EXPECT_EQ(cut(d, 1, 0, 13), "Ann Marie    ");
    EXPECT_EQ(attr(1, 0), "G");
    EXPECT_EQ(cut(d, 2, 0, 13), "Adventurer   ");
    EXPECT_EQ(attr(2, 0), "B");
    EXPECT_EQ(cut(d, 4, 0, 13), "EXP        3 ");
    EXPECT_EQ(cut(d, 5, 0, 3), "AU ");
    EXPECT_EQ(cut(d, 6, 0, 1), "K");
    EXPECT_EQ(attr(6, 0), "s");
    const char* labels[] = {"STR: ", "INT: ", "WIS: ", "DEX: ", "CON: ", "CHR: "};
    for (int s = 0; s < 6; s++) EXPECT_EQ(cut(d, 7 + s, 0, 5), labels[s]);
    EXPECT_EQ(cut(d, 14, 0, 7), "Cur AC ");
    ASSERT_EQ(cut(d, 15, 0, 3), "HP ");
    EXPECT_EQ(cut(d, 15, 3, 4), cut(d, 15, 8, 4));
    EXPECT_EQ(attr(15, 6), "G");
    EXPECT_EQ(cut(d, rows - 1, 72, 7), "   Town");
}
