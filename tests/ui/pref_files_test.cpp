// The pref-file interpreter: the tokenizer, values and expressions, files
// with conditions and includes, every line letter, and the library's own
// pref files (with the keys of both key sets driven through the headless
// keyboard).

#include "ui/pref_files.h"

#include <gtest/gtest.h>

#include "display_support.h"
#include "test_support.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "state/projection_looks.h"
#include "state/object_visuals.h"
#include "platform/colors.h"
#include "platform/headless.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "state/races.h"
#include "state/window_flags.h"
#include "state/glyphs.h"
#include "state/traps.h"

namespace {

// The tests build whole error messages from this string and compare them exactly, so it must read
// just as the loader prints the path.
const std::string fixture_dir = std::string(QUELMIRE_SOURCE_DIR) + "/tests/fixtures/pref";
const std::string shipped_dir = std::string(QUELMIRE_SOURCE_DIR) + "/lib/pref";

// Stand-ins for the records the data files will hold.
constexpr int fake_records = 8;
// One array for each kind of look, so that a test can tell which hook a line wrote through: a K
// line that reached the monster hook would leave fake_kinds untouched.
std::array<glyph_pair, fake_records> fake_kinds{};
std::array<glyph_pair, fake_records> fake_races{};
std::array<glyph_pair, fake_records> fake_flavors{};
// The array is a template argument rather than a parameter, so each instance is a plain function
// with the signature the hooks take and no captured state.
template <std::array<glyph_pair, fake_records>& records>
look_slot fake_look(int index) {
    // Two null pointers stand for "no such record". With eight records, index 7 gives a slot and
    // index 8 gives nulls, which is how "K:8:r:#" comes to be refused.
    if (index < 0 || index >= fake_records) return {nullptr, nullptr};
    // The slot points into the array itself, so what the interpreter writes through it can be read
    // straight from fake_kinds, fake_races or fake_flavors.
    return {&records[index].attr, &records[index].chr};
}
// Sixteen features give the indices 0 to 15, so "F:16:w:." is the first index past the end.
std::array<feature_type, 16> fake_features{};

std::string keymap_of(int set, uint8_t key) {
    const char* action = keymap_actions[set][key];
    return action ? action : "<none>";
}

// Takes the trigger in the readable form that a P line uses. It is decoded first because the macro
// table is searched by the decoded bytes; a negative index means no macro has that trigger.
std::string macro_action_of(const char* trigger_text) {
    char trigger[64];
    decode_key_text(trigger, sizeof trigger, trigger_text);
    const int i = find_macro_by_trigger(trigger);
    return i < 0 ? "<none>" : macro_actions[i];
}

// Age 0 is the newest message, so counting the age down gives the oldest first. With two messages
// the ages run 1, 0: shown[0] is the first one logged and back() the latest.
std::vector<std::string> logged_messages() {
    std::vector<std::string> all;
    for (int age = logged_message_count() - 1; age >= 0; age--) all.emplace_back(logged_message_text(age));
    return all;
}

}  // namespace

class PrefTest : public ::testing::Test {
protected:
    // The directory strings, limits and feature list are globals shared with the other tests.
    // SetUp keeps the old values here and TearDown puts them back, so a test may change them
    // freely in between.
    char* saved_pref = nullptr;
    char* saved_user = nullptr;
    size_limits_record saved_limits{};
    feature_type* saved_features = nullptr;
    std::string user_dir;

    // Brings the globals that pref lines write to a known state, because a value left by an
    // earlier test could pass for the effect of a line. It returns void, as the ASSERT macros
    // require.
    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        terminal_refresh();
        set_up_message_log();
        messages_in_subwindow = 1;  // no "(+)" waits
        message_line_busy = 0;
        message_column = 0;
        game_in_progress = 1;  // so that the messages shown are also logged
        *player = player_record{};
        // Must follow the assignment that clears the whole player record, or the flag would be
        // lost again.
        player->game_running = 1;
        player_settings = player_settings_record{};
        // The option bits are kept inside player_settings, so the defaults can only be set after
        // that record has been cleared.
        set_option_defaults();

        set_up_macro_table();
        macro_trigger_names_free();
        keymap_pending = nullptr;
        input_flush_requested = key_read_no_wait = key_read_raw = 0;
        command_key_reading = macro_expanding = trigger_skipping = 0;
        equipment_inscription_hook = nullptr;
        // An A line leaves its text here for later P and C lines. Without the clearing, a P or C
        // line could bind an action from an earlier test.
        pref_pending_action.fill(0);
        pref_include_depth = 0;

        // Colour 1 is White, the value many tests take as "no line changed this type". Lines that
        // should work therefore use other letters, such as r (4), g (5) or b (6).
        tval_colors.fill(1);
        projection_graphics = {};
        special_glyphs = {};
        player_glyphs = {};
        restore_trap_looks();
        autosave_frequency = 0;
        more_tall_display = map_display_precise_fit = 0;
        // Both start at 2, inside the accepted range 1..21, so a value refused by a t line shows
        // as an unchanged 2.
        clear_y = clear_x = 2;

        saved_pref = lib_dir_pref;
        saved_user = lib_dir_user;
        // The counter outlives the fixture object, so each test in one run gets a directory name
        // of its own, and a user file written by one test is not read by the next.
        static int serial = 0;
        user_dir = test_temp_dir() + "user" + std::to_string(++serial);
        std::filesystem::create_directories(user_dir);
        // Heap copies, because use_pref_dir and TearDown release whatever these pointers hold.
        lib_dir_pref = string_duplicate(fixture_dir.c_str());
        lib_dir_user = string_duplicate(user_dir.c_str());

