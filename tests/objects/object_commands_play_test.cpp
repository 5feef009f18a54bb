// The object commands played end to end: the program on the headless machine
// makes a character, walks into the town and uses its kit, seen through the
// screen dumps.
#include "game_script.h"

namespace {

using ObjectCommandsPlay = GameScriptTest;

std::string first_row(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

TEST_F(ObjectCommandsPlay, TheKitInTheTown) {
    // A new male human named Bob; then each command after an Escape.
    const std::string script =
        " {wait:10}ba{wait:10}\\r{wait:10}Bob\\r{wait:10} {wait:10}"
        "\\ei{wait:10}{dump}"           // 0: the inventory screen
        "w{wait:10}{dump}"              // 1: its key runs the wield prompt on the shown list
        "b{wait:10}{dump}"              // 2: the torch is wielded
        "\\ee{wait:10}{dump}"           // 3: the equipment screen
        "\\e\\e\\{a @d1\\r{wait:10}"    // inscribe the rations
        "\\ed1\\r{wait:10}{dump}"       // 4: drop one by its tag
        "\\eka\\r{wait:10}{dump}"       // 5: the destroy question
        "y{wait:10}{dump}"              // 6: destroyed
        "\\etf{wait:10}{dump}"          // 7: the torch comes off
        "\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 8u);

    EXPECT_TRUE(has(first_row(d[0]), "(Inventory) burden ")) << d[0];
    EXPECT_TRUE(has(d[0], "a) 3 Trail Rations")) << d[0];
    EXPECT_TRUE(has(d[0], "b) 5 Wooden Torches")) << d[0];

    EXPECT_TRUE(has(first_row(d[1]), "Wear/Wield which item?")) << d[1];
    EXPECT_TRUE(has(d[1], "b) 5 Wooden Torches")) << d[1];
    EXPECT_FALSE(has(d[1], "Trail Ration")) << d[1];

    EXPECT_TRUE(has(first_row(d[2]), "Your light source is a Wooden Torch")) << d[2];
    EXPECT_TRUE(has(first_row(d[2]), "(f).")) << d[2];

    EXPECT_TRUE(has(first_row(d[3]), "(Equipment) burden ")) << d[3];
    std::istringstream rows(d[3]);
    std::string row;
    int light_rows = 0;
    while (std::getline(rows, row)) {
        if (has(row, "Light source") && has(row, "Wooden Torch")) light_rows++;
    }
    EXPECT_EQ(light_rows, 1) << d[3];

    EXPECT_TRUE(has(first_row(d[4]), "You drop a Trail Ration {@d1} (a).")) << d[4];
    EXPECT_TRUE(has(first_row(d[4]), "You have 2 Trail Rations")) << d[4];

    EXPECT_TRUE(has(first_row(d[5]), "Really destroy a Trail Ration")) << d[5];
    EXPECT_TRUE(has(first_row(d[6]), "You destroy a Trail Ration")) << d[6];
    EXPECT_TRUE(has(first_row(d[6]), "You have a Trail Ration {@d1} (a).")) << d[6];

    EXPECT_TRUE(has(first_row(d[7]), "You were holding a Wooden Torch")) << d[7];
}

}  // namespace
