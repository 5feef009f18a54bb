// Crafting played by the game program on saved town levels: an alchemist
// pours fire into two bottles, and a weaponsmith forges a long sword through
// the forge screens. Each runs twice from fresh files and must show the same
// screens.
#include "scenario_support.h"

namespace {

// A lit patch of the town with the given extra lines.
std::string town(const std::string& extra) {
    return "#########\n"
           "#.......#\n"
           "#...@...#\n"
           "#.......#\n"
           "#########\n"
           "town\n"
           "lit\n" +
           extra;
}

// The label a list row gives the text ('k' for "k] long sword"), 0 when no row has it.
char label_before(const std::string& dump, const std::string& text) {
    for (const std::string& r : rows_of(dump)) {
        const size_t at = r.find(text);
        if (at != std::string::npos && at >= 3 && (r[at - 2] == ']' || r[at - 2] == ')')) return r[at - 3];
    }
    return 0;
}

bool shows(const std::string& dump, const std::string& text) { return dump.find(text) != std::string::npos; }

}  // namespace

class CraftingPlay : public ScenarioPlay {};

TEST_F(CraftingPlay, AnAlchemistFillsTwoBottlesWithFire) {
    const std::string picture = town("skill 25 60\nskill 26 20\nessence 2 5\nitem 7 1 2\n");
    // Find the labels first: the menu's entry and the bottles in the pack.
    const auto look = play_twice(picture, " {wait:10} {wait:10}\\e[zp{dump}\\e\\e\\e^X");
    ASSERT_GE(look.size(), 1u);
    const char entry = label_before(look[0], "distillation");
    ASSERT_NE(entry, 0) << look[0];
    const auto find_bottles = play_twice(picture, std::string(" {wait:10} {wait:10}\\e[zp") + entry + "\\r{dump}\\e\\e\\e^X");
    ASSERT_GE(find_bottles.size(), 1u);
    const char bottles = label_before(find_bottles[0], "2 Empty Bottles");
    ASSERT_NE(bottles, 0) << find_bottles[0];

    // The potion comes before the bottle left in the pack.
    const char second = static_cast<char>(bottles + 1);
    const std::string keys = std::string(" {wait:10} {wait:10}\\e{dump}[{dump}z{dump}p{dump}") + entry + "{dump}\\r" +
                             bottles + "{dump}a1\\r{dump}\\e" + second + "{dump}\\ee{dump}\\e\\e^X";
    const auto d = play_twice(picture, keys);
    ASSERT_GE(d.size(), 9u);
    EXPECT_TRUE(shows(d[1], "z) Alchemy")) << d[1];
    EXPECT_TRUE(shows(d[2], "Make (S)crolls, (P)otions, (R)ings, or (A)mulets?")) << d[2];
    EXPECT_TRUE(shows(d[3], "distillation")) << d[3];
    EXPECT_TRUE(shows(d[4], "Max quantity: 2")) << d[4];
    EXPECT_TRUE(shows(d[5], "Choose which essence")) << d[5];
    EXPECT_TRUE(shows(d[6], "You have")) << d[6];
    EXPECT_TRUE(shows(d[6], "Distillation (Fire)")) << d[6];
    EXPECT_TRUE(shows(d[7], "Potions of Distillation (Fire)")) << d[7];
    EXPECT_TRUE(shows(d[8], "holding 4 essences of 1 type")) << d[8];
}

TEST_F(CraftingPlay, AWeaponsmithForgesALongSword) {
    const std::string picture =
        town("skill 22 50\nskill 0 40\nskill 26 20\nitem 5 2 1\nessence 18 5\nessence 8 2\naware 23 9\n");
    const auto look = play_twice(picture, " {wait:10} {wait:10}\\e[ws{dump}\\e\\e\\e^X");
    ASSERT_GE(look.size(), 1u);
    const char component = label_before(look[0], "a chunk of Steel");
    ASSERT_NE(component, 0) << look[0];

    // The sword question, the component, the menu; on the screens '+' twice
    // and '-' on Sust Strength, four Tabs round to the first screen, '<' to
    // Bonuses, '!' and '+' on Strength; Return; the messages, as many as the
    // forge's rolls give (a corruption adds one), then the sword's screen.
    std::string keys = std::string(" {wait:10} {wait:10}\\e[w{dump}s") + component + "{dump}k{dump}\\ry{dump}++-" +
                       "{dump}\\t\\t\\t\\t{dump}<{dump}!+{dump}\\r";
    for (int i = 0; i < 6; i++) keys += "{dump}\\e";
    keys += "^X";
    const auto d = play_twice(picture, keys);
    ASSERT_GE(d.size(), 9u);
    EXPECT_TRUE(shows(d[0], "Forge a (S)word, (P)olearm, or (B)lunt weapon?")) << d[0];
    EXPECT_TRUE(shows(d[1], "What kind of sword? (RET: accept, ESC: cancel, '?': help, '~': inspect)")) << d[1];
    EXPECT_TRUE(shows(d[1], "k] long sword")) << d[1];
    EXPECT_TRUE(shows(d[2], "Max quantity: 1")) << d[2];
    // The first screen with nothing invested, then one essence on Sust Strength.
    std::vector<std::string> rows = rows_of(d[3]);
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[1].substr(0, 36), "Sust Strength              1   Bless") << d[3];
    EXPECT_TRUE(shows(d[3], "Sustain/Slay  Resist  Qualities  Bonuses  '<' for previous, '>' for next screen")) << d[3];
    EXPECT_EQ(rows_of(d[4])[1].substr(0, 34), "Sust Strength              1   : 1") << d[4];
    EXPECT_EQ(rows_of(d[4])[17].substr(0, 21), " Force:  2  Bless:  4") << d[4];
    // Four Tabs go round to the first screen, '<' to the Bonuses.
    EXPECT_EQ(rows_of(d[5])[1], rows_of(d[4])[1]) << d[5];
    EXPECT_TRUE(shows(d[6], "Bonus #1: 1")) << d[6];
    EXPECT_EQ(rows_of(d[6])[3].substr(0, 27), "Strength                 --") << d[6];
    EXPECT_EQ(rows_of(d[7])[3].substr(0, 34), "Strength                  1    : 1") << d[7];
    // The made sword is handed over, then its examine screen.
    size_t handed = 0, examined = 0;
    for (size_t i = 8; i < d.size(); i++) {
        if (!handed && shows(d[i], "You have a Long Sword of Forged Steel")) handed = i;
        if (!examined && shows(d[i], "Item Information:")) examined = i;
    }
    ASSERT_NE(handed, 0u);
    ASSERT_GT(examined, handed);
    EXPECT_TRUE(shows(d[examined], "Long Sword of Forged Steel")) << d[examined];
}