        saved_limits = size_limits;
        saved_features = feature_list;
        // Zero limits, no feature list and null hooks give the state before the data files load. A
        // test that needs records calls load_fake_data.
        size_limits = size_limits_record{};
        feature_list = nullptr;
        object_kind_look_hook = monster_race_look_hook = flavor_look_hook = nullptr;
        fake_kinds = fake_races = fake_flavors = {};
        fake_features = {};
        // Without a race or realm record, $RACE and $REALM evaluate to "?o?o?". Tests that need a
        // name point these at a table row.
        player_race_record = nullptr;
        player_realm_record = nullptr;
    }
    void TearDown() override {
        // The test's own copies are released first; once the saved pointers are back, nothing
        // would refer to those copies any more.
        string_release(lib_dir_pref);
        string_release(lib_dir_user);
        lib_dir_pref = saved_pref;
        lib_dir_user = saved_user;
        size_limits = saved_limits;
        feature_list = saved_features;
        object_kind_look_hook = monster_race_look_hook = flavor_look_hook = nullptr;
        messages_in_subwindow = 0;
        game_in_progress = 0;
        bind_player_table_rows();
        free_macro_table();
        macro_trigger_names_free();
        close_dos_display();
        // V lines change the colour table, and the letters they add would alter how later tests
        // read colour letters.
        reset_color_table();
    }

    // Runs one line without a file. The interpreter cuts its text in place, so a string literal
    // has to be copied into a writable buffer first. The result is 0 for an accepted line.
    static int line(const char* text) {
        char buf[1024];
        copy_bounded(buf, text, sizeof buf);
        return interpret_pref_line(buf);
    }
    // The data arrays, as if the object, monster, flavor and terrain files were loaded.
    static void load_fake_data() {
        // The limits and the hooks are needed together: a limit without a hook still leaves a K
        // line in error.
        size_limits.object_kinds = size_limits.monster_races = size_limits.flavors = fake_records;
        object_kind_look_hook = fake_look<fake_kinds>;
        monster_race_look_hook = fake_look<fake_races>;
        flavor_look_hook = fake_look<fake_flavors>;
        size_limits.features = static_cast<uint16_t>(fake_features.size());
        // The list points at a static array, so nothing has to be freed; TearDown just puts the
        // old pointer back.
        feature_list = fake_features.data();
    }
    // Replaces the owned string instead of just assigning the pointer, so that TearDown can
    // release it like the one from SetUp.
    void use_pref_dir(const std::string& dir) {
        string_release(lib_dir_pref);
        lib_dir_pref = string_duplicate(dir.c_str());
    }
    void write_user(const std::string& name, const std::string& text) const {
        // The stream is a temporary, closed at the end of the statement, so the text is on file
        // before the next call reads it. Opening truncates, so a second write under the same name
        // replaces the first.
        std::ofstream(user_dir + "/" + name) << text;
    }
    static void load_keys(const std::string& script) {
        std::string error;
        // A failed ASSERT leaves just this helper: the failure is recorded with the parser's
        // message, but the calling test runs on.
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
};

// ---------------------------------------------------------------------------
// Tokens, values and expressions

TEST(PrefTokens, CutsAtSeparatorsWithQuotesBackslashesAndBlanks) {
    // Both ':' and '/' separate fields. A blank shields the character after it, so in "w :x" the
    // colon is kept, while in "w  :x" the first blank shields the second and the colon cuts again.
    // An empty line still gives one empty field.
    const struct {
        const char* text;
        int max;
        std::vector<std::string> fields;
    } cases[] = {
        {"1:2/3", 8, {"1", "2", "3"}},
        {"1:2:3:4", 2, {"1", "2:3:4"}},  // the last field takes the rest
        {"a:b", 1, {"a:b"}},
        {"':':x", 8, {"':'", "x"}},      // a quoted separator
        {"'/'", 8, {"'/'"}},
        {"':x", 8, {"'", "x"}},          // no closing quote: the separator cuts
        {"'ab:c", 8, {"'a'", "c"}},      // 'a closed by overwriting the b
        {"x'", 8, {"x'"}},               // a quote at the end
        {"a\\:b:c", 8, {"a\\:b", "c"}},  // backslash keeps the colon
        {"w :x", 8, {"w :x"}},           // the character after a blank is never a separator
        {"w  :x", 8, {"w  ", "x"}},
        {"", 8, {""}},
        {"::", 8, {"", "", ""}},
    };
    for (const auto& c : cases) {
        // Tokenizing writes into the text, so each case gets a fresh copy.
        char buf[64];
        copy_bounded(buf, c.text, sizeof buf);
        // Eight pointers, as many as the largest max in the table.
        char* fields[8];
        const int n = pref_tokenize_line(buf, c.max, fields);
        // Must be an ASSERT: with a wrong count, the loop below would index past the end of
        // c.fields or miss fields.
        ASSERT_EQ(n, static_cast<int>(c.fields.size())) << c.text;
        for (int i = 0; i < n; i++) EXPECT_EQ(fields[i], c.fields[i]) << c.text << " field " << i;
    }
}

TEST(PrefTokens, QuoteNearTheEndNeverWritesPastIt) {
    // A quote as the last-but-one character: the character after the next
    // one would be the terminator.
    for (const char* text : {"x'c", "1:'c", "'c"}) {
        // Eight spare bytes filled with '#' make a stray write visible. For "x'c" the terminator
        // is at index 3, just where a closing quote would go, and index 4 must still hold '#'.
        std::vector<char> buf(std::strlen(text) + 8, '#');
        std::memcpy(buf.data(), text, std::strlen(text) + 1);
        char* fields[4];
        pref_tokenize_line(buf.data(), 4, fields);
        const size_t len = std::strlen(text);
        EXPECT_EQ(buf[len], '\0') << text;
        EXPECT_EQ(buf[len + 1], '#') << text;
    }
}

TEST(PrefTokens, ParsesValues) {
    // A plus sign adds bit 7, so "+4" is 4 + 128 = 132. Numbers follow the C prefixes: "0x10" is
    // 16 and "010" is octal 8. A sign or quote standing alone is a character, and an empty token
    // gives the character 0.
    const struct {
        const char* token;
        bool is_number;
        int64_t number;
        char character;
    } cases[] = {
        {"'x'", false, 0, 'x'}, {"':'", false, 0, ':'}, {"+4", true, 132, 0},    {"0x10", true, 16, 0},
        {"010", true, 8, 0},    {"-5", true, -5, 0},    {"35", true, 35, 0},     {"r", false, 0, 'r'},
        {"#", false, 0, '#'},   {"-", false, 0, '-'},   {"+", false, 0, '+'},    {"'", false, 0, '\''},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Neither -99 nor '?' is expected in any case, so an output that was never written fails
        // the comparison.
        int64_t n = -99;
        char ch = '?';
        EXPECT_EQ(pref_parse_value(c.token, &n, &ch), c.is_number) << c.token;
        if (c.is_number) {
            EXPECT_EQ(n, c.number) << c.token;
        } else {
            EXPECT_EQ(ch, c.character) << c.token;
        }
    }
}

TEST(PrefTokens, TranslatesColourNumbers) {
    reset_color_table();
    // Row 20 lies beyond the colours the display shows, so its number is replaced by its basic
    // colour: 20 becomes 13. In 132 (128 + 4), bit 7 prevents such a lookup.
    color_table[20].letter = 'z';
    color_table[20].basic_color = 13;
    EXPECT_EQ(pref_translate_char(4), 4);
    EXPECT_EQ(pref_translate_char(132), 132);  // bit 7: taken as it is
    EXPECT_EQ(pref_translate_char(20), 13);    // beyond color_count: the basic colour
    // This test has no fixture and so no TearDown; the changed row must be cleared here.
    reset_color_table();
}

