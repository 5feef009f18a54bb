// The machine layer driven in-process through its headless back end.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <array>
#include <string_view>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "platform/codepage.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace {

constexpr int64_t START = 1000000000;

// The headless machine is global state, so SetUp resets it and puts the clock at START before each
// test. A failed ASSERT in load leaves only load, not the test that called it.
class HeadlessMachine : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(START); }
    void load(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
};

// One key as a program reads it: the scan code in the high byte of code, the character in the low
// byte, and the shift state that came with it. 'a' is 1E61h: scan 1Eh, character 61h.
struct stroke {
    uint16_t code;
    uint8_t shift;
    bool operator==(const stroke&) const = default;
};
// Lets gtest print a stroke in a failure message, for example {1E61, 00}, in place of raw bytes.
std::ostream& operator<<(std::ostream& os, const stroke& s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "{%04X, %02X}", s.code, s.shift);
    return os << buf;
}

// Resets the machine, loads the script and reads until none of its keys is left. The shift state
// is asked for straight after each read because it belongs to the key last read. A script that
// fails to load leaves no keys, so the result is then empty.
std::vector<stroke> read_all(const std::string& script) {
    headless_reset(START);
    std::string error;
    EXPECT_TRUE(headless_load_keys(script, &error)) << script << ": " << error;
    std::vector<stroke> got;
    while (headless_script_left() > 0) {
        const uint16_t k = bios_read_key();
        got.push_back({k, bios_shift_state()});
    }
    return got;
}

constexpr uint8_t S = SHIFT_LEFT, C = SHIFT_CTRL, A = SHIFT_ALT;

TEST(HeadlessScript, KeysParseToPcKeystrokes) {
    struct row {
        const char* script;
        std::vector<stroke> keys;
    };
    // In these literals a doubled backslash is one backslash to the script. \xE9 passes byte E9h
    // on as it is, while the UTF-8 bytes C3 A9 are converted to 82h, the code page 437 byte for
    // the same letter; both have scan code 0. Line ends in the script are not keys, so "a\nb\r\n"
    // gives two strokes, whereas a written \n gives 240Ah. Gray keys carry E0h as character, {up}
    // being 48E0h, and the keypad's {KP8} carries 0.
    const std::vector<row> rows = {
        {"a", {{0x1E61, 0}}},
        {"A!", {{0x1E41, S}, {0x0221, S}}},
        {"\\e\\r\\n\\t\\\\", {{0x011B, 0}, {0x1C0D, 0}, {0x240A, C}, {0x0F09, 0}, {0x2B5C, 0}}},
        {"\\x41\\x7f\\x08\\x01", {{0x1E41, S}, {0x0E08, 0}, {0x0E08, 0}, {0x1E01, C}}},
        {"\\xE9", {{0x00E9, 0}}},
        {"^A^c^[^?^@^^", {{0x1E01, C}, {0x2E03, C}, {0x1A1B, C}, {0x0E7F, C}, {0x0300, C}, {0x071E, C}}},
        {"{F1}{F11}{F12}", {{0x3B00, 0}, {0x8500, 0}, {0x8600, 0}}},
        {"{C-Left}{S-Left}{A-Left}", {{0x73E0, C}, {0x4BE0, S}, {0x9B00, A}}},
        {"{KP8}{S-KP8}{C-KP5}{KP/}{KPEnter}", {{0x4800, 0}, {0x4838, S}, {0x8F00, C}, {0xE02F, 0}, {0xE00D, 0}}},
        {"{up}{C-S-F1}{A-X}{C-Minus}", {{0x48E0, 0}, {0x5E00, C | S}, {0x2D00, A}, {0x0C1F, C}}},
        {"\xC3\xA9\xE2\x95\x94", {{0x0082, 0}, {0x00C9, 0}}},
        {"a\nb\r\n", {{0x1E61, 0}, {0x3062, 0}}},
        {"\\{\\^\\}", {{0x1A7B, S}, {0x075E, S}, {0x1B7D, S}}},
        {" {Space}{S-Tab}", {{0x3920, 0}, {0x3920, 0}, {0x0F00, S}}},
    };
    for (const row& r : rows) EXPECT_EQ(read_all(r.script), r.keys) << "script: " << r.script;
}

