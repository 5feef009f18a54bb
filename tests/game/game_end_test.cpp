// Ghost files and the installed signal table.

#include "data/savefile_fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/game_end.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/terminal.h"
#include "data/high_scores.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "game/startup.h"
#include "state/play_state.h"
#include "platform/headless.h"
#include "display_support.h"

namespace fs = std::filesystem;

namespace {

// Checks how a game ends: the ghost files left in the bone directory, the signal handlers
// installed, and the saves and score entries made by a finished, interrupted or hung-up game. The
// fixture points lib_dir_bone at a directory of the test's own, and the end tests put their apex
// and save directories inside it. Where the program is expected to exit, the body runs in a child
// process by EXPECT_EXIT, and the parent then judges it by exit code, error text and the files
// left behind. This map records signal numbers and handlers for the signal table test.
std::map<int, void (*)(int)> installed;

// Wraps the savefile fixture with a bone directory for each test. The base is set up first and
// torn down last, so its state is there for as long as the directory is in use.
class game_end_test : public savefile_test {
protected:
    std::string bone;
    // The pointer that was in place before the test. It is put back, not released, since this
    // fixture did not allocate it.
    char* saved_bone = nullptr;
    void SetUp() override {
        savefile_test::SetUp();
        // The test's name is part of the path, so tests of this fixture do not meet each other's
        // files.
        bone = test_temp_dir() + "bone-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(bone);
        fs::create_directories(bone);
        saved_bone = lib_dir_bone;
        // The global gets a copy of its own because TearDown releases it, which must not happen to
        // the string's internal buffer.
        lib_dir_bone = string_duplicate(bone.c_str());
    }
    void TearDown() override {
        string_release(lib_dir_bone);
        lib_dir_bone = saved_bone;
        savefile_test::TearDown();
    }
    // Empty apex and save directories with an empty score file.
    void fresh_end_directories(const std::string& apex, const std::string& save) {
        // The old trees go first, so a save or score from an earlier case cannot satisfy the
        // checks of the next.
        fs::remove_all(apex);
        fs::remove_all(save);
        fs::create_directories(apex);
        fs::create_directories(save);
        // Opening the stream is enough to create the file with zero bytes.
        std::ofstream(apex + "scores.raw").close();
    }
    // In a child process: the display, the directories and a dead "Ann" in
    // the town, with the game in progress and no end saved yet.
    static void dead_character_in_child(const std::string& apex, const std::string& save) {
        // Nothing set here is put back: the changes die with the child process, and the parent's
        // globals keep their values.
        open_headless_display();
        set_up_message_log();
        lib_dir_apex = string_duplicate(apex.c_str());
        lib_dir_save = string_duplicate(save.c_str());
        copy_bounded(player_settings.full_name, "Ann", sizeof player_settings.full_name);
        // This has to follow the name and the save directory, from which the savefile's path is
        // made.
        derive_savefile_name(true);
        game_in_progress = 1;
        character_saved = 0;
        game_end_saved = 0;
        player->dead = 1;
        player->dungeon_level = 0;
    }
    // The score file's one record.
    static score_entry only_score_record(const std::string& apex) {
        std::ifstream in(apex + "scores.raw", std::ios::binary);
        uint8_t bytes[SCORE_ENTRY_BYTES];
        // The record is read as raw bytes and decoded by the program's own function, so the test
        // does not depend on how the struct is laid out in memory. A short or bad record fails the
        // expectation, yet the entry is still returned.
        in.read(reinterpret_cast<char*>(bytes), SCORE_ENTRY_BYTES);
        score_entry e{};
        EXPECT_TRUE(score_entry_from_bytes(bytes, &e));
        return e;
    }
    std::vector<std::string> bones() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(bone)) names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted to give the same list each time.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Depth 30 with number 30 already taken must give a file numbered from 27 to 33, whatever the
// seed.
TEST_F(game_end_test, AGhostTakesTheFirstFreeNumberNearItsDepth) {
    copy_bounded(player_settings.full_name, "Ann", sizeof player_settings.full_name);
    player->dungeon_level = 30;
    std::ofstream(bone + "bone.030") << "someone else\n";
    const std::string before = "someone else\n";
    for (uint32_t seed : {1u, 2u, 3u}) {
        // The ghost of the previous seed is removed and the foreign file kept, so each round must
        // end with exactly two files.
        for (const auto& n : bones()) if (n != "bone.030") fs::remove(bone + n);
        rng_seed_table(seed);
        ASSERT_TRUE(write_ghost_file()) << seed;
        const std::vector<std::string> names = bones();
        ASSERT_EQ(names.size(), 2u) << seed;
        const std::string& made = names[0] == "bone.030" ? names[1] : names[0];
        // Five characters skip the "bone." prefix: "bone.027" gives "027", which reads as 27.
        const int n = std::stoi(made.substr(5));
        EXPECT_GE(n, 27) << made;
        EXPECT_LE(n, 33) << made;
        std::ifstream in(bone + made);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        EXPECT_EQ(text.substr(0, 4), "Ann\n") << text;
        // The name is the first of five lines, each closed by a newline.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
    }
    // The file already there is never touched.
    std::ifstream in(bone + "bone.030");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), before);

    // An empty name is "Anonymous"; a shallow depth stays at 1..4.
    for (const auto& n : bones()) fs::remove(bone + n);
    player_settings.full_name[0] = '\0';
    player->dungeon_level = 1;
    // Number 1 is taken here, so the ghost has to settle on another low number. The loop below
    // checks this file's number too, but skips its text, which is not a ghost's.
    std::ofstream(bone + "bone.001") << "x";
    ASSERT_TRUE(write_ghost_file());
    for (const auto& n : bones()) {
        const int k = std::stoi(n.substr(5));
        EXPECT_GE(k, 1) << n;
        EXPECT_LE(k, 6) << n;
        if (n == "bone.001") continue;
        std::ifstream g(bone + n);
        std::string first;
        std::getline(g, first);
        EXPECT_EQ(first, "Anonymous");
    }
}

