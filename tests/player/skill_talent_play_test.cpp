// The skill screen and the talent menu played from a key script on the
// headless machine, seen through the screen dumps.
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

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct run_result {
    int status = -1;
    std::string screen;
    std::string err;
};

class SkillTalentPlay : public ::testing::Test {
protected:
    std::string dir;
    std::string lib;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_temp_dir() + "skill_play_" + info->name() + "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        lib = dir + "lib/";
        for (const auto& entry : fs::directory_iterator(fs::path(QUELMIRE_SOURCE_DIR) / "lib")) {
            if (!entry.is_directory()) continue;
            const std::string name = entry.path().filename().string();
            fs::create_directories(lib + name);
            if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
            fs::copy(entry.path(), lib + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }

    run_result run(const std::string& script, const std::string& tag) {
        const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/quelmire";
        const std::string keys = dir + "keys.txt";
        const std::string screen = dir + "screen_" + tag + ".txt";
        const std::string err = dir + "stderr.txt";
        std::ofstream(keys, std::ios::binary) << script;
        std::remove(screen.c_str());
        fs::remove_all(lib + "save");
        fs::create_directories(lib + "save");
        std::vector<std::string> vars;
        for (char** e = environ; *e; e++)
            if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0)
                vars.emplace_back(*e);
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
        r.screen = read_all(screen);
        r.err = read_all(err);
        return r;
    }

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

// The news screen, a female human rolled and named, the key past the sheet.
const std::string creation = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";

}  // namespace

TEST_F(SkillTalentPlay, RaiseCancelChooseTheDruidRealmAndForecastTheWeather) {
    const std::string script = creation +
                               "${dump}s+{dump}\\e\\e"      // a raise of Stealth, then cancelled
                               "${dump}j+{dump}x{dump}d{dump}\\r\\e"  // Spellcasting and the Druid realm
                               "[{dump}r{dump}\\e\\e"       // the talent used
                               "[{dump}r{dump}\\e\\e^X";    // timed out: browsed
    const run_result a = run(script, "a");
    ASSERT_EQ(a.status, 0) << a.err;
    const std::vector<std::string> d = dumps(a.screen);
    ASSERT_GE(d.size(), 10u) << a.screen;

    EXPECT_TRUE(has(d[0], "a) Swordsmanship")) << d[0];
    EXPECT_TRUE(has(d[0], "Unspent XP: 3")) << d[0];
    EXPECT_TRUE(has(d[0], "Power: 1")) << d[0];
    EXPECT_TRUE(has(d[0], "ESC) Cancel")) << d[0];
    // The raise shows at once: one point spent, Stealth at 1 %.
    EXPECT_TRUE(has(d[1], "s) Stealth           :   1%")) << d[1];
    EXPECT_TRUE(has(d[1], "Unspent XP: 2")) << d[1];
    // Escape undid it.
    EXPECT_TRUE(has(d[2], "s) Stealth           :   0%")) << d[2];
    EXPECT_TRUE(has(d[2], "Unspent XP: 3")) << d[2];

    EXPECT_TRUE(has(d[3], "You may pick a realm of magic.")) << d[3];
    EXPECT_TRUE(has(d[4], "Will you study S)orcery, P)iety, D)ruidic magic, or N)ecromancy?")) << d[4];
    EXPECT_TRUE(has(d[5], "You control the forces of nature.")) << d[5];
    EXPECT_TRUE(has(d[5], "Unspent XP: 2")) << d[5];
    EXPECT_TRUE(has(d[5], "j) Spellcasting      :   1%")) << d[5];

    EXPECT_TRUE(has(d[6], "r) Predict weather")) << d[6];
    EXPECT_TRUE(has(d[6], "accuracy: 40%")) << d[6];
    EXPECT_TRUE(has(d[6], "Use (Talents r-r, ! to mark, * to browse, '?' for help, ESC to exit)?")) << d[6];
    EXPECT_TRUE(has(d[7], "The weather seems to be:")) << d[7];
    EXPECT_TRUE(has(d[8], "Browse (Talents r-r, ! to mark, * to use, '?' for help, ESC to exit)?")) << d[8];
    EXPECT_TRUE(has(d[9], "Predict the weather.")) << d[9];

    const run_result b = run(script, "b");
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(a.screen, b.screen);
}

TEST_F(SkillTalentPlay, IllegalKeysAndALabelSelection) {
    const run_result r = run(creation + "$%{dump}Z{dump}\\e^X", "c");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 2u) << r.screen;
    // A key that is no label keeps the screen and the selection.
    EXPECT_TRUE(has(d[0], "XP needed to advance Swordsmanship: 1")) << d[0];
    // 'Z' selects like 'z': Alchemy's price line.
    EXPECT_TRUE(has(d[1], "XP needed to advance Alchemy: 1")) << d[1];
}

TEST_F(SkillTalentPlay, NoTalentsForANewCharacter) {
    const run_result r = run(creation + "[{dump}\\e^X", "d");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u) << r.screen;
    EXPECT_TRUE(has(d[0], "You have no talents yet.")) << d[0];
}
