// The help viewer driven by scripted keys, with the screen captured by the
// headless machine at each key, and the context help over the shipped files.

#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ui/output_fixture.h"
#include "ui/prompts.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "player/skills.h"
#include "../test_support.h"

namespace {

using screen_rows = std::vector<std::string>;

// The screen as the player sees it when the viewer next waits for a key.
const std::string snap = "{dump}";

// Numbering starts at 0, as the viewer's does, so in a file made only of these lines the number in
// the text is also the line's position.
std::string numbered_lines(int n, const char* word = "line") {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(word) + " " + std::to_string(i) + "\n";
    return s;
}

// The cast to uint8_t passes bytes above 127 as 128 to 255, even where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(char_to_lower(static_cast<uint8_t>(c)));
    return s;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Binary mode keeps line endings as they are, so copies can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Gives each test its own library tree and points the global directory names at it. A test writes
// files, queues keys with script(), runs the viewer until those keys lead out of it, and then
// reads the screens back with captures() or looks at the final screen, the log and the bell count.
class HelpViewerTest : public OutputTest {
protected:
    std::string root;
    // Holds the original pointers themselves, not copies of the text, so they must not be released
    // while a test runs.
    char* saved[3] = {};

    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together keep tests in the same process from finding each other's
        // files.
        root = test_temp_dir() + info->test_suite_name() + "." + info->name();
        for (const char* d : {"/help", "/info", "/user"}) std::filesystem::create_directories(root + d);
        saved[0] = lib_dir_help;
        saved[1] = lib_dir_info;
        saved[2] = lib_dir_user;
        lib_dir_help = string_duplicate((root + "/help").c_str());
        lib_dir_info = string_duplicate((root + "/info").c_str());
        lib_dir_user = string_duplicate((root + "/user").c_str());
        set_option(option_id::ring_bell, true);
        // Each {dump} among the keys records the screen in this file, where captures() looks for
        // it.
        headless_set_screen_file(root + "/screen.txt", false);
    }
    void TearDown() override {
        // The fixture's own strings are released before the saved pointers return; in the other
        // order the originals would be released instead.
        string_release(lib_dir_help);
        string_release(lib_dir_info);
        string_release(lib_dir_user);
        lib_dir_help = saved[0];
        lib_dir_info = saved[1];
        lib_dir_user = saved[2];
        headless_set_screen_file("", false);
        free_message_log();
        OutputTest::TearDown();
    }

    // Replaces a file that already exists. An empty dir puts the file in the root itself, one
    // level above the help directory.
    void write(const std::string& dir, const std::string& name, const std::string& text) {
        std::ofstream out(root + "/" + dir + "/" + name, std::ios::binary);
        out << text;
    }

    // Loads the keys, forgets earlier captures and bells.
    void script(const std::string& keys) {
        // Without the file captures() returns an empty list, so what it returns later comes from
        // this script alone.
        std::filesystem::remove(root + "/screen.txt");
        load_keys(keys);
        machine_reset_counters();
    }

    // Splits the capture file into screens. A screen is its rows, then a line starting with
    // "cursor: ", then further lines that are skipped up to a rule of 80 dashes. A block without
    // its closing rule is dropped. In the result, row 0 is the title, row 2 the first line of text
    // and row 49 the footer.
    std::vector<screen_rows> captures() {
        std::vector<screen_rows> out;
        std::ifstream in(root + "/screen.txt");
        std::string line;
        screen_rows rows;
        bool in_rows = true;
        while (std::getline(in, line)) {
            if (line == std::string(80, '-')) {
                out.push_back(rows);
                rows.clear();
                in_rows = true;
            } else if (line.rfind("cursor: ", 0) == 0) {
                in_rows = false;
            } else if (in_rows) {
                rows.push_back(line);
            }
        }
        return out;
    }

    // Compares whole messages, so the expected text must include the final full stop.
    bool logged(const std::string& text) {
        for (int age = 0; age < logged_message_count(); ++age)
            if (text == logged_message_text(age)) return true;
        return false;
    }

