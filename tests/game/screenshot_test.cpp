// Screenshots: the exact bytes of each form for small fixture windows, the
// combined page of the map window, and the looks put back afterwards.

#include "looks_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "core/terminal.h"
#include "data/monster_data.h"
#include "state/options.h"
#include "game/screenshot.h"
#include "state/projection_looks.h"
#include "state/object_visuals.h"
#include "platform/colors.h"
#include "state/glyphs.h"
#include "world/map_draw.h"
#include "state/traps.h"

namespace {

// Output is checked at two levels. ScreenshotWriter draws into terminal windows and compares the
// string that screenshot_text returns with a page spelled out in full. ScreenshotLooks feeds keys
// to screenshot_command and compares the look tables before and after it, along with the files and
// messages it leaves. Both work on global state (windows, options, look tables), so what a test
// changes beyond its fixture's setup it has to put back itself.
constexpr uint8_t WHITE = 1, RED = 4, BLUE = 6;

// Works on a 6 by 2 window, so an expected page is just two rows of six cells.
class ScreenshotWriter : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        terminal_windows[0]->fixed_size = 0;
        ASSERT_EQ(terminal_resize(6, 2), 0);
        terminal_clear();
        // Only a starting value: the table test sets this option again for each case.
        set_option(option_id::xchars_to_file, true);
    }
    void TearDown() override {
        // Cleared here as well, so a test that stops early cannot leave the map window in use for
        // the next one.
        map_in_map_window = 0;
        OutputTest::TearDown();
    }
    // Puts one byte in each cell, with no check against the window's width. The cast to uint8_t
    // keeps a byte such as 0xA3 at 163 where plain char is signed.
    static void put(int x, int y, uint8_t colour, const std::string& text) {
        for (size_t i = 0; i < text.size(); i++)
            terminal_put_char(x + static_cast<int>(i), y, colour, static_cast<uint8_t>(text[i]));
    }
};

// Ends with the White font tag still open. Its closing tag is not in html_foot, so each expected
// page supplies it. The title is fixed, so this head fits only pages made with the title "shot".
const std::string html_head =
    "<html>\n<head>\n<meta name=\"generator\" Content=\"Quelmire 1.0.0\">\n<title>shot</title>\n</head>\n\n"
    "<body bgcolor=\"#000000\"><font color=\"#FFFFFF\">\n<pre><tt>\n";
const std::string html_foot = "</tt></pre>\n</body>\n</html>\n";
// Here too the opening colour is closed by the case, with [/color] before forum_foot.
const std::string forum_head = "[code][tt][bc=black][color=white]\n";
const std::string forum_foot = "[/bc][/tt][/code]\n";

}  // namespace