TEST(HeadlessScript, BadScriptsNameTheirLine) {
    struct row {
        const char* script;
        const char* line;
        const char* says;
    };
    const std::vector<row> rows = {
        {"{Bogus}", "line 1: ", "unknown key {Bogus}"},
        {"ab\n\ncd{F13}", "line 3: ", "{F13}"},
        {"^1", "line 1: ", "'^'"},
        {"x\n\\q", "line 2: ", "\\q"},
        {"\\x4", "line 1: ", "two hexadecimal"},
        {"{wait:abc}", "line 1: ", "bad wait"},
        {"{wait:99999999999}", "line 1: ", "bad wait"},
        {"{F1\n}", "line 1: ", "without '}'"},
        {"{C-1}", "line 1: ", "no {C-1}"},
        {"\xFF", "line 1: ", "UTF-8"},
        {"\xE2\x82\xAC", "line 1: ", "code page 437"},
        {"abc\\", "line 1: ", "end of the script"},
        {"{random:5}", "line 1: ", "bad random"},
        {"a\n{random:x:1}", "line 2: ", "bad random"},
        {"{random:5:1:some}", "line 1: ", "bad random"},
        {"{random:5:}", "line 1: ", "bad random"},
        {"{random:2000000000:1}", "line 1: ", "bad random"},
    };
    for (const row& r : rows) {
        headless_reset(START);
        std::string error;
        EXPECT_FALSE(headless_load_keys(r.script, &error)) << r.script;
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the line.
        EXPECT_EQ(error.rfind(r.line, 0), 0u) << r.script << " -> " << error;
        EXPECT_NE(error.find(r.says), std::string::npos) << r.script << " -> " << error;
        // A bad script is refused as a whole: the "ab" before {F13} is not left behind as keys.
        EXPECT_EQ(headless_script_left(), 0u);
    }
}

// A random item gives exactly its count of keys where it stands, the same
// ones for the same seed, and Ctrl-X and 'Q' only when written with :all.
TEST(HeadlessScript, RandomItemsDrawTheirOwnKeys) {
    const std::vector<stroke> a = read_all("a{random:2000:7}b");
    // One 'a', 2000 random keys and one 'b'.
    ASSERT_EQ(a.size(), 2002u);
    EXPECT_EQ(a.front(), (stroke{0x1E61, 0}));
    EXPECT_EQ(a.back(), (stroke{0x3062, 0}));
    EXPECT_EQ(read_all("a{random:2000:7}b"), a);
    const std::vector<stroke> other = read_all("a{random:2000:8}b");
    EXPECT_NE(other, a);
    EXPECT_TRUE(read_all("{random:0:7}").empty());

    // Counts the strokes for which pick holds; each pick below looks at the character in the low
    // byte.
    auto count = [](const std::vector<stroke>& keys, auto pick) {
        return std::count_if(keys.begin(), keys.end(), pick);
    };
    auto is_q = [](const stroke& k) { return (k.code & 0xFF) == 'Q'; };
    auto is_ctrl_x = [](const stroke& k) { return (k.code & 0xFF) == 0x18 || k.code == 0x2D18; };
    // The eight letters and the digits 1 to 9 without 5 count as moves.
    auto is_move = [](const stroke& k) {
        const char c = static_cast<char>(k.code & 0xFF);
        return std::string_view("hjklyubn12346789").find(c) != std::string_view::npos;
    };
    // The seeds are fixed and a seed repeats its keys, so the counts below cannot pass on one run
    // and fail on the next by chance.
    const std::vector<stroke> plain = read_all("{random:20000:3}");
    const std::vector<stroke> all = read_all("{random:20000:3:all}");
    EXPECT_EQ(count(plain, is_q), 0);
    EXPECT_EQ(count(plain, is_ctrl_x), 0);
    EXPECT_GT(count(all, is_q), 0);
    EXPECT_GT(count(all, is_ctrl_x), 0);
    // Moving is the commonest kind of key; every byte turns up now and then.
    EXPECT_GT(count(plain, is_move), 2000);
    // One flag per character byte. More than 200 of the 256 must appear; asking for all of them
    // would tie the test to the luck of the draw.
    std::array<bool, 256> bytes{};
    for (const stroke& k : all) bytes[k.code & 0xFF] = true;
    EXPECT_GT(std::count(bytes.begin(), bytes.end(), true), 200);
}