    // Counts from the last call of script(), which resets the counters.
    uint64_t bells() { return machine_counters().bells; }
};

TEST_F(HelpViewerTest, PagingKeys) {
    write("help", "long.txt", numbered_lines(100));
    // The window has 50 rows: a page is 46 lines, half a page 23.
    struct step {
        const char* keys;
        const char* first_row;
    };
    // Each step starts where the one before it ended, so the order matters. Space may go past the
    // last full page: from 46 it reaches 92, and the next page would start at 138, beyond the 100
    // lines, so the view returns to 0. G stops at 100 - 46 = 54, and 9 goes back a page from there
    // to 8. A goto to -5 ends at 0.
    const step steps[] = {
        {" ", "line 46"},  {" ", "line 92"},  {" ", "line 0"},  // past the end: back to the top
        {"2", "line 1"},   {"8", "line 0"},   {"8", "line 0"},  // never above the first line
        {"6", "line 23"},  {"+", "line 46"},  {"=", "line 69"}, {"4", "line 46"},
        {"-", "line 23"},  {"_", "line 0"},   {"G", "line 54"}, {"g", "line 0"},
        {"1", "line 54"},  {"9", "line 8"},   {"7", "line 0"},  {"3", "line 46"},
        {"\\r", "line 47"}, {"\\n", "line 48"}, {"J", "line 53"}, {"K", "line 48"},  // shifted: 5 lines
        {"j", "line 49"},  {"#42\\r", "line 42"}, {"#-5\\r", "line 0"}, {"x", "line 0"},
    };
    // One capture before the first key and one after each step, so step i is found at shots[i +
    // 1].
    std::string keys = snap;
    for (const step& s : steps) keys += std::string(s.keys) + snap;
    script(keys + "\\e");
    EXPECT_TRUE(view_text_file("long.txt", nullptr, 0, HELP_MODE_PLAIN));

    const auto shots = captures();
    // Stops the test on a wrong count, since the checks below index the list.
    ASSERT_EQ(shots.size(), std::size(steps) + 1);
    EXPECT_EQ(shots[0][0], "[Help file 'long.txt', Line 0/100]");
    EXPECT_EQ(shots[0][2], "line 0");
    // Rows 2 to 47 hold the 46 lines of a page.
    EXPECT_EQ(shots[0][47], "line 45");
    EXPECT_EQ(shots[0][49], "[Press Space to advance, direction keys to move, ESC for previous, '?' to exit.]");
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(shots[i + 1][2], steps[i].first_row) << "after " << steps[i].keys;
    EXPECT_EQ(shots[2][0], "[Help file 'long.txt', Line 92/100]");
}

TEST_F(HelpViewerTest, ShortFileFramesMarkersAndColours) {
    // Two of the eight lines are markers and are not shown. Of the rest, the two framed titles and
    // the line ending in a colon are drawn in colour 14; a single "=" at the start is not enough.
    write("help", "short.txt",
          "====== Title ======\n"
          "***** <hidden anchor>\n"
          "plain text\n"
          "***** some marker\n"
          "--- Section ---\n"
          "Heading:\n"
          "Not a heading\n"
          "=not a rule\n");
    script("\\e");
    EXPECT_TRUE(view_text_file("short.txt", nullptr, 0, HELP_MODE_PLAIN));
    // The screen is read after the viewer has returned, so it must leave its last page in place.
    EXPECT_EQ(row_text(0), "[Help file 'short.txt']");
    EXPECT_EQ(row_text(49), "[Press ESC to return to the previous file, or ? to exit.]");
    const char* rows[] = {"====== Title ======", "plain text", "--- Section ---", "Heading:", "Not a heading", "=not a rule"};
    const int colours[] = {14, 1, 14, 14, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(row_text(2 + i), rows[i]);
        EXPECT_EQ(cell_color(2 + i, 0), colours[i]) << rows[i];
    }
    // The six visible lines fill rows 2 to 7, and nothing may follow them.
    EXPECT_EQ(row_text(8), "");

    // Saving only: its own footers.
    script("\\e");
    EXPECT_TRUE(view_text_file("short.txt", nullptr, 0, HELP_MODE_SAVE_ONLY));
    EXPECT_EQ(row_text(49), "[Press 'S' to save to file, or ESC to exit.]");
    // 60 lines do not fit on a page of 46, which brings up the longer footer.
    write("help", "long.txt", numbered_lines(60));
    script("\\e");
    EXPECT_TRUE(view_text_file("long.txt", nullptr, 0, HELP_MODE_SAVE_ONLY));
    EXPECT_EQ(row_text(49), "[Press Space to advance, direction to move, 'S' to save to file, ESC to exit.]");
}

