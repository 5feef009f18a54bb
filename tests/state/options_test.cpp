/*
 * Checks the option tables and the settings record they index: which options a new character
 * starts with, how slot number, name and option id lead to one another, how options are laid out
 * on pages, and whether the help text quotes them. The tests write to the global player_settings,
 * so the fixture copies it before a test and puts it back afterwards. A slot number is the common
 * key: the name lookup returns it, an option id casts to it and the pages list it. The last test
 * reads the help file from the source tree, so changing a text in only one of the two places fails
 * it.
 */
#include "state/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "state/window_flags.h"

namespace {

// Restores the global settings after each test.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { saved = player_settings; }
    void TearDown() override { player_settings = saved; }
    player_settings_record saved{};
};

}  // namespace

TEST_F(OptionsTest, NewCharacterStartsWithTheDefaults) {
    // The fill value is neither 0 nor 1, so an option byte that the defaults skip still holds 170
    // and fails the loop below, while a changed byte outside the options fails the checks after
    // it.
    std::memset(&player_settings, 0xAA, sizeof player_settings);
    std::strcpy(player_settings.full_name, "Frodo");
    set_option_defaults();

    const std::set<std::string> on = {
        "verify_destroy",    "query_floor",      "run_ignore_stairs",   "run_ignore_doors",
        "xchars_to_file",    "stack_force_notes", "allow_quantity",     "disturb_panel",
        "disturb_state",     "alert_hitpoint",   "ring_bell",           "quick_messages",
        "flush_failure",     "flush_disturb",    "delay_failure",       "colored_hit_msg",
        "colored_hurt_char", "remember_seen_grids", "torch_light",      "sight_light",
        "wall_lighting",     "floor_lighting",   "traps_display_on_top", "show_labels",
        "show_weights",      "show_flavors",     "always_show_list",
    };
    // A misspelt name in the set is reported here by name; the next loop would show it only as a
    // wrong slot value.
    for (const std::string& name : on) EXPECT_GE(find_option(name.c_str()), 0) << name;
    for (int n = 0; n < OPTION_COUNT; n++) {
        // Slots without a name must come out as 0 as well, not keep their old byte.
        bool expected = option_is_named(n) && on.count(option_names[n]) != 0;
        EXPECT_EQ(player_settings.options[n], expected ? 1 : 0) << "slot " << n << " " << option_names[n];
    }
    // Only the option bytes are touched.
    EXPECT_STREQ(player_settings.full_name, "Frodo");
    EXPECT_EQ(player_settings.window_flags[2], 0xAAAAAAAAu);
    EXPECT_EQ(player_settings.hitpoint_warn, 0xAA);
    EXPECT_EQ(player_settings.delay_factor, 0xAA);
}

TEST_F(OptionsTest, NamedSlotsAreUniqueAndFoundByName) {
    std::set<std::string> names;
    int named = 0;
    for (int n = 0; n < OPTION_SLOT_COUNT; n++) {
        // These two stop the test at a null entry, because the name is turned into a std::string
        // further down.
        ASSERT_NE(option_names[n], nullptr) << n;
        ASSERT_NE(option_descriptions[n], nullptr) << n;
        if (!option_is_named(n)) continue;
        named++;
        EXPECT_TRUE(names.insert(option_names[n]).second) << "duplicate " << option_names[n];
        EXPECT_NE(option_descriptions[n][0], '\0') << option_names[n];
        // Number to name and back must give the same slot, which works only while names are
        // unique.
        EXPECT_EQ(find_option(option_names[n]), n);
    }
    EXPECT_EQ(named, 50);
}

TEST_F(OptionsTest, BlankAndUnknownNamesAreNoOptions) {
    for (int n : {80, 89, 99, 2, 110, 111}) EXPECT_FALSE(option_is_named(n)) << n;
    // -1 and OPTION_SLOT_COUNT are the nearest numbers outside the slot range at either end.
    for (int n : {-1, OPTION_SLOT_COUNT, 1000}) EXPECT_FALSE(option_is_named(n)) << n;
    EXPECT_EQ(find_option(""), -1);
    EXPECT_EQ(find_option(nullptr), -1);
    EXPECT_EQ(find_option("no_such_option"), -1);
    // One letter short of ring_bell: a prefix does not count as a match.
    EXPECT_EQ(find_option("ring_bel"), -1);
    EXPECT_EQ(find_option("Rogue-like commands"), -1);  // a description is not a name
}

