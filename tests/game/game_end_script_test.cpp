// The end of a game played end to end on the headless machine: interrupts,
// termination and faults, the tombstone and its menu, the high-score list and
// the prediction, and the character sheet during play.

#include "game_script.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A savefile's values (each byte after the version is stored chained with the
// raw byte before it), without the wall-clock save time at offsets 8..11 and
// the closing sums, which follow from it.
std::string savefile_values_without_time(const std::string& raw) {
    std::string values;
    for (size_t i = 4; i + 8 < raw.size(); i++) {
        if (i >= 8 && i < 12) continue;
        values += static_cast<char>(raw[i] ^ raw[i - 1]);
    }
    return values;
}

const std::string NEW = " {wait:10}ba{wait:10}\\r{wait:10}Ann Marie Smith\\r{wait:10} {wait:10}\\e";

class GameEndScript : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        fresh_save_dir = false;  // a run may load what the one before saved
    }

    struct result {
        int status = -1;
        std::vector<std::string> dumps;
        std::string err;
    };

    // The game on the script with dates in UTC; attrs adds each cell's colour.
    result run(const std::string& script, const std::vector<std::string>& args, bool attrs = false) {
        std::vector<std::string> env = {"TZ=UTC"};
        if (attrs) env.push_back("QUELMIRE_SCREEN_ATTRS=1");
        const game_run_result played = run_game_script(dir, lib, script, args, env);
        return {played.status, screen_dumps(played.screen), played.err};
    }

    static std::string last_row(const std::string& dump) {
        std::vector<std::string> rows;
        std::istringstream in(dump);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("cursor:", 0) == 0) break;
            rows.push_back(line);
        }
        return rows.empty() ? "" : rows.back();
    }
};

TEST_F(GameEndScript, FiveInterruptsEndTheCharacterAndTheEntryIsListed) {
    const result r = run(NEW +
                             "{signal:INT}{signal:INT}{signal:INT}{signal:INT}{dump}{signal:INT}{wait:10}{dump}"
                             "v{wait:10}{dump}\\ef{wait:10}\\r{wait:10}\\r{wait:10}{dump}\\e{wait:10}\\e{wait:10}\\e{wait:10}y{wait:10}\\e{wait:10}y",
                         {"-n"});
    EXPECT_EQ(r.status, 1) << r.err << (r.dumps.empty() ? "" : r.dumps.back());
    EXPECT_TRUE(has(r.err, "interrupt")) << r.err;
    ASSERT_GE(r.dumps.size(), 4u) << r.err;
    EXPECT_TRUE(has(r.dumps[0], "Contemplating suicide!")) << r.dumps[0];
    for (const char* text : {"Ann Marie Smith", "Killed in the town", "interrupts).", "Tue Nov 14 22:13",
                             "[(i)nformation, (m)essages, (f)ile dump, (v)iew scores, e(x)amine item, ESC]"}) {
        EXPECT_TRUE(has(r.dumps[1], text)) << text << "\n" << r.dumps[1];
    }
    EXPECT_TRUE(has(r.dumps[2], "Quelmire Hall of Fame")) << r.dumps[2];
    EXPECT_TRUE(has(r.dumps[2], "  1.") && has(r.dumps[2], "Ann Marie Smith the Human")) << r.dumps[2];
    EXPECT_TRUE(has(r.dumps[2], "Killed by (Suicide -- at least 5 interrup in the Town")) << r.dumps[2];
    EXPECT_TRUE(has(r.dumps[2], "(Date 2023-11-14, Gold")) << r.dumps[2];
    EXPECT_TRUE(has(r.dumps[3], "Character dump saved in the")) << r.dumps[3];

    EXPECT_EQ(fs::file_size(lib + "apex/scores.raw"), 235u);
    const std::string dump = read_whole_file(lib + "user/Ann_Mari.txt");
    EXPECT_EQ(dump.rfind("                 [Quelmire 1.0.0 Character Dump]", 0), 0u) << dump;
    EXPECT_TRUE(has(dump, "  [Skills]")) << dump;
    EXPECT_TRUE(has(dump, "  [Special Advantages and Disadvantages]")) << dump;
    const std::string global = read_whole_file(lib + "save/global.svg");
    const std::string first_line = global.substr(0, global.find('\n'));
    EXPECT_TRUE(first_line.size() >= 7 && first_line.compare(first_line.size() - 7, 7, "is dead") == 0) << global;
    EXPECT_TRUE(fs::is_empty(lib + "bone"));

    // The list at start-up shows the entry, then its closing prompt.
    const result s = run("{dump}\\e{dump}", {"-s"});
    EXPECT_EQ(s.status, 0) << s.err;
    ASSERT_GE(s.dumps.size(), 2u) << s.err;
    EXPECT_TRUE(has(s.dumps[0], "  1.        0  Ann Marie Smith the Human")) << s.dumps[0];
    EXPECT_TRUE(has(s.dumps[1], "[Press any key to exit.]")) << s.dumps[1];
}

