// Start-up seen from outside: startup_probe (the game's start with a score
// list that shows what it was asked for) runs as a child on the headless
// machine, each test on its own copy of the library.
#include <gtest/gtest.h>

#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "state/alloc_tables.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

const std::string usage_text =
    "Usage: quelmire [options] [-- subopts]\n"
    "  -n       Start a new character\n"
    "  -f       Request fiddle (verbose) mode\n"
    "  -w       Request wizard mode\n"
    "  -v       Request sound mode\n"
    "  -g       Request graphics mode\n"
    "  -o       Request original keyset (default)\n"
    "  -r       Request rogue-like keyset\n"
    "  -s<num>  Show <num> high scores (default: 10)\n"
    "  -u<who>  Use your <who> savefile\n"
    "  -d<def>  Define a 'lib' dir sub-path\n"
    "  -m<sys>  use Module <sys>, where <sys> can be:\n"
    "     ibm   IBM Visual Display Support\n";

const std::string library_hint =
    "The 'lib' directory is probably missing or broken.\n"
    "Perhaps the archive was not extracted correctly.\n"
    "See the 'readme.txt' file for more information.";

// The text data files start-up reads, in its order.
const std::vector<std::string> cached_files = {"limits", "terrain", "object", "artifact", "ego_item",
                                               "monster", "vault",   "quest",  "flavor"};

struct run_result {
    int status = -1;  // exit status, or -1 when killed or timed out
    std::string out;
    std::string err;
    std::string screen;
};

class Startup : public ::testing::Test {
protected:
    std::string dir;  // this test's own directory
    std::string lib;  // its copy of the library, ending in '/'

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_temp_dir() + info->name() + "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        lib = dir + "lib/";
        // The repository's library without its caches; copies get fresh times.
        const fs::path source = fs::path(QUELMIRE_SOURCE_DIR) / "lib";
        for (const auto& entry : fs::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_directory()) continue;
            fs::create_directories(lib + name);
            if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
            fs::copy(entry.path(), lib + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }

    // The shipped text files start-up cannot do without that have not landed yet.
    std::vector<std::string> missing_content() const {
        std::vector<std::string> missing;
        for (const std::string& name : cached_files) {
            if (!fs::exists(lib + "edit/" + name + ".txt")) missing.push_back(name + ".txt");
        }
        return missing;
    }

