// Walking, dropping, picking up and running in the town, and a rest that a
// key cancels, played from a key script on the headless machine and seen
// through screen dumps.
#include <gtest/gtest.h>

#include <filesystem>

#include "game_script.h"
#include "scenario_support.h"

namespace {

using MovementPlay = GameScriptTest;

constexpr const auto& directions = keypad_steps;
const std::string& creation = bob_creation_keys;


// A straight line from (y, x) whose first four grids and the grids beside
// them are free floor in the dump.
const direction_step* free_run_line(const std::vector<std::string>& rows, int y, int x) {
    for (const direction_step& d : directions) {
        if (d.dy != 0 && d.dx != 0) continue;
        bool free = true;
        for (int k = 1; k <= 4 && free; k++) {
            const int ly = y + k * d.dy, lx = x + k * d.dx;
            free = cell(rows, ly, lx) == '.' && cell(rows, ly + d.dx, lx + d.dy) == '.' &&
                   cell(rows, ly - d.dx, lx - d.dy) == '.';
        }
        if (free && cell(rows, y + d.dx, x + d.dy) == '.' && cell(rows, y - d.dx, x - d.dy) == '.') return &d;
    }
    return nullptr;
}

}  // namespace

TEST_F(MovementPlay, DropSeePickUpAndRunInTheTown) {
    const result look = run(creation + "{dump}\\e^X");
    ASSERT_EQ(look.status, 0) << look.err;
    const std::vector<std::string> first = dumps(look.screen);
    ASSERT_GE(first.size(), 1u) << look.screen;
    const std::vector<std::string> town = rows_of(first[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(town, &py, &px)) << first[0];
    // A free grid to step onto, from which a free line leads on.
    const direction_step* step = nullptr;
    const direction_step* line = nullptr;
    for (const direction_step& d : directions) {
        if (cell(town, py + d.dy, px + d.dx) != '.') continue;
        line = free_run_line(town, py + d.dy, px + d.dx);
        if (line) {
            step = &d;
            break;
        }
    }
    ASSERT_NE(step, nullptr) << "no free floor with a free line beyond it\n" << first[0];
    const int sy = py + step->dy, sx = px + step->dx;

    const std::string run_key = std::string("{S-KP") + line->key + "}";
    const std::string script = creation + "{dump}\\e;" + step->key + "da\\r;" + step->back + ";" + step->key +
                               "{dump}\\eg{dump}\\e" + run_key + "{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 4u) << r.screen;

    // Back on the dropped object: the message line names it.
    const std::vector<std::string> seen = rows_of(d[1]);
    int y = 0, x = 0;
    ASSERT_TRUE(find_player(seen, &y, &x)) << d[1];
    EXPECT_EQ(y, sy) << d[1];
    EXPECT_EQ(x, sx) << d[1];
    const std::string see_line = seen[0];
    ASSERT_TRUE(has(see_line, "You see ")) << d[1];
    const size_t name_at = see_line.find("You see ") + 8;
    const size_t name_end = see_line.find('.', name_at);
    ASSERT_NE(name_end, std::string::npos) << see_line;
    std::string name = see_line.substr(name_at, name_end - name_at);
    // "a Ration" becomes "Ration": the pack names its count its own way.
    if (name.rfind("a ", 0) == 0) name = name.substr(2);
    if (name.rfind("an ", 0) == 0) name = name.substr(3);

    // 'g' takes it back into the pack, with its slot label.
    const std::string have_line = rows_of(d[2])[0];
    EXPECT_TRUE(has(have_line, "You have ")) << d[2];
    EXPECT_TRUE(has(have_line, name)) << d[2];
    EXPECT_TRUE(has(have_line, "(a).")) << d[2];

    // One Shift-direction key runs more than one grid along the line.
    const std::vector<std::string> ran = rows_of(d[3]);
    ASSERT_TRUE(find_player(ran, &y, &x)) << d[3];
    const int along = line->dy ? (y - sy) * line->dy : (x - sx) * line->dx;
    EXPECT_GT(along, 1) << d[3];
    EXPECT_EQ(line->dy ? x : y, line->dy ? sx : sy) << d[3];
}

// A rest in a closed room where no monster is or can come (new ones appear
// at least 25 grids away), so that only the key ends it: a key while the
// rest polls cancels it.
using RestPlay = ScenarioPlay;

TEST_F(RestPlay, AKeyWhileTheRestPollsCancelsIt) {
    const program_result saved = save_scenario("#########\n"
                                               "#.......#\n"
                                               "#...@...#\n"
                                               "#.......#\n"
                                               "#########\n"
                                               "lit\n",
                                               "Ray");
    ASSERT_EQ(saved.status, 0) << saved.err;
    ASSERT_TRUE(std::filesystem::exists(lib + "save/Ray")) << saved.out << saved.err;
    const result r = run(" {wait:10} {wait:10}\\e\\e\\eR5000\\r{wait:20}z{dump}\\e^X", {"-uRay"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u) << r.screen;
    EXPECT_TRUE(has(rows_of(d[0])[0], "Cancelled.")) << d[0];
}