// A plain key is typed when the program waits for one: polls and flushes
// before that never see it, and they take no virtual time.
TEST_F(HeadlessMachine, PlainKeysComeOnlyToAReadThatWaits) {
    load("ab");
    for (int i = 0; i < 50; i++) ASSERT_FALSE(bios_key_ready()) << i;
    EXPECT_EQ(headless_clock_microseconds(), 0u);
    EXPECT_EQ(headless_script_left(), 2u);
    EXPECT_EQ(bios_read_key(), 0x1E61);
    EXPECT_FALSE(bios_key_ready());
    EXPECT_EQ(bios_read_key(), 0x3062);
    // The reads took no time either: a plain key is typed at the moment the read asks for it.
    EXPECT_EQ(headless_clock_microseconds(), 0u);
    EXPECT_EQ(headless_exhausted_reads(), 0);
}

// A key behind {wait:N} is due N ms after the key before it was taken. Polls
// see it once it is due, each poll before then counting 1 ms; a read that
// waits for it moves the clock to it.
TEST_F(HeadlessMachine, WaitHidesKeyFromPollsUntilTheClockGetsThere) {
    load("a{wait:500}b{wait:1000}c");
    EXPECT_FALSE(bios_key_ready());  // 'a' is plain
    EXPECT_EQ(bios_read_key(), 0x1E61);
    // 'a' was taken at time 0, so 'b' is due at 500000. This poll makes the clock 1000, since the
    // one before 'a' cost nothing. The wait of 300000 and the next poll make it 302000, the wait
    // of 197000 makes it 499000, and the last poll's 1 ms lands exactly on 500000.
    EXPECT_FALSE(bios_key_ready());
    EXPECT_EQ(headless_clock_microseconds(), 1000u);
    EXPECT_TRUE(bios_wait_microseconds(300000));
    EXPECT_FALSE(bios_key_ready());
    EXPECT_EQ(headless_clock_microseconds(), 302000u);
    EXPECT_TRUE(bios_wait_microseconds(197000));
    EXPECT_TRUE(bios_key_ready());  // its 1 ms reaches the key
    EXPECT_EQ(headless_clock_microseconds(), 500000u);
    EXPECT_EQ(bios_read_key(), 0x3062);
    // A waiting read jumps the clock to the key.
    EXPECT_EQ(bios_read_key(), 0x2E63);
    EXPECT_EQ(headless_clock_microseconds(), 1500000u);
    // The clock stands 1.5 s after START, and the time of day counts whole seconds.
    EXPECT_EQ(machine_time_seconds(), START + 1);
}

// A loop that only polls (resting, running) is reached by a key behind a
// wait, and a wait of 0 is a key already typed when the next poll looks.
TEST_F(HeadlessMachine, PollingAloneReachesAWaitingKey) {
    struct row {
        const char* script;
        int polls;  // the poll that sees the key
        uint64_t clock_us;
    };
    // Waits in a row add up: 20 and 30 ms act like 50. Each poll adds 1 ms, so the 50th reaches
    // 50000 microseconds and sees the key. With a wait of 0 the first poll sees it and adds no
    // time.
    for (const row& r : {row{"{wait:50}x", 50, 50000}, row{"{wait:0}x", 1, 0}, row{"{wait:20}{wait:30}x", 50, 50000}}) {
        headless_reset(START);
        load(r.script);
        // Starts at 1 so that the count ends as the number of the poll that saw the key. The limit
        // of 10000 turns a key that never comes into a failure, not an endless loop.
        int polls = 1;
        while (!bios_key_ready() && polls < 10000) polls++;
        EXPECT_EQ(polls, r.polls) << r.script;
        EXPECT_EQ(headless_clock_microseconds(), r.clock_us) << r.script;
        EXPECT_EQ(bios_read_key(), 0x2D78) << r.script;
    }
}

TEST_F(HeadlessMachine, WaitCountsFromTheKeyBeforeIt) {
    load("a{wait:500}b");
    EXPECT_EQ(bios_read_key(), 0x1E61);
    // 'b' was due at 500000 and the clock is now at 2000000. The wait is not started afresh by the
    // poll, which finds the key already due and so adds nothing to the clock.
    headless_advance_clock(2000000);  // the program was busy long enough
    EXPECT_TRUE(bios_key_ready());
    EXPECT_EQ(bios_read_key(), 0x3062);
    EXPECT_EQ(headless_clock_microseconds(), 2000000u);
}

