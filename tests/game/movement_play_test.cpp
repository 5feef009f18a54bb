// Walking, dropping, picking up and running, and a rest that a key
// cancels, played from a key script on the headless machine and seen through
// screen dumps. The hall is drawn and holds no monster, nor can one appear
// in it (new ones appear at least 25 grids away), so that no monster coming
// into view stops a run or a rest.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario_support.h"

namespace {

class MovementPlay : public ScenarioPlay {
protected:
    // The hall's savefile for the character, written afresh.
    void save_hall(const std::string& name);
};

const std::string hall = "#########################\n"
                         "#.......................#\n"
                         "#.......................#\n"
                         "#.......................#\n"
                         "#...........@...........#\n"
                         "#.......................#\n"
                         "#.......................#\n"
                         "#.......................#\n"
                         "#########################\n"
                         "lit\n";

void MovementPlay::save_hall(const std::string& name) {
    const program_result saved = save_scenario(hall, name);
    ASSERT_EQ(saved.status, 0) << saved.err;
    ASSERT_TRUE(std::filesystem::exists(lib + "save/" + name)) << saved.out << saved.err;
}

constexpr const auto& directions = keypad_steps;
// The news screen and the arrival's messages, out of the way.
const std::string arrive = " {wait:10} {wait:10}\\e\\e\\e";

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

TEST_F(MovementPlay, DropSeePickUpAndRun) {
    save_hall("Bob");
    const result look = run(arrive + "{dump}\\e^X", {"-uBob"});
    ASSERT_EQ(look.status, 0) << look.err;
    const std::vector<std::string> first = dumps(look.screen);
    ASSERT_GE(first.size(), 1u) << look.screen;
    const std::vector<std::string> drawn = rows_of(first[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(drawn, &py, &px)) << first[0];
    // A free grid to step onto, from which a free line leads on.
    const direction_step* step = nullptr;
    const direction_step* line = nullptr;
    for (const direction_step& d : directions) {
        if (cell(drawn, py + d.dy, px + d.dx) != '.') continue;
        line = free_run_line(drawn, py + d.dy, px + d.dx);
        if (line) {
            step = &d;
            break;
        }
    }
    ASSERT_NE(step, nullptr) << "no free floor with a free line beyond it\n" << first[0];
    const int sy = py + step->dy, sx = px + step->dx;

    const std::string run_key = std::string("{S-KP") + line->key + "}";
    const std::string script = arrive + "{dump}\\e;" + step->key + "da\\r;" + step->back + ";" + step->key +
                               "{dump}\\eg{dump}\\e" + run_key + "{dump}\\e^X";
    save_hall("Bob");
    const result r = run(script, {"-uBob"});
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

TEST_F(MovementPlay, AKeyWhileTheRestPollsCancelsIt) {
    save_hall("Ray");
    const result r = run(arrive + "R5000\\r{wait:20}z{dump}\\e^X", {"-uRay"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u) << r.screen;
    EXPECT_TRUE(has(rows_of(d[0])[0], "Cancelled.")) << d[0];
}