TEST_F(PrefTest, EvaluatesExpressions) {
    copy_bounded(player_settings.base_name, "Tiro", sizeof player_settings.base_name);
    // Results are text. "?o?o?" marks an unknown name or operator, "?x?x?" a bracket that is not
    // closed. LEQ and GEQ are strict, so equal values give 0, and they compare as text: "[GEQ 9
    // 10]" is 1 because '9' sorts after '1'. In AND and IOR, "0" is false and "x" counts as true.
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"[EQU $SYS ibm]", "1"},     {"[EQU $SYS other]", "0"}, {"$SYS", "ibm"},
        {"$GRAF", "none"},           {"$PLAYER", "Tiro"},      {"$RACE", "?o?o?"},
        {"$REALM", "?o?o?"},         {"$WHAT", "?o?o?"},       {"  plain", "plain"},
        {"[LEQ 1 1]", "0"},          {"[LEQ 1 2 3]", "1"},     {"[LEQ 2 1]", "0"},
        {"[GEQ 9 10]", "1"},         {"[GEQ 10 9]", "0"},      {"[GEQ 3 3]", "0"},
        {"[AND 1", "?x?x?"},         {"[EQU a", "?x?x?"},      {"[AND 1 1]", "1"},
        {"[AND 1 0]", "0"},          {"[IOR 0 0]", "0"},       {"[IOR 0 x]", "1"},
        {"[NOT 0]", "1"},            {"[NOT 1]", "0"},         {"[EQU a a a]", "1"},
        {"[EQU a a b]", "0"},        {"[EQU a a ]", "1"},      {"[FOO 1 2]", "?o?o?"},
        {"[]", "?o?o?"},             {"[AND 1 [EQU a a]]", "1"}, {"[AND [EQU a b] 1]", "0"},
        {"[NOT [IOR 0 [EQU x y]]]", "1"},
    };
    for (const auto& c : cases) {
        char buf[128];
        copy_bounded(buf, c.text, sizeof buf);
        char* cursor = buf;
        char end = 0;
        EXPECT_STREQ(pref_eval_expression(&cursor, &end), c.value) << c.text;
    }

    // The race and realm names read as a pref line holds them, escapes decoded.
    player_race_record = &race_table[7];
    player_realm_record = &realm_table[4];
    // The hex escape ends at the n, which is no hex digit, so the array holds the single byte 0xFA
    // followed by "nadan".
    char dunadan[] = "[EQU $RACE D\xfanadan]";
    char* cursor = dunadan;
    char end = 0;
    EXPECT_STREQ(pref_eval_expression(&cursor, &end), "1");
    // The first comparison gives 1 and the second 0, so IOR gives 1. This also shows variables
    // working inside nested brackets, and on both sides of an EQU.
    char realm_and_race[] = "[IOR [EQU $REALM Necromancer] [EQU $RACE $REALM]]";
    cursor = realm_and_race;
    EXPECT_STREQ(pref_eval_expression(&cursor, &end), "1");
    char differ[] = "[EQU $RACE $REALM]";
    cursor = differ;
    EXPECT_STREQ(pref_eval_expression(&cursor, &end), "0");
}

// ---------------------------------------------------------------------------
// Files

TEST_F(PrefTest, ConditionsLetSectionsThroughOrSkipThem) {
    EXPECT_EQ(load_pref_file("conditions.prf"), 0);
    // Entry 0 is there to line the indices up with the types; the loop starts at 1. A type still
    // at 1 had its E line skipped.
    const int expected[] = {1, 4, 1, 1, 4, 4, 4, 1, 4};  // types 0..8: r (4) where let through
    for (int t = 1; t <= 8; t++) EXPECT_EQ(tval_colors[t], expected[t]) << "type " << t;
    // Skipping a section is not an error, so nothing may be logged.
    EXPECT_EQ(logged_message_count(), 0);
}

TEST_F(PrefTest, SelfIncludeStopsAtTheDepthLimit) {
    EXPECT_EQ(load_pref_file("include_self.prf"), 0);
    // The top file and 21 nested copies each add one trigger name.
    EXPECT_EQ(macro_trigger_count, 22);
    // Each nested load must undo its own step. A depth left above 0 would cut later includes
    // short.
    EXPECT_EQ(pref_include_depth, 0);
    EXPECT_EQ(logged_message_count(), 0);
}

TEST_F(PrefTest, SelfIncludeInBothDirectoriesEnds) {
    // Each include reads both copies; without a bound the reads would double
    // at every level.
    const std::string pref_dir = user_dir + "/pref";
    std::filesystem::create_directories(pref_dir);
    // The include stands before the E line, so type 50 gets its colour only if the nested loads
    // return and this copy is read on.
    std::ofstream(pref_dir + "/loop.prf") << "%:loop.prf\nE:50:r\n";
    write_user("loop.prf", "%:loop.prf\n");
    use_pref_dir(pref_dir);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(load_pref_file("loop.prf"), 0);
    // The limit is generous because it needs only to tell a bounded load from a doubling one: at
    // 21 levels, doubling would mean 2^21, about two million, reads on the last level alone.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(pref_include_depth, 0);
    EXPECT_EQ(tval_colors[50], 4);
    EXPECT_EQ(logged_message_count(), 0);
}

TEST_F(PrefTest, IncludedErrorsStopOnlyTheIncludedFile) {
    EXPECT_EQ(load_pref_file("include_parent.prf"), 0);
    EXPECT_EQ(tval_colors[10], 5);  // before the child's bad line
    EXPECT_EQ(tval_colors[12], 1);  // after it
    EXPECT_EQ(tval_colors[11], 5);  // the parent goes on, past a missing include
    const auto shown = logged_messages();
    // One bad line logs two messages, its place and its text. The missing include adds none.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error 1 in line 1 of file '" + fixture_dir + "/include_child.prf'.");
    EXPECT_EQ(shown[1], "Parsing 'Q:bad'");
}

TEST_F(PrefTest, UnsafeIncludesAreErrors) {
    for (const char* name : {"include_dotdot.prf", "include_absolute.prf", "include_percent.prf"}) {
        // A new log for each name, so that the count of 2 below belongs to this file alone.
        set_up_message_log();
        EXPECT_EQ(load_pref_file(name), 1) << name;
        ASSERT_EQ(logged_message_count(), 2) << name;
        EXPECT_EQ(tval_colors[13], 1) << name;
        EXPECT_EQ(tval_colors[10], 1) << name;  // the child was not read
    }
    // These checks look at what include_percent.prf left behind, so that name has to stay last in
    // the loop. Type 14 was coloured and type 15 was not.
    EXPECT_EQ(tval_colors[14], 5);
    EXPECT_EQ(tval_colors[15], 1);
    ASSERT_EQ(logged_message_count(), 2);
    EXPECT_EQ(logged_messages()[1], "Parsing '%'");
}

TEST_F(PrefTest, FirstErrorEndsTheFileAndIsShown) {
    const std::string path = fixture_dir + "/error_line.prf";
    // A full path loads exactly this file, without the search through the pref and user
    // directories.
    EXPECT_EQ(load_pref_file_from_path(path.c_str()), 1);
    EXPECT_EQ(tval_colors[20], 6);
    EXPECT_EQ(tval_colors[21], 1);
    const auto shown = logged_messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error 1 in line 3 of file '" + path + "'.");
    EXPECT_EQ(shown[1], "Parsing 'Z:bad'");
    // A missing file gives -1, which callers can tell from the positive code of a bad line.
    EXPECT_EQ(load_pref_file_from_path((fixture_dir + "/nothing.prf").c_str()), -1);
}

