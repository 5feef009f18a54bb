// The savefile on disk: its name, loading with its refusals and the dead
// character's two ways, the save's replace that survives every failed step,
// the autosave's turn, the saved-character list, the menu's delete and the
// name prompt's overwrite question.

#include "savefile_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/input.h"
#include "objects/piles.h"
#include "state/races.h"
#include "core/terminal.h"
#include "data/character_list.h"
#include "game/game_end.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "display_support.h"

namespace fs = std::filesystem;

namespace {

// A missing file gives an empty vector, the same as an empty file, so a comparison with known
// bytes fails in both cases.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing file is replaced as a whole, and nothing of a longer one remains behind the new
// bytes.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> files_in(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to compare with a literal
    // list. Capitals sort before small letters, which puts "Wren_Tal" ahead of "global.svg".
    std::sort(names.begin(), names.end());
    return names;
}

// The fault hook of EveryFailedStepKeepsThePreviousSavefile reads this. Its lambda captures
// nothing, so the loop chooses the failing step through this variable and installs the hook only
// once.
savefile_step failing_step = savefile_step::create;

// Gives each test an empty save directory, a headless display to read keys from and a message log
// to search. The game's globals that point at these are set in SetUp and put back in TearDown.
class savefile_files_test : public savefile_test {
protected:
    std::string save_dir;
    char* saved_save_dir = nullptr;

    void SetUp() override {
        savefile_test::SetUp();
        ASSERT_TRUE(open_headless_display());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory carries the name of the test and is emptied first, so files of another
        // test or an earlier run can't show up in the lists that are compared.
        save_dir = test_temp_dir() + "save-" + info->name() + "/";
        fs::remove_all(save_dir);
        fs::create_directories(save_dir);
        // The old pointer is kept aside and not freed. The copy made here belongs to the test and
        // is released in TearDown, before the old pointer is put back.
        saved_save_dir = lib_dir_save;
        lib_dir_save = string_duplicate(save_dir.c_str());
        character_ready = character_loaded = character_saved = 0;
        request_wizard_mode = 0;
        savefile_fault_hook = nullptr;
        message_line_busy = 0;
        message_column = 0;
        game_in_progress = 1;  // messages are logged
    }
    void TearDown() override {
        game_in_progress = 0;
        savefile_fault_hook = nullptr;
        request_wizard_mode = 0;
        // This releases whatever lib_dir_save holds at the end, so a test may put another copy
        // there if it releases the first one itself.
        string_release(lib_dir_save);
        lib_dir_save = saved_save_dir;
        close_dos_display();
        reset_color_table();
        savefile_test::TearDown();
    }
    // The script is queued before the prompt or menu that reads it is called. Escapes such as
    // \\x08 and \\r are left for the key parser, which is why the backslash is doubled.
    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    // A character named for the savefile "Wren_Tal" in the save directory.
    void named_character(uint32_t seed) {
        populate(seed);
        // The savefile's name is the character's name with the space turned into an underscore,
        // cut to eight characters: "Wren Tallow" gives "Wren_Tal".
        derive_savefile_name(true);
        ASSERT_STREQ(player_settings.base_name, "Wren_Tal");
    }
    // Whether any message since the log was last emptied is the text.
    static bool logged(const std::string& text) {
        // The whole message has to match, blanks at its end included; a part of it is not enough.
        for (int i = 0; i < logged_message_count(); i++) {
            if (text == logged_message_text(i)) return true;
        }
        return false;
    }
    // A line is the living flag 1 or 0, the savefile's name, an '@' and the text shown in the
    // menu. Lines are written as given, so a test can also store bad ones.
    void write_list(const std::vector<std::string>& lines) {
        std::ofstream out(save_dir + "global.svg");
        for (const std::string& l : lines) out << l << "\n";
    }
    // The single byte makes the file exist, which is all the list and the name prompt look for. It
    // can't be loaded as a savefile.
    void touch(const std::string& name) { std::ofstream(save_dir + name) << "x"; }
};