TEST_F(HelpViewerTest, OpeningCaptionInfoAndMissing) {
    game_in_progress = 1;
    // This name exists only in the info directory, so opening it shows that the search goes on
    // after the help directory.
    write("info", "known.txt", "an info text\n");
    write("user", "mine.txt", "my own text\n");

    script("\\e");
    EXPECT_TRUE(view_text_file("known.txt", nullptr, 0, HELP_MODE_PLAIN));
    EXPECT_EQ(row_text(0), "[Info file 'known.txt']");

    script("\\e");
    // A caption goes with a full path and takes the place of the file name in the title.
    EXPECT_TRUE(view_text_file((root + "/user/mine.txt").c_str(), "My notes", 0, HELP_MODE_PLAIN));
    EXPECT_EQ(row_text(0), "[My notes]");
    EXPECT_EQ(row_text(2), "my own text");

    // A caption whose path fails falls back to the help directory.
    script("\\e");
    EXPECT_TRUE(view_text_file("known.txt", "Caption", 0, HELP_MODE_PLAIN));
    EXPECT_EQ(row_text(0), "[Info file 'known.txt']");

    script("\\e");
    // A missing file still returns true, as leaving a single level does, and the message names the
    // file without its tag.
    EXPECT_TRUE(view_text_file("nothing.txt#tag", nullptr, 0, HELP_MODE_FIND_TAG));
    EXPECT_TRUE(logged("Cannot open 'nothing.txt'."));
}

TEST_F(HelpViewerTest, AnchorsAndFindFallback) {
    std::string anchored = numbered_lines(10, "intro");
    anchored += "***** <--- targeting>\n--- Targeting ---\nhow to aim\n";
    anchored += "***** <Exact Case>\nafter the exact anchor\n";
    write("help", "a.txt", anchored);
    // This file has no anchors at all, so only the text search can reach the line in capitals.
    write("help", "b.txt", numbered_lines(30, "filler") + "Targeting In Capitals\n" + numbered_lines(5, "tail"));
    write("help", "c.txt", numbered_lines(5, "none"));
    // The anchor is followed by two lines without the word, which separates stopping at the anchor
    // from searching on from it.
    write("help", "d.txt", "***** <word>\nno match here\nstill nothing\nthe word at last\n");

    struct row {
        const char* link;
        int mode;
        const char* first_row;
        // Only the failed search in c.txt rings. In plain mode a tag without an anchor opens the
        // file at its top in silence.
        bool bell;
    };
    const row rows[] = {
        {"a.txt#--- targeting", HELP_MODE_PLAIN, "--- Targeting ---", false},
        {"a.txt#--- targeting", HELP_MODE_FIND_TAG, "--- Targeting ---", false},
        {"a.txt#Exact Case", HELP_MODE_PLAIN, "after the exact anchor", false},
        {"a.txt#exact case", HELP_MODE_PLAIN, "intro 0", false},  // anchors match case and all
        {"a.txt#no such tag", HELP_MODE_PLAIN, "intro 0", false},
        {"b.txt#targeting in", HELP_MODE_FIND_TAG, "Targeting In Capitals", false},  // no anchor: the find
        {"b.txt#targeting in", HELP_MODE_PLAIN, "filler 0", false},
        {"c.txt#absent", HELP_MODE_FIND_TAG, "none 0", true},
        {"d.txt#word", HELP_MODE_FIND_TAG, "the word at last", false},  // the find goes on from the anchor
    };
    for (const row& r : rows) {
        script(snap + "\\e");
        EXPECT_TRUE(view_text_file(r.link, nullptr, 0, r.mode));
        const auto shots = captures();
        // One capture was queued, so the file must have opened and waited for a key exactly once.
        ASSERT_EQ(shots.size(), 1u) << r.link;
        EXPECT_EQ(shots[0][2], r.first_row) << r.link << " mode " << r.mode;
        EXPECT_EQ(bells() != 0, r.bell) << r.link;
    }
    // The anchor line is neither shown nor counted.
    script("\\e");
    view_text_file("a.txt", nullptr, 0, HELP_MODE_PLAIN);
    // The ten intro lines take rows 2 to 11, so the heading lands on row 12. Counting the hidden
    // anchors would push it to 13.
    EXPECT_EQ(row_text(12), "--- Targeting ---");
    EXPECT_EQ(row_text(14), "after the exact anchor");
}