TEST_F(PrefTest, PrefThenUserCopies) {
    // Neither copy: -1. Only the user copy: its result.
    EXPECT_EQ(load_pref_file("nothing_here.prf"), -1);
    write_user("only_user.prf", "E:30:g\n");
    EXPECT_EQ(load_pref_file("only_user.prf"), 0);
    EXPECT_EQ(tval_colors[30], 5);

    // Both copies are read, the user's last; an error in the first stops it.
    write_user("conditions.prf", "E:8:b\nE:31:b\n");
    // The fixture alone gives type 8 the colour 4, as the conditions test shows. The 6 found here
    // proves that the user's copy was read after it.
    EXPECT_EQ(load_pref_file("conditions.prf"), 0);
    EXPECT_EQ(tval_colors[8], 6);
    EXPECT_EQ(tval_colors[31], 6);
    write_user("error_line.prf", "E:32:b\n");
    // The first copy's error is returned at once and the user's copy is not opened, so type 32
    // stays White.
    EXPECT_EQ(load_pref_file("error_line.prf"), 1);
    EXPECT_EQ(tval_colors[32], 1);

    // A user copy with an error, after a good first copy, gives its code.
    write_user("conditions.prf", "E:33:b\nZ:bad\n");
    EXPECT_EQ(load_pref_file("conditions.prf"), 1);
    // The line before the error keeps its effect: a failed load does not undo what it has already
    // set.
    EXPECT_EQ(tval_colors[33], 6);
}

TEST_F(PrefTest, OverlongLineIsAnErrorAndItsRestIsNoLine) {
    // The '#' and 1022 x's make 1023 characters, just what a 1024-byte buffer holds beside its
    // terminator. The "E:40:r" after them would then begin the next read and pass for a line of
    // its own.
    const std::string path = user_dir + "/long.prf";
    // A comment longer than a line buffer, whose rest looks like a command.
    std::ofstream(path) << "#" << std::string(1022, 'x') << "E:40:r\nE:41:r\nE:42:" << std::string(1100, 'r')
                        << "\nE:43:r\n";
    EXPECT_EQ(load_pref_file_from_path(path.c_str()), 1);
    EXPECT_EQ(tval_colors[40], 1);
    // An overlong comment is dropped without an error, so the line after it still runs. The
    // overlong E line is an error and ends the file before type 43.
    EXPECT_EQ(tval_colors[41], 4);
    EXPECT_EQ(tval_colors[42], 1);
    EXPECT_EQ(tval_colors[43], 1);
    ASSERT_FALSE(logged_messages().empty());
    EXPECT_EQ(logged_messages()[0], "Error 1 in line 2 of file '" + path + "'.");
}

// ---------------------------------------------------------------------------
// Line letters

TEST_F(PrefTest, EveryLetterOnAGoodAndABadLine) {
    // Must come before the load: without records, even the good F, K, L and R lines would be
    // errors.
    load_fake_data();
    // Two options start opposite to what the good lines set: ring_bell goes off and show_labels
    // goes on. The other two must keep the values given here.
    set_option(option_id::ring_bell, true);
    set_option(option_id::quick_messages, true);
    set_option(option_id::show_labels, false);
    set_option(option_id::use_metric, false);
    EXPECT_EQ(load_pref_file("letters.prf"), 0);

    // One error per included file, each on its line 1; the master file goes on.
    const auto shown = logged_messages();
    // In the order in which the errors are logged, since the count of errors so far picks the
    // name. Reordering the includes in letters.prf means reordering this list.
    const char* letters[] = {"A", "P", "C", "B", "D", "H", "E", "F", "I", "K", "L", "R",
                             "N", "M", "S", "T", "V", "W", "X", "Y", "autosave", "screen"};
    int errors = 0;
    for (const auto& m : shown) {
        // The other messages belonging to an error, such as its "Parsing" line, are passed over so
        // that each error is counted once.
        if (m.rfind("Error ", 0) != 0) continue;
        // P and C lines follow the A line they use.
        const bool after_action = errors == 1 || errors == 2;
        EXPECT_NE(m.find(after_action ? " in line 2 of file " : " in line 1 of file "), std::string::npos) << m;
        EXPECT_NE(m.find(std::string("letter_") + letters[errors] + ".prf"), std::string::npos) << m;
        errors++;
    }
    EXPECT_EQ(errors, 22);
    EXPECT_EQ(tval_colors[9], 5);

    EXPECT_STREQ(pref_pending_action.data(), ";1");  // letter_C's; letter_A's "zz" never read
    EXPECT_EQ(macro_action_of("^_x3B"), "walk");
    EXPECT_EQ(macro_action_of("^_x3C"), "<none>");
    EXPECT_EQ(keymap_of(0, '1'), ";1");
    EXPECT_EQ(keymap_of(1, '1'), "<none>");
    // From here many checks come in pairs: one index that the good line wrote and a neighbour that
    // must still be as SetUp left it, such as player_glyphs rows 3 and 4.
    EXPECT_EQ(player_glyphs[3][30].attr, 4);
    EXPECT_EQ(player_glyphs[3][0].chr, '#');
    EXPECT_EQ(player_glyphs[4][0].chr, 0);
    EXPECT_EQ(player_settings.delay_factor, 30);
    EXPECT_EQ(player_settings.hitpoint_warn, 9);
    EXPECT_EQ(tval_colors[2], 4);  // 130 mod 128
    EXPECT_EQ(tval_colors[3], 1);
    EXPECT_EQ(fake_features[3].attr, 4);
    EXPECT_EQ(fake_features[3].torch_char, '#');
    EXPECT_EQ(fake_features[3].dim_attr, 4);
    EXPECT_EQ(fake_features[4].attr, 0);
    EXPECT_EQ(special_glyphs[2].attr, 10);
    EXPECT_EQ(special_glyphs[2].chr, '*');
    EXPECT_EQ(special_glyphs[3].chr, 0);
    EXPECT_EQ(fake_kinds[5].attr, 132);
    EXPECT_EQ(fake_kinds[5].chr, 35);
    EXPECT_EQ(fake_kinds[6].chr, 0);
    EXPECT_EQ(fake_flavors[5].chr, '~');
    EXPECT_EQ(fake_flavors[6].chr, 0);
    EXPECT_EQ(fake_races[5].attr, 11);
    EXPECT_EQ(fake_races[6].chr, 0);
    EXPECT_EQ(trap_kind[7].attr, 12);
    EXPECT_EQ(trap_kind[7].chr, 'x');
    EXPECT_EQ(trap_kind[8].chr, '^');
    EXPECT_EQ(message_type_color(29), 12);
    EXPECT_EQ(message_type_color(30), 1);
    EXPECT_EQ(projection_graphics[7][LOOK_BALL].chr, 42);
    EXPECT_EQ(projection_graphics[8][LOOK_BALL].chr, 0);
    EXPECT_STREQ(macro_trigger_template, "&x#");
    // The T line here sets the template, which is stored apart from the trigger names, so the
    // count stays 0.
    EXPECT_EQ(macro_trigger_count, 0);
    EXPECT_EQ(color_table[20].letter, 'z');
    EXPECT_EQ(color_table[21].letter, 0);
    EXPECT_EQ(color_table[22].letter, 0);
    EXPECT_EQ(player_settings.window_flags[3], pending_window.messages);
    EXPECT_EQ(player_settings.window_flags[4], 0u);
    EXPECT_FALSE(option_on(option_id::ring_bell));
    EXPECT_TRUE(option_on(option_id::quick_messages));
    EXPECT_TRUE(option_on(option_id::show_labels));
    EXPECT_FALSE(option_on(option_id::use_metric));
    EXPECT_EQ(autosave_frequency, 250);  // the nearest choice the menu offers
    EXPECT_EQ(more_tall_display, 1);
    EXPECT_EQ(clear_y, 5);
    EXPECT_EQ(clear_x, 2);  // 30 is beyond 1..21
}

