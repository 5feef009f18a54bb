// The projection demo run end to end on the headless machine: a picture, a
// key script, options, and the screens it dumps.

#include "game_script.h"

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

namespace fs = std::filesystem;

namespace {

struct demo_run {
    int status = -1;
    std::vector<std::vector<std::string>> screens;  // one per dump, 50 rows each
    std::string err;
};

class ProjectionDemo : public ::testing::Test {
protected:
    static inline std::string dir;

    // The directory is wiped and filled once for the whole suite, so nothing from an earlier run
    // is left in it; each run() then works in this same place and writes over the same
    // picture.txt.
    static void SetUpTestSuite() {
        dir = test_temp_dir() + "projection-demo/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        copy_library_for_run(dir);
    }

    static demo_run run(const std::vector<std::string>& picture, const std::string& keys,
                        const std::vector<std::string>& options) {
        const std::string pic_path = dir + "picture.txt";
        {
            // The stream lives only inside this block, so the picture is flushed and closed before
            // the program starts and reads it.
            std::ofstream pic(pic_path);
            for (const std::string& row : picture) pic << row << "\n";
        }
        std::vector<std::string> words = {pic_path};
        words.insert(words.end(), options.begin(), options.end());
        const game_run_result played =
            run_game_script(dir, dir + "lib", keys, words, {"QUELMIRE_CLOCK=1000000000"}, "projection_demo");
        demo_run r;
        r.status = played.status;
        r.err = played.err;
        // Output without a dump leaves screens empty, so a test has to check the size before it
        // takes screens[0].
        for (const std::string& dump : screen_dumps(played.screen)) r.screens.push_back(rows_of(dump));
        return r;
    }

    // The character at (row, col) of a dumped screen, ' ' past a row's end.
    static char at(const std::vector<std::string>& screen, int row, int col) {
        // Only the upper bounds are tested here, so row and col must not be negative.
        if (row >= static_cast<int>(screen.size())) return ' ';
        const std::string& s = screen[row];
        return col < static_cast<int>(s.size()) ? s[col] : ' ';
    }
};

std::vector<std::string> lit_room_with_monster() {
    return {
        "###########################",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,@,,,,,,,,,k,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,,,,,,,,,,,#",
        "###########################",
    };
}

TEST_F(ProjectionDemo, AKeptFireBallAroundTheMonster) {
    const auto started = std::chrono::steady_clock::now();
    for (const char* delay : {"0", "10"}) {
        SCOPED_TRACE(delay);
        const demo_run r = run(lit_room_with_monster(), "Ko6{dump}", {"--kind", "10", "--delay", delay});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.screens.size(), 1u);
        const std::vector<std::string>& s = r.screens[0];
        // The map's top left corner is drawn at row 1, column 13, and the scan covers the whole 27
        // by 9 picture, so stray stars count too. A ball of radius 2 is a five by five square less
        // its corners, 21 grids.
        int stars = 0;
        for (int row = 1; row <= 9; row++)
            for (int col = 13; col < 13 + 27; col++) stars += at(s, row, col) == '*';
        EXPECT_EQ(stars, 21);
        EXPECT_EQ(at(s, 1 + 4, 13 + 14), '*') << "centred on the monster";
        EXPECT_EQ(at(s, 1 + 4, 13 + 16), '*');
        EXPECT_NE(at(s, 1 + 4, 13 + 17), '*');
        // Delay 0 still holds the bolt 10 ms on the creature it stops at.
        const std::string waited = std::string(delay) == "0" ? "waited 10 ms" : "waited 1060 ms";
        // With delay 10 a step is 100 ms, halved on a path of ten grids: nine steps of 50 and 110
        // on the creature make 560, then three rings of 100 and a last pause of 200 make 500, in
        // all 1060.
        EXPECT_EQ(s[47], "noticed 1 grids 21 " + waited);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

}  // namespace