TEST_F(HelpViewerTest, FindHighlightAndCase) {
    std::string text = "a dragon here\n" + numbered_lines(20, "filler") + "the Dragon of the mire\n" +
                       numbered_lines(60, "more") + "a dragon again\n";
    write("help", "f.txt", text);
    // Five captures: the opening, two finds that succeed, one that fails after "!" has switched to
    // matching case, and the view once a highlight has been set.
    script(snap + "/DRAGON\\r" + snap + "/\\r" + snap + "!" + "/DRAGON\\r" + snap + "&filler 1\\r" + snap + "\\e");
    EXPECT_TRUE(view_text_file("f.txt", nullptr, 0, HELP_MODE_PLAIN));
    const auto shots = captures();
    ASSERT_EQ(shots.size(), 5u);
    // The search starts after the first line shown and ignores case.
    EXPECT_EQ(shots[1][2], "the Dragon of the mire");
    EXPECT_EQ(shots[2][2], "a dragon again");  // Enter keeps the last find
    // Case-sensitive: nothing matches, the bell rings and the view stays.
    EXPECT_EQ(shots[3][2], "a dragon again");
    // The single bell belongs to the failed find; the two before it were silent.
    EXPECT_EQ(bells(), 1u);
    EXPECT_EQ(row_text(2), "a dragon again");

    // Highlighting is drawn in colour 11 over each occurrence only.
    script(snap + "&DRAGON\\r" + snap + "\\e");
    EXPECT_TRUE(view_text_file("f.txt", nullptr, 0, HELP_MODE_PLAIN));
    EXPECT_EQ(row_text(2), "a dragon here");
    EXPECT_EQ(cell_color(2, 1), 1);
    // In "a dragon here" the word takes columns 2 to 7; the spaces on either side keep colour 1.
    for (int x = 2; x < 8; ++x) EXPECT_EQ(cell_color(2, x), 11) << x;
    EXPECT_EQ(cell_color(2, 8), 1);
    EXPECT_EQ(row_text(23), "the Dragon of the mire");
    EXPECT_EQ(cell_color(23, 4), 11);
}

