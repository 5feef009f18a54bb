// Random lines of the speech files: the count, the chosen line, and files
// that are missing, empty or badly counted.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <cstring>
#include <string>

#include "core/random.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "monsters/random_line.h"
#include "test_support.h"

namespace {

class RandomLineTest : public ::testing::Test {
protected:
    char* saved = nullptr;
    std::string dir;
    // The speech directory is pointed at a temporary one, with the old pointer kept so TearDown
    // can restore it after releasing the copy. The fixed seed makes the chosen lines repeatable.
    void SetUp() override {
        dir = test_temp_dir() + "random-lines";
        std::filesystem::create_directories(dir);
        saved = lib_dir_file;
        lib_dir_file = string_duplicate(dir.c_str());
        rng_seed_table(5);
        rng_quick_mode = 0;
    }
    void TearDown() override {
        string_release(lib_dir_file);
        lib_dir_file = saved;
        rng_quick_mode = 1;
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file can be read at once.
    void write(const char* name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
};

TEST_F(RandomLineTest, ChoicesComeFromTheLinesAfterTheSecond) {
    // The count of 3 covers lines three to five. The second line is skipped, and the sixth lies
    // past the count although it is in the file.
    write("three.txt", "3\nnot a choice\nfirst\nsecond\nthird\nnever chosen\n");
    std::set<std::string> seen;
    char out[RANDOM_LINE_SIZE];
    for (int i = 0; i < 300; i++) {
        ASSERT_EQ(get_random_line("three.txt", out), 0);
        seen.insert(out);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"first", "second", "third"}));
}

TEST_F(RandomLineTest, BadFilesGiveNoLine) {
    struct bad_case {
        const char* what;
        const char* text;  // null: no file
        int result;
        const char* line;  // the only line that may come back
    };
    const std::string long_line(120, 'x');
    write("long.txt", "1\n-\n" + long_line + "\n");
    // Only a file that can't be opened gives -1; one that opens but offers no choice gives 1. A
    // count beyond the end of the file still succeeds with the line that exists.
    const std::vector<bad_case> cases = {
        {"missing", nullptr, -1, ""},
        {"empty", "", 1, ""},
        {"count zero", "0\n-\nline\n", 1, ""},
        {"count not a number", "many\n-\nline\n", 1, ""},
        {"negative count", "-2\n-\nline\n", 1, ""},
        {"no choice lines", "4\n-\n", 1, ""},
        {"count larger than the file", "9\n-\nonly\n", 0, "only"},
    };
    for (const bad_case& c : cases) {
        const std::string name = std::string("bad-") + std::to_string(&c - cases.data()) + ".txt";
        if (c.text) write(name.c_str(), c.text);
        char out[RANDOM_LINE_SIZE];
        // The buffer starts with no terminator in it, so the comparison with "" holds only if the
        // call itself ends the string on failure too.
        std::memset(out, 'z', sizeof out);
        // Repeating matters for the count of 9, where most numbers drawn at random would point
        // past the single line.
        for (int i = 0; i < 20; i++) {
            EXPECT_EQ(get_random_line(name.c_str(), out), c.result) << c.what;
            EXPECT_STREQ(out, c.line) << c.what;
        }
    }
    char out[RANDOM_LINE_SIZE];
    ASSERT_EQ(get_random_line("long.txt", out), 0);
    EXPECT_EQ(std::string(out), long_line.substr(0, 79)) << "at most 79 characters";
}

}  // namespace
