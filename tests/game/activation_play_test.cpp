// Activating worn artifacts in a played game: the fire bolt of a sword at a
// sleeping monster, then the light of a phial, then the phial again while it
// recharges.
#include "scenario_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ActivationPlay : public ScenarioPlay {};

// A lit room, a sleeping monster of one hit point four grids east; Magical
// Device 100 makes every activation roll succeed.
const std::string lit_room =
    "#############\n"
    "#...........#\n"
    "#...........#\n"
    "#...@...p...#\n"
    "#...........#\n"
    "#...........#\n"
    "#############\n"
    "lit\n"
    "skill 15 100\n"
    "artifact 27\n"
    "artifact 1\n"
    "p 27 asleep 1\n";

// The label of the equipment row that holds the text, or 0.
char label_of(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows)
        if (row.size() > 2 && row[1] == ')' && has(row, text)) return row[0];
    return 0;
}

}  // namespace

TEST_F(ActivationPlay, TheSwordBurnsTheMonsterAndThePhialShinesThenWhines) {
    // A first run reads the equipment labels.
    lib = copy_library_for_run(dir);
    ASSERT_EQ(save_scenario(lit_room, "Act").status, 0);
    const result listed = run(" {wait:10} {wait:10}\\e\\e\\ee{dump}\\e^X", {"-uAct"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> equipment = rows_of(dumps(listed.screen).at(0));
    const char sword = label_of(equipment, "'Emberfang'");
    const char light = label_of(equipment, "Phial");
    ASSERT_TRUE(sword && light) << dumps(listed.screen).at(0);

    const std::string script = std::string(" {wait:10} {wait:10}\\e\\e\\eA{dump}") + sword +
                               "{dump} {dump}6{dump}\\e{dump}" + "\\e\\e\\eA{dump}" + light + "{dump}\\e\\e\\eA" +
                               light + "{dump}\\e^X";
    std::vector<std::string> screens;
    for (int run_number = 0; run_number < 2; run_number++) {
        fs::remove_all(lib);
        lib = copy_library_for_run(dir);
        const program_result saved = save_scenario(lit_room, "Act");
        ASSERT_EQ(saved.status, 0) << saved.err;
        const result played = run(script, {"-uAct"});
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 8u) << played.screen;

        EXPECT_TRUE(has(rows_of(d[0])[0], "Activate which item?")) << d[0];
        const std::string launched = rows_of(d[1])[0];
        EXPECT_TRUE(has(launched, "You activate it...")) << d[1];
        EXPECT_TRUE(has(launched, "You launch a bolt of fire.")) << d[1];
        EXPECT_TRUE(has(launched, "(+)")) << d[1];
        const std::vector<std::string> aiming = rows_of(d[2]);
        EXPECT_TRUE(has(aiming[0], "Direction (")) << d[2];
        int py = 0, px = 0;
        ASSERT_TRUE(find_player(aiming, &py, &px)) << d[2];
        EXPECT_EQ(cell(aiming, py, px + 4), 'p') << d[2];

        const std::vector<std::string> burnt = rows_of(d[3]);
        EXPECT_TRUE(has(burnt[0], "Apprentice swordsman dies.")) << d[3];
        const std::vector<std::string> after = rows_of(d[4]);
        EXPECT_NE(cell(after, py, px + 4), 'p') << d[4];

        EXPECT_TRUE(has(rows_of(d[5])[0], "Activate which item?")) << d[5];
        EXPECT_TRUE(has(rows_of(d[6])[0], "The phial wells with clear light...")) << d[6];
        EXPECT_TRUE(has(rows_of(d[7])[0], "It whines, glows and fades...")) << d[7];
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}