    // Runs the probe with the given words after its name, its own key script
    // and screen file, Quelmire_PATH set to the library (unless lib_env is
    // given; "-" leaves it unset) and standard input on /dev/null.
    run_result run(const std::vector<std::string>& words, const std::string& keys = "",
                   const std::map<std::string, std::string>& extra = {}, const char* lib_env = nullptr,
                   const std::string& cwd = "") {
        const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/startup_probe";
        const std::string key_path = dir + "keys.txt";
        const std::string screen_path = dir + "screen.txt";
        const std::string out_path = dir + "stdout.txt";
        const std::string err_path = dir + "stderr.txt";
        write_file(key_path, keys);
        std::remove(screen_path.c_str());

        std::vector<std::string> vars;
        for (char** e = environ; *e; e++) {
            if (std::strncmp(*e, "QUELMIRE_", 9) != 0 && std::strncmp(*e, "Quelmire_PATH=", 14) != 0)
                vars.emplace_back(*e);
        }
        vars.push_back("QUELMIRE_MACHINE=headless");
        vars.push_back("QUELMIRE_KEYS=" + key_path);
        vars.push_back("QUELMIRE_SCREEN=" + screen_path);
        for (const auto& [k, v] : extra) vars.push_back(k + "=" + v);
        if (!lib_env) {
            vars.push_back("Quelmire_PATH=" + lib);
        } else if (std::strcmp(lib_env, "-") != 0) {
            vars.push_back(std::string("Quelmire_PATH=") + lib_env);
        }
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        const pid_t pid = fork();
        if (pid == 0) {
            const int null_fd = open("/dev/null", O_RDWR);
            const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(null_fd, 0);
            dup2(out_fd, 1);
            dup2(err_fd, 2);
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        run_result r;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "startup_probe hung";
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.out = read_file(out_path);
        r.err = read_file(err_path);
        r.screen = read_file(screen_path);
        return r;
    }
};

#define SKIP_WITHOUT_CONTENT()                                                        \
    do {                                                                              \
        const std::vector<std::string> missing = missing_content();                   \
        if (!missing.empty()) GTEST_SKIP() << "shipped content missing: " << missing[0]; \
    } while (0)

// The last screen row of a dump (row 49 in 50-row mode) and a given row.
std::string screen_row(const std::string& screen, int row) {
    std::istringstream in(screen);
    std::string line;
    for (int i = 0; std::getline(in, line); i++) {
        if (i == row) return line;
    }
    return "";
}

TEST_F(Startup, BadWordsPrintTheUsageAndExit0) {
    // Nothing here needs the library: the words are read before anything else.
    const std::vector<std::vector<std::string>> cases = {
        {"-nX"}, {"-n1"}, {"-wq"}, {"-R2"}, {"x"}, {"-"}, {"-q"}, {"-u"}, {"-m"}, {"--x"}, {"-f", "word"},
    };
    for (const auto& words : cases) {
        const run_result r = run(words);
        EXPECT_EQ(r.status, 0) << words[0] << "\n" << r.err;
        EXPECT_EQ(r.out, usage_text) << words[0];
    }
}

TEST_F(Startup, ScoreOptionAsksForItsCountAndTakesTheOtherOptions) {
    SKIP_WITHOUT_CONTENT();
    struct score_case {
        std::vector<std::string> words;
        int count;
    };
    const std::vector<score_case> cases = {
        {{"-s"}, 10}, {{"-s0"}, 10}, {{"-s-3"}, 10}, {{"-s7"}, 7}, {{"-S12"}, 12},
        {{"-sx"}, 10}, {{"-s99999999999999"}, 2147483647},
    };
    for (const auto& c : cases) {
        // The screen as the player sees it while the prompt waits.
        const run_result r = run(c.words, "{dump} ");
        ASSERT_EQ(r.status, 0) << c.words[0] << "\n" << r.err;
        EXPECT_EQ(screen_row(r.screen, 1),
                  "scores: start 0, count " + std::to_string(c.count) + ", highlight -1, file open")
            << c.words[0];
        // Nothing of the last start-up note is left around the prompt.
        EXPECT_EQ(screen_row(r.screen, 49), std::string(17, ' ') + "[Press any key to exit.]") << r.screen;
    }

    // The flags and the name, which is the whole rest of its word, at most 31
    // characters; naming the savefile then cuts the full name to 30.
    run_result r = run({"-w", "-F", "-v", "-g", "-O", "-r", "-uBob the Brave", "-s"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen_row(r.screen, 2), "name: 'Bob the Brave'");
    EXPECT_EQ(screen_row(r.screen, 3), "requests: w1 f1 v1 g2 o1 r1");
    r = run({"-u" + std::string(40, 'z'), "-s"});
    EXPECT_EQ(screen_row(r.screen, 2), "name: '" + std::string(30, 'z') + "'");
    r = run({"-s"});
    EXPECT_EQ(screen_row(r.screen, 3), "requests: w0 f0 v0 g1 o0 r0");
}

TEST_F(Startup, DefineOptionReplacesOneSubdirectory) {
    SKIP_WITHOUT_CONTENT();
    // Only the moved edit directory has the data files; the letter is not case-sensitive.
    const std::string moved = dir + "elsewhere/texts";
    fs::create_directories(dir + "elsewhere");
    fs::rename(lib + "edit", moved);
    const run_result r = run({"-dE=" + moved, "-s"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "edit: " + moved + "\n");
    EXPECT_TRUE(fs::exists(lib + "data/monster.raw"));

    // Without the option (and the caches) the library's own edit directory is missing.
    for (const auto& entry : fs::directory_iterator(lib + "data")) fs::remove(entry.path());
    const run_result without = run({"-s"});
    EXPECT_EQ(without.status, 1);
    EXPECT_NE(without.err.find("Cannot open 'limits.txt' file."), std::string::npos) << without.err;
}

TEST_F(Startup, DefineOptionErrors) {
    struct error_case {
        std::string word;
        std::string message;
    };
    const std::vector<error_case> cases = {
        {"-dq=/tmp", "Unknown path type (no corresponding folder)."},
        {"-dP=/tmp", "Unknown path type (no corresponding folder)."},
        {"-dE", "Try '-d<what>=<path>' not '-dE'"},
        {"-dEdit", "Try '-d<what>=<path>' not '-dEdit'"},
        {"-d", "Try '-d<what>=<path>' not '-d'"},
        {"-dE=", "Try '-d<what>=<path>' not '-dE='"},
    };
    for (const auto& c : cases) {
        const run_result r = run({c.word});
        EXPECT_EQ(r.status, 1) << c.word;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.word << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.word;
    }
}

TEST_F(Startup, OnlyTheIbmModuleOpens) {
    const run_result r = run({"-mgcu"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to prepare any 'display module'!"), std::string::npos) << r.err;
    // Nothing was initialised: no score file, no cache.
    EXPECT_FALSE(fs::exists(lib + "apex/scores.raw"));

    SKIP_WITHOUT_CONTENT();
    const run_result ibm = run({"-mibm", "-s1"});
    EXPECT_EQ(ibm.status, 0) << ibm.err;
    EXPECT_EQ(screen_row(ibm.screen, 1), "scores: start 0, count 1, highlight -1, file open");
}

TEST_F(Startup, WordsAfterTwoDashesGoToTheModule) {
    SKIP_WITHOUT_CONTENT();
    // They would print the usage or fail as options; the module ignores them.
    const run_result r = run({"-s3", "--", "-nX", "-dq=x", "junk"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.find("Usage") == std::string::npos) << r.out;
    EXPECT_EQ(screen_row(r.screen, 1), "scores: start 0, count 3, highlight -1, file open");
}

TEST_F(Startup, MissingNewsEndsBeforeAnyDataFile) {
    fs::remove(lib + "file/news.txt");
    const run_result r = run({}, "{dump} ");
    EXPECT_EQ(r.status, 1);
    const std::string first = "Cannot access the '" + lib + "file/news.txt' file!";
    const std::string expected = first + "\n\n" + library_hint;
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    // While it waits for the key the screen shows the message a line a row
    // (the first line goes on to the next row when the path is long).
    std::vector<std::string> rows;
    for (size_t at = 0; at < first.size(); at += 80) rows.push_back(first.substr(at, 80));
    rows.push_back("");
    std::istringstream hint(library_hint);
    for (std::string line; std::getline(hint, line);) rows.push_back(line);
    // Then the key it waits for is asked, below a blank row.
    rows.push_back("");
    rows.push_back("[Press any key to exit.]");
    for (size_t i = 0; i < rows.size(); i++) EXPECT_EQ(screen_row(r.screen, static_cast<int>(i)), rows[i]) << r.screen;
    EXPECT_TRUE(fs::is_empty(lib + "data"));
    EXPECT_FALSE(fs::exists(lib + "apex/scores.raw"));
}

TEST_F(Startup, LibraryPathFromEnvironmentOrDefault) {
    // Longer than the 1024-byte buffer: refused, not cut short.
    const std::string long_path = "/" + std::string(1100, 'a');
    run_result r = run({}, "", {}, long_path.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The library path in Quelmire_PATH is too long (at most 1022 characters)."),
              std::string::npos)
        << r.err;

    // Unset or empty: "./lib/" of the working directory, which here has no news screen.
    for (const char* value : {"-", ""}) {
        fs::create_directories(dir + "cwd/lib/file");
        r = run({}, "", {}, value, dir + "cwd");
        EXPECT_EQ(r.status, 1) << value;
        EXPECT_NE(r.err.find("Cannot access the './lib/file/news.txt' file!"), std::string::npos) << r.err;
    }

    // A path without the separator gets one.
    fs::remove(lib + "file/news.txt");
    const std::string bare = lib.substr(0, lib.size() - 1);
    r = run({}, "", {}, bare.c_str());
    EXPECT_NE(r.err.find("Cannot access the '" + lib + "file/news.txt' file!"), std::string::npos) << r.err;
}

struct file_stamp {
    ino_t inode = 0;
    int64_t mtime_ns = 0;
    bool operator==(const file_stamp&) const = default;
};

file_stamp stamp_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

TEST_F(Startup, FirstStartWritesEveryCacheAndTheSecondParsesNothing) {
    SKIP_WITHOUT_CONTENT();
    // A temporary left behind by an interrupted start must not block the cache.
    write_file(lib + "data/terrain.raw.new", "half a cache");
    const run_result first = run({});
    ASSERT_EQ(first.status, 0) << first.err;
    std::map<std::string, file_stamp> stamps;
    for (const std::string& name : cached_files) {
        const std::string path = lib + "data/" + name + ".raw";
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_GT(fs::file_size(path), 40u) << path;
        stamps[name] = stamp_of(path);
    }
    EXPECT_FALSE(fs::exists(lib + "data/terrain.raw.new"));
    EXPECT_TRUE(fs::exists(lib + "apex/scores.raw"));
    EXPECT_EQ(fs::file_size(lib + "apex/scores.raw"), 0u);

    // Parsing always rewrites the cache (a new file renamed into place), so
    // untouched caches mean nothing was parsed.
    const run_result second = run({});
    ASSERT_EQ(second.status, 0) << second.err;
    for (const std::string& name : cached_files) {
        EXPECT_EQ(stamp_of(lib + "data/" + name + ".raw"), stamps[name]) << name;
    }

    // A text file newer than its cache is compiled again, and only that one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const fs::path monster_text = lib + "edit/monster.txt";
    fs::last_write_time(monster_text, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    const run_result third = run({});
    ASSERT_EQ(third.status, 0) << third.err;
    for (const std::string& name : cached_files) {
        const bool same = stamp_of(lib + "data/" + name + ".raw") == stamps[name];
        EXPECT_EQ(same, name != "monster") << name;
    }
}

// A data directory the game cannot write: the start ends naming the file it
// could not create and the system's reason. (A read-only directory does not
// stop root, who runs these tests on CI; a parent that is a regular file stops
// everyone.)
TEST_F(Startup, UnwritableDataDirectoryNamesTheFileAndTheReason) {
    SKIP_WITHOUT_CONTENT();
    struct unwritable {
        std::string data_dir;
        std::string reason;
        bool applies;
    };
    write_file(dir + "plain", "a file, not a directory");
    std::vector<unwritable> cases = {{dir + "plain/data", "Not a directory", true},
                                     {lib + "data", "Permission denied", geteuid() != 0}};
    for (const unwritable& c : cases) {
        if (!c.applies) continue;  // root writes into a read-only directory
        SCOPED_TRACE(c.reason);
        fs::remove_all(lib + "data");
        fs::create_directories(lib + "data");
        if (c.reason == "Permission denied") fs::permissions(lib + "data", fs::perms::owner_read | fs::perms::owner_exec);
        const run_result r = run({"-dd=" + c.data_dir});
        fs::permissions(lib + "data", fs::perms::owner_all);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Cannot create the '" + c.data_dir + "/limits.raw.new' file! (" + c.reason + ")"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(Startup, ExistingScoreFileIsKept) {
    SKIP_WITHOUT_CONTENT();
    write_file(lib + "apex/scores.raw", "earlier scores");
    const run_result r = run({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(lib + "apex/scores.raw"), "earlier scores");
}

TEST_F(Startup, HeadlessStartReachesInitializationComplete) {
    SKIP_WITHOUT_CONTENT();
    // Stopped right after the initialisation: its last note is on the bottom row.
    run_result r = run({}, "", {{"QUELMIRE_PROBE", "init"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(screen_row(r.screen, 49), std::string(20, ' ') + "[Initialization complete]");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("races (\\d+), egos (\\d+)"))) << r.out;
    EXPECT_GT(std::stoi(m[1]), 0);
    EXPECT_GT(std::stoi(m[2]), 0);
    // Every piece of the item sets knows its set.
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("set pieces (\\d+) of (\\d+)"))) << r.out;
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(std::stoi(m[2]), 18);
    // The object file is followed at once by marking the kinds known on sight.
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("easy-know potions (\\d+) of (\\d+), weapons (\\d+), boulders (\\d+)")))
        << r.out;
    EXPECT_GT(std::stoi(m[2]), 0);
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(std::stoi(m[3]), 0);
    EXPECT_EQ(std::stoi(m[4]), 0);
    // The news screen stays behind the notes.
    EXPECT_NE(r.screen.find("Quelmire -- a single-player dungeon game"), std::string::npos) << r.screen;

    // The full start then waits with its prompt on the bottom row (the cursor
    // stands after it), frees everything and quits quietly.
    r = run({}, "{dump} ");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(screen_row(r.screen, 50), "cursor: row 49, column 53, hidden") << r.screen;
}

TEST_F(Startup, NoTownMonstersWhenEveryLevelZeroRaceIsNeverChosen) {
    SKIP_WITHOUT_CONTENT();
    const std::string path = lib + "edit/monster.txt";
    const std::string text = read_file(path);
    // W:<level>:<rarity>:...: level 0 keeps its lines, with rarity 0.
    const std::string changed = std::regex_replace(text, std::regex("(^|\n)W:0:\\d+:"), "$1W:0:0:");
    ASSERT_NE(changed, text);
    write_file(path, changed);
    const run_result r = run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No town monsters!"), std::string::npos) << r.err;
}

// The tables in-process, from records made here.
TEST(AllocationTables, OrderedByLevelThenIndexWithoutRarityZero) {
    std::vector<monster_kind> races(8);
    const int levels[] = {0, 5, 0, 3, 5, 0, 3, 1};
    const int rarities[] = {9, 1, 2, 0, 3, 4, 1, 7};  // race 0 is never listed
    for (int i = 0; i < 8; i++) {
        races[i].level = static_cast<uint8_t>(levels[i]);
        races[i].rarity = static_cast<uint8_t>(rarities[i]);
    }
    ASSERT_TRUE(build_race_alloc_table(races.data(), 8));
    ASSERT_EQ(race_alloc_count, 6);
    const int order[][3] = {{2, 0, 50}, {5, 0, 25}, {7, 1, 14}, {6, 3, 100}, {1, 5, 100}, {4, 5, 33}};
    for (int i = 0; i < 6; i++) {
        const race_alloc_entry& e = race_alloc_table[i];
        EXPECT_EQ(e.race, order[i][0]) << i;
        EXPECT_EQ(e.level, order[i][1]) << i;
        EXPECT_EQ(e.base_prob, order[i][2]) << i;
        EXPECT_EQ(e.filtered_prob, e.base_prob);
        EXPECT_EQ(e.final_prob, e.base_prob);
    }

    // No level-0 race that can be chosen: refused, no table.
    races[2].rarity = 0;
    races[5].rarity = 0;
    EXPECT_FALSE(build_race_alloc_table(races.data(), 8));
    EXPECT_EQ(race_alloc_count, 0);
    EXPECT_EQ(race_alloc_table, nullptr);

    // Ego kinds need no level-0 entry.
    std::vector<ego_kind> egos(5);
    const int ego_levels[] = {0, 40, 10, 40, 10};
    const int ego_rarities[] = {1, 2, 0, 5, 1};
    for (int i = 0; i < 5; i++) {
        egos[i].level = static_cast<uint8_t>(ego_levels[i]);
        egos[i].rarity = static_cast<uint8_t>(ego_rarities[i]);
    }
    build_ego_alloc_table(egos.data(), 5);
    ASSERT_EQ(ego_alloc_count, 3);
    EXPECT_EQ(ego_alloc_table[0].ego, 4);
    EXPECT_EQ(ego_alloc_table[1].ego, 1);
    EXPECT_EQ(ego_alloc_table[1].base_prob, 50);
    EXPECT_EQ(ego_alloc_table[2].ego, 3);
    EXPECT_EQ(ego_alloc_table[2].base_prob, 20);

    allocate_kind_tables(4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(kind_allowed[i], 1);
        EXPECT_EQ(kind_weights[i], 0);
    }
    free_alloc_tables();
    EXPECT_EQ(ego_alloc_table, nullptr);
    EXPECT_EQ(kind_allowed, nullptr);
}

}  // namespace