TEST_F(HeadlessMachine, ClockTicksAndTimeOfDayFollowVirtualTime) {
    // Ticks count from midnight, so a start on a whole number of days gives 0.
    headless_reset(86400 * 3);  // midnight, UTC
    const uint32_t t0 = bios_tick_count();
    EXPECT_EQ(t0, 0u);
    EXPECT_TRUE(bios_wait_microseconds(4000000));
    // 4 times 18.2 is 72.8, and only whole ticks count.
    EXPECT_EQ(bios_tick_count(), 72u);  // 4 s at 18.2 ticks a second
    // Giving up a time slice costs 1 ms of virtual time, too little to change the seconds below.
    dos_release_time_slice();
    EXPECT_EQ(headless_clock_microseconds(), 4001000u);
    EXPECT_EQ(machine_time_seconds(), 86400 * 3 + 4);
    // The reset also sets TZ for this process, so that local time functions agree with the virtual
    // UTC clock.
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
}

TEST_F(HeadlessMachine, WaitsAreCountedAndCanFail) {
    bios_wait_microseconds(4000000);
    bios_wait_microseconds(1000000);
    EXPECT_EQ(machine_counters().waits, 2u);
    EXPECT_EQ(machine_counters().waited_microseconds, 5000000u);
    EXPECT_EQ(machine_wait_log(), (std::vector<uint32_t>{4000000, 1000000}));
    // From here on waits report failure. A failed wait is counted as such and leaves the clock
    // where the earlier two put it, at 5000000.
    headless_set_wait_fails(true);
    EXPECT_FALSE(bios_wait_microseconds(1000));
    EXPECT_EQ(headless_clock_microseconds(), 5000000u);
    EXPECT_EQ(machine_counters().wait_failures, 1u);
}

TEST_F(HeadlessMachine, ExhaustedScriptGivesEscapeToReadsOnly) {
    load("x");
    EXPECT_EQ(bios_read_key(), 0x2D78);
    EXPECT_FALSE(bios_key_ready());
    // Reads past the end return Escape, 011Bh, while polls go on reporting no key. A thousand such
    // reads are allowed; the test below shows that one more ends the process.
    for (int i = 0; i < 1000; i++) ASSERT_EQ(bios_read_key(), 0x011B);
    EXPECT_FALSE(bios_key_ready());
    EXPECT_EQ(headless_exhausted_reads(), 1000);
}