TEST_F(game_end_test, EveryNumberTakenLeavesNoGhost) {
    player->dungeon_level = 30;
    // Numbers 1 to 40 cover every place near depth 30, so the write must report failure and leave
    // the count at 40.
    for (int n = 1; n <= 40; n++) std::ofstream(bone + format_static("bone.%03d", n)) << "x";
    EXPECT_FALSE(write_ghost_file());
    EXPECT_EQ(bones().size(), 40u);
}

TEST_F(game_end_test, TheSignalTable) {
    installed.clear();
    void (*saved)(int, void (*)(int)) = signal_hook;
    // The recorder stands in for the real installation, so no handler of this process changes. A
    // lambda that captures nothing converts to the plain function pointer needed here, which is
    // why the map is a global.
    signal_hook = [](int s, void (*h)(int)) { installed[s] = h; };
    install_signal_handlers();
    signal_hook = saved;
    // The count comes before the lookup because operator[] would quietly add a null handler for a
    // signal that was not recorded.
    ASSERT_TRUE(installed.count(SIGHUP));
    EXPECT_EQ(installed[SIGHUP], SIG_IGN);
    // Interrupt and quit share one recorder; termination and broken pipe another.
    ASSERT_TRUE(installed.count(SIGINT) && installed.count(SIGQUIT));
    EXPECT_EQ(installed[SIGINT], installed[SIGQUIT]);
    EXPECT_NE(installed[SIGINT], SIG_IGN);
    EXPECT_NE(installed[SIGINT], SIG_DFL);
    ASSERT_TRUE(installed.count(SIGTERM) && installed.count(SIGPIPE));
    EXPECT_EQ(installed[SIGTERM], installed[SIGPIPE]);
    EXPECT_NE(installed[SIGTERM], installed[SIGINT]);
    EXPECT_EQ(installed[SIGTRAP], fatal_signal_handler);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer keeps its own fault handlers, so a crash shows its stack.
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) EXPECT_FALSE(installed.count(s)) << s;
#else
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) EXPECT_EQ(installed[s], fatal_signal_handler) << s;
#endif
    // Put the real handlers back for the rest of the binary.
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(s, SIG_DFL);
}

