// The sneaking and bash keys played from a key script on the headless
// machine: a new character in the town, 'S' without Stealth, a yell, quitting.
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

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct run_result {
    int status = -1;
    std::string screen;
    std::string err;
};

// Runs "quelmire -n" on the headless machine with the script, a fixed clock
// and a private copy of the library.
run_result run_script(const std::string& name, const std::string& script) {
    const std::string dir = test_temp_dir() + name + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string lib = dir + "lib/";
    for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
        if (!entry.is_directory()) continue;
        const std::string sub = entry.path().filename().string();
        fs::create_directories(lib + sub);
        if (sub == "data" || sub == "apex" || sub == "save" || sub == "bone" || sub == "user") continue;
        fs::copy(entry.path(), lib + sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/quelmire";
    const std::string keys = dir + "keys.txt", screen = dir + "screen.txt", err = dir + "stderr.txt";
    std::ofstream(keys, std::ios::binary) << script;
    std::vector<std::string> vars;
    for (char** e = environ; *e; e++)
        if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0) vars.emplace_back(*e);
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
    run_result r;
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
    r.screen = read_file(screen);
    r.err = read_file(err);
    return r;
}

std::vector<std::string> split_dumps(const std::string& screen) {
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

std::string first_row(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

// The news screen, a male human rolled and named Bob, the key past the sheet.
const std::string creation = " {wait:10}ba\\r{wait:10}Bob\\r{wait:10} ";

TEST(SneakYellScript, SneakingWithoutStealthThenAYell) {
    const run_result r = run_script("sneak_yell", creation + "{dump}\\eS{dump}\\eBy{dump}\\e^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = split_dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_EQ(first_row(d[0]).find("sneak"), std::string::npos) << d[0];
    EXPECT_NE(first_row(d[1]).find("You are not good enough at Stealth to sneak effectively."), std::string::npos)
        << d[1];
    EXPECT_NE(first_row(d[2]).find("You yell loudly."), std::string::npos) << d[2];
    // The game turn of the town row moved only for the yell: compare the
    // screens below the message row of the first two dumps.
    EXPECT_EQ(d[0].substr(d[0].find('\n')), d[1].substr(d[1].find('\n')));
}

}  // namespace
