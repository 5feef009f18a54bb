// The use commands played on a saved level: a character at 5 hit points
// quaffs a potion, reads a scroll, aims a wand at a sleeping monster, zaps a
// rod twice and eats, each command after three Escapes.
#include "scenario_support.h"

#include <map>

namespace {

// The p stands four grids east of the @ on the same row, and the aim key 6 and the later look at
// px + 4 both depend on that distance. The five item lines supply the five pack labels the test
// asks for.
const std::string room =
    "###########\n"
    "#.........#\n"
    "#.........#\n"
    "#..@...p..#\n"
    "#.........#\n"
    "#.........#\n"
    "###########\n"
    "p 27 asleep 1\n"
    "hp 5\n"
    "skill 15 100\n"
    "item 75 34 2\n"
    "item 70 24 2\n"
    "item 65 14\n"
    "item 66 4\n"
    "lit\n";

const std::string start = " {wait:10} {wait:10}";
// Three screens with an Escape between them, so a message that needs dismissing is still caught.
// Each command that ends with this adds exactly three dumps to the numbering used below.
const std::string after = "{dump}\\e{dump}\\e{dump}";
const std::string escapes = "\\e\\e\\e";

class UsePlayTest : public ScenarioPlay {
protected:
    // Raised before use, so the first copy goes to run-1/ and no two runs of a test share a
    // directory.
    int runs = 0;
    // Each run on a fresh copy of the library.
    result fresh_run(const std::string& keys) {
        lib = copy_library_for_run(dir + "run-" + std::to_string(++runs) + "/");
        const program_result saved = save_scenario(room, "Tia");
        // A function that returns a value cannot use ASSERT_EQ, so a failed save is reported with
        // its error text and the run still goes ahead.
        EXPECT_EQ(saved.status, 0) << saved.err;
        return run(keys, {"-uTia"});
    }
};

// The pack labels of the inventory list, by the start of the object's name.
std::map<std::string, char> labels_of(const std::string& dump) {
    std::map<std::string, char> out;
    for (const std::string& row : rows_of(dump)) {
        // The length test must come first, since row[1] is read only after it. A labelled row
        // looks like "b) ...", with the label in column 0.
        if (row.size() < 4 || row[1] != ')') continue;
        for (const char* name : {"Trail Ration", "Potion", "Scroll", "Wand", "Rod"})
            if (row.find(name) != std::string::npos) out[name] = row[0];
    }
    return out;
}

// The rows of a command's dumps run together, a wrapped message made whole.
std::string joined(const std::vector<std::string>& dumps, size_t first, size_t count) {
    std::string all;
    // The second bound ends the join at the last dump, so a run that stopped early gives a shorter
    // text instead of an index out of range.
    for (size_t i = first; i < first + count && i < dumps.size(); i++) {
        for (const std::string& row : rows_of(dumps[i])) {
            std::string r = row;
            if (r.size() > 2 && r.compare(0, 2, "  ") == 0) r = r.substr(2);
            while (!r.empty() && r.back() == ' ') r.pop_back();
            // Trailing blanks have to be gone by now, because only the last four characters are
            // compared. For example "dies. (+)" has 9 characters and is cut to the 5 of "dies.".
            if (r.size() > 4 && r.compare(r.size() - 4, 4, " (+)") == 0) r.resize(r.size() - 4);
            all += r + " ";
        }
    }
    return all;
}

TEST_F(UsePlayTest, QuaffReadAimZapAndEat) {
    // This run only lists the pack. The keys of the real runs are built from its labels, so the
    // test does not depend on the order of the pack.
    const result listed = fresh_run(start + escapes + "i{dump}" + escapes + "^X");
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::map<std::string, char> label = labels_of(dumps(listed.screen).at(0));
    // All five names must be present, because label[name] below would quietly insert a zero
    // character for a missing one.
    ASSERT_EQ(label.size(), 5u) << listed.screen;
    const auto key = [&](const char* name) { return std::string(1, label[name]); };

    const std::string keys = start + escapes + "q" + key("Potion") + after +            // dumps 0-2
                             escapes + "r" + key("Scroll") + after +                      // 3-5
                             escapes + "a" + key("Wand") + "{dump}6" + after +            // 6, 7-9
                             escapes + "z" + key("Rod") + "{dump}6" + after +             // 10, 11-13
                             escapes + "z" + key("Rod") + after +                         // 14-16
                             escapes + "E" + key("Trail Ration") + after +                // 17-19
                             escapes + "^X";
    std::vector<std::string> screens;
    for (int pass = 0; pass < 2; pass++) {
        const result played = fresh_run(keys);
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 20u) << played.screen;
        EXPECT_TRUE(has(joined(d, 0, 3), "You realize that you have quaffed a Potion of Mending.")) << joined(d, 0, 3);
        EXPECT_TRUE(has(joined(d, 3, 3), "Scroll of Kindling")) << joined(d, 3, 3);
        // Dump 6 is taken between the wand's letter and the direction key, while the question is
        // still on the top row.
        EXPECT_TRUE(has(rows_of(d[6])[0], "Direction ('*' to choose a target")) << d[6];
        const std::string wand = joined(d, 7, 3);
        EXPECT_TRUE(has(wand, " dies.")) << wand;
        EXPECT_TRUE(has(wand, "you are using a Wand of Arcane Darts")) << wand;
        int py = 0, px = 0;
        const std::vector<std::string> map = rows_of(d[9]);
        ASSERT_TRUE(find_player(map, &py, &px)) << d[9];
        EXPECT_NE(cell(map, py, px + 4), 'p') << d[9];
        EXPECT_TRUE(has(rows_of(d[10])[0], "Direction ('*' to choose a target")) << d[10];
        EXPECT_TRUE(has(joined(d, 11, 3), "Rod of Illumination")) << joined(d, 11, 3);
        EXPECT_TRUE(has(joined(d, 14, 3), "The rod is still charging.")) << joined(d, 14, 3);
        EXPECT_TRUE(has(joined(d, 17, 3), "You have 2 Trail Rations")) << joined(d, 17, 3);
        screens.push_back(played.screen);
    }
    // Both passes start from a fresh save and get the same keys, so the whole output must be
    // repeatable, dice included.
    EXPECT_EQ(screens[0], screens[1]);
}

}  // namespace