// With character_saved set there is nothing left to save, so the expected exit code is 0. Code 7
// is reached only if read_key returns, which would mean that the interrupt was not served.
TEST_F(game_end_test, AnInterruptRightAfterASaveQuitsAtTheNextKeyRead) {
    // The signal comes in while the save runs; the key reader serves it
    // before it clears character_saved, so the program ends at once.
    EXPECT_EXIT(
        {
            open_headless_display();
            install_signal_handlers();
            pending_signal_service_hook = service_pending_signals;
            game_in_progress = 1;
            character_saved = 1;
            std::raise(SIGINT);
            read_key(0);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs finish_game in this process once for each way to end, with scripted keys, and compares the
// savefile, the score file and the screens shown with what the case expects.
TEST_F(game_end_test, EndStatesOfADeadCharacter) {
    ASSERT_TRUE(open_headless_display());
    set_up_message_log();
    const std::string apex = bone + "apex/", save = bone + "save/";
    fs::create_directories(apex);
    fs::create_directories(save);
    char* saved_apex = lib_dir_apex;
    char* saved_save = lib_dir_save;
    lib_dir_apex = string_duplicate(apex.c_str());
    lib_dir_save = string_duplicate(save.c_str());
    struct end_case {
        const char* what;
        const char* cause;
        int lives;
        uint16_t flags;
        bool winner;
        const char* message;  // a refusal, or null for an entry
        // The default lets the other rows leave this out; only the last row sets it.
        bool save_fails = false;
    };
    const end_case cases[] = {
        {"a death", "a cave spider", 0, 0, false, nullptr},
        {"quitting", "(Quit the game)", 0, 0, false, "Score not registered due to quitting."},
        {"cheated death", "a cave spider", 1, 0, false, "Score only registered for your character's first life."},
        {"wizard", "a cave spider", 0, 0x2, false, "Score not registered for wizards."},
        {"a winner retiring", "Ripe Old Age", 0, 0, true, nullptr},
        {"a failed death save", "a cave spider", 0, 0, false, nullptr, true},
    };
    for (const end_case& c : cases) {
        // Truncating the score file lets each case start from an empty list, so its size and the
        // rank tell of this case alone.
        std::ofstream(apex + "scores.raw", std::ios::trunc).close();
        copy_bounded(player_settings.full_name, "Ann", sizeof player_settings.full_name);
        // A save directory that does not exist makes the save fail.
        const std::string missing = save + "missing/";
        if (c.save_fails) {
            string_release(lib_dir_save);
            lib_dir_save = string_duplicate(missing.c_str());
        }
        // Derived again in each case, after the directory may have been swapped, so that
        // savefile_path leads into the absent directory when the save has to fail.
        derive_savefile_name(true);
        player->dead = 1;
        player->dungeon_level = 0;  // the town: no ghost
        player->deepest_level = 3;
        player->lives = static_cast<int16_t>(c.lives);
        player->score_flags = c.flags;
        player->winner = c.winner;
        player->gold = 5;
        // The current value starts below the maximum so that the winner's restored skill, 20
        // instead of 10, can be seen afterwards.
        player->skills[0].cur = 10;
        player->skills[0].max = 20;
        copy_bounded(player->death_cause, c.cause, sizeof player->death_cause);
        // The flag from the case before is cleared, so that this end is treated as one not saved
        // yet.
        game_end_saved = 0;
        // The victory picture's key, then Escape and yes in the death menu.
        std::string why;
        // The first dump catches the refusal at its -more-.
        const std::string screen = bone + "screen.txt";
        std::remove(screen.c_str());
        headless_set_screen_file(screen, false);
        // A winner meets the victory picture first, so it is dumped before the key that leaves it,
        // and the screen after it is dumped too.
        std::string keys = c.winner ? "{dump}{wait:10} {wait:10}{dump}" : "{wait:10}{dump}";
        // Cases stop at different numbers of key waits, so the Escape and yes pair is repeated to
        // cover them all.
        for (int i = 0; i < 6; i++) keys += "{wait:10}\\e{wait:10}y";
        ASSERT_TRUE(headless_load_keys(keys, &why)) << why;
        finish_game();
        EXPECT_EQ(fs::exists(savefile_path), !c.save_fails) << c.what;
        // A handle of -1 shows that the score file was closed again, after a refusal as well as
        // after an entry.
        EXPECT_EQ(score_file_handle, -1) << c.what;
        std::ifstream shown_in(screen);
        std::stringstream shown;
        shown << shown_in.rdbuf();
        headless_set_screen_file("", false);
        EXPECT_EQ(shown.str().find("death save failed!") != std::string::npos, c.save_fails) << c.what << "\n"
                                                                                            << shown.str();
        // The working save directory comes back before the next case, and the copy made for this
        // one is released.
        if (c.save_fails) {
            string_release(lib_dir_save);
            lib_dir_save = string_duplicate(save.c_str());
        }
        if (c.message) {
            EXPECT_NE(shown.str().find(c.message), std::string::npos) << c.what << "\n" << shown.str();
            EXPECT_EQ(fs::file_size(apex + "scores.raw"), 0u) << c.what;
            // A rank of -1 means that no entry was made; 0 is the first place, which a lone entry
            // in an empty list must take.
            EXPECT_EQ(new_score_rank, -1) << c.what;
        } else {
            EXPECT_EQ(fs::file_size(apex + "scores.raw"), 235u) << c.what;
            EXPECT_EQ(new_score_rank, 0) << c.what;
        }
        // The prompt is 27 characters long, so on 80 columns 53 are left over and 26 spaces go
        // before it. Winning adds 10000000 to the 5 gold the character had.
        if (c.winner) {
            // The victory picture's key prompt, centred on the last row.
            EXPECT_NE(shown.str().find("\n" + std::string(26, ' ') + "[Press any key to continue]\n"), std::string::npos)
                << shown.str();
            EXPECT_EQ(player->gold, 10000005) << c.what;
            EXPECT_EQ(player->skills[0].cur, 20) << c.what;
        }
    }
    // Deaths in the town leave no ghost.
    for (const std::string& n : bones()) EXPECT_NE(n.rfind("bone.", 0), 0u) << n;
    // The copies made for this test are released before the former pointers return, so neither set
    // is lost or released twice.
    string_release(lib_dir_apex);
    string_release(lib_dir_save);
    lib_dir_apex = saved_apex;
    lib_dir_save = saved_save;
    free_message_log();
}

// An interrupt for a dead character ends the game first when no score was
// entered yet, then quits; with an entry made it only quits.
TEST_F(game_end_test, AnInterruptForTheDeadFinishesTheGameWithoutAScoreEntry) {
    const std::string apex = bone + "apex/", save = bone + "save/";
    // A rank of -1 stands for an end without an entry yet, 0 for one already entered.
    for (const int rank : {-1, 0}) {
        fresh_end_directories(apex, save);
        // Only exit code 1 with "interrupt" on the error output passes. Code 9 says that the key
        // script was refused, and 7 that the handler came back instead of ending the program.
        EXPECT_EXIT(
            {
                dead_character_in_child(apex, save);
                new_score_rank = rank;
                copy_bounded(player->death_cause, "a cave spider", sizeof player->death_cause);
                // The death menu: Escape and yes.
                std::string why;
                if (!headless_load_keys("{wait:10}\\e{wait:10}y", &why)) std::_Exit(9);
                interrupt_handler(SIGINT);
                std::_Exit(7);
            },
            ::testing::ExitedWithCode(1), "interrupt")
            << rank;
        if (rank == -1) {
            EXPECT_TRUE(fs::exists(save + "Ann"));
            ASSERT_EQ(fs::file_size(apex + "scores.raw"), SCORE_ENTRY_BYTES);
            // The interrupt replaces the cause set in the child, so the entry does not name the
            // spider.
            EXPECT_STREQ(only_score_record(apex).death_cause, "(Game was aborted)");
        } else {
            // The directories were empty and the rank already 0, so any file content here would
            // mean that the end was run a second time.
            EXPECT_FALSE(fs::exists(save + "Ann"));
            EXPECT_EQ(fs::file_size(apex + "scores.raw"), 0u);
        }
    }
}

// The hangup arrives while finish_game waits for a key, at a different point in each case. The end
// must still be completed, with one save and one entry, before the program exits.
TEST_F(game_end_test, AHangupBeforeTheMenuFinishesTheEndOnce) {
    const std::string apex = bone + "apex/", save = bone + "save/";
    struct hangup_case {
        const char* what;
        bool winner;
        const char* keys;
        // The gold expected in the score record, not what the character starts with, which is 5 in
        // both cases.
        long gold;
    };
    // A dead character's pending message waits for its key; a winner's
    // victory picture waits for one too, after the gold was paid.
    const hangup_case cases[] = {
        {"a death with a message pending", false, "{hangup}", 5},
        {"a winner at the victory picture", true, "{wait:10} {wait:10}{hangup}", 10000005},
    };
    for (const hangup_case& c : cases) {
        fresh_end_directories(apex, save);
        EXPECT_EXIT(
            {
                dead_character_in_child(apex, save);
                install_savefile_hooks();
                player->winner = c.winner;
                player->gold = 5;
                copy_bounded(player->death_cause, c.winner ? "Ripe Old Age" : "a cave spider",
                             sizeof player->death_cause);
                message_show("You die.");
                std::string why;
                if (!headless_load_keys(c.keys, &why)) std::_Exit(9);
                finish_game();
                std::_Exit(7);
            },
            ::testing::ExitedWithCode(1), "The terminal has gone away.")
            << c.what;
        EXPECT_TRUE(fs::exists(save + "Ann")) << c.what;
        // The size of exactly one record shows that the entry was neither lost nor made twice.
        ASSERT_EQ(fs::file_size(apex + "scores.raw"), SCORE_ENTRY_BYTES) << c.what;
        // The record holds gold as text. For the winner it must be 5 + 10000000; a reward paid
        // again on the hangup would give 20000005.
        EXPECT_EQ(std::atol(only_score_record(apex).gold), c.gold) << c.what;
    }
}

}  // namespace