TEST(HeadlessMachineDeathTest, ExhaustedScriptEndsWithStatus3) {
    // The threadsafe style runs the test program anew for the death test instead of going on in a
    // plain fork of it, so the child does not depend on threads of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No script is loaded after the reset, so each of the 1001 reads is past the end. If they all
    // returned, exit(0) would give the wrong status and the test would fail.
    EXPECT_EXIT(
        {
            headless_reset(START);
            for (int i = 0; i < 1001; i++) bios_read_key();
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "key script ran out");
}

TEST_F(HeadlessMachine, DumpShowsRowsCursorAndColours) {
    bios_set_video_mode(3);
    // The 8-line font gives 50 rows, which is why the expected text below has 50 lines for them.
    bios_load_font(8);
    // A cell is two bytes, the character and then its colour attribute, so column c starts at c *
    // 2.
    uint8_t row0[VIDEO_COLUMNS * 2], row1[VIDEO_COLUMNS * 2];
    for (int c = 0; c < VIDEO_COLUMNS; c++) {
        row0[c * 2] = row1[c * 2] = ' ';
        row0[c * 2 + 1] = row1[c * 2 + 1] = 0x01;
    }
    const uint8_t cells0[] = {'H', 0x0E, 'i', 0x0C, ' ', 0x01, 0xC9, 0x09};
    std::copy(std::begin(cells0), std::end(cells0), row0);
    const uint8_t cells1[] = {0x15, 0x04, 0x7F, 0x0A, 0x00, 0x0F, 0x01, 0x0B};
    std::copy(std::begin(cells1), std::end(cells1), row1);
    video_copy_row(0, row0);
    video_copy_row(1, row1);
    bios_set_cursor_position(5, 7);

    // Control codes appear as their code page 437 glyphs: 15h is the section sign and 01h the
    // face. Byte 0 appears as a blank. Blanks after the last visible cell of a row are dropped.
    std::string want = "Hi \u2554\n\u00A7\u2302 \u263A\n";
    for (int r = 2; r < 50; r++) want += "\n";
    // The colour rows follow all the text rows, one letter to a cell: 0Eh is B, 0Ch R, 01h w and
    // 09h W. The blank inside row 0 gets its letter, but the blanks at the end of a row get none.
    std::string with_colors = want + "BRwW\nrvUy\n";
    for (int r = 2; r < 50; r++) with_colors += "\n";
    const std::string tail = "cursor: row 5, column 7, visible\n" + std::string(80, '-') + "\n";
    EXPECT_EQ(headless_dump_text(false), want + tail);
    EXPECT_EQ(headless_dump_text(true), with_colors + tail);

    // A start line with bit 20h set switches the cursor off on the PC. Its position is still
    // reported.
    bios_set_cursor_shape(0x20, 0);
    bios_load_font(16);
    const std::string dump = headless_dump_text(false);
    EXPECT_NE(dump.find("cursor: row 5, column 7, hidden\n"), std::string::npos);
    // The 16-line font gives 25 rows; the cursor line and the line of dashes make 27.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25 + 2);
}

TEST_F(HeadlessMachine, ScreenFileGetsEachDumpAndTheFinalOne) {
    const std::string path = test_temp_dir() + "machine_dump_test.txt";
    std::remove(path.c_str());
    headless_set_screen_file(path, false);
    load("{dump}a{dump}");
    EXPECT_EQ(bios_read_key(), 0x1E61);  // first dump before the key
    EXPECT_FALSE(bios_key_ready());      // a poll does not reach the second
    // The script has no key left, only the dump, so this read writes the screen and then returns
    // Escape.
    EXPECT_EQ(bios_read_key(), 0x011B);  // the next read does
    machine_shutdown();
    machine_shutdown();  // once only
    EXPECT_FALSE(machine_started());
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    size_t screens = 0;
    // The position moves on by 81, the dashes and their newline, to look for the next screen.
    for (size_t p = 0; (p = text.find(std::string(80, '-') + "\n", p)) != std::string::npos; p += 81) screens++;
    // Two screens come from the {dump} items and one from the first shutdown. The second shutdown
    // adds none.
    EXPECT_EQ(screens, 3u);
    std::remove(path.c_str());
}

// A dump shows the screen as it is when the key after it is taken: for a
// plain key at the read that waits for it (after the program's last
// drawing), not at a poll or flush before.
TEST_F(HeadlessMachine, DumpShowsTheScreenAtTheReadThatTakesTheNextKey) {
    const std::string path = test_temp_dir() + "machine_dump_timing.txt";
    // Fills the whole of row 0, with blanks after the text, so nothing of a longer word shown
    // before remains.
    auto show = [](const char* text) {
        uint8_t row[VIDEO_COLUMNS * 2];
        for (int c = 0; c < VIDEO_COLUMNS; c++) {
            row[c * 2] = c < static_cast<int>(std::strlen(text)) ? static_cast<uint8_t>(text[c]) : ' ';
            row[c * 2 + 1] = 0x07;
        }
        video_copy_row(0, row);
    };
    // Collects row 0 of each screen in the file: the very first line, and then each line that
    // follows a line of dashes.
    auto first_rows = [&] {
        std::ifstream in(path);
        std::vector<std::string> rows;
        std::string line;
        bool next_is_first = true;
        while (std::getline(in, line)) {
            if (next_is_first) rows.push_back(line);
            next_is_first = line == std::string(80, '-');
        }
        return rows;
    };
    struct row {
        const char* script;
        std::vector<std::string> dumps;  // row 0 of each dump, the final one last
    };
    // The rows differ in what triggers the dump, and the word on the screen at that moment tells
    // which call it was. "after" is drawn last and so can appear only in the final screen that
    // shutdown writes.
    const std::vector<row> rows = {
        {"{dump}a", {"drawn", "after"}},
        {"a{dump}", {"drawn", "after"}},  // behind the last key: at the next read
        {"{dump}{wait:0}a", {"polled", "after"}},  // a key already typed: at the poll that takes it
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script);
        headless_reset(START);
        std::remove(path.c_str());
        headless_set_screen_file(path, false);
        load(r.script);
        show("polled");
        // True only for the {wait:0} row. There the poll itself takes the key, so the dump shows
        // "polled". For the plain keys the poll does nothing, and the dump waits for a read, by
        // which time "drawn" is on the screen.
        const bool ready = bios_key_ready();
        show("drawn");
        if (!ready) bios_read_key();
        // The first read took 'a' and stopped short of the dump behind it. This one, past the last
        // key, reaches it while "drawn" is still shown.
        if (std::string(r.script) == "a{dump}") bios_read_key();
        show("after");
        machine_shutdown();
        EXPECT_EQ(first_rows(), r.dumps);
    }
    headless_reset(START);
    std::remove(path.c_str());
}

