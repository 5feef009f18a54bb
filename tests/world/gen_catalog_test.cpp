// The level catalog program against its fixture: every level of the catalog
// is built exactly as recorded, and one entry alone gives its own line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Starts the level_catalog program as a child process and compares what it prints with recorded
// lines. SetUp builds a separate lib tree for each test, and run starts the program on that tree,
// waits for it and returns a catalog_run. That holds the exit status, the whole output and the
// lines beginning with "entry ", which the tests match by index against the fixture. The status
// stays -1 when the child did not exit by itself, so a crash or a hang cannot pass for success.
struct catalog_run {
    int status = -1;
    std::vector<std::string> entries;
    std::string out;
};

class LevelCatalog : public ::testing::Test {
protected:
    std::string dir;
    std::string lib;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory carries the test's name, so the tests of this class do not share files.
        // Leftovers of an earlier run are removed first.
        dir = test_temp_dir() + info->name() + "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        lib = dir + "lib/";
        const fs::path source = fs::path(QUELMIRE_SOURCE_DIR) / "lib";
        for (const auto& entry : fs::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_directory()) continue;
            fs::create_directories(lib + name);
            // These directories are created but stay empty, so the program does not see contents
            // that the source tree happens to have there.
            if (name == "data" || name == "apex" || name == "save" || name == "bone" || name == "user") continue;
            fs::copy(entry.path(), lib + name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
    catalog_run run(const std::vector<std::string>& words) {
        const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/level_catalog";
        const std::string out_path = dir + "stdout.txt";
        // This is the child's entire environment; nothing is inherited from the test run.
        std::vector<std::string> vars = {"QUELMIRE_MACHINE=headless", "Quelmire_PATH=" + lib, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program};
        args.insert(args.end(), words.begin(), words.end());
        // The pointers are taken once args has its final size. Adding a string later could move
        // the others and leave the pointers dangling. execve also needs the closing null.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null_fd = open("/dev/null", O_RDWR);
            // Output goes to a file and not a pipe, so the child cannot block on a full pipe while
            // the parent merely polls.
            const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(null_fd, 0);
            dup2(out_fd, 1);
            dup2(null_fd, 2);
            execve(program.c_str(), argv.data(), envp.data());
            // Reached only when execve failed. _exit leaves without running the exit handlers
            // copied from the test program or flushing its buffers a second time; the parent sees
            // status 127.
            _exit(127);
        }
        catalog_run r;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(600);
        // With WNOHANG a result of 0 means that the child is still running. It is polled every 5
        // milliseconds for up to 600 seconds.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid, SIGKILL);
                // A killed child still has to be waited for, or it would remain as a zombie
                // process.
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "level_catalog hung";
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A child ended by a signal has no exit status, so the -1 is kept.
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        std::ifstream in(out_path);
        std::stringstream all;
        all << in.rdbuf();
        r.out = all.str();
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("entry ", 0) == 0) r.entries.push_back(line);
        return r;
    }
    static std::vector<std::string> fixture() {
        std::ifstream in(QUELMIRE_SOURCE_DIR "/tests/fixtures/levels/catalog.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer slows the program down, so such a build checks the first 120 entries in
// place of all 1000.
constexpr int CATALOG_ENTRIES = 120;
#else
constexpr int CATALOG_ENTRIES = 1000;
#endif

TEST_F(LevelCatalog, DigestsEqualTheFixture) {
    const std::vector<std::string> expected = fixture();
    ASSERT_EQ(expected.size(), 1000u);
    const catalog_run r = run({"--first", std::to_string(CATALOG_ENTRIES)});
    // Status 0 also means every level kept the invariants the program checks.
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
    EXPECT_EQ(r.out.find("invariant "), std::string::npos);
    ASSERT_EQ(r.entries.size(), static_cast<size_t>(CATALOG_ENTRIES));
    for (int i = 0; i < CATALOG_ENTRIES; i++) EXPECT_EQ(r.entries[i], expected[i]);
    // The leading newline ties the match to the start of a line. It also counts in the 10
    // characters skipped below: newline, "essences" and a blank.
    EXPECT_NE(r.out.find("\ncatalog "), std::string::npos);
    // Essences formed (the invariants checked where each lies).
    const size_t at = r.out.find("\nessences ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoi(r.out.substr(at + 10)), 0);
}

TEST_F(LevelCatalog, WithBoneFilesAnEntryAloneGivesTheLineOfTheFullRun) {
    // A bone file for every number a level can ask for: each ghost race
    // picked is fitted, and fitting changes the shared race records.
    const std::string bones = dir + "bones/";
    fs::create_directories(bones);
    for (int n = 1; n <= 127; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "bone.%03d", n);
        // The remainders keep the four numbers within 0 to 1, 0 to 10, 0 to 4 and 0 to 30, while
        // varying them from file to file.
        std::ofstream(bones + name) << "Dead hero " << n << "\n" << n % 2 << "\n" << n % 11 << "\n" << n % 5 << "\n"
                                    << n % 31 << "\n";
    }
    constexpr int ENTRIES = 80;
    const catalog_run full = run({"--first", std::to_string(ENTRIES), "--bones", bones});
    ASSERT_EQ(full.status, 0) << full.out.substr(0, 2000);
    ASSERT_EQ(full.entries.size(), static_cast<size_t>(ENTRIES));
    const std::vector<std::string> expected = fixture();
    // The fixture was recorded without these bone files, so an entry that differs from it is one
    // they had an effect on.
    std::vector<int> changed;
    for (int k = 0; k < ENTRIES; k++)
        if (full.entries[static_cast<size_t>(k)] != expected[static_cast<size_t>(k)]) changed.push_back(k);
    // Ghosts were placed on some levels, and never in the town.
    ASSERT_FALSE(changed.empty());
    // Entries repeat in groups of 40 whose last two must match the fixture. Among 80 entries these
    // are 38, 39, 78 and 79.
    for (int k : changed) EXPECT_LT(k % 40, 38) << k;
    EXPECT_NE(full.out.find("\nbone files failed 0\n"), std::string::npos);
    // Covers the first and last changed entries, the one right after, and a town. Each must give
    // the same line alone as after all the entries before it, so changes to the race records must
    // not carry over from entry to entry.
    for (int k : {changed.front(), changed.back(), changed.back() + 1, 39}) {
        // The check above does not stop the test when it fails, so the last changed entry could be
        // 79 and the next one 80, past the end.
        if (k >= ENTRIES) continue;
        const catalog_run one = run({"--entry", std::to_string(k), "--bones", bones});
        ASSERT_EQ(one.status, 0);
        ASSERT_EQ(one.entries.size(), 1u);
        EXPECT_EQ(one.entries[0], full.entries[static_cast<size_t>(k)]) << k;
    }
}

TEST_F(LevelCatalog, OneEntryAloneAndBadArguments) {
    const std::vector<std::string> expected = fixture();
    ASSERT_EQ(expected.size(), 1000u);
    // Entry 517 lies beyond the 120 that a sanitizer build compares in the full run.
    for (int k : {35, 39, 517}) {
        const catalog_run r = run({"--entry", std::to_string(k)});
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.entries.size(), 1u);
        EXPECT_EQ(r.entries[0], expected[static_cast<size_t>(k)]);
    }
    // Entries are numbered from 0, so 1000 is the first number past the end. Status 2 stands for
    // rejected arguments, as with the unknown picture kind and the unknown option below.
    EXPECT_EQ(run({"--entry", "1000"}).status, 2);
    EXPECT_EQ(run({"--picture", "cellar", "3", "7"}).status, 2);
    EXPECT_EQ(run({"--frobnicate"}).status, 2);
}

TEST_F(LevelCatalog, PicturesOfADungeonAndTheTown) {
    const catalog_run d = run({"--picture", "dungeon", "30", "7", "--terrain"});
    ASSERT_EQ(d.status, 0);
    std::istringstream lines(d.out);
    std::vector<std::string> rows;
    std::string summary;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("size ", 0) == 0) summary = line;
        else rows.push_back(line);
    }
    ASSERT_FALSE(rows.empty());
    // Level sizes come in whole blocks of 11 grids; the town's 22x66 further down is 2 by 6
    // blocks.
    EXPECT_EQ(rows.size() % 11, 0u);
    EXPECT_EQ(rows[0].size() % 11, 0u);
    int players = 0, downs = 0;
    for (size_t y = 0; y < rows.size(); y++) {
        // Equal row lengths make the picture a rectangle, which the border check relies on when it
        // takes the last character of each row as the right edge.
        ASSERT_EQ(rows[y].size(), rows[0].size());
        for (size_t x = 0; x < rows[y].size(); x++) {
            const char c = rows[y][x];
            if (y == 0 || x == 0 || y + 1 == rows.size() || x + 1 == rows[y].size()) {
                EXPECT_EQ(c, '#');
            }
            players += c == '@';
            downs += c == '>';
        }
    }
    EXPECT_EQ(players, 1);
    EXPECT_GE(downs, 1);
    EXPECT_NE(summary.find("depth 30"), std::string::npos);

    const catalog_run t = run({"--picture", "town-night", "0", "7", "--terrain"});
    ASSERT_EQ(t.status, 0);
    EXPECT_NE(t.out.find("size 22x66 depth 0"), std::string::npos);
    for (char c = '1'; c <= '9'; c++) {
        size_t n = 0;
        // The search stops before the summary, whose size, depth and other numbers would add
        // digits to the count.
        for (char d : t.out.substr(0, t.out.find("size "))) n += d == c;
        EXPECT_EQ(n, 1u) << c;
    }

    const catalog_run g = run({"--picture", "gate", "30", "7"});
    EXPECT_NE(g.out.find("size 88x154"), std::string::npos);
    EXPECT_NE(g.out.find("feeling 1 "), std::string::npos);
}

}  // namespace
