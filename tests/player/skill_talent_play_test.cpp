// The skill screen and the talent menu played from a key script on the
// headless machine, seen through the screen dumps.
#include "game_script.h"

namespace {

using run_result = game_run_result;

class SkillTalentPlay : public GameScriptTest {
protected:
    // A run whose screen file is kept apart under the tag.
    run_result run(const std::string& script, const std::string& tag) {
        run_result r = GameScriptTest::run(script);
        std::ofstream(dir + "screen_" + tag + ".txt", std::ios::binary) << r.screen;
        return r;
    }
};

// The news screen, a female human rolled and named, the key past the sheet.
const std::string creation = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";

}  // namespace

TEST_F(SkillTalentPlay, RaiseCancelChooseTheDruidRealmAndForecastTheWeather) {
    const std::string script = creation +
                               "${dump}s+{dump}\\e\\e"      // a raise of Stealth, then cancelled
                               "${dump}j+{dump}x{dump}d{dump}\\r\\e"  // Spellcasting and the Druid realm
                               "[{dump}r{dump}\\e\\e\\e"    // the talent used (its forecast may need two keys)
                               "[{dump}r{dump}\\e\\e^X";    // timed out: browsed
    const run_result a = run(script, "a");
    ASSERT_EQ(a.status, 0) << a.err;
    const std::vector<std::string> d = dumps(a.screen);
    ASSERT_GE(d.size(), 10u) << a.screen;

    EXPECT_TRUE(has(d[0], "a) Swordsmanship")) << d[0];
    EXPECT_TRUE(has(d[0], "Unspent XP: 3")) << d[0];
    EXPECT_TRUE(has(d[0], "Power: 1")) << d[0];
    EXPECT_TRUE(has(d[0], "ESC) Cancel")) << d[0];
    // The raise shows at once: one point spent, Stealth at 1 %.
    EXPECT_TRUE(has(d[1], "s) Stealth           :   1%")) << d[1];
    EXPECT_TRUE(has(d[1], "Unspent XP: 2")) << d[1];
    // Escape undid it.
    EXPECT_TRUE(has(d[2], "s) Stealth           :   0%")) << d[2];
    EXPECT_TRUE(has(d[2], "Unspent XP: 3")) << d[2];

    EXPECT_TRUE(has(d[3], "You may pick a realm of magic.")) << d[3];
    EXPECT_TRUE(has(d[4], "Will you study S)orcery, P)iety, D)ruidic magic, or N)ecromancy?")) << d[4];
    EXPECT_TRUE(has(d[5], "You control the forces of nature.")) << d[5];
    EXPECT_TRUE(has(d[5], "Unspent XP: 2")) << d[5];
    EXPECT_TRUE(has(d[5], "j) Spellcasting      :   1%")) << d[5];

    EXPECT_TRUE(has(d[6], "r) Predict weather")) << d[6];
    EXPECT_TRUE(has(d[6], "accuracy: 40%")) << d[6];
    EXPECT_TRUE(has(d[6], "Use (Talents r-r, ! to mark, * to browse, '?' for help, ESC to exit)?")) << d[6];
    EXPECT_TRUE(has(d[7], "The weather seems to be:")) << d[7];
    EXPECT_TRUE(has(d[8], "Browse (Talents r-r, ! to mark, * to use, '?' for help, ESC to exit)?")) << d[8];
    EXPECT_TRUE(has(d[9], "Predict the weather.")) << d[9];

    const run_result b = run(script, "b");
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(a.screen, b.screen);
}

TEST_F(SkillTalentPlay, IllegalKeysAndALabelSelection) {
    const run_result r = run(creation + "$%{dump}Z{dump}\\e^X", "c");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 2u) << r.screen;
    // A key that is no label keeps the screen and the selection.
    EXPECT_TRUE(has(d[0], "XP needed to advance Swordsmanship: 1")) << d[0];
    // 'Z' selects like 'z': Alchemy's price line.
    EXPECT_TRUE(has(d[1], "XP needed to advance Alchemy: 1")) << d[1];
}

TEST_F(SkillTalentPlay, NoTalentsForANewCharacter) {
    const run_result r = run(creation + "[{dump}\\e^X", "d");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> d = dumps(r.screen);
    ASSERT_GE(d.size(), 1u) << r.screen;
    EXPECT_TRUE(has(d[0], "You have no talents yet.")) << d[0];
}
