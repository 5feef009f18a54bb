// The sneaking and bash keys played from a key script on the headless
// machine: a new character in the town, 'S' without Stealth, a yell, quitting.
#include "game_script.h"

namespace {

std::string first_row(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

const std::string& creation = bob_creation_keys;

using SneakYellScript = GameScriptTest;

}  // namespace

TEST_F(SneakYellScript, SneakingWithoutStealthThenAYell) {
    const result r = run(creation + "{dump}\\eS{dump}\\eBy{dump}\\e^X");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 3u) << r.screen;
    EXPECT_EQ(first_row(d[0]).find("sneak"), std::string::npos) << d[0];
    EXPECT_NE(first_row(d[1]).find("You are not good enough at Stealth to sneak effectively."), std::string::npos)
        << d[1];
    EXPECT_NE(first_row(d[2]).find("You yell loudly."), std::string::npos) << d[2];
    // The game turn of the town row moved only for the yell: compare the
    // screens below the message row of the first two dumps.
    EXPECT_EQ(d[0].substr(d[0].find('\n')), d[1].substr(d[1].find('\n')));
}