TEST_F(PrefTest, BadLinesAreRefused) {
    // With records present, a K, R, L or F line fails for its own mistake and not for want of
    // data.
    load_fake_data();
    // Many entries sit just past a limit: M:216 where another test sets 215, W:10 where window 9
    // is accepted, K:8 with eight records. Others break the field count: S takes a row and five
    // pairs, and T needs one name for each modifier letter, so "CSA" with four names fails.
    const char* bad[] = {
        "", "E", "E1:2", "Z:1", "e:1:r",
        "P:", "C:2:a", "C:-1:a", "C:0:ab", "C:0:", "C:x:a", "C:0:^@",
        "B:11:w:@", "B:x:w:@", "B:0:w", "B:0:w:@:r", "B:0:w:300", "B:0:999:@",
        "D:x", "D:1:2", "H:",
        "E:-1:r", "E:5", "E:5:r:x", "E:5:999", "E:5:-129",
        "F:3:w :x", "F:16:w:.", "F:-1:w:.", "F:1:w:.:w:.:w:.:x:y",
        "I:7:w:x", "I:-1:w:x", "I:0:w",
        "K:8:r:#", "K:-1:r:#", "L:-1:r:#", "R:99999999999999999999:r:#",
        "N:20:r:^", "N:-1:r:^",
        "M:216:r", "M:-1:r", "M:1:\xe9", "M:no_such_type:r", "M:1",
        "S:0:0:124", "S:0:0:124:0:45:0:47:0:92:0:42:0", "S:x:0:124:0:45:0:47:0:92:0:42",
        "T:&x#:CSA:c:s:a:x", "T:&x#:CS:c:s:a", "T:a:b:c:d:e:f:g:h:i:j:k:l:m:n:o",
        "V:128:z:Z:0:1:2:3:4", "V:-1:z:Z:0:1:2:3:4", "V:20:z:Z:0:1:2:3", "V:20:d:Dim:0:1:2:3:4",
        "V:20::Z:0:1:2:3:4", "V:20:z:Z:0:1:two:3:4",
        "W:1:6:1", "W:10:6:1", "W:3:32:1", "W:3:-2:0", "W:3:6:x",
        "a:1", "a:1:x", "t:0:1:1:5", "t:0:x:1:5:5",
        "Xring_bell",
    };
    // Just "not 0" is asked for, because the exact code is not part of what is tested here.
    for (const char* text : bad) EXPECT_NE(line(text), 0) << text;
    // A refused line must leave nothing half set. These rows are named by the bad lines above and
    // still hold their starting values.
    EXPECT_EQ(tval_colors[5], 1);
    EXPECT_EQ(color_table[20].letter, 0);
    EXPECT_EQ(special_glyphs[0].chr, 0);
    EXPECT_EQ(player_glyphs[0][0].chr, 0);
    EXPECT_EQ(projection_graphics[0][0].chr, 0);

    // The used letter is named.
    const auto shown = logged_messages();
    ASSERT_FALSE(shown.empty());
    // The message comes from "V:20:d:Dim:...". The bad lines after it in the table log nothing of
    // their own, so it is still the newest.
    EXPECT_EQ(shown.back(), "Index character of color 20 is already used for color 0.");
}

TEST_F(PrefTest, DataLooksWaitForTheirFiles) {
    // Before the data files load, K, R, L and F lines are errors.
    for (const char* text : {"K:5:r:#", "R:5:r:#", "L:5:r:#", "F:1:w:."}) EXPECT_NE(line(text), 0) << text;
    // Raises the limit while the look hook is still null.
    size_limits.object_kinds = 100;
    EXPECT_NE(line("K:5:r:#"), 0);  // the limits alone give no records
    load_fake_data();
    EXPECT_EQ(line("K:5:r:#"), 0);
    EXPECT_EQ(fake_kinds[5].attr, 4);
    EXPECT_EQ(fake_kinds[5].chr, '#');
}

