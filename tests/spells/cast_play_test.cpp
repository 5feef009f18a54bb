// Casting and browsing played from key scripts on the headless machine: a
// new character of each realm without books, and scenario characters with
// their realm's first book.
#include "scenario_support.h"

#include <filesystem>

#include "realm_scenario.h"

namespace {

// Runs the program from key strings and compares rows of the screens it dumps with expected text.
// The first test creates its character with the keys themselves; the other two write a scenario
// save and then load it by the same name through the -u option. In each test the screen output
// goes through dumps, which yields the captures in script order, and rows_of, which splits a
// capture into rows. The scenario tests play everything twice and require identical screen output,
// so their results must not vary between runs.
class CastPlay : public ScenarioPlay {};

// The news screen, a female human rolled and named, the key past the sheet.
const std::string creation = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";

// A creation-default caster of the realm with the first book (see
// realm_scenario.h); an Ash mold at 1 hit point four grids east.
std::string scenario(int realm) { return realm_caster_scenario(realm, mold_room(4), "m 39 awake 1\n"); }

}  // namespace

TEST_F(CastPlay, ANewCharacterHasNoBooksToReadOrUse) {
    struct realm_row {
        char key;
        const char* read;
        const char* use;
    };
    const realm_row rows[] = {
        {'s', "You have no magic books that you can read.", "You have no magic books that you can use."},
        {'p', "You have no holy books that you can read.", "You have no holy books that you can use."},
        {'d', "You have no stones that you can read.", "You have no stones that you can use."},
        {'n', "You have no tomes that you can read.", "You have no tomes that you can use."},
    };
    fresh_save_dir = true;  // each run creates its character anew
    for (const realm_row& r : rows) {
        SCOPED_TRACE(r.key);
        // The row's key goes into the creation keys and picks the realm, so one script serves all
        // four. The first dump follows the b command and holds the reading message; the second
        // follows m and holds the using message.
        const result played = run(creation + "$j+x" + r.key + "\\r\\e\\eb{dump}\\e\\em{dump}\\e^X");
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        // Must stop the test here, since the lines below index both captures.
        ASSERT_GE(d.size(), 2u) << played.screen;
        EXPECT_EQ(rows_of(d[0])[0], r.read) << d[0];
        EXPECT_EQ(rows_of(d[1])[0], r.use) << d[1];
    }
}

TEST_F(CastPlay, TheWizardBrowsesCastsAndKillsTheMold) {
    std::vector<std::string> screens;
    // The save is written again for each run because playing kills the mold and marks the spell as
    // tried; the second run has to start from the same state for the final comparison to hold.
    for (int run_number = 0; run_number < 2; run_number++) {
        const program_result saved = save_scenario(scenario(1), "Wiz");
        ASSERT_EQ(saved.status, 0) << saved.err;
        // Browses the first book, then casts its first spell in direction 6, towards the mold in
        // the east, then browses again. The three dumps follow these steps, so d[1] is the kill
        // and d[2] the list after it.
        const result played = run(arrival + "ba{dump}\\e\\e\\emaa6{dump}\\eba{dump}\\e\\e^X", {"-uWiz"});
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 3u) << played.screen;

        // The book's title centred over the list at row 1, column 13.
        const std::vector<std::string> list = rows_of(d[0]);
        // Cutting at column 13 drops what the row holds left of the list. The 25 blanks put the
        // title at column 38, and the match is exact, padding included.
        EXPECT_EQ(list[1].substr(13), std::string(25, ' ') + "(First Lessons)") << d[0];
        EXPECT_EQ(list[3].substr(13), " a)  Magic Missile                  1    2   0% untried") << d[0];

        const std::vector<std::string> after = rows_of(d[1]);
        EXPECT_EQ(after[0], "The Ash mold dies.") << d[1];
        // A surviving mold would show as the letter m. The search starts at column 13 so that text
        // to the left cannot match.
        for (int y = 1; y < 23; y++) EXPECT_EQ(after[static_cast<size_t>(y)].find('m', 13), std::string::npos) << d[1];

        const std::vector<std::string> again = rows_of(d[2]);
        // Once cast, the spell shows its damage where the first listing said untried.
        EXPECT_EQ(again[3].substr(13), " a)  Magic Missile                  1    2   0% dam 2d5") << d[2];
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}

TEST_F(CastPlay, EachRealmListsItsFirstBook) {
    struct book_row {
        int realm;
        const char* title;
        std::vector<std::string> spells;  // name, then level and cost as the list shows them
    };
    // Realm 1 is absent because the test above checks its book.
    const book_row books[] = {
        {2, "(Morning Litany)",
         {"Detect Evil                    1    2", "Cure Minor Wounds              1    2",
          "Bless                          3    2", "Boldness                       4    2",
          "Radiance                       6    2", "Spiritual Hammer               7    3",
          "Detect Doors and Stairs        8    3", "Scare Monster                 10    3",
          "Dispel Poison                 11    4", "Blink                         13    4"}},
        {3, "(Seed and Root)",
         {"Lightning Spark                1    2", "Sense Life                     1    2",
          "Minor Healing                  3    2", "Song of Morning                6    3",
          "Sustain Self                   8    3", "Blink                         10    3",
          "Regain Health                 11    4", "Frost Bolt                    12    4",
          "Ray of Sunlight               14    4", "Turn Stone to Mud             16    4"}},
        {4, "(Whispers of the Grave)",
         {"Magic Bolt                     1    2", "Detect Evil                    1    2",
          "Sense Blood                    3    3", "Break Curse                    6    2",
          "Black Blessing                 6    2", "Malediction                    8    3",
          "Horrify                       10    2", "Become Bat                    13    3",
          "Dark Bolt                     15    3", "Noxious Fumes                 18    4"}},
    };
    for (const book_row& b : books) {
        SCOPED_TRACE(b.realm);
        std::vector<std::string> screens;
        for (int run_number = 0; run_number < 2; run_number++) {
            const program_result saved = save_scenario(scenario(b.realm), "Reader");
            ASSERT_EQ(saved.status, 0) << saved.err;
            const result played = run(arrival + "ba{dump}\\e\\e^X", {"-uReader"});
            ASSERT_EQ(played.status, 0) << played.err;
            const std::vector<std::string> d = dumps(played.screen);
            ASSERT_GE(d.size(), 1u) << played.screen;
            const std::vector<std::string> rows = rows_of(d[0]);
            // The title is only searched for within the row, as its starting column depends on its
            // length.
            EXPECT_NE(rows[1].find(b.title), std::string::npos) << d[0];
            for (size_t i = 0; i < b.spells.size(); i++) {
                const std::string label = std::string(" ") + static_cast<char>('a' + i) + ")  ";
                // Spell i stands on row 3 + i. The 42 characters are the 5 of the label and the 37
                // of name, level and cost, which leaves the failure chance and the remark after it
                // out of the comparison.
                EXPECT_EQ(rows[3 + i].substr(13, 42), label + b.spells[i]) << d[0];
            }
            screens.push_back(played.screen);
        }
        // Both entries exist here, because a failed ASSERT in either run leaves the whole test.
        EXPECT_EQ(screens[0], screens[1]);
    }
}