TEST_F(HeadlessMachine, ShiftStateComesWithTheKey) {
    load("{C-Left}a{S-F1}");
    EXPECT_EQ(bios_read_key(), 0x73E0);
    EXPECT_EQ(bios_shift_state(), SHIFT_CTRL);
    EXPECT_EQ(bios_read_key(), 0x1E61);
    // The Ctrl of the key before must not linger: the state is replaced at each read.
    EXPECT_EQ(bios_shift_state(), 0);
    EXPECT_EQ(bios_read_key(), 0x5400);
    EXPECT_EQ(bios_shift_state(), SHIFT_LEFT);
}

TEST_F(HeadlessMachine, VideoMemoryRowsFontsAndModes) {
    uint8_t row[VIDEO_COLUMNS * 2] = {};
    row[0] = 'x';
    row[1] = 0x0B;
    video_copy_row(3, row);
    video_copy_row(3, row);
    video_copy_row(50, row);  // outside video memory: ignored
    video_copy_row(-1, row);
    // Only the two copies to row 3 count. The rows outside video memory add nothing to the
    // counters.
    EXPECT_EQ(machine_counters().row_copies, 2u);
    EXPECT_EQ(machine_counters().row_copies_by_row[3], 2u);
    EXPECT_EQ(machine_cell_char(3, 0), 'x');
    EXPECT_EQ(machine_cell_attr(3, 0), 0x0B);

    EXPECT_EQ(bios_select_scan_lines(0x02), 0x12);
    // Halving the height of the font from 16 to 8 lines doubles the rows from 25 to 50.
    bios_load_font(8);
    EXPECT_EQ(machine_screen_rows(), 50);
    bios_load_font(16);
    EXPECT_EQ(machine_screen_rows(), 25);
    bios_load_font(8);
    bios_set_video_mode(3);  // back to 25 rows, cleared
    EXPECT_EQ(machine_screen_rows(), 25);
    EXPECT_EQ(machine_cell_char(3, 0), ' ');
    video_copy_row(3, row);
    video_clear();
    EXPECT_EQ(machine_cell_char(3, 0), ' ');
    // Only video_clear is counted here; the mode change above blanked the screen too, but is not
    // in this number.
    EXPECT_EQ(machine_counters().screen_clears, 1u);

    uint8_t start = 0, end = 0;
    bios_read_cursor_shape(&start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
    EXPECT_TRUE(machine_cursor_visible());
}

TEST_F(HeadlessMachine, PaletteThroughAttributeAndDacPorts) {
    // Power-on: colour 6 is brown, drawn from DAC entry 14h.
    EXPECT_EQ(machine_display_rgb(6), (std::array<uint8_t, 3>{170, 85, 0}));
    port_read(0x3DA);
    // Port 3C0h takes an index and a value in turn. Writing i twice makes colour i use DAC entry
    // i, in place of the power-on table where colour 6 used entry 14h.
    for (int i = 0; i < 16; i++) {
        port_write(0x3C0, static_cast<uint8_t>(i));
        port_write(0x3C0, static_cast<uint8_t>(i));
    }
    // An index with bit 20h set hands the palette back to the display; on a VGA the screen stays
    // blank without it.
    port_write(0x3C0, 0x20);
    // The entry number is set once. The DAC moves to the next entry by itself after three writes
    // to 3C9h: red, green, blue.
    port_write(0x3C8, 0);
    for (int i = 0; i < 16; i++) {
        port_write(0x3C9, static_cast<uint8_t>(i * 4));
        port_write(0x3C9, 63);
        port_write(0x3C9, 0);
    }
    // 32 writes for the colours, one for 20h, one for the DAC index and 16 times 3 for the entries
    // make 82. The read of 3DAh is not counted.
    EXPECT_EQ(machine_counters().port_writes, 82u);
    EXPECT_EQ(machine_port_log().size(), 82u);
    // DAC levels run from 0 to 63 and are scaled to 0 to 255. Entry 6 has red 6 * 4 = 24, which
    // becomes 97, and green 63, which becomes 255.
    EXPECT_EQ(machine_display_rgb(6), (std::array<uint8_t, 3>{97, 255, 0}));
    EXPECT_EQ(machine_display_rgb(0), (std::array<uint8_t, 3>{0, 255, 0}));
    // Reading 3DAh puts the attribute controller back to expecting an index.
    port_read(0x3DA);
    // Writes index 6 and leaves its value out. The read that follows drops the half-finished pair,
    // so the next 07h is an index and 00h its value. Without that read, 07h would be stored as the
    // value of colour 6, which the last check rules out.
    port_write(0x3C0, 0x06);
    port_read(0x3DA);
    port_write(0x3C0, 0x07);
    port_write(0x3C0, 0x00);
    EXPECT_EQ(machine_display_rgb(7), machine_display_rgb(0));
    EXPECT_EQ(machine_display_rgb(6), (std::array<uint8_t, 3>{97, 255, 0}));
}

TEST_F(HeadlessMachine, StandardOutputCountsBytesAndBells) {
    machine_write_stdout("\a\b\b\a", 4);
    // Backspaces count as bytes like the bells do, but only the two \a characters count as bells.
    EXPECT_EQ(machine_counters().bytes_written, 4u);
    EXPECT_EQ(machine_counters().bells, 2u);
}

TEST_F(HeadlessMachine, EnvironmentCanBeSetForTheMachine) {
    headless_set_env("windir", "C:\\WINDOWS");
    EXPECT_STREQ(machine_getenv("windir"), "C:\\WINDOWS");
    headless_unset_env("PATH");
    EXPECT_EQ(machine_getenv("PATH"), nullptr);
    // A reset forgets the variables set for the machine, so one test's settings do not reach the
    // next.
    headless_reset(START);
    EXPECT_EQ(machine_getenv("windir"), nullptr);
}

TEST(KeyTable, NamesAreUniqueAndFound) {
    std::set<std::string> names;
    for (int i = 0; i < PC_KEY_COUNT; i++) {
        std::string n = pc_key_table[i].name;
        // Names are compared in upper case because the lookup ignores case: two that differed only
        // in case could not both be found. The cast matters because toupper is undefined for
        // negative char values.
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(n).second) << "duplicate name " << n;
        // The lookup returns the index in the table, and each entry must lead back to itself. A
        // duplicate name would make the later one unreachable.
        EXPECT_EQ(find_pc_key(pc_key_table[i].name), i);
        // A key script ends an item at '}', so a name starting with it could not be written there.
        EXPECT_NE(n.find('}'), 0u);
    }
    EXPECT_EQ(find_pc_key("kp5"), find_pc_key("KP5"));
    EXPECT_EQ(find_pc_key("F13"), -1);
}

