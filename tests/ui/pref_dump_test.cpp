// Pref dumps: the marked section rule (a dump replaces its own section of a
// file and keeps the rest), the atomic replace, and the line writers read
// back by the interpreter.

#include "ui/pref_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

#include "ui/input.h"
#include "core/strings.h"
#include "state/options.h"
#include "platform/colors.h"
#include "state/window_flags.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, so tests that care whether a file is there ask fs::exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the next line runs. Earlier contents are replaced.
void spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string BEGIN = "### (Automatic deletion marker) ### begin Options dump\n"
                          "#\n"
                          "# If marked, changes below will be deleted and replaced automatically.\n";
const std::string END = "# If marked, changes above will be deleted and replaced automatically.\n"
                        "#\n"
                        "### (Automatic deletion marker) ### end Options dump\n";

// The section as the dump writes it: begin lines, two empty lines, the
// entries, one empty line, the end lines.
std::string section(const std::string& entries) { return BEGIN + "\n\n" + entries + "\n" + END; }

// A section with the same marker wording but another name. An Options dump has to leave it
// untouched, so the name must be part of the comparison.
const std::string OTHER = "### (Automatic deletion marker) ### begin Keymap dump\n"
                          "A:x\n"
                          "C:0:q\n"
                          "### (Automatic deletion marker) ### end Keymap dump\n";

class PrefDumpTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // The counter lives as long as the process, so each test gets a directory of its own and
        // finds no files from an earlier one.
        static int serial = 0;
        dir = test_temp_dir() + "dump" + std::to_string(++serial) + "/";
        fs::create_directories(dir);
    }
};

}  // namespace

TEST_F(PrefDumpTest, SectionRuleReplacesItsOwnSectionAndKeepsTheRest) {
    const std::string long_line = "# " + std::string(1998, 'x');
    const std::string begin_line = "### (Automatic deletion marker) ### begin Options dump";
    struct row {
        const char* what;
        bool exists;
        std::string before;
        std::string after;  // the entries "Y:a\n\n" written
    };
    const std::string entry = "Y:a\n\n";
    // A new section always goes to the end of the file, even if the old one stood in the middle. A
    // last line without a line end gets one first, so that the marker starts its own line. An old
    // section that is not properly closed stays as ordinary text, and the new one follows it. Kept
    // lines that ended in CR LF come out with LF alone.
    const row rows[] = {
        {"no file", false, "", section(entry)},
        {"a file without the section", true, "D:5\nH:3\n", "D:5\nH:3\n" + section(entry)},
        {"no line end at the end", true, "D:5", "D:5\n" + section(entry)},
        {"the section between other text", true, "top\n" + section("X:old\n\n") + "bottom\n",
         "top\nbottom\n" + section(entry)},
        {"another section's markers", true, OTHER + "D:5\n", OTHER + "D:5\n" + section(entry)},
        {"a begin line without its end", true, "x\n" + begin_line + "\nY:old\n",
         "x\n" + begin_line + "\nY:old\n" + section(entry)},
        {"a wrong marker inside the section", true, begin_line + "\n" + OTHER,
         begin_line + "\n" + OTHER + section(entry)},
        {"a 2,000-character line", true, long_line + "\n" + section("") + long_line + "\n",
         long_line + "\n" + long_line + "\n" + section(entry)},
        {"lines ending in CR LF", true, "a\r\n" + begin_line + "\r\nY:old\r\n### (Automatic deletion marker) ### end Options dump\r\nb\r\n",
         "a\r\nb\r\n" + section(entry)},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = dir + "rule" + std::to_string(++n) + ".prf";
        if (r.exists) spill(path, r.before);
        pref_dump dump;
        // Adding an entry puts an empty line after its lines, so {"Y:a"} is written as the
        // "Y:a\n\n" in the table above.
        add_pref_dump_entry(dump, {"Y:a"});
        EXPECT_TRUE(replace_pref_section(path.c_str(), "Options dump", dump));
        EXPECT_EQ(slurp(path), r.after);
        // The new contents are first written beside the file under this name; after a successful
        // replace nothing of it may remain.
        EXPECT_FALSE(fs::exists(path + ".new"));
    }
}

TEST_F(PrefDumpTest, StripAloneReportsAnAbandonedSection) {
    std::string text = "a\n" + section("Y:b\n\n") + "c\n";
    // True means that no section was left open, so it is also the answer when the name does not
    // occur at all. False comes with the text unchanged, so a begin line without its end never
    // costs the user the lines below it.
    EXPECT_TRUE(strip_marked_pref_section(text, "Options dump"));
    EXPECT_EQ(text, "a\nc\n");
    const std::string open = "a\n" + BEGIN + "Y:b\n";
    text = open;
    EXPECT_FALSE(strip_marked_pref_section(text, "Options dump"));
    EXPECT_EQ(text, open);
    // Another section's name is no match.
    text = OTHER;
    EXPECT_TRUE(strip_marked_pref_section(text, "Options dump"));
    EXPECT_EQ(text, OTHER);
}