// Colour 20 is given its own values 255, 204, 32, which would print as #FFCC20. The case that uses
// it expects #FFFF00, so the writer must go through the basic colour, 11.
TEST_F(ScreenshotWriter, EachFormWritesTheScreenWithItsTags) {
    // Row 20 as the shipped colour file has it: Gold, shown as Yellow.
    color_table[20] = color_entry{'Y', "Gold", 11, 0, 255, 204, 32};
    struct row_case {
        const char* what;
        std::function<void()> draw;
        int form;
        bool xchars;
        std::string expected;
    };
    // White is the header's colour and needs no tag of its own. A page that ends in another colour
    // therefore closes two tags, and one that ends in White closes one.
    const std::vector<row_case> cases = {
        {"all White: the header's font and one closing tag", [] { put(0, 0, WHITE, "ab"); }, SCREENSHOT_HTML, true,
         html_head + "ab    \n      \n</font>" + html_foot},
        {"a blank never changes the colour", [] { put(0, 0, RED, "ab cd"); }, SCREENSHOT_FORUM, true,
         forum_head + "[color=\"#C00000\"]ab cd \n      \n[/color][/color]" + forum_foot},
        {"a row's colour goes on over its line feed",
         [] {
             put(0, 0, WHITE, "xx");
             put(2, 0, RED, "yy");
             // Row 0 ends in two blanks, which leave Red in force, so no tag stands between "yy"
             // and "zz".
             put(0, 1, RED, "zz");
             // Going back to White closes the Red tag and opens nothing.
             put(2, 1, WHITE, "w");
         },
         SCREENSHOT_HTML, true,
         html_head + "xx<font color=\"#C00000\">yy  \nzz</font>w   \n</font>" + html_foot},
        {"Red, Blue, White",
         [] {
             put(0, 0, RED, "r");
             // Red is closed before Blue opens, so colour tags never nest deeper than one inside
             // the header's.
             put(1, 0, BLUE, "b");
             put(2, 0, WHITE, "w");
         },
         SCREENSHOT_HTML, true,
         html_head + "<font color=\"#C00000\">r</font><font color=\"#0000E0\">b</font>w   \n      \n</font>" + html_foot},
        {"'<' and '&' in HTML", [] { put(0, 0, WHITE, "<&>"); }, SCREENSHOT_HTML, true,
         html_head + "&lt;&amp;&gt;   \n      \n</font>" + html_foot},
        {"'<' and '&' in the forum form", [] { put(0, 0, WHITE, "<&>"); }, SCREENSHOT_FORUM, true,
         forum_head + "<&>   \n      \n[/color]" + forum_foot},
        {"0xA3 as UTF-8", [] { put(0, 0, WHITE, "\xA3"); }, SCREENSHOT_TEXT, true, "\xC3\xBA     \n      \n\n"},
        {"0xA3 as a reference", [] { put(0, 0, WHITE, "\xA3"); }, SCREENSHOT_HTML, true,
         html_head + "&#250;     \n      \n</font>" + html_foot},
        {"0xA3 plain", [] { put(0, 0, WHITE, "\xA3"); }, SCREENSHOT_HTML, false,
         html_head + "u     \n      \n</font>" + html_foot},
        {"a glyph without a Latin-1 form", [] { put(0, 0, WHITE, "\x01"); }, SCREENSHOT_TEXT, false,
         "?     \n      \n\n"},
        {"colour 20 in its basic colour's red, green and blue", [] { put(0, 0, 20, "g"); }, SCREENSHOT_FORUM, true,
         forum_head + "[color=\"#FFFF00\"]g     \n      \n[/color][/color]" + forum_foot},
        {"a cell of code 0 is a blank", [] { terminal_windows[0]->written_grid->char_rows[0][3] = 0; },
         SCREENSHOT_TEXT, true, "      \n      \n\n"},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.what);
        terminal_clear();
        // Decides how 0xA3 comes out: as character 250 when on (bytes C3 BA in text, &#250; in
        // HTML), as a plain 'u' when off.
        set_option(option_id::xchars_to_file, c.xchars);
        c.draw();
        EXPECT_EQ(screenshot_text(c.form, "shot"), c.expected);
    }
}

TEST_F(ScreenshotWriter, TheTitleIsEscaped) {
    const std::string page = screenshot_text(SCREENSHOT_HTML, "a<b&c.html");
    EXPECT_NE(page.find("<title>a&lt;b&amp;c.html</title>\n"), std::string::npos) << page;
}

// A 66 x 44 map window beside an 80 x 25 main window: a page of 80 x 46.
TEST_F(ScreenshotWriter, TheCombinedPageTakesTheMapFromItsWindow) {
    ASSERT_EQ(terminal_resize(80, 25), 0);
    terminal_clear();
    term_window map_window{};
    ASSERT_EQ(terminal_create(&map_window, 66, 44, 16), 0);
    terminal_windows[1] = &map_window;
    map_in_map_window = 1;
    // terminal_put_char draws in the active window, so each window is activated before it is
    // filled.
    terminal_activate(&map_window);
    terminal_clear();
    // A diagonal, so a map shifted by even one row or column no longer matches.
    for (int y = 0; y < 44; y++) terminal_put_char(y % 66, y, WHITE, 'M');
    // Marks the map's last cell, which must land at column 13 + 65 = 78 of page row 44.
    terminal_put_char(65, 43, WHITE, 'E');
    terminal_activate(terminal_windows[0]);
    for (int y = 0; y < 25; y++) terminal_put_char(0, y, WHITE, 'P');
    put(0, 24, WHITE, "status");
    put(20, 10, WHITE, "hidden");  // under the map: the map window's cell is written

    const std::string text = screenshot_text(SCREENSHOT_TEXT, "x");
    // The window is a local, so it is unhooked before it is destroyed, and ahead of the assertions
    // below, which may leave the test early.
    terminal_windows[1] = nullptr;
    map_in_map_window = 0;
    terminal_destroy(&map_window);

    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(text.substr(at, end - at));
    ASSERT_EQ(rows.size(), 46u + 1) << "H = 44 + 2 rows and the extra line feed";
    EXPECT_EQ(rows.back(), "");
    for (int y = 0; y < 46; y++) {
        SCOPED_TRACE(y);
        ASSERT_EQ(rows[y].size(), 80u) << "W = 66 + 13";
        std::string want(80, ' ');
        if (y <= 23) want[0] = 'P';
        // The main window's last row appears twice: in its own place at row 24, and again below
        // the map at row 45.
        if (y == 24 || y == 45) want.replace(0, 6, "status");
        // Map row y - 1 lies on page row y, from column 13. On row 10 the 'M' is at column 22,
        // amid columns 20 to 25 where "hidden" was drawn, so none of that word may show.
        if (y > 0 && y < 45) want[13 + y - 1] = 'M';
        if (y == 44) want[13 + 65] = 'E';
        EXPECT_EQ(rows[y], want);
    }
}

