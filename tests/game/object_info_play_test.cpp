// What objects do, played end to end: the information text of a wielded
// artifact, the self-knowledge screen of the potion of Introspection and of
// the knowledge menu, and the object summary of the character dump.
#include "scenario_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A lit room; the character wields Silverneedle (artifact 26, a Rapier:
// +2 dexterity and stealth, slays undead, sees invisible, free action)
// fully known and carries a potion of Introspection.
const std::string lit_room =
    "#########\n"
    "#.......#\n"
    "#...@...#\n"
    "#.......#\n"
    "#########\n"
    "lit\n"
    "artifact 26 full\n"
    "item 75 58\n";

// The news screen and the sheet, then each command after an Escape. The
// potion's first message waits for a key before its screen, and more
// messages follow it.
std::string script(const std::string& potion_letter) {
    return " {wait:10} {wait:10}\\e\\e"
           "\\eI/a{dump}\\e"
           "\\eq" + potion_letter + " {dump} \\e\\e\\e\\e"
           "\\e~{dump}8{dump} \\e"
           "\\eCf\\r\\r{dump}\\e\\e\\e"
           "^X";
}

}  // namespace

TEST_F(ScenarioPlay, WhatTheArtifactAndThePotionTell) {
    std::vector<std::string> screens;
    for (int run_number = 0; run_number < 2; run_number++) {
        const program_result saved = save_scenario(lit_room, "Ada");
        ASSERT_EQ(saved.status, 0) << saved.err;
        fs::remove(lib + "user/Ada.txt");
        const result played = run(script("b"), {"-uAda"});
        ASSERT_EQ(played.status, 0) << played.err << played.screen;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 5u) << played.screen;
        const std::string& info = d[0];
        EXPECT_TRUE(has(info, "It increases your dexterity and stealth by 2.")) << info;
        EXPECT_TRUE(has(info, "It slays undead.")) << info;
        EXPECT_TRUE(has(info, "It allows you to see invisible monsters and provides immunity to paralysis.")) << info;
        EXPECT_TRUE(has(info, "Your Swordsmanship skill affects how well you use this weapon in melee.")) << info;

        const std::string& attributes = d[1];
        EXPECT_TRUE(has(attributes, "Character Attributes")) << attributes;
        EXPECT_TRUE(has(attributes, "Your equipment increases your dexterity and stealth.")) << attributes;
        EXPECT_TRUE(has(attributes, "You can see invisible creatures.")) << attributes;
        EXPECT_TRUE(has(attributes, "You have free action.")) << attributes;
        EXPECT_TRUE(has(attributes, "Your primary melee weapon slays the undead.")) << attributes;

        EXPECT_TRUE(has(d[2], "(8) Self Knowledge")) << d[2];
        EXPECT_TRUE(has(d[3], "Character Attributes")) << d[3];
        EXPECT_TRUE(has(d[3], "You have free action.")) << d[3];

        const std::string file = read_whole_file(lib + "user/Ada.txt");
        const size_t name = file.find("\nThe Rapier 'Silverneedle'");
        ASSERT_NE(name, std::string::npos) << file;
        const size_t line_end = file.find('\n', name + 1);
        EXPECT_EQ(file.substr(line_end + 1, file.find("\n\n", line_end + 1) - line_end - 1),
                  "     +2 DEX, Stealth.  Slay Undead.\n     See Invisible; Free Action.")
            << file;
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}