TEST(KeyTable, PcExtendedKeyboardCodes) {
    struct row {
        const char* key;
        uint8_t mods;
        int code;  // -1: the PC has no such keystroke
    };
    // The character byte tells keys of the same name apart: Enter is 1C0Dh and KPEnter E00Dh. For
    // other keys it is the scan code that shows the modifier, as with F1, 3B00h plain and 5400h
    // with Shift.
    const std::vector<row> rows = {
        {"Left", KEY_MOD_CTRL, 0x73E0}, {"Right", KEY_MOD_CTRL, 0x74E0}, {"F11", 0, 0x8500},
        {"F12", KEY_MOD_ALT, 0x8C00},   {"F1", KEY_MOD_SHIFT, 0x5400},    {"F10", KEY_MOD_CTRL, 0x6700},
        {"Backspace", 0, 0x0E08},       {"Enter", 0, 0x1C0D},             {"KPEnter", 0, 0xE00D},
        {"KP5", KEY_MOD_CTRL, 0x8F00},  {"Home", 0, 0x47E0},              {"Del", KEY_MOD_ALT, 0xA300},
        {"Tab", KEY_MOD_SHIFT, 0x0F00}, {"Q", KEY_MOD_ALT, 0x1000},       {"PgUp", KEY_MOD_CTRL, 0x84E0},
        {"KP*", KEY_MOD_CTRL, 0x9600},  {"Esc", 0, 0x011B},               {"1", KEY_MOD_CTRL, -1},
        {"KP8", KEY_MOD_ALT, -1},
    };
    for (const row& r : rows) {
        keystroke k{};
        const bool ok = pc_key_stroke(find_pc_key(r.key), r.mods, &k);
        // A code of -1 means the call must return false; k is then not looked at.
        EXPECT_EQ(ok, r.code >= 0) << r.key;
        if (ok) {
            EXPECT_EQ(k.code, r.code) << r.key;
        }
    }
    // Shift keeps the scan code of the gray and keypad keys; Ctrl changes it.
    for (const char* name : {"Home", "Up", "PgUp", "Left", "Right", "End", "Down", "PgDn", "Ins", "Del", "KP1", "KP5"}) {
        // The names in this list must be in the table, because an unknown name would give index
        // -1.
        const pc_key& k = pc_key_table[find_pc_key(name)];
        EXPECT_EQ(k.forms[FORM_SHIFT].scan, k.forms[FORM_PLAIN].scan) << name;
        EXPECT_NE(k.forms[FORM_CTRL].scan, k.forms[FORM_PLAIN].scan) << name;
        // Typed characters have scan codes up to 3Ah, as the next test checks, and these keys lie
        // above it. That lets a program tell a gray or keypad key from the same character typed.
        EXPECT_GT(k.forms[FORM_PLAIN].scan, 0x3A) << name;
    }
}