namespace {

// Every look table as bytes, to compare before and after.
std::string all_looks() {
    std::string s;
    auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
    for (int i = 0; i < size_limits.features; i++) {
        const feature_type& f = feature_list[i];
        const uint8_t b[7] = {f.attr, f.char_, f.torch_attr, f.torch_char, f.dim_attr, f.dim_char,
                              static_cast<uint8_t>((f.flags & TF_TORCH_ONLY) ? 1 : 0)};
        add(b, sizeof b);
    }
    for (int i = 0; i < size_limits.object_kinds; i++) {
        add(&object_kind_list[i].attr, 1);
        add(&object_kind_list[i].char_, 1);
    }
    for (int i = 0; i < size_limits.monster_races; i++) {
        add(&monster_kind_list[i].attr, 1);
        add(&monster_kind_list[i].char_, 1);
    }
    for (int i = 0; i < size_limits.flavors; i++) {
        add(&flavor_list[i].attr, 1);
        add(&flavor_list[i].char_, 1);
    }
    add(projection_graphics.data(), sizeof projection_graphics);
    for (const trap_kind_record& t : trap_kind) {
        add(&t.attr, 1);
        add(&t.chr, 1);
    }
    // sizeof covers the whole table only because these are fixed-size arrays; for a vector it
    // would not count the elements.
    add(player_glyphs.data(), sizeof player_glyphs);
    add(special_glyphs.data(), sizeof special_glyphs);
    add(tval_colors.data(), sizeof tval_colors);
    return s;
}

// Keeps copies of four look tables, taken after the base setup and before the pref lines change
// them, and puts them back before the base teardown.
class ScreenshotLooks : public LooksTest {
protected:
    std::array<trap_kind_record, TRAP_KIND_COUNT> traps{};
    std::array<std::array<glyph_pair, PLAYER_GLYPH_GROUPS>, RACE_COUNT> players{};
    std::array<glyph_pair, SPECIAL_GLYPH_COUNT> specials{};
    std::array<uint8_t, TVAL_COLOR_COUNT> tvals{};

    void SetUp() override {
        LooksTest::SetUp();
        traps = trap_kind;
        players = player_glyphs;
        specials = special_glyphs;
        tvals = tval_colors;
        // One custom look through every look letter of the pref files.
        for (std::string line : {"F:1:r:35:y:36:b:37:torch_only", "K:2:G:43", "R:3:v:90", "L:4:B:38",
                                 "S:5:r:124:y:45:g:47:b:92:w:42", "N:1:o:94", "I:2:R:63", "B:1:U:64:G:65", "E:75:y"}) {
            SCOPED_TRACE(line);
            // The loop copies each line into a string of its own because the parser is handed a
            // writable buffer.
            ASSERT_EQ(interpret_pref_line(line.data()), 0);
        }
    }
    void TearDown() override {
        trap_kind = traps;
        player_glyphs = players;
        special_glyphs = specials;
        tval_colors = tvals;
        LooksTest::TearDown();
    }
    bool exists(const std::string& path) const { return std::filesystem::exists(path); }
};

}  // namespace