TEST_F(HelpViewerTest, MenusLinksAndLeaving) {
    game_in_progress = 1;
    std::string menu = "Main menu\n***** [1] sub.txt\n***** [2] sub.txt#deep\n***** [3] ../secret.txt\n";
    // An absolute path outside this test's tree. The process id keeps parallel runs from using the
    // same file.
    const std::string outside = "/tmp/qhv" + std::to_string(getpid()) + ".txt";
    menu += "***** [4] " + outside + "\n***** [5] ~/secret.txt\n";
    menu += numbered_lines(80, "menu");
    write("help", "menu.hlp", menu);
    write("help", "sub.txt", "sub first\n***** <deep>\nsub deep\n");
    // Written beside the help directory, so "../secret.txt" would reach it if the entry were
    // followed.
    write("", "secret.txt", "outside the help\n");
    std::ofstream(outside) << "outside the library\n";

    // Digits follow entries; 7 has none and goes to the top; Escape leaves one level.
    script(snap + "1" + snap + "\\e" + snap + "2" + snap + "\\e" + snap + " " + snap + "7" + snap + "\\e");
    EXPECT_TRUE(view_text_file("menu.hlp", nullptr, 0, HELP_MODE_PLAIN));
    auto shots = captures();
    ASSERT_EQ(shots.size(), 7u);
    // "Main menu" and the 80 numbered lines make 81; the five entries are not counted.
    EXPECT_EQ(shots[0][0], "[Help file 'menu.hlp', Line 0/81]");
    EXPECT_EQ(shots[0][49], "[Press a number, or ESC to exit.]");
    EXPECT_EQ(shots[1][0], "[Help file 'sub.txt']");
    EXPECT_EQ(shots[2][2], "Main menu");
    EXPECT_EQ(shots[3][2], "sub deep");
    EXPECT_EQ(shots[5][2], "menu 45");
    EXPECT_EQ(shots[6][2], "Main menu");

    // '?' in a nested file leaves every level at once.
    script("1?");
    EXPECT_FALSE(view_text_file("menu.hlp", nullptr, 0, HELP_MODE_PLAIN));
    // If '?' had closed only the inner file, the menu would have asked for a key beyond the two in
    // the script.
    EXPECT_EQ(headless_exhausted_reads(), 0);

    // Entries read from the file stay inside the help directory.
    for (const char* d : {"3", "4", "5"}) {
        script(std::string(d) + snap + "\\e" + snap + "\\e");
        EXPECT_TRUE(view_text_file("menu.hlp", nullptr, 0, HELP_MODE_PLAIN));
        shots = captures();
        ASSERT_FALSE(shots.empty());
        for (const auto& s : shots) {
            EXPECT_NE(s[2], "outside the help") << d;
            EXPECT_NE(s[2], "outside the library") << d;
        }
    }
    EXPECT_TRUE(logged("Cannot open '../secret.txt'."));
    EXPECT_TRUE(logged("Cannot open '" + outside + "'."));
    EXPECT_TRUE(logged("Cannot open '~/secret.txt'."));

    // A name the player types is the player's own.
    script("%../secret.txt\\r" + snap + "?");
    EXPECT_FALSE(view_text_file("sub.txt", nullptr, 0, HELP_MODE_PLAIN));
    shots = captures();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][2], "outside the help");

    // Goto File proposes the main help file.
    write("help", "help.hlp", "the help menu\n");
    // Enter accepts the proposed name unchanged. One Escape then leaves the main help file and the
    // other leaves sub.txt.
    script("%\\r" + snap + "\\e\\e");
    EXPECT_TRUE(view_text_file("sub.txt", nullptr, 0, HELP_MODE_PLAIN));
    shots = captures();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][0], "[Help file 'help.hlp']");
    std::filesystem::remove(outside);

    // A menu that links to itself opens at most 16 files at once; '?' still leaves them all.
    write("help", "self.hlp", "***** [1] self.hlp\n");
    std::string keys;
    // Each refusal rings the bell and flushes; keys typed after it still count.
    for (int i = 0; i < 20; ++i) keys += "1";
    // The first file counts towards the 16, so 15 of the 20 digits open another copy and the other
    // 5 are refused, which gives the 5 bells expected below.
    script(keys + "?");
    EXPECT_FALSE(view_text_file("self.hlp", nullptr, 0, HELP_MODE_PLAIN));
    EXPECT_EQ(bells(), 5u);
    EXPECT_EQ(headless_exhausted_reads(), 0);
}