TEST(KeyTable, TerminalBytesAndSequences) {
    for (int c = 0x20; c < 0x7F; c++) {
        keystroke k{};
        ASSERT_TRUE(char_keystroke(static_cast<uint8_t>(c), &k)) << c;
        EXPECT_EQ(k.code & 0xFF, c);
        EXPECT_LE(k.code >> 8, 0x3A) << "typed characters must reach the game as characters: " << c;
    }
    keystroke k{};
    // Many terminals send 127 for the Backspace key, so it must give the same stroke as Backspace.
    // Byte 13 is Enter, while byte 10 is Ctrl-J and not a second Enter.
    ASSERT_TRUE(char_keystroke(127, &k));
    EXPECT_EQ(k.code, 0x0E08);
    ASSERT_TRUE(char_keystroke(13, &k));
    EXPECT_EQ(k.code, 0x1C0D);
    ASSERT_TRUE(char_keystroke(10, &k));
    EXPECT_EQ(k.code, 0x240A);
    EXPECT_FALSE(char_keystroke(200, &k));

    // No raw sequence may stand for two keystrokes.
    std::map<std::string, std::pair<int, uint8_t>> seen;
    bool found_ctrl_left = false, found_kp5 = false;
    for (int key = 0; key < PC_KEY_COUNT; key++) {
        for (const terminal_input& in : pc_key_terminal_inputs(key)) {
            // Only raw sequences are compared; entries marked as capabilities are left out.
            if (in.is_capability) continue;
            // emplace keeps the first owner when the sequence is already there. The same sequence
            // may be listed again for the same key and modifiers, but not for others.
            auto [it, fresh] = seen.emplace(in.text, std::make_pair(key, in.mods));
            EXPECT_TRUE(fresh || it->second == std::make_pair(key, in.mods))
                << pc_key_table[key].name << " and " << pc_key_table[it->second.first].name;
            // The 5 in this sequence is the terminal's number for Ctrl. These two flags also make
            // the test fail if the table lists no such sequences, a case the check for duplicates
            // would pass unnoticed.
            if (key == find_pc_key("Left") && in.text == "\033[1;5D") found_ctrl_left = in.mods == KEY_MOD_CTRL;
            if (key == find_pc_key("KP5") && in.text == "\033Ou") found_kp5 = in.mods == 0;
        }
    }
    EXPECT_TRUE(found_ctrl_left);
    EXPECT_TRUE(found_kp5);
}

TEST(CodePage, GlyphsRoundTripAndControlCodesAreGlyphs) {
    // Each byte must come back from Unicode as itself, so no two bytes may share a character. Byte
    // 0 is left out: the screen dump shows it as a blank, like a space.
    for (int c = 1; c < 256; c++) {
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(c))), c) << c;
    }
    EXPECT_EQ(cp437_to_unicode(0x15), U'\u00A7');
    EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');
    // Code page 437 has no euro sign, and -1 says so. A key script with that character is refused
    // for the same reason.
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
    // Bytes 1 to 1Fh must give symbols beyond ASCII. One that stayed a control code would act on
    // the terminal or the dump file in place of being shown.
    for (int c = 1; c < 0x20; c++) EXPECT_GE(cp437_to_unicode(static_cast<uint8_t>(c)), 0x80u) << c;
}

}  // namespace
