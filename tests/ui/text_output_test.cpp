// Writing by row and column, word wrap to the screen and into a file, and
// centred text.

#include "ui/text_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/files.h"
#include "ui/output_fixture.h"

namespace {

// Checks text output by writing through the routines and then reading the rows back from the
// screen fixture, or the lines back from a temporary file. The wrapping tests set text_margins
// first, and the cursor too when the target is the screen, because wrapping takes its limits and
// starting place from that shared state. Wrapped output is joined again and cut up by split_words,
// so a comparison ignores where lines were broken and how many blanks were used, but still notices
// a cut word.
std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

const char* const sentence =
    "The quick brown fox jumps over the lazy dog while seventeen dwarves watch "
    "from a distance, muttering about tunnels, gold and well-made axes.";

}  // namespace

TEST(CenterInBuffer, PadsAndCuts) {
    struct row {
        const char* text;
        size_t size;
        int width;
        const char* expected;
    };
    // In the first row 3 of 8 columns hold text; the 5 left over split into 2 before and 3 after,
    // so an odd blank goes to the right. In the third row the width becomes 4, which leaves one
    // blank, again after the text. A negative width gives an empty string.
    const row rows[] = {
        {"abc", 32, 8, "  abc   "},
        {"abcdefghij", 32, 8, "abcdefgh"},
        {"abc", 5, 8, "abc "},  // width cut to size - 1
        {"", 32, 3, "   "},
        {"abc", 32, -4, ""},
    };
    for (const row& r : rows) {
        char buf[32];
        // The filler makes stale bytes visible: padding that was never written would show up as z
        // in the comparison.
        std::memset(buf, 'z', sizeof buf);
        center_in_buffer(buf, r.size, r.text, r.width);
        EXPECT_STREQ(buf, r.expected) << r.text << " in " << r.width;
    }
    // A text longer than the buffer leaves the buffer alone.
    char small[4] = {'q', 0, 0, 0};
    // Eight letters cannot fit 4 bytes, so nothing is written. This differs from the ten-letter
    // row above, which fits its 32 bytes and is merely cut to the width.
    center_in_buffer(small, sizeof small, "abcdefgh", 3);
    EXPECT_STREQ(small, "q");
}

TEST_F(OutputTest, PutLineErasesTheRestOfTheRowAndColoursAreReduced) {
    put_text("0123456789", 3, 0);
    // Writing starts at column 2, so "01" survives from the digits, while the digits right of "ab"
    // are erased.
    put_line_colored(4, "ab", 3, 2);
    EXPECT_EQ(row_text(3), "01ab");
    EXPECT_EQ(cell_color(3, 2), 4);

    // A rich colour is shown as its basic colour.
    color_table[40].basic_color = 13;
    put_text_colored(40, "x", 4, 0);
    EXPECT_EQ(cell_color(4, 0), 13);

    // An empty text still erases from its column onwards, so only column 0 is left.
    put_line("", 3, 1);
    EXPECT_EQ(row_text(3), "0");
}

TEST_F(OutputTest, CentringOffsetsAndClearing) {
    term_window* t = terminal_windows[0];
    // The window is 80 columns by 50 rows: (80 - 60) / 2 gives 10 here, and (50 - 40) / 2 gives 5
    // for the rows below.
    center_columns(60);
    EXPECT_EQ(t->offset_col, 10);
    EXPECT_EQ(available_columns(), 60);
    center_columns(100);  // wider than the window
    EXPECT_EQ(t->offset_col, 0);
    center_rows(40);
    EXPECT_EQ(t->offset_row, 5);
    // Zero gives offset 0 and not half the window. Both offsets are now back at 0, so the writes
    // below land on the rows and columns they name.
    center_rows(0);
    EXPECT_EQ(t->offset_row, 0);

    for (int y = 0; y < 50; ++y) put_text("row", y, 5);
    clear_rows_from(47);
    EXPECT_EQ(row_text(46), "     row");
    EXPECT_EQ(row_text(47), "");
    EXPECT_EQ(row_text(49), "");
    // Column 6 holds the "o" of "row". One cell is blanked in place and the "w" does not move
    // left.
    erase_cells(46, 6, 1);
    EXPECT_EQ(row_text(46), "     r w");
    erase_cells(46, 5, 0);  // nothing for n < 1
    EXPECT_EQ(row_text(46), "     r w");
    clear_row(46);
    EXPECT_EQ(row_text(46), "");
}