TEST_F(savefile_files_test, NamesMakeTheirSavefileNames) {
    const uint8_t e_acute = char_escape_to_code("Eacute");
    ASSERT_GE(e_acute, 128);
    ASSERT_EQ(ascii_fallback_table[e_acute - 128], 'E');
    uint8_t no_plain = 0;
    // Looks for the first code from 128 up whose plain replacement is neither a letter nor a
    // digit. The table starts at code 128, hence the subtraction.
    for (int c = 128; c < 256 && !no_plain; c++) {
        const uint8_t f = ascii_fallback_table[c - 128];
        if (!std::isalnum(f)) no_plain = static_cast<uint8_t>(c);
    }
    ASSERT_NE(no_plain, 0);
    struct row {
        std::string full;
        const char* base;
    };
    // An accented letter becomes its plain one, a character that is no letter or digit even then
    // becomes '_', and the result is cut at eight: "Grey Wolf 7" ends after "Grey_Wol". An empty
    // name gives "PLAYER".
    const std::vector<row> rows = {
        {"Grey Wolf 7", "Grey_Wol"},
        {std::string(1, static_cast<char>(e_acute)) + "owyn", "Eowyn"},
        {std::string("A") + static_cast<char>(no_plain) + "b", "A_b"},
        {"", "PLAYER"},
        {"Ab-9", "Ab_9"},
    };
    for (const row& r : rows) {
        copy_bounded(player_settings.full_name, r.full.c_str(), PLAYER_NAME_SIZE);
        player_settings.base_name[0] = '\0';
        derive_savefile_name(true);
        EXPECT_STREQ(player_settings.base_name, r.base) << r.full;
        EXPECT_EQ(std::string(savefile_path), save_dir + r.base) << r.full;
    }
    // Without the path only the cut and the empty base name are done.
    copy_bounded(player_settings.full_name, std::string(31, 'x').c_str(), PLAYER_NAME_SIZE);
    player_settings.base_name[0] = '\0';
    savefile_path[0] = '\0';
    derive_savefile_name(false);
    EXPECT_EQ(std::string(player_settings.full_name), std::string(30, 'x'));
    // The base name does not come from the x's here. It was empty and got the default, which shows
    // that the full name is only turned into a file name when the path is asked for.
    EXPECT_STREQ(player_settings.base_name, "PLAYER");
    EXPECT_STREQ(savefile_path, "");
}

TEST_F(savefile_files_test, APathTooLongIsRefusedNotCut) {
    named_character(3);
    // A name of 240 characters is still short enough for one directory, so it can be created, but
    // together with the rest the path no longer fits.
    const std::string deep = save_dir + std::string(240, 'd') + "/";
    fs::create_directories(deep);
    string_release(lib_dir_save);
    lib_dir_save = string_duplicate(deep.c_str());
    derive_savefile_name(true);
    // The path is left empty instead of being cut, as a cut path would name some other file.
    // Saving and loading both take an empty path as a refusal.
    EXPECT_STREQ(savefile_path, "");
    EXPECT_FALSE(savefile_save());
    EXPECT_EQ(savefile_load(false), -1);
    EXPECT_TRUE(logged("No savefile specified."));
    EXPECT_TRUE(files_in(deep).empty());
}

TEST_F(savefile_files_test, SavingTwiceLeavesOneSavefileThatLoads) {
    named_character(4);
    ASSERT_TRUE(savefile_save());
    player->gold = 777;
    ASSERT_TRUE(savefile_save());
    EXPECT_EQ(character_saved, 1);
    // The savefile and the character list are all that is left. A file from an unfinished step of
    // the save would show up here.
    EXPECT_EQ(files_in(save_dir), (std::vector<std::string>{"Wren_Tal", "global.svg"}));
    reset_state();
    // reset_state clears the name, and the path is derived from the name, so both have to be set
    // again before loading.
    copy_bounded(player_settings.full_name, "Wren Tallow", PLAYER_NAME_SIZE);
    derive_savefile_name(true);
    ASSERT_EQ(savefile_load(false), 0);
    EXPECT_EQ(player->gold, 777);
    EXPECT_EQ(character_loaded, 1);
    EXPECT_EQ(character_ready, 1);
    EXPECT_STREQ(player->death_cause, "(alive and well)");
    EXPECT_EQ(level_is_live, 1);
}

