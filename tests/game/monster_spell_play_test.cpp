// A monster casts its bolt at the player in a played game: a hand-drawn room
// saved by scenario_save, with a library whose bolt caster always tries.
#include "game_script.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class MonsterSpellPlay : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        fresh_save_dir = false;
    }

    // Runs scenario_save on the picture with the run's library and clock.
    int save_scenario(const std::string& picture, const std::string& name, std::string* err_text) {
        const std::string picture_path = dir + "picture.txt";
        std::ofstream(picture_path, std::ios::binary) << picture;
        const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/scenario_save";
        const std::string err = dir + "scenario_err.txt";
        std::vector<std::string> vars = {"QUELMIRE_MACHINE=headless", "QUELMIRE_CLOCK=1700000000",
                                         "Quelmire_PATH=" + lib, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {program, picture_path, name};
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
        int status = 0;
        waitpid(pid, &status, 0);
        *err_text = read_whole_file(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Sets the race's spell line to always cast; false when it is not there.
    bool always_cast(const std::string& spell_line, const std::string& new_line) {
        const std::string path = lib + "edit/monster.txt";
        std::string text = read_whole_file(path);
        const size_t at = text.find(spell_line);
        if (at == std::string::npos) return false;
        text.replace(at, spell_line.size(), new_line);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return true;
    }
};

// Race 134 (a spitting cobra, on the letter c) knows only BOLT_POIS at power 14, with
// mana for one bolt; five grids from a player with 500 hit points.
const std::string cobra_room =
    "#############\n"
    "#...........#\n"
    "#...........#\n"
    "#...@.....c.#\n"
    "#...........#\n"
    "#...........#\n"
    "#############\n"
    "c 134 awake\n"
    "lit\n"
    "hp 500\n";

// The news screen, the character sheet, then five holds, each with a dump.
std::string five_holds() {
    std::string keys = " {wait:10} {wait:10}";
    for (int i = 0; i < 5; i++) keys += ",{wait:200}{dump}";
    return keys + "^X";
}

}  // namespace

TEST_F(MonsterSpellPlay, TheCobraCastsItsPoisonBoltTheSameWayTwice) {
    ASSERT_TRUE(always_cast("S:1_IN_8 | BOLT_POIS | POW_14", "S:1_IN_1 | BOLT_POIS | POW_14"));
    std::vector<std::string> screens;
    for (int run_number = 0; run_number < 2; run_number++) {
        std::string err;
        ASSERT_EQ(save_scenario(cobra_room, "Cas", &err), 0) << err;
        ASSERT_TRUE(fs::exists(lib + "save/Cas"));
        const result played = run(five_holds(), {"-uCas"});
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 5u) << played.screen;  // the run's end adds its own
        int with_bolt = 0;
        for (size_t k = 0; k < 5; k++) {
            const std::vector<std::string> rows = rows_of(d[k]);
            ASSERT_FALSE(rows.empty());
            // BOLT_POIS below power 50: "%^s casts a poison bolt.".
            with_bolt += has(rows[0], "casts a poison bolt.");
        }
        EXPECT_GE(with_bolt, 1) << played.screen;
        EXPECT_FALSE(has(played.screen, "You die.")) << played.screen;
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}
