// The program itself on the headless machine: a new character made from a
// key script, seen through the screen dumps.
#include "game_script.h"

namespace {

using NewCharacterScript = GameScriptTest;

}  // namespace

TEST_F(NewCharacterScript, ManualRollingAndNaming) {
    const std::string script = " {wait:10}{dump}ba{wait:10}{dump}\\r{wait:10}Ann Marie Smith\\r{wait:10}{dump} ^X";
    const result first = run(script);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> d = dumps(first.screen);
    ASSERT_GE(d.size(), 3u) << first.screen;
    EXPECT_TRUE(has(d[0], "Create a Quelmire Character")) << d[0];
    EXPECT_TRUE(has(d[0], "a) Female"));
    EXPECT_TRUE(has(d[0], "b) Male"));
    EXPECT_TRUE(has(d[0], "a-b) Choose a gender  *) Choose at random"));
    EXPECT_TRUE(has(d[1], "Male")) << d[1];
    EXPECT_TRUE(has(d[1], "Human"));
    for (const char* label : {"STR: ", "INT: ", "WIS: ", "DEX: ", "CON: ", "CHR: "}) EXPECT_TRUE(has(d[1], label)) << label;
    EXPECT_TRUE(has(d[1], "['r' to reroll, 'S' to restart, or Return to accept]"));
    EXPECT_TRUE(has(d[2], "Ann Marie Smith")) << d[2];
    EXPECT_TRUE(has(d[2], "['Q' to quit, 'S' to start over, or any other key to continue]"));

    const result second = run(script);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.screen, first.screen);
}

TEST_F(NewCharacterScript, AutorollerFromTheBirthOptions) {
    const std::string script =
        " =222222y\\e{wait:10}{dump}ba17\\r17\\r\\e\\e\\e\\e{wait:10}{dump}y{wait:600000}{dump}\\r{wait:10}Bo\\r ^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_TRUE(has(d[0], "-Using the autoroller.")) << d[0];
    EXPECT_TRUE(has(d[1], "Approximately one out of every 5863 adventurers will meet your criteria.")) << d[1];
    EXPECT_TRUE(has(d[2], "STR:        17")) << d[2];
    EXPECT_TRUE(has(d[2], "INT:        17"));
}