TEST_F(HelpViewerTest, SavingAsksBeforeReplacing) {
    // The marker line is never shown, so a copy made from the displayed text would lack it.
    const std::string text = "first line\n***** <kept anchor>\n\tsecond [eacute] line\n";
    write("help", "s.txt", text);
    const std::string copy = root + "/user/copy.txt";

    // No answer is queued after the name because the target does not exist yet; the two scripts
    // below add n and y for the question about replacing it.
    script("Scopy.txt\\r\\e");
    EXPECT_TRUE(view_text_file("s.txt", nullptr, 0, HELP_MODE_SAVE_ONLY));
    EXPECT_EQ(read_whole(copy), text);  // copied unchanged, markers and all

    write("user", "copy.txt", "the player's own\n");
    script("Scopy.txt\\rn\\e");
    EXPECT_TRUE(view_text_file("s.txt", nullptr, 0, HELP_MODE_PLAIN));
    EXPECT_EQ(read_whole(copy), "the player's own\n");

    script("Scopy.txt\\ry\\e");
    EXPECT_TRUE(view_text_file("s.txt", nullptr, 0, HELP_MODE_PLAIN));
    EXPECT_EQ(read_whole(copy), text);

    // Escape at the name saves nothing and the view goes on.
    script("S\\e" + snap + "\\e");
    EXPECT_TRUE(view_text_file("s.txt", nullptr, 0, HELP_MODE_PLAIN));
    // The capture proves that the viewer was waiting for keys again after the cancelled prompt.
    EXPECT_EQ(captures().size(), 1u);

    // Saving a file over itself keeps its text.
    script("Scopy.txt\\ry\\e");
    // Source and target are the same file here, so opening the target for writing before the text
    // has been read would empty it.
    EXPECT_TRUE(view_text_file(copy.c_str(), "Copy", 0, HELP_MODE_PLAIN));
    EXPECT_EQ(read_whole(copy), text);

    // A user directory that cannot be written: the message, and the viewer leaves.
    game_in_progress = 1;
    // The new string takes over the place of the old one, and TearDown releases whatever the
    // pointer holds by then.
    string_release(lib_dir_user);
    lib_dir_user = string_duplicate((root + "/no such dir").c_str());
    script("Sx.txt\\r" + snap + "\\e" + snap);
    EXPECT_TRUE(view_text_file("s.txt", nullptr, 0, HELP_MODE_SAVE_ONLY));
    EXPECT_TRUE(logged("Failed to open file."));
    EXPECT_EQ(captures().size(), 1u);  // the key after the message was the last one read
}

TEST_F(HelpViewerTest, ContextHelpLinks) {
    struct row {
        int code;
        const char* link;
        int mode;
    };
    const row rows[] = {
        {0, "help.hlp", HELP_MODE_PLAIN},
        {1, "cmdlist.txt#--- Original keyset ---", HELP_MODE_FIND_TAG},
        {3, "intrface.txt#--- targeting", HELP_MODE_FIND_TAG},
        {12, "help.hlp", HELP_MODE_PLAIN},
        {20, "attribut.txt#charisma:", HELP_MODE_FIND_TAG},
        {26, "cmddesc.txt#save screen shot", HELP_MODE_FIND_TAG},
        {160, "skills.txt#  ", HELP_MODE_FIND_TAG},
        {168, "talents.txt#--- infusion of wargear", HELP_MODE_FIND_TAG},
        {169, "help.hlp", HELP_MODE_PLAIN},
        {255, "help.hlp", HELP_MODE_PLAIN},
    };
    // Mode starts at -1 so that a call which leaves it unset is noticed.
    for (const row& r : rows) {
        char link[128];
        int mode = -1;
        context_help_link(r.code, link, sizeof link, &mode);
        EXPECT_STREQ(link, r.link) << r.code;
        EXPECT_EQ(mode, r.mode) << r.code;
    }
    char link[128];
    set_option(option_id::rogue_like_commands, true);
    // The mode pointer may be null when the caller wants only the link.
    context_help_link(1, link, sizeof link, nullptr);
    EXPECT_STREQ(link, "cmdlist.txt#--- Roguelike keyset ---");
    for (int s = 0; s < 27; ++s) {
        // Skill topics start at 125, so these are codes 125 to 151. The tag is the name in lower
        // case plus two spaces; code 160 above has no name and is left with just the spaces.
        context_help_link(125 + s, link, sizeof link, nullptr);
        EXPECT_EQ(std::string(link), "skills.txt#" + lower(skill_table[static_cast<size_t>(s)].name) + "  ");
    }
}