TEST_F(GameEndScript, QuittingAliveSavesAndShowsThePrediction) {
    const result r = run(NEW + "^X{wait:10}SS{wait:10}{dump}\\e\\e", {"-n"}, true);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 1u) << r.err;
    const std::string& d = r.dumps[0];
    EXPECT_TRUE(has(d, "Quelmire Hall of Fame")) << d;
    EXPECT_TRUE(has(d, "Still alive in the Town")) << d;
    EXPECT_TRUE(has(d, "(Date TODAY,")) << d;
    EXPECT_TRUE(fs::exists(lib + "save/Ann_Mari"));
    // The prediction is never written into the file.
    EXPECT_EQ(fs::file_size(lib + "apex/scores.raw"), 0u);
}

TEST_F(GameEndScript, TerminationPanicSavesAndTheCharacterLoadsAgain) {
    const result r = run(NEW + "6{signal:TERM}", {"-n"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "software bug")) << r.err;
    ASSERT_GE(r.dumps.size(), 1u);
    const std::string bottom = last_row(r.dumps.back());
    EXPECT_TRUE(has(bottom, "A gruesome software bug LEAPS out at you!")) << r.dumps.back();
    EXPECT_TRUE(has(bottom, "Panic save succeeded!")) << r.dumps.back();

    // The next start loads it and shows its sheet.
    const result again = run(" {wait:10}{dump}", {});
    ASSERT_GE(again.dumps.size(), 1u) << again.err;
    EXPECT_TRUE(has(again.dumps[0], "Ann Marie Smith")) << again.dumps[0];
    EXPECT_TRUE(has(again.dumps[0], "(Character Abilities)")) << again.dumps[0];
}

TEST_F(GameEndScript, AFaultKeepsThePreviousSaveAsOld) {
    const result r = run(NEW + "^S\\e{signal:SEGV}", {"-n"});
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer keeps its own fault handler, which reports and stops.
    EXPECT_NE(r.status, 0);
    (void)r;
#else
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "software bug")) << r.err;
    ASSERT_TRUE(fs::exists(lib + "save/Ann_Mari.old"));
    ASSERT_GE(r.dumps.size(), 1u);
    EXPECT_TRUE(has(last_row(r.dumps.back()), "Panic save succeeded!")) << r.dumps.back();
#endif
}

TEST_F(GameEndScript, TheSheetDuringPlayAndItsKeys) {
    const result r = run(NEW + "C{wait:10}{dump}h{wait:10}{dump}z{wait:10}{dump}\\e{wait:10}\\e{wait:10}{dump}^X\\e\\e\\e", {"-n"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.dumps.size(), 4u) << r.err;
    EXPECT_TRUE(has(r.dumps[0], "Ann Marie Smith")) << r.dumps[0];
    EXPECT_TRUE(has(r.dumps[0], "Race   : Human")) << r.dumps[0];
    EXPECT_TRUE(has(r.dumps[0], "['c': change name, 'h': change mode, 'f': save a char dump, '?': help, or ESC]"))
        << r.dumps[0];
    EXPECT_TRUE(has(r.dumps[1], "(Character Background)")) << r.dumps[1];
    EXPECT_FALSE(has(r.dumps[0], "(Character Background)")) << r.dumps[0];
    EXPECT_TRUE(has(r.dumps[2], "Illegal command for character information screens!")) << r.dumps[2];
    // Escape gives the map back.
    EXPECT_TRUE(has(r.dumps[3], "Town")) << r.dumps[3];
    EXPECT_FALSE(has(r.dumps[3], "change mode")) << r.dumps[3];
}

TEST_F(GameEndScript, InterruptsInTheDeathMenuAfterARefusedScoreDoNotSaveAgain) {
    // Wizard mode refuses the score; five interrupts end the character. The
    // two keys answer the pending message and the refusal.
    const std::string to_menu = NEW +
                                "^W{wait:10} {wait:10} {wait:10}y{wait:10}"
                                "{signal:INT}{signal:INT}{signal:INT}{signal:INT}{signal:INT}{wait:10} {wait:10} {wait:10}{dump}";
    const result left = run(to_menu + "\\e{wait:10}y", {"-n"});
    ASSERT_GE(left.dumps.size(), 1u) << left.err;
    EXPECT_TRUE(has(left.dumps[0], "[(i)nformation, (m)essages, (f)ile dump")) << left.dumps[0];
    const std::string end_save = read_whole_file(lib + "save/Ann_Mari");
    ASSERT_FALSE(end_save.empty());
    EXPECT_EQ(fs::file_size(lib + "apex/scores.raw"), 0u);

    std::string interrupts;
    for (int i = 0; i < 5; i++) interrupts += "{signal:INT}{wait:10}";
    // At the menu's first key wait, and after a menu screen.
    for (const char* keys : {"", "m{wait:10} {wait:10}"}) {
        // A new character each time: the old savefile would be asked about.
        for (const char* d : {"save", "apex"}) {
            fs::remove_all(lib + d);
            fs::create_directories(lib + d);
        }
        const result r = run(to_menu + keys + interrupts, {"-n"});
        EXPECT_EQ(r.status, 1) << keys << r.err;
        EXPECT_TRUE(has(r.err, "interrupt")) << keys << r.err;
        // The savefile is the end's save, value for value, and no score was entered.
        EXPECT_TRUE(savefile_values_without_time(read_whole_file(lib + "save/Ann_Mari")) ==
                    savefile_values_without_time(end_save))
            << keys;
        EXPECT_EQ(fs::file_size(lib + "apex/scores.raw"), 0u) << keys;
    }
}

}  // namespace