TEST_F(PrefDumpTest, FailedWritesLeaveTheFileAsItWas) {
    const std::string before = "D:5\n" + section("X:old\n\n");
    pref_dump dump;
    add_pref_dump_entry(dump, {"Y:a"});

    // A directory that refuses new files (root writes anyway).
    if (geteuid() != 0) {
        const std::string locked = dir + "locked/";
        fs::create_directories(locked);
        spill(locked + "user.prf", before);
        // Without write permission on the directory the ".new" file cannot be created. The old
        // file could still be written in place, so this also shows that the dump does not fall
        // back to that.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(replace_pref_section((locked + "user.prf").c_str(), "Options dump", dump));
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_EQ(slurp(locked + "user.prf"), before);
        EXPECT_FALSE(fs::exists(locked + "user.prf.new"));
    }

    // A write cut short by the file size limit, which stops root too.
    const std::string path = dir + "big.prf";
    spill(path, before);
    pref_dump large;
    // Each entry takes 503 + 4 + 1 = 508 bytes, 200 of them about 100 KB, far over the limit of
    // 4096 set below. The write therefore fails partway and not at the start.
    for (int i = 0; i < 200; i++) add_pref_dump_entry(large, {"# " + std::string(500, 'z'), "Y:a"});
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignoring it first
    // turns the same event into an ordinary write error that the code under test can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = replace_pref_section(path.c_str(), "Options dump", large);
    // The limit holds for the whole process, including the test's own output, so it is lifted
    // before the result is checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(slurp(path), before);
    EXPECT_FALSE(fs::exists(path + ".new"));

    // A name that would leave the directory is refused before anything is written.
    EXPECT_FALSE(write_pref_dump(dir.c_str(), "../escape.prf", "Options dump", dump));
    EXPECT_FALSE(write_pref_dump(dir.c_str(), "/tmp/escape.prf", "Options dump", dump));
    EXPECT_FALSE(fs::exists(dir + "../escape.prf"));
    // An existing file that cannot be read is never replaced.
    fs::create_directories(dir + "adir.prf");
    EXPECT_FALSE(replace_pref_section((dir + "adir.prf").c_str(), "Options dump", dump));
    EXPECT_TRUE(fs::is_directory(dir + "adir.prf"));
}

TEST_F(PrefDumpTest, EntriesWithALineTooLongForTheReaderAreLeftOut) {
    pref_dump dump;
    // The limit is 1,022 characters for one line. An entry with a longer line is left out whole,
    // its comment line included, so that no heading stays behind without its value; left_out
    // counts it, and later entries are still taken.
    add_pref_dump_entry(dump, {"# fits", "A:" + std::string(1020, 'a')});  // 1,022 characters
    add_pref_dump_entry(dump, {"# too long", "A:" + std::string(1021, 'a')});
    add_pref_dump_entry(dump, {"Y:b"});
    EXPECT_EQ(dump.left_out, 1);
    EXPECT_EQ(dump.entries, "# fits\nA:" + std::string(1020, 'a') + "\n\nY:b\n\n");
}

// The colour row writer used by the colour dump: a row with a name holding
// an 8-bit character and a separator-free letter reads back whole.
TEST_F(PrefDumpTest, ColourRowsReadBack) {
    reset_color_table();
    color_entry& row = color_table[20];
    row.letter = 'z';
    // The blank after \xE9 ends the escape; a hex digit there would be read as part of it.
    copy_bounded(row.name, "Deep \xE9 sea", sizeof row.name);
    row.extra = 1;
    row.red = 200;
    row.green = 0;
    row.blue = 255;
    row.basic_color = 6;
    // A copy is needed because row refers to the table itself, which is reset before the file is
    // read. After the reset, matching values can only have come from the file.
    const color_entry written = row;
    const std::string path = dir + "colours.prf";
    spill(path, pref_colour_line(20) + "\n");
    reset_color_table();
    ASSERT_EQ(load_pref_file_from_path(path.c_str()), 0) << slurp(path);
    const color_entry& read = color_table[20];
    EXPECT_EQ(read.letter, written.letter);
    EXPECT_STREQ(read.name, written.name);
    EXPECT_EQ(read.extra, 1);
    EXPECT_EQ(read.red, 200);
    EXPECT_EQ(read.green, 0);
    EXPECT_EQ(read.blue, 255);
    EXPECT_EQ(read.basic_color, 6);
    EXPECT_EQ(pref_colour_line(100), "");  // a row without a letter is no colour
    reset_color_table();
}