TEST_F(PrefTest, LookLines) {
    load_fake_data();
    // B: one pair fills every group; several fill the first groups; a
    // negative race means every race; all 31 groups can be given.
    EXPECT_EQ(line("B:2:r:a:g:b"), 0);
    EXPECT_EQ(player_glyphs[2][0].chr, 'a');
    EXPECT_EQ(player_glyphs[2][1].attr, 5);
    EXPECT_EQ(player_glyphs[2][2].chr, 0);
    // A race without pairs is accepted; the line simply changes nothing.
    EXPECT_EQ(line("B:5"), 0);
    EXPECT_EQ(line("B:-1:w:@"), 0);
    for (int r = 0; r < RACE_COUNT; r++) EXPECT_EQ(player_glyphs[r][30].chr, '@') << r;
    std::string all = "B:6";
    // Numbers stand in for colour letters and characters. The last group, 30, gets colour 30 % 16
    // = 14 and character 65 + 30 = 95.
    for (int g = 0; g < PLAYER_GLYPH_GROUPS; g++) all += ":" + std::to_string(g % 16) + ":" + std::to_string(65 + g);
    EXPECT_EQ(line(all.c_str()), 0);
    EXPECT_EQ(player_glyphs[6][30].chr, 65 + 30);
    EXPECT_EQ(player_glyphs[6][30].attr, 14);
    // Row 7 still has the '@' from the line for all races, so the long line wrote to row 6 alone.
    EXPECT_EQ(player_glyphs[7][30].chr, '@');
    EXPECT_NE(line((all + ":w:@").c_str()), 0);  // a 32nd pair

    // F: 3, 5 and 7 fields, signed characters, torch_only.
    EXPECT_EQ(line("F:2:r:#:g:$:b:%:torch_only"), 0);
    const feature_type& f = fake_features[2];
    EXPECT_EQ(f.attr, 4);
    EXPECT_EQ(f.char_, '#');
    EXPECT_EQ(f.torch_attr, 5);
    EXPECT_EQ(f.torch_char, '$');
    EXPECT_EQ(f.dim_attr, 6);
    EXPECT_EQ(f.dim_char, '%');
    EXPECT_NE(f.flags & TF_TORCH_ONLY, 0u);
    // A character may be given as a signed number: -1 is stored in an unsigned byte as 255. The 58
    // is ':' written as a number, since a bare colon would cut the field.
    EXPECT_EQ(line("F:5:r:-1:g:58"), 0);
    EXPECT_EQ(fake_features[5].char_, 255);
    EXPECT_EQ(fake_features[5].torch_char, ':');
    EXPECT_EQ(fake_features[5].dim_attr, 4);  // no dim look given: the normal one
    EXPECT_EQ(fake_features[5].flags & TF_TORCH_ONLY, 0u);

    // S: row 0 sets every row, another index only its own, others nothing.
    EXPECT_EQ(line("S:0:0:124:0:45:0:47:0:92:0:42"), 0);
    EXPECT_EQ(projection_graphics[255][LOOK_VERTICAL].chr, '|');
    EXPECT_EQ(projection_graphics[131][LOOK_FALLING].chr, '\\');
    // Row 7 changes alone; row 6 keeps the colour 0 it got from the row 0 line.
    EXPECT_EQ(line("S:7:r:1:r:2:r:3:r:4:y:5"), 0);
    EXPECT_EQ(projection_graphics[7][LOOK_BALL].attr, 11);
    EXPECT_EQ(projection_graphics[6][LOOK_BALL].attr, 0);
    // 300 - 256 = 44, so an index cut to one byte would overwrite row 44. It must keep the '*'
    // from the row 0 line, although the line itself is accepted.
    EXPECT_EQ(line("S:300:r:1:r:2:r:3:r:4:y:5"), 0);
    EXPECT_EQ(projection_graphics[44][LOOK_BALL].chr, '*');

    // E: colour numbers beyond the shown colours become their basic colour.
    EXPECT_EQ(line("V:24:z:Zed:0:0:0:255:9"), 0);
    EXPECT_EQ(line("E:6:24"), 0);
    EXPECT_EQ(tval_colors[6], 9);
    EXPECT_EQ(line("E:7:+24"), 0);
    EXPECT_EQ(tval_colors[7], 152);
    EXPECT_EQ(line("E:8:z"), 0);  // a letter of a row beyond 16: its basic colour
    EXPECT_EQ(tval_colors[8], 9);
}

TEST_F(PrefTest, ColourRows) {
    // After the letter and the name come the extra value, red, green, blue and the basic colour.
    EXPECT_EQ(line("V:20:z:Zed:7:10:20:30:4"), 0);
    const color_entry& row = color_table[20];
    EXPECT_EQ(row.letter, 'z');
    EXPECT_STREQ(row.name, "Zed");
    EXPECT_EQ(row.extra, 7);
    EXPECT_EQ(row.blue, 30);
    EXPECT_EQ(row.basic_color, 4);
    // A basic colour the display cannot show: the nearest of this row.
    EXPECT_EQ(line("V:21:q:Q:0:250:0:0:99"), 0);
    EXPECT_EQ(color_table[21].basic_color, 4);
    // The colour editor's own form: padded name, blanks before numbers.
    EXPECT_EQ(line("V: 22:k:Kelp:             0: 20:200: 40:5"), 0);
    EXPECT_STREQ(color_table[22].name, "Kelp");
    EXPECT_EQ(color_table[22].green, 200);
    // Redefining a row keeps its own letter allowed; a long name is cut.
    EXPECT_EQ(line("V:20:z:A name far longer than thirty-two characters:0:300:-5:1:2"), 0);
    EXPECT_EQ(std::strlen(color_table[20].name), 32u);
    EXPECT_EQ(color_table[20].red, 255);
    EXPECT_EQ(color_table[20].green, 0);
    // Row 20 already owns the letter z, and a letter may belong to one row only, or E lines could
    // not tell which colour is meant.
    EXPECT_NE(line("V:23:z:Again:0:1:2:3:4"), 0);
}

TEST_F(PrefTest, MacrosKeymapsAndTriggerNames) {
    // The pref text is \e;1. Its escape is decoded when the action is stored, so the macro holds
    // the byte 0x1B followed by ";1".
    EXPECT_EQ(line("A:\\e;1"), 0);
    EXPECT_EQ(line("P:^_Sx4F"), 0);
    EXPECT_EQ(macro_action_of("^_Sx4F"), "\x1b;1");
    EXPECT_EQ(line("A:+4"), 0);
    EXPECT_EQ(line("C:1:^H"), 0);
    // The action from the A line stays pending after a C line has used it, so both keys get "+4".
    // ^H is key 8 and \t is key 9.
    EXPECT_EQ(line("C:0:\\t"), 0);
    EXPECT_EQ(keymap_of(1, 8), "+4");
    EXPECT_EQ(keymap_of(0, 9), "+4");
    EXPECT_EQ(line("A:x"), 0);
    EXPECT_EQ(line("C:1:^H"), 0);  // the old action is replaced
    EXPECT_EQ(keymap_of(1, 8), "x");

    // One name for each modifier letter, in the same order: C is "control-", S is "shift-" and A
    // is "alt-".
    EXPECT_EQ(line("T:&x#:CSA:control-:shift-:alt-"), 0);
    EXPECT_STREQ(macro_modifier_chars, "CSA");
    EXPECT_STREQ(macro_modifier_names[2], "alt-");
    EXPECT_EQ(line("T:F1:3B:54"), 0);
    // The backslash keeps the colon inside the name. No second key code is given, so the shifted
    // code is the same "27".
    EXPECT_EQ(line("T:Co\\:lon:27"), 0);
    EXPECT_EQ(macro_trigger_count, 2);
    EXPECT_STREQ(macro_trigger_shifted_keys[0], "54");
    EXPECT_STREQ(macro_trigger_names[1], "Co:lon");
    EXPECT_STREQ(macro_trigger_shifted_keys[1], "27");
    EXPECT_EQ(line("T"), 1);
    EXPECT_EQ(line("T:only"), 0);  // one field: nothing
    EXPECT_EQ(macro_trigger_count, 2);
    EXPECT_EQ(line("T::CS:a:b"), 0);  // an empty template frees everything
    EXPECT_EQ(macro_trigger_template, nullptr);
    EXPECT_EQ(macro_trigger_count, 0);

    // The empty template above brought the count back to 0, so exactly the limit fits and the next
    // name is the first to be refused.
    for (int i = 0; i < MACRO_TRIGGER_NAME_LIMIT; i++) ASSERT_EQ(line(("T:k" + std::to_string(i) + ":01").c_str()), 0);
    EXPECT_NE(line("T:one_more:02"), 0);
    EXPECT_EQ(logged_messages().back(), "Too many macro triggers!");
}