TEST_F(HelpViewerTest, ContextHelpFromTheLineEditor) {
    write("help", "macro.txt", "***** <====== inscriptions ======>\n====== Inscriptions ======\n");
    // Gives the screen some content that must reappear once the help closes.
    put_text("under the help", 10, 3);
    terminal_refresh();
    install_help_viewer_hooks();
    // Topic 2 has to lead to the anchor written above.
    player->help_context = 2;
    // These display settings are globals, so the old value is kept and put back by hand.
    const uint8_t tall = more_tall_display;
    more_tall_display = 1;
    char buf[16] = "";
    set_cursor_position(5, 0);
    // '?' opens the help from within the editor, Escape closes it, and x and Enter are then read
    // by the editor again.
    script("?" + snap + "\\ex\\r");
    EXPECT_TRUE(edit_line(buf, sizeof buf, false));
    // Unhooked so that line editors in later tests do not call the viewer.
    show_context_help_hook = nullptr;
    more_tall_display = tall;
    EXPECT_STREQ(buf, "x");
    // Showing the help uses up the topic, which returns to 0.
    EXPECT_EQ(player->help_context, 0);
    const auto shots = captures();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][2], "====== Inscriptions ======");
    // The screen and the offsets are back as they were.
    EXPECT_EQ(row_text(10), "   under the help");
    EXPECT_EQ(offset_stack_depth, 0);
    EXPECT_EQ(current_terminal->offset_col, 0);
    EXPECT_EQ(screen_save_depth, 0);
}

// The shipped help: the menu opens, every entry of every menu names a file
// that is there, and every topic opens at its anchor without the bell.
class ShippedHelpTest : public HelpViewerTest {
protected:
    void SetUp() override {
        HelpViewerTest::SetUp();
        // Swaps only the help directory. The info and user directories stay temporary, and the
        // inherited TearDown releases this string too.
        string_release(lib_dir_help);
        lib_dir_help = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/help");
    }
};

TEST_F(ShippedHelpTest, MainMenuOpensAndEveryEntryExists) {
    script(snap + "\\e");
    EXPECT_TRUE(view_text_file("help.hlp", nullptr, 0, HELP_MODE_PLAIN));
    const auto shots = captures();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][0].rfind("[Help file 'help.hlp'", 0), 0u) << shots[0][0];
    EXPECT_EQ(shots[0][49], "[Press a number, or ESC to exit.]");

    std::vector<std::string> menus = {"help.hlp"};
    // The list grows inside the loop as entries lead to further menus, so it is walked by index;
    // push_back may move the elements. The cap of 20 ends the walk when menus link back to each
    // other.
    for (size_t i = 0; i < menus.size(); ++i) {
        std::ifstream in(std::string(lib_dir_help) + "/" + menus[i]);
        ASSERT_TRUE(in) << menus[i];
        std::string line;
        int entries = 0;
        while (std::getline(in, line)) {
            // In an entry the digit stands at position 7 and the name starts at 10, so a line
            // shorter than 11 has no name.
            if (line.size() < 11 || line.rfind("***** [", 0) != 0) continue;
            entries++;
            // For "***** [2] sub.txt#deep" the '#' is at 17, which leaves 7 characters, "sub.txt".
            // Without a '#' the length becomes huge and substr takes the rest of the line.
            const std::string target = line.substr(10, line.find('#', 10) - 10);
            // The limit covers the tag as well as the file name, so the length is measured to the
            // end of the line.
            EXPECT_LE(line.size() - 10, static_cast<size_t>(HELP_MENU_NAME_LIMIT)) << line;
            EXPECT_TRUE(std::filesystem::exists(std::string(lib_dir_help) + "/" + target)) << menus[i] << ": " << line;
            if (target.size() > 4 && target.substr(target.size() - 4) == ".hlp" && menus.size() < 20) menus.push_back(target);
            // Opening the entry by its digit shows the file, not the failure message.
            script(line.substr(7, 1) + snap + "\\e\\e");
            EXPECT_TRUE(view_text_file(menus[i].c_str(), nullptr, 0, HELP_MODE_PLAIN));
            const auto opened = captures();
            ASSERT_EQ(opened.size(), 1u) << line;
            EXPECT_EQ(opened[0][0].rfind("[Help file '" + target + "'", 0), 0u) << opened[0][0];
        }
        EXPECT_GT(entries, 0) << menus[i];
    }
}

