// The machine layer's exit paths, seen from outside: machine_probe runs as a
// child process with its own environment.
#include <gtest/gtest.h>

#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The test runner's own environment. run_probe copies it for the child without the QUELMIRE_
// entries, so a setting in the shell that starts the tests cannot change a result.
extern char** environ;

namespace {

struct run_result {
    int status = -1;  // exit status, or -1 when killed or timed out
    std::string err;
};

// A file that cannot be opened reads as an empty string, the same as a file with nothing in it.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream is closed when the function returns, so a child started
// afterwards finds the whole text.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Runs the probe with standard input and output on /dev/null (never a
// terminal), the QUELMIRE_ variables of `env` and no others.
run_result run_probe(const std::map<std::string, std::string>& env) {
    const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/machine_probe";
    // Messages go to a file, not a pipe: the parent only polls for the child's end, and a child
    // that filled a pipe nobody reads would block.
    const std::string err_path = test_temp_dir() + "machine_probe_stderr.txt";
    std::vector<std::string> vars;
    for (char** e = environ; *e; e++) {
        // 9 is the length of "QUELMIRE_", so just the prefix is compared.
        if (std::strncmp(*e, "QUELMIRE_", 9) != 0) vars.emplace_back(*e);
    }
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> envp;
    // envp points into the strings of vars, so vars must be complete by now: adding to it later
    // could move the strings and leave these pointers dangling.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        // The path is the same for each run, so O_TRUNC is what keeps an earlier run's messages
        // out of this result.
        const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(err_fd, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test runner, which exit would run and flush a second time.
        _exit(127);
    }
    run_result r;
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // With WNOHANG, waitpid returns 0 as long as the child runs, which lets the loop enforce the
    // 20 second limit.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie remains. The caller then gets status -1
            // and an empty err.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "machine_probe hung";
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.err = read_file(err_path);
    return r;
}

class MachineProcess : public ::testing::Test {
protected:
    std::string keys = test_temp_dir() + "machine_probe_keys.txt";
    std::string screen = test_temp_dir() + "machine_probe_screen.txt";
    // Prepares a run: stores the script, drops the screen file of an earlier run and returns the
    // variables for run_probe. A test may change the map before passing it on.
    std::map<std::string, std::string> headless(const std::string& script) {
        write_file(keys, script);
        std::remove(screen.c_str());
        return {{"QUELMIRE_MACHINE", "headless"}, {"QUELMIRE_KEYS", keys}, {"QUELMIRE_SCREEN", screen}};
    }
};

TEST_F(MachineProcess, WithoutTerminalItSaysSoAndExits1) {
    const run_result r = run_probe({});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("needs a terminal"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("QUELMIRE_MACHINE=headless"), std::string::npos) << r.err;
}

TEST_F(MachineProcess, BadScriptExits4NamingTheLineWithTheScreenFileEmptied) {
    auto env = headless("ab\n{Nope}q");
    // A screen of an earlier run must not pass for this one's.
    write_file(screen, "an earlier screen\n");
    const run_result r = run_probe(env);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("line 2: unknown key {Nope}"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(screen), "");

    env = headless("q");
    // The directory does not exist, so the script cannot be opened. This must end like a bad
    // script: status 4 and an emptied screen file.
    env["QUELMIRE_KEYS"] = test_temp_dir() + "no/such/keys.txt";
    write_file(screen, "an earlier screen\n");
    const run_result missing = run_probe(env);
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("cannot read the key script"), std::string::npos) << missing.err;
    EXPECT_EQ(read_file(screen), "");
}

TEST_F(MachineProcess, ExhaustedScriptExits3AfterWritingTheScreen) {
    // The script has no 'q', so the probe goes on reading past its end until the machine layer
    // stops it.
    const run_result r = run_probe(headless("ab"));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("key script ran out"), std::string::npos) << r.err;
    // a, b, then 1000 Escapes before the end.
    EXPECT_NE(read_file(screen).find("key 1002: scan 01 char 1B"), std::string::npos);
}

TEST_F(MachineProcess, ClockIsVirtualAndUtcAndDumpsAreAppended) {
    // The clock starts at 86400, midnight of 2 January 1970. The wait of 2500 ms brings it to
    // 86402.5, shown as 86402. If TZ were obeyed, the first time would read 19:00:00 of the day
    // before.
    auto env = headless("t{dump}{wait:2500}tq");
    env["QUELMIRE_CLOCK"] = "86400";
    env["QUELMIRE_SCREEN_ATTRS"] = "1";
    env["TZ"] = "America/New_York";
    const run_result r = run_probe(env);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(screen);
    const size_t first = text.find("clock 86400 1970-01-02 00:00:00 UTC");
    const size_t second = text.find("clock 86402 1970-01-02 00:00:02 UTC");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("\nbye\n"), std::string::npos);
    // Two screens of 50 rows with colour rows: row 0 is drawn in colour 14.
    EXPECT_NE(text.find("\nBBBBBBBBBB"), std::string::npos);
    size_t screens = 0;
    // A line of 80 dashes closes each screen. Stepping on by 81 passes the dashes and their
    // newline, so none is counted twice. One screen comes from {dump}, the other from the end of
    // the run.
    for (size_t p = 0; (p = text.find(std::string(80, '-') + "\n", p)) != std::string::npos; p += 81) screens++;
    EXPECT_EQ(screens, 2u);

    env["QUELMIRE_CLOCK"] = "soon";
    EXPECT_EQ(run_probe(env).status, 4);
}

}  // namespace