TEST_F(OutputTest, ScreenWrapKeepsLettersLeftOfTheWrapColumn) {
    text_margins.wrap_column = 20;
    set_cursor_position(2, 0);
    wrap_text_on_screen(1, sentence);

    std::string joined;
    for (int y = 2; y < 20; ++y) {
        const std::string r = row_text(y);
        // With a wrap column of 20, letters may fill columns 0 to 18. Column 19 and beyond may
        // hold just a blank or a hyphen.
        for (size_t x = 19; x < r.size(); ++x) EXPECT_TRUE(r[x] == ' ' || r[x] == '-') << "row " << y << ": " << r;
        // The added blank keeps the last word of one row from running into the first word of the
        // next.
        joined += r + " ";
    }
    // No word was cut: the rows read back the same words.
    EXPECT_EQ(split_words(joined), split_words(sentence));
    EXPECT_EQ(row_text(2), "The quick brown fox");
    EXPECT_EQ(row_text(3), "jumps over the lazy");
}

TEST_F(OutputTest, ScreenWrapIndentHyphenAndLongWords) {
    text_margins.indent = 4;
    // Indent 4 and wrap column 20 leave columns 4 to 18, which is 15 letters. After "aaaa bbbb cc"
    // even "well-" would run past column 18, so the whole word moves down. The 26-letter word is
    // cut into 15 and 11.
    text_margins.wrap_column = 20;
    set_cursor_position(0, 0);
    // The hyphenated word may break after its hyphen; the long word is cut.
    wrap_text_on_screen(1, "aaaa bbbb cc well-made abcdefghijklmnopqrstuvwxyz\nend");
    EXPECT_EQ(row_text(0), "    aaaa bbbb cc");
    EXPECT_EQ(row_text(1), "    well-made");
    EXPECT_EQ(row_text(2), "    abcdefghijklmno");
    EXPECT_EQ(row_text(3), "    pqrstuvwxyz");
    EXPECT_EQ(row_text(4), "    end");

    // The extra indent applies on screen; unprintable characters become blanks.
    text_margins.indent = 2;
    text_margins.wrap_column = 0;
    text_margin_extra = 1;
    set_cursor_position(10, 0);
    // Indent 2 plus the extra 1 puts "x" in column 3. The tab becomes a single blank and does not
    // advance to a tab stop.
    wrap_text_on_screen(3, "x\ty");
    EXPECT_EQ(row_text(10), "   x y");
    EXPECT_EQ(cell_color(10, 3), 3);

    // A wrap column left of the indent writes nothing.
    text_margins.indent = 30;
    text_margins.wrap_column = 20;
    set_cursor_position(12, 0);
    wrap_text_on_screen(1, "nothing");
    EXPECT_EQ(row_text(12), "");
}

TEST_F(OutputTest, WrapTextIndentedResetsTheMarginsAndTheSinkIsTheHook) {
    set_cursor_position(5, 0);
    // Indent 3 and wrap column 15 leave 11 letters a row: "one two three" needs 13 and breaks,
    // "three four" needs 10 and fits.
    wrap_text_indented("one two three four five six", 3, 15);
    EXPECT_EQ(row_text(5), "   one two");
    EXPECT_EQ(row_text(6), "   three four");
    EXPECT_EQ(text_margins.indent, 0);
    EXPECT_EQ(text_margins.wrap_column, 0);

    // A static can be used in the lambda without a capture. It outlives the test, so it is emptied
    // before use.
    static std::string seen;
    seen.clear();
    text_output_hook = [](uint8_t colour, const char* text) { seen += std::to_string(colour) + ":" + text; };
    // text_sink passes no colour of its own; the hook receives 1 for it.
    text_sink("a");
    text_sink_colored(7, "b");
    EXPECT_EQ(seen, "1:a7:b");
}