TEST_F(PrefTest, SettingsAreKeptWithinTheirRanges) {
    // The cases run in order and share their state, so each row also shows that the two other
    // settings were left alone: the 16 from "D:0x10" stays to the end. Autosave values go to a
    // choice on offer, so 49 becomes 50 and 99999 becomes 25000.
    const struct {
        const char* text;
        int delay, warn, autosave;
    } cases[] = {
        {"D:-3", 0, 0, 0}, {"D:0x10", 16, 0, 0}, {"H:-1", 16, 0, 0},   {"H:7", 16, 7, 0},
        {"a:0:49", 16, 7, 0}, {"a:1:50", 16, 7, 50}, {"a:1:99999", 16, 7, 25000}, {"a:0:-5", 16, 7, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line(c.text), 0) << c.text;
        EXPECT_EQ(player_settings.delay_factor, c.delay) << c.text;
        EXPECT_EQ(player_settings.hitpoint_warn, c.warn) << c.text;
        EXPECT_EQ(autosave_frequency, c.autosave) << c.text;
    }
    // The second and third fields are switches, and any number but 0 is stored as 1, as the 5 is
    // here. The last two are the clear sizes, at both ends of 1..21.
    EXPECT_EQ(line("t:0:5:0:21:1"), 0);
    EXPECT_EQ(more_tall_display, 1);
    EXPECT_EQ(map_display_precise_fit, 0);
    EXPECT_EQ(clear_y, 21);
    EXPECT_EQ(clear_x, 1);
    // 0 and 22 are just outside the range, so both sizes keep their old values, yet the line still
    // counts as good.
    EXPECT_EQ(line("t:0:0:1:0:22"), 0);
    EXPECT_EQ(clear_y, 21);
    EXPECT_EQ(clear_x, 1);
}

TEST_F(PrefTest, WindowAndOptionLines) {
    EXPECT_EQ(line("W:3:6:1"), 0);
    EXPECT_EQ(player_settings.window_flags[3], pending_window.messages);
    // Switching a content on replaces what the window showed, so the messages bit is gone.
    EXPECT_EQ(line("W:3:0:1"), 0);  // the only content
    EXPECT_EQ(player_settings.window_flags[3], pending_window.inventory);
    // The second bit is set by hand, since a W line leaves just one content on. The line below
    // must then clear its own bit and keep the inventory.
    player_settings.window_flags[3] |= pending_window.messages;
    EXPECT_EQ(line("W:3:6:0"), 0);
    EXPECT_EQ(player_settings.window_flags[3], pending_window.inventory);
    EXPECT_EQ(line("W:3:20:1"), 0);  // unnamed: ignored
    EXPECT_EQ(player_settings.window_flags[3], pending_window.inventory);
    // Content -1 with 0 empties the window.
    EXPECT_EQ(line("W:3:-1:0"), 0);
    EXPECT_EQ(player_settings.window_flags[3], 0u);
    EXPECT_EQ(line("W:9:10:1"), 0);
    EXPECT_EQ(player_settings.window_flags[9], pending_window.command_list);

    // Unknown names and birth options are passed over with result 0, so comparing the whole option
    // array with this copy is what shows that nothing changed.
    const auto before = player_settings;
    EXPECT_EQ(line("X:no_such_option"), 0);
    EXPECT_EQ(line("Y:birth_autoroll"), 0);  // birth options are not for pref files
    EXPECT_EQ(std::memcmp(before.options, player_settings.options, sizeof before.options), 0);
    EXPECT_EQ(line("Y:ring_bell"), 0);
    EXPECT_TRUE(option_on(option_id::ring_bell));
    EXPECT_EQ(line("X:ring_bell"), 0);
    EXPECT_FALSE(option_on(option_id::ring_bell));
}

TEST_F(PrefTest, MessageColoursByNumberOrName) {
    EXPECT_EQ(line("M:12:G"), 0);
    EXPECT_EQ(message_type_color(12), 13);
    // The name leads to the same table entry as the number msg_breathe_frost.
    EXPECT_EQ(line("M:breathe_frost:w"), 0);
    EXPECT_EQ(message_type_color(msg_breathe_frost), 1);
    EXPECT_EQ(line("M:215:y"), 0);
    EXPECT_EQ(message_type_color(215), 11);
    EXPECT_EQ(line("M:3:q"), 0);  // no colour has the letter: White
    EXPECT_EQ(message_type_color(3), 1);
}

// ---------------------------------------------------------------------------
// The library's pref files

class ShippedPrefTest : public PrefTest {
protected:
    void SetUp() override {
        // The base SetUp must come first: it sets the pref directory string that use_pref_dir then
        // releases and replaces.
        PrefTest::SetUp();
        use_pref_dir(shipped_dir);
    }
};

TEST_F(ShippedPrefTest, ColourRowsLoadAtStartUp) {
    reset_color_table();
    EXPECT_EQ(load_pref_file("color.prf"), 0);
    // The rows just after the sixteen basic colours, which are the ones color.prf has to define.
    for (int i = 16; i <= 27; i++) {
        const color_entry& row = color_table[i];
        ASSERT_NE(row.letter, 0) << i;
        EXPECT_LT(row.basic_color, BASIC_COLOR_COUNT) << i;
        EXPECT_NE(row.name[0], '\0') << i;
        // Compared with all earlier rows, the basic ones included, because a letter found twice
        // would not name one colour.
        for (int j = 0; j < i; j++) EXPECT_NE(color_table[j].letter, row.letter) << i << " and " << j;
    }
    EXPECT_EQ(logged_message_count(), 0);

    // Only colour lines: nothing else may be needed that early.
    std::ifstream in(shipped_dir + "/color.prf");
    for (std::string text; std::getline(in, text);) {
        if (!text.empty() && text[0] != '#') {
            // rfind with position 0 can match at the start of the text alone, so this asks whether
            // the line begins with "V:".
            EXPECT_EQ(text.rfind("V:", 0), 0u) << text;
        }
    }
}

TEST_F(ShippedPrefTest, BasicFileLoadsWholeAndFillsTheLooks) {
    EXPECT_EQ(load_pref_file("pref.prf"), 0);
    EXPECT_EQ(logged_message_count(), 0);
    // A spread of rows including both ends of the table. The line for row 0 sets all rows, so a
    // missed one would show here.
    for (int row : {0, 1, 43, 132, 255}) {
        EXPECT_EQ(projection_graphics[row][LOOK_VERTICAL].chr, '|') << row;
        EXPECT_EQ(projection_graphics[row][LOOK_BALL].chr, '*') << row;
        EXPECT_EQ(projection_graphics[row][LOOK_BALL].attr, 0) << row;  // the kind's own colour
    }
    EXPECT_NE(special_glyphs[SPECIAL_GLYPH_SENSED_MONSTER].chr, 0);
    for (int r = 0; r < RACE_COUNT; r++) EXPECT_EQ(player_glyphs[r][17].chr, '@');
    // White is what SetUp put in, so any other colour means that the file has a line for this
    // type.
    for (int tval : {16, 23, 39, 45, 55, 65, 66, 75, 80, 90, 93, 100}) EXPECT_NE(tval_colors[tval], 1) << tval;
}

