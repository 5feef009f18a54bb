// Looking, targeting and locating in the town, played from a key script on
// the headless machine and seen through screen dumps.
#include "game_script.h"

namespace {

using LookPlay = GameScriptTest;

const std::string& creation = bob_creation_keys;

}  // namespace

TEST_F(LookPlay, LookTargetAndLocateInTheTown) {
    // 'l' and a dump, Escape; '*' and Escape; 'L' and a dump, a step east and
    // a dump, Escape; then quit.
    const std::string script = creation + "\\el{dump}\\e{dump}\\e*\\e{dump}\\eL{dump}6{dump}\\e{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 6u) << r.screen;
    // The look names what the nearest interesting grid holds, with the keys of the mode.
    const std::string look = top_row(d[0]);
    EXPECT_EQ(look.rfind("You see ", 0), 0u) << d[0];
    EXPECT_TRUE(has(look, ",?,<dir>]")) << d[0];
    // Leaving clears the top line.
    EXPECT_EQ(top_row(d[1]), "") << d[1];
    EXPECT_TRUE(has(top_row(d[2]), "Target Aborted.")) << d[2];
    // Locate: the player's own sector, then a sector east of it (when the
    // town is wider than one panel) or still the own one.
    EXPECT_TRUE(has(top_row(d[3]), "which is your sector.  Direction?")) << d[3];
    const std::string east = top_row(d[4]);
    EXPECT_TRUE(has(east, "which is East of your sector.  Direction?") || has(east, "which is your sector.")) << d[4];
    EXPECT_EQ(top_row(d[5]), "") << d[5];
    // Two runs give the same screens.
    EXPECT_EQ(run(script).screen, r.screen);
}

TEST_F(LookPlay, FireThrowAndLightInTheTown) {
    // 'f' without a launcher; 'v' a ration eastwards; the pack; wielding a
    // torch and '(' on it twice.
    const std::string script = creation + "\\ef{dump}\\e\\eva6{dump}\\e\\ei{dump}\\e\\ewb\\e\\e(f{dump}\\e\\e(f{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 5u) << r.screen;
    EXPECT_EQ(top_row(d[0]), "You have no missile launcher equipped.") << d[0];
    EXPECT_TRUE(has(top_row(d[1]), "Trail Ration")) << d[1];
    EXPECT_TRUE(has(d[2], "a) 2 Trail Rations")) << d[2];
    // Both name the torch unlit, as it is after dousing and before lighting.
    EXPECT_EQ(top_row(d[3]), "You douse your Wooden Torch.") << d[3];
    EXPECT_EQ(top_row(d[4]), "You light your Wooden Torch.") << d[4];
    EXPECT_EQ(run(script).screen, r.screen);
}

TEST_F(LookPlay, IdentifyASymbol) {
    // '/' and 'm': the description on the top row; no mold is known yet, so
    // the command ends there. Then the help window and Escape.
    const std::string script = creation + "\\e/m{dump}\\e/\\r{dump}\\e{dump}\\e^X";
    const result r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_EQ(top_row(d[0]), "m - Mold.") << d[0];
    EXPECT_TRUE(has(d[1], "Control-K for the killed monster list")) << d[1];
    EXPECT_FALSE(has(d[2], "Control-K")) << d[2];
}
