// Walking, dropping, picking up, running and resting in the town, played
// from a key script on the headless machine and seen through screen dumps.
#include <gtest/gtest.h>
#include "game_script.h"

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

TEST_F(MovementPlay, DropSeePickUpRunAndRestInTheTown) {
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
    // The rest comes first, before the town's people have walked up: one
    // that comes into view ends a rest before any key can.
    const std::string script = creation + "{dump}\\eR5000\\r{wait:20}z{dump}\\e;" + step->key + "da\\r;" + step->back +
                               ";" + step->key + "{dump}\\eg{dump}\\e" + run_key + "{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> all = dumps(r.screen);
    ASSERT_GE(all.size(), 5u) << r.screen;
    // A key while the rest polls cancels it.
    EXPECT_TRUE(has(rows_of(all[1])[0], "Cancelled.")) << all[1];
    // The walk's own dumps: the town, back on the object, taking it, the run.
    const std::vector<std::string> d = {all[0], all[2], all[3], all[4]};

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
