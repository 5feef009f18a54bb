// The first spell of the Priest, the Druid and the Necromancer played from
// key scripts on scenario characters: a detection of the evil next door, and
// a mold killed by a spark and by a bolt; afterwards the book no longer
// lists the spell as untried.
#include "scenario_support.h"

#include "realm_scenario.h"

namespace {

class RealmCastPlay : public ScenarioPlay {};

// The letter row of the first spell in the book list.
constexpr int FIRST_SPELL_ROW = 3;

}  // namespace

TEST_F(RealmCastPlay, EachRealmCastsItsFirstSpell) {
    struct realm_case {
        int realm;
        std::string picture;
        std::string keys;
        const char* top_row;  // the message after the cast begins the top row
        bool mold_gone;
    };
    // A kobold (evil) asleep behind the closed door of the next room, eight grids away.
    const std::string next_door = "#####################\n"
                                  "#.......#...........#\n"
                                  "#.......#...........#\n"
                                  "#...@...+...k.......#\n"
                                  "#.......#...........#\n"
                                  "#.......#...........#\n"
                                  "#####################\n";
    const realm_case cases[] = {
        {2, realm_caster_scenario(2, next_door, "k 29 asleep\n"), "paa", "You sense the presence of evil!", false},
        {3, realm_caster_scenario(3, mold_room(2), "m 39 awake 1\n"), "paa6", "The Ash mold dies.", true},
        {4, realm_caster_scenario(4, mold_room(4), "m 39 awake 1\n"), "maa6", "The Ash mold dies.", true},
    };
    for (const realm_case& c : cases) {
        SCOPED_TRACE(c.realm);
        std::vector<std::string> screens;
        for (int run_number = 0; run_number < 2; run_number++) {
            const program_result saved = save_scenario(c.picture, "Caster");
            ASSERT_EQ(saved.status, 0) << saved.err;
            const result played = run(arrival + "ba{dump}\\e\\e" + c.keys + "{dump}\\eba{dump}\\e\\e^X", {"-uCaster"});
            ASSERT_EQ(played.status, 0) << played.err;
            const std::vector<std::string> d = dumps(played.screen);
            ASSERT_GE(d.size(), 3u) << played.screen;

            const std::vector<std::string> before = rows_of(d[0]);
            EXPECT_NE(before[FIRST_SPELL_ROW].find("untried"), std::string::npos) << d[0];

            const std::vector<std::string> after = rows_of(d[1]);
            // The Druid may also feel the weather turn in the same turn.
            EXPECT_EQ(after[0].rfind(c.top_row, 0), 0u) << d[1];
            if (c.mold_gone) {
                for (int y = 1; y < 23; y++)
                    EXPECT_EQ(after[static_cast<size_t>(y)].find('m', 13), std::string::npos) << d[1];
            }

            const std::vector<std::string> again = rows_of(d[2]);
            EXPECT_EQ(again[FIRST_SPELL_ROW].find("untried"), std::string::npos) << d[2];
            EXPECT_NE(again[FIRST_SPELL_ROW].find(" a)  "), std::string::npos) << d[2];
            screens.push_back(played.screen);
        }
        EXPECT_EQ(screens[0], screens[1]);
    }
}