// Gives each test a fresh temporary file as the wrap target. The margins are reset before the file
// is opened, since the reset would wipe the stream pointer.
class FileWrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_option_defaults();
        text_margins = text_margins_record{};
        text_margins.file = file_open_temporary(path, sizeof path);
        ASSERT_NE(text_margins.file, nullptr);
    }
    void TearDown() override {
        // The stream is null when opening failed in SetUp. Resetting the margins afterwards keeps
        // a pointer to the closed stream from reaching later tests.
        if (text_margins.file) file_close_stream(text_margins.file);
        text_margins = text_margins_record{};
        file_delete(path);
    }
    std::vector<std::string> lines() {
        // Text still held in the stream's buffer would be missing for the second reader, which
        // opens the file by its path.
        std::fflush(text_margins.file);
        std::ifstream in(path);
        std::vector<std::string> out;
        std::string l;
        while (std::getline(in, l)) out.push_back(l);
        return out;
    }
    char path[1024] = {};
};

TEST_F(FileWrapTest, DefaultWidthAndIndent) {
    text_margins.indent = 3;
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Words of a long sentence that goes on, ";
    text += "and ends.";
    wrap_text_into_file(1, text.c_str());
    wrap_text_into_file(1, "\n");

    std::string joined;
    const auto got = lines();
    ASSERT_GT(got.size(), 4u);
    for (const std::string& l : got) {
        EXPECT_LE(l.size(), 78u) << l;
        EXPECT_EQ(l.compare(0, 3, "   "), 0) << l;
        // Together with the check above this demands exactly three blanks: a blank in column 3
        // would mean that the gap between words was carried over to the new line.
        EXPECT_NE(l[3], ' ') << l;
        joined += l + " ";
    }
    EXPECT_EQ(split_words(joined), split_words(text));
}

TEST_F(FileWrapTest, PunctuationJustPastTheEndStaysOnItsLine) {
    text_margins.wrap_column = 10;
    wrap_text_into_file(1, "abcde fghi");  // exactly fills the line
    // The column reached carries over between calls. The comma becomes the 11th character of a
    // full line, and the blank after it is dropped at the break.
    wrap_text_into_file(1, ", next words");
    wrap_text_into_file(1, "\n");
    const auto got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "abcde fghi,");
    EXPECT_EQ(got[1], "next words");
}

TEST_F(FileWrapTest, LongWordsLineFeedsAndEscapes) {
    // A file line uses all 8 columns for letters, so the 16-letter word gives two full pieces. On
    // screen a wrap column of 20 leaves 19.
    text_margins.wrap_column = 8;
    set_option(option_id::xchars_to_file, false);
    wrap_text_into_file(1, "abcdefghijklmnop qr\nst [eacute]t\x01z\n");
    const auto got = lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "abcdefgh");
    EXPECT_EQ(got[1], "ijklmnop");
    EXPECT_EQ(got[2], "qr");
    // Plain ASCII in files unless xchars_to_file is on; control codes as blanks.
    EXPECT_EQ(got[3], "st et z");
}

TEST_F(OutputTest, CenteredParagraphBetweenColumns) {
    put_text("################################", 4, 0);
    set_cursor_position(3, 0);
    // Columns 10 to 30 give a width of 20. "one two three four" has 18 letters and starts at 10 +
    // 1; "five" starts at 10 + 8.
    show_centered_paragraph(5, "one two three four five\nsix", 10, 30);
    EXPECT_EQ(row_text(3), std::string(11, ' ') + "one two three four");
    // Blanks of the centred line leave the cells under them alone.
    EXPECT_EQ(row_text(4), std::string(18, '#') + "five" + std::string(10, '#'));
    EXPECT_EQ(row_text(5), std::string(18, ' ') + "six");
    EXPECT_EQ(cell_color(3, 11), 5);

    // A left column outside the window does nothing.
    set_cursor_position(8, 0);
    show_centered_paragraph(1, "x", 90, 0);
    EXPECT_EQ(row_text(8), "");
}

TEST_F(OutputTest, CenteredParagraphStopsAtTheBottom) {
    set_cursor_position(48, 0);
    // With both columns 0 the text is centred on the whole window, at column 39. Rows 48 and 49
    // are the last two, so "c" and "d" are dropped.
    show_centered_paragraph(1, "a\nb\nc\nd", 0, 0);
    EXPECT_EQ(row_text(48), std::string(39, ' ') + "a");
    EXPECT_EQ(row_text(49), std::string(39, ' ') + "b");
}