TEST_F(OptionsTest, IdsMatchTheirNames) {
    struct { option_id id; const char* name; } cases[] = {
        {option_id::rogue_like_commands, "rogue_like_commands"}, {option_id::always_pickup, "always_pickup"},
        {option_id::quick_messages, "quick_messages"},           {option_id::message_to_window, "message_to_window"},
        {option_id::cheat_know, "cheat_know"},                   {option_id::beginner_play, "beginner_play"},
        {option_id::birth_autoroll, "birth_autoroll"},           {option_id::ironman_play, "ironman_play"},
        {option_id::birth_smart_cheat, "birth_smart_cheat"},
    };
    for (auto c : cases) EXPECT_EQ(find_option(c.name), static_cast<int>(c.id)) << c.name;

    set_option_defaults();
    EXPECT_FALSE(option_on(option_id::beginner_play));
    set_option(option_id::beginner_play, true);
    // The raw byte is read so that the setter is tested against the stored slot and not only
    // against option_on.
    EXPECT_EQ(player_settings.options[94], 1);
    EXPECT_TRUE(option_on(option_id::beginner_play));
    set_option(option_id::ring_bell, false);
    EXPECT_EQ(player_settings.options[27], 0);
}

TEST_F(OptionsTest, Pages) {
    int listed = 0;
    for (int page = 0; page < OPTION_PAGE_COUNT; page++) {
        bool hole = false;
        for (uint8_t n : option_pages[page]) {
            // Holes may only fill the tail of a page, so any slot that follows one is reported.
            if (n == OPTION_PAGE_HOLE) { hole = true; continue; }
            EXPECT_FALSE(hole) << "slot after a hole on page " << page;
            EXPECT_TRUE(option_is_named(n)) << n;
            // Birth options belong to the difficulty page only.
            if (n >= BIRTH_OPTION_FIRST && n <= BIRTH_OPTION_LAST) {
                EXPECT_EQ(page, 4) << n;
            }
            listed++;
        }
    }
    // The same total as the number of named slots; adding an option means changing both tests.
    EXPECT_EQ(listed, 50);
    EXPECT_EQ(option_pages[0][0], 0);
    EXPECT_EQ(option_pages[0][13], 10);  // shown last on its page
    // A hole in first place means the whole page is empty, given the rule checked in the loop.
    EXPECT_EQ(option_pages[3][0], OPTION_PAGE_HOLE);
    EXPECT_EQ(option_pages[4][0], 94);
}

TEST_F(OptionsTest, AutosaveFrequencies) {
    EXPECT_EQ(autosave_frequencies.front(), 0);
    EXPECT_EQ(autosave_frequencies.back(), -1);
    EXPECT_EQ(autosave_frequencies[AUTOSAVE_FREQUENCY_SLOTS - 2], 25000);
    // Stops before the last entry, whose -1 would break the rising order.
    for (int i = 1; i + 1 < AUTOSAVE_FREQUENCY_SLOTS; i++)
        EXPECT_GT(autosave_frequencies[i], autosave_frequencies[i - 1]) << i;
    EXPECT_EQ(autosave_frequency, 0);  // no autosave until the player asks for it
}

// The help file quotes the option and window-flag texts the menus show; a
// reworded text in either place leaves the player looking for a line that
// is not there.
TEST_F(OptionsTest, HelpFileQuotesEveryOptionAndWindowFlagExactly) {
    std::ifstream in(QUELMIRE_SOURCE_DIR "/lib/help/options.txt");
    ASSERT_TRUE(in) << "lib/help/options.txt";
    std::stringstream all;
    all << in.rdbuf();
    const std::string help = all.str();
    for (int n = 0; n < OPTION_SLOT_COUNT; n++) {
        if (!option_is_named(n)) continue;
        // The expected form is description, two spaces, then the name in brackets, as in "Allow
        // quantity specification  [allow_quantity]".
        const std::string heading = std::string(option_descriptions[n]) + "  [" + option_names[n] + "]";
        EXPECT_NE(help.find(heading), std::string::npos) << heading;
    }
    EXPECT_STREQ(option_descriptions[static_cast<int>(option_id::allow_quantity)], "Allow quantity specification");
    EXPECT_STREQ(option_descriptions[static_cast<int>(option_id::birth_autoroll)],
                 "Allow specification of minimal stats");

    int named = 0;
    for (int bit = 0; bit < WINDOW_FLAG_BITS; bit++) {
        if (!window_flag_is_named(bit)) continue;
        named++;
        const std::string name = window_flag_names[bit];
        EXPECT_EQ(name.rfind("Display ", 0), 0u) << name;
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(named, 11);
    EXPECT_STREQ(window_flag_names[0], "Display inventory");
    // With 11 named flags this reads index 10, so the names are expected to run from bit 0 without
    // a gap.
    EXPECT_STREQ(window_flag_names[named - 1], "Display list of commands");
}