TEST_F(ScreenshotLooks, TheLooksComeBackWhateverTheFilesDo) {
    const std::string custom = all_looks();
    // Without this, the comparisons below could pass on tables that never held a custom look.
    ASSERT_NE(custom.find('\x5A'), std::string::npos);  // 'Z' of "R:3:v:90" is there

    // Keys are queued before the command asks for them: 'h' picks HTML and Return accepts the
    // offered name, dump.html.
    load_keys("h\\r");
    screenshot_command();
    EXPECT_EQ(all_looks(), custom) << "normal";
    EXPECT_TRUE(was_logged("Screenshot saved in the \"lib/user\" directory as \"dump.html\"."));
    const std::string page = user_file("dump.html");
    EXPECT_EQ(page.rfind("<html>\n<head>\n", 0), 0u);
    EXPECT_NE(page.find("<title>dump.html</title>"), std::string::npos);
    EXPECT_FALSE(exists(user_dir + "/dump.html.new"));

    // The five sections, read back over the defaults, give the five kinds of looks.
    const std::string saved = user_dir + "/scrn_tmp.prf";
    for (const char* kind : {"Monster", "Object", "Feature", "Flavor", "Projection"})
        EXPECT_NE(user_file("scrn_tmp.prf").find(std::string("begin ") + kind + " attr/char definitions"),
                  std::string::npos)
            << kind;
    // Defaults go in first, so the custom values checked below can only have come from the saved
    // file.
    restore_default_visuals();
    projection_graphics = projections;
    ASSERT_EQ(load_pref_file_from_path(saved.c_str()), 0);
    EXPECT_EQ(monster_kind_list[3].char_, 90);
    EXPECT_EQ(object_kind_list[2].char_, 43);
    // The third pair of "F:1:r:35:y:36:b:37" is the dim look.
    EXPECT_EQ(feature_list[1].dim_char, 37);
    EXPECT_TRUE(feature_list[1].flags & TF_TORCH_ONLY);
    EXPECT_EQ(flavor_list[4].char_, 38);
    // 42 is the last character in the "S:5" line from the setup.
    EXPECT_EQ(projection_graphics[5][LOOK_BALL].chr, 42);
}

TEST_F(ScreenshotLooks, AStaleCopyInThePrefDirectoryChangesNothing) {
    // Has the command's own file name and gives other looks to three entries customised in the
    // setup, so reading this copy by mistake would change the snapshot.
    std::ofstream(std::string(lib_dir_pref) + "/scrn_tmp.prf") << "R:3:w:65\nF:1:w:65\nE:75:w\n";
    const std::string custom = all_looks();
    load_keys("t\\r");
    screenshot_command();
    EXPECT_EQ(all_looks(), custom);
}

TEST_F(ScreenshotLooks, AFailedWriteKeepsTheLooksAndSaysSo) {
    const std::string custom = all_looks();
    // A user directory that does not exist: nothing can be written, not even by root.
    string_release(lib_dir_user);
    const std::string missing = user_dir + "/gone";
    // The old string was released above, so the global gets a fresh copy that can be released in
    // turn.
    lib_dir_user = string_duplicate(missing.c_str());
    load_keys("f\\r");
    screenshot_command();
    EXPECT_EQ(all_looks(), custom);
    EXPECT_TRUE(was_logged("Cannot write the '" + missing + "/dump-vB.txt' file!"));
    EXPECT_FALSE(exists(missing));
    string_release(lib_dir_user);
    lib_dir_user = string_duplicate(user_dir.c_str());

    // A read-only user directory stops everyone but root.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(user_dir.c_str(), 0555), 0);
        load_keys("t\\r");
        screenshot_command();
        // Write permission returns before the checks, so a failed one does not leave the directory
        // locked.
        chmod(user_dir.c_str(), 0755);
        EXPECT_EQ(all_looks(), custom);
        EXPECT_TRUE(was_logged("Cannot write the '" + user_dir + "/dump.txt' file!"));
        EXPECT_FALSE(exists(user_dir + "/dump.txt"));
    }
}

TEST_F(ScreenshotLooks, EscapeAtEitherQuestionWritesNothing) {
    // Escape comes at the first question, at once or after two other keys, and then at the file
    // name once 't' has chosen text.
    for (const char* keys : {"\\e", "x?\\e", "t\\e"}) {
        SCOPED_TRACE(keys);
        load_keys(keys);
        screenshot_command();
        EXPECT_FALSE(exists(user_dir + "/scrn_tmp.prf"));
        // The directory is not emptied between rounds, so a file left by any of them fails here.
        EXPECT_TRUE(std::filesystem::is_empty(user_dir));
    }
}