TEST_F(savefile_files_test, EveryFailedStepKeepsThePreviousSavefile) {
    named_character(5);
    ASSERT_TRUE(savefile_save());
    const std::vector<uint8_t> before = file_bytes(savefile_path);
    const int32_t gold = player->gold;
    // The hook is asked at each step of the save, and true makes that step fail.
    savefile_fault_hook = [](savefile_step s) { return s == failing_step; };
    for (savefile_step step : {savefile_step::create, savefile_step::write, savefile_step::sync,
                               savefile_step::compare, savefile_step::rename}) {
        failing_step = step;
        character_saved = 0;
        free_message_log();
        // The new gold makes the state differ from the savefile. Without it a save that went
        // through by mistake could leave the same bytes and pass unseen.
        player->gold = gold + 1000;
        EXPECT_FALSE(save_game(false)) << static_cast<int>(step);
        EXPECT_EQ(character_saved, 0) << static_cast<int>(step);
        EXPECT_TRUE(logged("Failed to save the game!  Check to see if the \"lib/save\" directory exists.   "));
        // Two things are checked after each failed step: the old savefile has the same bytes, and
        // no half-made file lies beside it.
        EXPECT_EQ(file_bytes(savefile_path), before) << static_cast<int>(step);
        EXPECT_EQ(files_in(save_dir), (std::vector<std::string>{"Wren_Tal", "global.svg"})) << static_cast<int>(step);
    }
    savefile_fault_hook = nullptr;
    reset_state();
    copy_bounded(player_settings.full_name, "Wren Tallow", PLAYER_NAME_SIZE);
    derive_savefile_name(true);
    ASSERT_EQ(savefile_load(false), 0);
    EXPECT_EQ(player->gold, gold);
}

