// A monster casts its bolt at the player in a played game: a hand-drawn room
// saved by scenario_save, with a library whose bolt caster always tries.
#include "scenario_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class MonsterSpellPlay : public ScenarioPlay {
protected:
    // Sets the race's spell line to always cast; false when it is not there.
    bool always_cast(const std::string& spell_line, const std::string& new_line) {
        const std::string path = lib + "edit/monster.txt";
        std::string text = read_whole_file(path);
        const size_t at = text.find(spell_line);
        if (at == std::string::npos) return false;
        text.replace(at, spell_line.size(), new_line);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return true;
    }
};

// Race 134 (a spitting cobra, on the letter c) knows only BOLT_POIS at power 14, with
// mana for one bolt; five grids from a player with 500 hit points.
const std::string cobra_room =
    "#############\n"
    "#...........#\n"
    "#...........#\n"
    "#...@.....c.#\n"
    "#...........#\n"
    "#...........#\n"
    "#############\n"
    "c 134 awake\n"
    "lit\n"
    "hp 500\n";

// The news screen, the character sheet, then five holds, each with a dump.
std::string five_holds() {
    std::string keys = " {wait:10} {wait:10}";
    for (int i = 0; i < 5; i++) keys += ",{wait:200}{dump}";
    return keys + "^X";
}

}  // namespace

TEST_F(MonsterSpellPlay, TheCobraCastsItsPoisonBoltTheSameWayTwice) {
    ASSERT_TRUE(always_cast("S:1_IN_8 | BOLT_POIS | POW_14", "S:1_IN_1 | BOLT_POIS | POW_14"));
    std::vector<std::string> screens;
    for (int run_number = 0; run_number < 2; run_number++) {
        const program_result saved = save_scenario(cobra_room, "Cas");
        ASSERT_EQ(saved.status, 0) << saved.err;
        ASSERT_TRUE(fs::exists(lib + "save/Cas"));
        const result played = run(five_holds(), {"-uCas"});
        ASSERT_EQ(played.status, 0) << played.err;
        const std::vector<std::string> d = dumps(played.screen);
        ASSERT_GE(d.size(), 5u) << played.screen;  // the run's end adds its own
        int with_bolt = 0;
        for (size_t k = 0; k < 5; k++) {
            const std::vector<std::string> rows = rows_of(d[k]);
            ASSERT_FALSE(rows.empty());
            // BOLT_POIS below power 50: "%^s casts a poison bolt.".
            with_bolt += has(rows[0], "casts a poison bolt.");
        }
        EXPECT_GE(with_bolt, 1) << played.screen;
        EXPECT_FALSE(has(played.screen, "You die.")) << played.screen;
        screens.push_back(played.screen);
    }
    EXPECT_EQ(screens[0], screens[1]);
}