TEST_F(ShippedHelpTest, EveryTopicOpensAtItsAnchor) {
    int checked = 0;
    for (int rogue = 0; rogue < 2; ++rogue) {
        set_option(option_id::rogue_like_commands, rogue != 0);
        for (int code = 1; code < 256; ++code) {
            char link[256];
            int mode = 0;
            context_help_link(code, link, sizeof link, &mode);
            // Plain mode marks a code without a topic of its own. The second pass keeps only code
            // 1, whose link depends on the chosen keyset.
            if (mode == HELP_MODE_PLAIN || (rogue && code != 1)) continue;
            const std::string whole = link;
            const std::string file = whole.substr(0, whole.find('#'));
            const std::string tag = whole.substr(whole.find('#') + 1);
            // Skill codes without a name have a tag of two spaces. No anchor is required for them,
            // but they must still open the right file without a bell.
            const bool empty_skill = code >= 125 && code <= 160 && tag == "  ";
            checked++;

            if (!empty_skill) {
                // The anchor is there exactly as the link writes it.
                std::ifstream in(std::string(lib_dir_help) + "/" + file);
                if (!in) {
                    // Reported without ending the test, so that one run lists every broken topic.
                    ADD_FAILURE() << "topic " << code << ": no file " << file;
                    continue;
                }
                std::string line;
                bool anchored = false;
                while (std::getline(in, line))
                    if (line == "***** <" + tag + ">") anchored = true;
                EXPECT_TRUE(anchored) << "topic " << code << ": no anchor '***** <" << tag << ">' in " << file;
            }

            player->help_context = static_cast<uint8_t>(code);
            script(snap + "\\e");
            show_context_help();
            EXPECT_EQ(player->help_context, 0);
            EXPECT_EQ(bells(), 0u) << "topic " << code << " (" << link << ") rang the bell";
            const auto shots = captures();
            if (shots.size() != 1u) {
                ADD_FAILURE() << "topic " << code << ": " << shots.size() << " screens captured";
                continue;
            }
            EXPECT_EQ(shots[0][0].rfind("[Help file '" + file + "'", 0), 0u) << "topic " << code << ": " << shots[0][0];
            // Trailing spaces are part of the link and the anchor, but the visible heading need
            // not have them.
            std::string shown_tag = tag;
            while (!shown_tag.empty() && shown_tag.back() == ' ') shown_tag.pop_back();
            if (!empty_skill) {
                EXPECT_TRUE(contains(lower(shots[0][2]), lower(shown_tag))) << "topic " << code << " opened at: " << shots[0][2];
            }
        }
    }
    // Topics 1-11, 15-20, 23-26, 125-160 and 166-168, and topic 1 once more for the roguelike keys.
    EXPECT_EQ(checked, 61);
}