TEST_F(ShippedPrefTest, EveryDirectionKeyOfBothKeySetsReachesAMove) {
    ASSERT_EQ(load_pref_file("pref.prf"), 0);
    struct direction_key {
        const char* name;
        char digit;
    };
    // The keypad key and the cursor key of one direction share a digit: KP7 and Home both give
    // '7'.
    const direction_key keys[] = {
        {"KP1", '1'}, {"KP2", '2'}, {"KP3", '3'}, {"KP4", '4'}, {"KP6", '6'}, {"KP7", '7'},
        {"KP8", '8'}, {"KP9", '9'}, {"End", '1'}, {"Down", '2'}, {"PgDn", '3'}, {"Left", '4'},
        {"Right", '6'}, {"Home", '7'}, {"Up", '8'}, {"PgUp", '9'},
    };
    const struct {
        const char* modifier;
        char command;
    } forms[] = {{"", ';'}, {"S-", '.'}, {"C-", '+'}};

    for (bool roguelike : {false, true}) {
        set_option(option_id::rogue_like_commands, roguelike);
        for (const auto& form : forms) {
            for (const auto& key : keys) {
                const std::string script = std::string("{") + form.modifier + key.name + "}";
                load_keys(script);
                // One key becomes a command and a direction through its macro and keymap. For
                // "{S-KP4}" the command read here is '.', and the '4' waits for the read_key call
                // below.
                read_player_command();
                EXPECT_EQ(player->current_command, form.command) << script << " roguelike " << roguelike;
                EXPECT_EQ(read_key(0), key.digit) << script << " roguelike " << roguelike;
                // The whole sequence must come from that one key, with nothing of the script left
                // over to disturb the next pass.
                EXPECT_EQ(headless_script_left(), 0u) << script;
            }
            // The keypad's centre holds still.
            load_keys(std::string("{") + form.modifier + "KP5}");
            read_player_command();
            EXPECT_EQ(player->current_command, ',') << form.modifier << "KP5";
        }
        // Plain digits walk through the keymap of either set.
        load_keys("4");
        read_player_command();
        EXPECT_EQ(player->current_command, ';');
        EXPECT_EQ(read_key(0), '4');
        // Tab rests in both sets.
        load_keys("{Tab}");
        read_player_command();
        EXPECT_EQ(player->current_command, 'R');
    }
}

TEST_F(ShippedPrefTest, RoguelikeKeysReachTheOriginalCommands) {
    ASSERT_EQ(load_pref_file("pref.prf"), 0);
    set_option(option_id::rogue_like_commands, true);
    // For "^H" the command is '+' and the direction '4'. A one-letter entry such as "x" to "l"
    // reads nothing further.
    const struct {
        const char* script;
        const char* keys;  // the command, then what it reads next
    } cases[] = {
        {"h", ";4"}, {"j", ";2"}, {"k", ";8"}, {"l", ";6"}, {"y", ";7"}, {"u", ";9"}, {"b", ";1"}, {"n", ";3"},
        {"H", ".4"}, {"J", ".2"}, {"K", ".8"}, {"L", ".6"}, {"Y", ".7"}, {"U", ".9"}, {"B", ".1"}, {"N", ".3"},
        {"^H", "+4"}, {"^J", "+2"}, {"^K", "+8"}, {"^L", "+6"}, {"^Y", "+7"}, {"^U", "+9"}, {"^B", "+1"}, {"^N", "+3"},
        {"x", "l"}, {"a", "z"}, {"z", "a"}, {"Z", "u"}, {"t", "f"}, {"T", "t"}, {"f", "B"}, {"P", "b"},
        {"^T", "T"}, {"W", "j"}, {"^D", "k"}, {"X", "L"}, {"#", "S"},
        // Unchanged keys
        {"C", "C"}, {"e", "e"}, {"i", "i"}, {"s", "s"}, {"w", "w"}, {"R", "R"}, {"m", "m"}, {"+", "+"},
    };
    for (const auto& c : cases) {
        load_keys(c.script);
        read_player_command();
        EXPECT_EQ(player->current_command, c.keys[0]) << c.script;
        for (const char* k = c.keys + 1; *k; k++) EXPECT_EQ(read_key(0), *k) << c.script;
        EXPECT_EQ(headless_script_left(), 0u) << c.script;
        // Drops whatever is left of the keymap's action, so that one failed case does not feed its
        // keys to the next.
        keymap_pending = nullptr;
    }

    // The original set keeps its own letters.
    set_option(option_id::rogue_like_commands, false);
    for (char k : std::string("hjklyubnxazZtTfPWX")) {
        load_keys(std::string(1, k));
        read_player_command();
        EXPECT_EQ(player->current_command, k) << k;
    }
}

TEST_F(ShippedPrefTest, RaceAndRealmFilesPickTheirSection) {
    for (int r = 0; r < RACE_COUNT; r++) {
        // Cleared for each race, so the glyphs found below come from this load and not from the
        // race before.
        player_glyphs = {};
        player_race_record = &race_table[r];
        EXPECT_EQ(load_pref_file("race.prf"), 0) << r;
        for (int other = 0; other < RACE_COUNT; other++)
            EXPECT_EQ(player_glyphs[other][0].chr, other == r ? '@' : 0) << "race " << r << " row " << other;
    }
    std::vector<uint8_t> colours;
    // Realm 0 is left out, so the four colours in the final comparison belong to realms 1 to 4 in
    // order.
    for (int realm = 1; realm < REALM_COUNT; realm++) {
        set_up_message_log();
        player_realm_record = &realm_table[realm];
        EXPECT_EQ(load_pref_file("realm.prf"), 0) << realm;
        colours.push_back(message_type_color(msg_cast_spell));
    }
    EXPECT_EQ(colours, (std::vector<uint8_t>{12, 14, 13, 10}));
    EXPECT_EQ(logged_message_count(), 0);
}

TEST_F(ShippedPrefTest, ScreenshotAndTerrainFilesLoad) {
    EXPECT_EQ(load_pref_file("font-xxx.prf"), 0);
    // The terrain looks need the terrain records: as many as the shipped limits give.
    std::ifstream limits(std::string(QUELMIRE_SOURCE_DIR) + "/lib/edit/limits.txt");
    // Stays 0 if no "M:F:" line is found, and the ASSERT then stops the test before an empty list
    // is used. The number starts at the fifth character of the line, hence substr(4).
    int features = 0;
    for (std::string text; std::getline(limits, text);)
        if (text.rfind("M:F:", 0) == 0) features = std::stoi(text.substr(4));
    ASSERT_GT(features, 0);
    std::vector<feature_type> records(features);
    // The vector is gone once the test body ends, so the pointer is good only until then; TearDown
    // puts the old list back without reading this one.
    feature_list = records.data();
    size_limits.features = static_cast<uint16_t>(features);
    EXPECT_EQ(load_pref_file("tiles.prf"), 0);
    EXPECT_EQ(records[1].char_, '.');
    // A lit floor and a dim one must be told apart, so the two looks may not share a colour.
    EXPECT_NE(records[1].torch_attr, records[1].dim_attr);
    EXPECT_EQ(logged_message_count(), 0);
}