TEST_F(savefile_files_test, AFailedLoadLeavesTheFileAndNothingToInherit) {
    named_character(6);
    ASSERT_TRUE(make_level_from_picture({"#####", "#@..#", "#####"}));
    const object_entry food = make_object(kind_of_type(tval.food), 2);
    ASSERT_NE(pile_object_at_grid(1, 3, &food), 0);
    ASSERT_TRUE(savefile_save());
    const std::vector<uint8_t> good = file_bytes(savefile_path);
    // A damaged level (its height 0) with sums that match.
    std::vector<uint8_t> bad_file = edited(good, static_cast<long>(savefile_block_start[SAVEFILE_BLOCK_DUNGEON] + 8), 0, 1);
    write_file(savefile_path, bad_file);
    struct row {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> broken_sum = good;
    // One byte is changed without correcting the sums, unlike in bad_file, whose sums match and
    // which fails only when the level is read.
    broken_sum[broken_sum.size() / 2] ^= 0x55;
    // The last row is one byte over the largest size. Its reason names 0.0.0 although the file
    // holds only 1s, so the size is refused before any version is taken from the file.
    const std::vector<row> rows = {
        {"damaged level", bad_file, "Error (Cannot parse savefile) reading 1.0.0 savefile."},
        {"damaged bytes", broken_sum, "Error (Cannot parse savefile) reading 1.0.0 savefile."},
        {"too old", {0, 5, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, "Quelmire 1.0.0 cannot read pre-0.9.9 save files."},
        {"too large", std::vector<uint8_t>(SAVEFILE_LARGEST + 1, 1), "Error (savefile too large) reading 0.0.0 savefile."},
    };
    for (const row& r : rows) {
        write_file(savefile_path, r.bytes);
        reset_state();
        copy_bounded(player_settings.full_name, "Wren Tallow", PLAYER_NAME_SIZE);
        // These values are set before the load and checked after it, so whatever the reader stored
        // before it met the damage must have been taken back.
        set_option(option_id::use_old_target, false);
        autosave_frequency = 0;
        character_ready = 0;
        free_message_log();
        // 1 means that a file was there and was refused, -1 that there was none to read, and 0
        // that it was loaded.
        EXPECT_EQ(savefile_load(false), 1) << r.what;
        EXPECT_TRUE(logged(r.reason)) << r.what;
        EXPECT_EQ(file_bytes(savefile_path), r.bytes) << r.what;
        EXPECT_EQ(character_loaded, 0) << r.what;
        EXPECT_EQ(character_ready, 0) << r.what;
        // What the file had set is gone again.
        EXPECT_FALSE(option_on(option_id::use_old_target)) << r.what;
        EXPECT_EQ(autosave_frequency, 0) << r.what;
        EXPECT_STREQ(player_settings.full_name, "Wren Tallow") << r.what;
        // A size of 1 is an empty list, for monsters as well, as slot 0 is counted. Neither the
        // food from the floor nor anything else of the level may remain.
        EXPECT_EQ(object_list_size, 1) << r.what;
        EXPECT_EQ(monster_list_size, 1) << r.what;
        EXPECT_EQ(inventory[0].k_idx, 0) << r.what;
        EXPECT_EQ(monster_memory_list[5].sightings, 0) << r.what;
        EXPECT_EQ(level_is_live, 0) << r.what;
    }
    // A missing file: quiet says nothing, else its note.
    fs::remove(savefile_path);
    free_message_log();
    EXPECT_EQ(savefile_load(true), -1);
    EXPECT_EQ(logged_message_count(), 0);
    EXPECT_EQ(savefile_load(false), -1);
    EXPECT_TRUE(logged("Savefile " + std::string(savefile_path) + " does not exist."));
}

TEST_F(savefile_files_test, ADeadCharacterStartsAgainUnlessInWizardMode) {
    named_character(7);
    player->dead = 1;
    ASSERT_TRUE(savefile_save());
    const uint16_t lives = lives_count;
    for (int wizard = 0; wizard < 2; wizard++) {
        reset_state();
        // The count of lives is put back after the reset, so that each round starts from the same
        // number and the + 1 below can come only from this load.
        lives_count = lives;
        request_wizard_mode = static_cast<uint8_t>(wizard);
        character_ready = 0;
        copy_bounded(player_settings.full_name, "Wren Tallow", PLAYER_NAME_SIZE);
        derive_savefile_name(true);
        ASSERT_EQ(savefile_load(false), 0) << wizard;
        EXPECT_EQ(player->dead, 0);
        EXPECT_EQ(character_loaded, 1);
        if (wizard) {
            // In wizard mode the dead character is revived as it was saved, with its turn and its
            // lives unchanged.
            EXPECT_EQ(character_ready, 1);
            EXPECT_EQ(turn, 5432);
            EXPECT_EQ(lives_count, lives);
        } else {
            // Otherwise the file counts as loaded but no character is ready, so a new one has to
            // be made. The turns start at 0 again and the death adds one life.
            EXPECT_EQ(character_ready, 0);
            EXPECT_EQ(turn, 0);
            EXPECT_EQ(level_start_turn, 0);
            EXPECT_EQ(lives_count, lives + 1);
        }
    }
}

TEST_F(savefile_files_test, AnAutosaveStoresTheNextTurn) {
    named_character(8);
    turn = 6000;
    ASSERT_TRUE(save_game(true));
    // The turn is raised only for the file: the running game stays at 6000, while the loaded one
    // goes on at 6001.
    EXPECT_EQ(turn, 6000);
    EXPECT_TRUE(logged("Autosaving the game..."));
    EXPECT_TRUE(logged("done."));
    EXPECT_STREQ(player->death_cause, "(alive and well)");
    reset_state();
    copy_bounded(player_settings.full_name, "Wren Tallow", PLAYER_NAME_SIZE);
    derive_savefile_name(true);
    ASSERT_EQ(savefile_load(false), 0);
    EXPECT_EQ(turn, 6001);
}

TEST_F(savefile_files_test, TheListKeepsOnlyNamesItCouldHaveMadeForFilesThatExist) {
    touch("Bob");
    touch("Ann");
    touch("Last");
    std::vector<std::string> lines = {
        "1Bob@Bob, the Human is alive",
        "0Gone@Gone, the Elf is dead",   // its file is gone
        "1../x@outside",
        "1/etc/passwd@outside",
        "1ABCDEFGHI@nine characters",
        "1NoAtSign",
        "xBob@no living flag",
        "0Ann@Ann, the Dwarf is dead",
    };
    while (lines.size() < CHARACTER_LIST_SIZE) lines.push_back("1Nobody@no file");
    // The lines before this one fill the list to its limit. "Last" has a file and a proper line,
    // so only its place past the limit keeps it out.
    lines.push_back("1Last@the 47th line");
    write_list(lines);
    // Only Bob and Ann pass. The others have no file, a '/' in the name, nine characters, no '@'
    // or a flag that is neither 0 nor 1.
    ASSERT_EQ(character_list_read(), 2);
    EXPECT_STREQ(character_list_names[0], "Bob");
    EXPECT_EQ(character_list_alive[0], 1);
    EXPECT_STREQ(character_list_names[1], "Ann");
    EXPECT_EQ(character_list_alive[1], 0);
    EXPECT_STREQ(character_list_texts[1], "Ann, the Dwarf is dead");

    // Writing puts the current character first and keeps the others.
    populate(9);
    copy_bounded(player_settings.full_name, "Bob", PLAYER_NAME_SIZE);
    derive_savefile_name(true);
    player->dead = 1;
    character_list_write();
    std::ifstream in(save_dir + "global.svg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string race = race_table[player->race].name;
    // Bob had a line already, and it is replaced by the new one, not written twice. The flag turns
    // to 0 because the character is dead now.
    EXPECT_EQ(text.str(), "0Bob@Bob, the " + race + " is dead\n0Ann@Ann, the Dwarf is dead\n");
    EXPECT_FALSE(fs::exists(save_dir + "global.svg.new"));
}

TEST_F(savefile_files_test, TheMenuDeletesOnlyTheChosenSavefile) {
    touch("Bob");
    touch("Ann");
    touch("Other");
    write_list({"1Bob@Bob, the Human is alive", "1Ann@Ann, the Elf is alive"});
    // The selection starts on Bob; Backspace, yes, then a new character.
    keys("\\x08ya");
    savefile_choice_menu(true);
    EXPECT_STREQ(player_settings.base_name, "PLAYER");
    // "Other" is in the directory but not in the list, and it must stay: the delete touches only
    // the file of the selected entry.
    EXPECT_EQ(files_in(save_dir), (std::vector<std::string>{"Ann", "Other", "global.svg"}));
    const std::string screen = headless_dump_text(false);
    // Entries a and b are the menu's own, so the first savefile is c. After Bob is gone Ann moves
    // up from d to c.
    EXPECT_NE(screen.find("c) Ann"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Bob"), std::string::npos) << screen;
}

TEST_F(savefile_files_test, TheMenuLoadsAChosenCharacterAndRefusesABrokenOne) {
    named_character(10);
    ASSERT_TRUE(savefile_save());
    touch("Broken");
    write_list({"1Wren_Tal@Wren Tallow, the Human is alive", "1Broken@Broken, the Elf is alive"});
    // Entry d is the broken file: its load fails and the menu comes back; then c.
    keys("d     c");
    // The keys were queued before and stay queued; the reset only makes sure that the character
    // found afterwards came from the file.
    reset_state();
    savefile_choice_menu(true);
    EXPECT_EQ(character_ready, 1);
    EXPECT_EQ(character_loaded, 1);
    EXPECT_STREQ(player_settings.full_name, "Wren Tallow");
    EXPECT_TRUE(logged("Sorry, this savefile cannot be read by Quelmire 1.0.0."));
    EXPECT_TRUE(logged("Please choose another file or start a new game."));
}

TEST_F(savefile_files_test, StartUpSkipsADeadFirstEntryAndFindsPLAYER) {
    populate(13);
    copy_bounded(player_settings.full_name, "PLAYER", PLAYER_NAME_SIZE);
    derive_savefile_name(true);
    player->gold = 4321;
    ASSERT_TRUE(savefile_save());
    touch("Dead");
    // The first entry is dead and its file can't be loaded, so the start has to go on to the
    // savefile under the default name.
    write_list({"0Dead@Dead, the Elf is dead", "1PLAYER@PLAYER, the Human is alive"});
    reset_state();
    character_ready = 0;
    savefile_choice_menu(false);  // no key: the menu never shows
    EXPECT_EQ(character_ready, 1);
    EXPECT_EQ(player->gold, 4321);
    EXPECT_STREQ(player_settings.base_name, "PLAYER");
}

TEST_F(savefile_files_test, RogueLikeKeysMoveTheMenuSelection) {
    for (const char* name : {"Aa", "Bb", "Cc", "Dd", "Ee", "Ff"}) touch(name);
    write_list({"1Aa@a", "1Bb@b", "1Cc@c", "1Dd@d", "1Ee@e", "1Ff@f"});
    struct row {
        bool rogue;
        const char* keys;  // then Backspace and yes delete the selected entry, and 'a' ends
        const char* deleted;
    };
    // The selection starts on Aa. "444" steps back three entries, over the menu's own two, and
    // comes round to Ff. The \\x38 is the character 8, up in the number layout, as k is in the
    // other.
    const std::vector<row> rows = {
        {false, "6", "Bb"},   // next
        {false, "444", "Ff"},  // back past Load Savefile and New Character, round to the last
        {false, "2", "Ee"},   // four down
        {false, "2\x38", "Aa"},  // down then up again
        {true, "l", "Bb"},
        {true, "j", "Ee"},
        {true, "jk", "Aa"},
    };
    for (const row& r : rows) {
        // The round before deleted one of the files, and the list was rewritten, so both are set
        // up again for each row.
        for (const char* name : {"Aa", "Bb", "Cc", "Dd", "Ee", "Ff"}) touch(name);
        write_list({"1Aa@a", "1Bb@b", "1Cc@c", "1Dd@d", "1Ee@e", "1Ff@f"});
        set_option(option_id::rogue_like_commands, r.rogue);
        keys(std::string(r.keys) + "\\x08ya");
        savefile_choice_menu(true);
        // The option is switched off right after the menu, so that it is on only while the keys of
        // this row are read.
        set_option(option_id::rogue_like_commands, false);
        EXPECT_FALSE(fs::exists(save_dir + r.deleted)) << r.keys;
        EXPECT_EQ(files_in(save_dir).size(), 6u) << r.keys;  // five savefiles and the list
    }
}

TEST_F(savefile_files_test, TheNamePromptAsksBeforeOverwritingAndTakesANewNameWithAnEmptyFile) {
    touch("Ann");
    character_ready = 0;
    copy_bounded(player_settings.full_name, "Old", PLAYER_NAME_SIZE);
    copy_bounded(player_settings.base_name, "Old", PLAYER_NAME_SIZE);
    // "Ann" exists: no keeps the old name and asks again; Escape then stops.
    keys("Ann\\r n\\e");
    prompt_player_name();
    EXPECT_STREQ(player_settings.full_name, "Old");
    EXPECT_STREQ(player_settings.base_name, "Old");
    EXPECT_TRUE(logged("Using that name would overwrite a previous savefile."));
    keys("Ann\\r y");
    prompt_player_name();
    // Yes to the question takes the name that is in use. Ann's file is still in the directory
    // afterwards.
    EXPECT_STREQ(player_settings.base_name, "Ann");
    // A fresh name is taken by making its savefile, new and empty.
    keys("Zed\\r");
    prompt_player_name();
    EXPECT_STREQ(player_settings.base_name, "Zed");
    // There is no "global.svg" here: taking a name makes the savefile but does not write the
    // character list.
    EXPECT_EQ(files_in(save_dir), (std::vector<std::string>{"Ann", "Zed"}));
    EXPECT_EQ(fs::file_size(save_dir + "Zed"), 0u);
    // The same name again finds that file.
    free_message_log();
    // The question was already logged for Ann. With the log emptied, the check below can only find
    // the one asked for Zed.
    set_up_message_log();
    keys("Zed\\r y");
    prompt_player_name();
    EXPECT_TRUE(logged("Using that name would overwrite a previous savefile."));
}

TEST_F(savefile_files_test, RetiringAndSuicideNeedTheirAnswers) {
    struct row {
        bool winner;
        const char* keys;
        bool ends;
        const char* cause;
    };
    // A winner retires with a single y. Anyone else must answer y and then '@', so "yx" stops at
    // the second key, and n or Escape at the first.
    const std::vector<row> rows = {
        {true, "y", true, "Ripe Old Age"},
        {true, "n", false, "(alive and well)"},
        {false, "y@", true, "(Quit the game)"},
        {false, "yx", false, "(alive and well)"},
        {false, "n", false, "(alive and well)"},
        {false, "\\e", false, "(alive and well)"},
    };
    for (const row& r : rows) {
        populate(12);
        player->winner = r.winner;
        // Set for each row, since a row before may have ended the game and cleared it.
        player->game_running = 1;
        keys(r.keys);
        retire_or_suicide();
        // Three values change together when the game ends: the character is dead, the game stops
        // running and the level is left. After any other answer none of them has moved, and the
        // cause of death is still the one of a living character.
        EXPECT_EQ(player->dead, r.ends ? 1 : 0) << r.keys;
        EXPECT_EQ(player->game_running, r.ends ? 0 : 1) << r.keys;
        EXPECT_EQ(player->leave_level, r.ends ? 1 : 0) << r.keys;
        EXPECT_STREQ(player->death_cause, r.cause) << r.keys;
    }
}

}  // namespace
