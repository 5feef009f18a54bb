// The DOS display module on the headless machine: what reaches the machine
// (row copies, port writes, waits, bells) for each kind of terminal work.

#include "platform/display.h"

#include <gtest/gtest.h>

#include "display_support.h"

#include <iterator>
#include <string>
#include <vector>

#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "core/format.h"
#include "platform/codepage.h"
#include "platform/colors.h"
#include "platform/headless.h"

// Counting wrappers around the main window's hooks.
static term_request_hook real_request = nullptr;
static term_cells_hook real_cells = nullptr;
static term_cursor_hook real_cursor = nullptr;
// Shared by the three wrappers below. It stays at zero until count_hooks has installed them, so
// drawing done before that is not counted.
static int hook_calls = 0;

// The three wrappers count the call, then pass the arguments on and return the real result, so the
// display behaves as it does without them. The saved hook must be set before a wrapper is
// installed, or the call goes through a null pointer.
static int counting_request(term_request code, int value) {
    hook_calls++;
    return real_request(code, value);
}
static int counting_cells(int col, int row, int n, const uint8_t* colors, const uint8_t* chars,
                          const uint8_t* tile_colors, const uint8_t* tile_chars) {
    hook_calls++;
    return real_cells(col, row, n, colors, chars, tile_colors, tile_chars);
}
static int counting_cursor(int col, int row) {
    hook_calls++;
    return real_cursor(col, row);
}

// Fixture that gives a test an open 80 x 50 display on the headless machine, with window 0 current
// and the counters at zero.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        ASSERT_NE(terminal_windows[0], nullptr);
        ASSERT_EQ(current_terminal, terminal_windows[0]);
        terminal_refresh();  // the first refresh clears and sends everything
        // The reset comes after the first full refresh, so a test's expected counts cover only
        // what the test itself draws.
        machine_reset_counters();
        hook_calls = 0;
    }
    // The two quit hooks and the colour table are globals that outlive the window. Without this, a
    // recording hook or a changed colour from one test would reach the next.
    void TearDown() override {
        quit_message_drawer = nullptr;
        quit_key_waiter = nullptr;
        close_dos_display();
        reset_color_table();
    }

    // Saves the window's hooks and then replaces them. Call it at most once on a window: a second
    // call would save the wrappers as the real hooks, and they would then call themselves without
    // end.
    static void count_hooks() {
        term_window* t = terminal_windows[0];
        real_request = t->on_request;
        real_cells = t->on_cells;
        real_cursor = t->on_cursor;
        t->on_request = counting_request;
        t->on_cells = counting_cells;
        t->on_cursor = counting_cursor;
    }

    // A failed ASSERT here leaves only this helper. The calling test goes on, with the parser's
    // error text already reported.
    static void load_keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }

    // Everything the display pushes for the keys still in the machine (the
    // script's keys come to a read that waits).
    static std::vector<uint8_t> queued_keys() {
        while (headless_script_left() > 0) handle_terminal_request(term_request::poll_events, 1);
        std::vector<uint8_t> keys;
        uint8_t k;
        while (terminal_next_key(&k, false, true) == 0) keys.push_back(k);
        return keys;
    }
};

TEST_F(DisplayTest, UnchangedRefreshTouchesNothing) {
    terminal_put_text(0, 0, -1, 1, "steady");
    terminal_refresh();
    machine_reset_counters();
    // Installed only after the text has been drawn and the counters reset, so the zeros below
    // cover just the two refreshes that have nothing to send.
    count_hooks();

    EXPECT_EQ(terminal_refresh(), 1);  // no refresh-done hook: nothing was done
    terminal_put_text(0, 0, -1, 1, "steady");  // the same text again
    terminal_refresh();

    const machine_counter_record& c = machine_counters();
    EXPECT_EQ(hook_calls, 0);
    EXPECT_EQ(c.row_copies, 0u);
    EXPECT_EQ(c.screen_clears, 0u);
    EXPECT_EQ(c.cursor_moves, 0u);
    EXPECT_EQ(c.cursor_shapes, 0u);
    EXPECT_EQ(c.bytes_written, 0u);
}

TEST_F(DisplayTest, OnlyChangedRowsAreCopied) {
    terminal_put_text(5, 3, -1, 4, "first");
    terminal_put_text(0, 10, -1, 13, "second");
    terminal_refresh();
    {
        const machine_counter_record& c = machine_counters();
        // Two texts on two rows give exactly two copies: the cost follows the number of changed
        // rows, not the number of changed cells.
        EXPECT_EQ(c.row_copies, 2u);
        EXPECT_EQ(c.row_copies_by_row[3], 1u);
        EXPECT_EQ(c.row_copies_by_row[10], 1u);
        EXPECT_EQ(c.screen_clears, 0u);
    }
    // The expected text has the five blanks before column 5 but none after the word, so
    // machine_row_text leaves off the blanks at the end of a row.
    EXPECT_EQ(machine_row_text(3), "     first");
    EXPECT_EQ(machine_row_text(10), "second");
    EXPECT_EQ(machine_cell_attr(3, 5), 4);
    EXPECT_EQ(machine_cell_attr(10, 0), 13);

    // One changed cell costs one row copy.
    machine_reset_counters();
    // "first" starts at column 5, so column 7 is its third letter: the 'r' becomes 'X' and the row
    // reads "fiXst".
    terminal_put_char(7, 3, 4, 'X');
    terminal_refresh();
    EXPECT_EQ(machine_counters().row_copies, 1u);
    EXPECT_EQ(machine_counters().row_copies_by_row[3], 1u);
    EXPECT_EQ(machine_row_text(3), "     fiXst");

    // Erasing blanks in White on black.
    terminal_erase(0, 10, 3);
    terminal_refresh();
    EXPECT_EQ(machine_row_text(10), "   ond");
    // Column 0 had attribute 13 from "second". The erase must reset the colour as well as the
    // character, hence 1.
    EXPECT_EQ(machine_cell_attr(10, 0), 1);
}

TEST_F(DisplayTest, ClearAfterRefreshSendsEverythingOnce) {
    terminal_put_text(0, 20, -1, 1, "gone soon");
    terminal_refresh();
    machine_reset_counters();
    terminal_clear();
    terminal_put_text(0, 1, -1, 1, "fresh");
    terminal_refresh();
    const machine_counter_record& c = machine_counters();
    EXPECT_EQ(c.screen_clears, 1u);
    EXPECT_EQ(machine_row_text(20), "");
    EXPECT_EQ(machine_row_text(1), "fresh");
    // At most one copy for a row, not exactly one: a row left blank by the screen clear may need
    // no copy, but no row may be sent twice.
    for (int row = 0; row < 50; row++) EXPECT_LE(c.row_copies_by_row[row], 1u) << row;
}

TEST_F(DisplayTest, UnhandledRequestsReturnOne) {
    // The cast lets the test pass bare codes, including ones far outside the handled range such as
    // 99 and 255. They must be turned down with 1 and have no side effect.
    for (int code : {0, 6, 8, 9, 11, 12, 14, 15, 16, 99, 255}) {
        machine_reset_counters();
        EXPECT_EQ(handle_terminal_request(static_cast<term_request>(code), 1), 1) << code;
        // One sum is enough, because the counters start at zero for each code and only count up: a
        // total of zero means that none of the four moved.
        EXPECT_EQ(machine_counters().row_copies + machine_counters().port_writes + machine_counters().bytes_written +
                      machine_counters().waits,
                  0u)
            << code;
    }
}

TEST_F(DisplayTest, HandledRequests) {
    // 1 without a key.
    EXPECT_EQ(handle_terminal_request(term_request::poll_events, 0), 1);

    // 3 clears the shadow and the screen.
    terminal_put_text(0, 4, -1, 1, "text");
    terminal_refresh();
    machine_reset_counters();
    EXPECT_EQ(handle_terminal_request(term_request::clear_screen, 0), 0);
    EXPECT_EQ(machine_counters().screen_clears, 1u);
    // A shadow cell holds the character in the low byte and the attribute above it: a blank in
    // colour 1 is 20h + 100h = 0120h.
    EXPECT_EQ(shadow_cell(4, 0), ' ' | 1 << 8);
    EXPECT_EQ(shadow_cell(50, 79), ' ' | 1 << 8);  // the spare row too

    // 5 copies one row, and only rows the screen has.
    EXPECT_EQ(handle_terminal_request(term_request::present_row, 7), 0);
    EXPECT_EQ(machine_counters().row_copies_by_row[7], 1u);
    // Valid rows are 0 to 49 on this screen. Row 50 exists in the shadow as the spare row, but the
    // machine cannot show it, so the request fails with -1.
    EXPECT_EQ(handle_terminal_request(term_request::present_row, 50), -1);
    EXPECT_EQ(handle_terminal_request(term_request::present_row, -1), -1);
    // Still the single copy of row 7. The refused rows copied nothing, and clearing the screen did
    // not go through row copies either.
    EXPECT_EQ(machine_counters().row_copies, 1u);

    // 7 rings the bell with one byte.
    EXPECT_EQ(handle_terminal_request(term_request::bell, 0), 0);
    EXPECT_EQ(machine_counters().bells, 1u);
    EXPECT_EQ(machine_counters().bytes_written, 1u);

    // 4 sets the cursor shape only when the visibility changes (the refresh
    // hid it: the written cursor is invisible).
    EXPECT_FALSE(machine_cursor_visible());
    machine_reset_counters();
    EXPECT_EQ(handle_terminal_request(term_request::show_cursor, 0), 0);
    // The cursor is already hidden, so hiding it again costs nothing. The sequence hide, show,
    // show, hide changes the visibility twice and so sets the shape twice.
    EXPECT_EQ(machine_counters().cursor_shapes, 0u);
    EXPECT_EQ(handle_terminal_request(term_request::show_cursor, 1), 0);
    EXPECT_TRUE(machine_cursor_visible());
    EXPECT_EQ(handle_terminal_request(term_request::show_cursor, 1), 0);
    EXPECT_EQ(machine_counters().cursor_shapes, 1u);
    EXPECT_EQ(handle_terminal_request(term_request::show_cursor, 0), 0);
    EXPECT_FALSE(machine_cursor_visible());
    EXPECT_EQ(machine_counters().cursor_shapes, 2u);
}

TEST_F(DisplayTest, FlushLeavesNoKeyInTheMachine) {
    // Keys typed ahead ({wait:0}: already there) are all taken; the key
    // typed at the next prompt is not.
    load_keys("{wait:0}a{wait:0}b{wait:0}{F1}{wait:0}cd");
    EXPECT_EQ(handle_terminal_request(term_request::flush_input, 0), 0);
    EXPECT_FALSE(bios_key_ready());
    // Only 'd' lacks a {wait:0} before it, so it is the one key not yet typed when the flush runs.
    EXPECT_EQ(headless_script_left(), 1u);
    std::vector<uint8_t> keys;
    uint8_t k;
    while (terminal_next_key(&k, false, true) == 0) keys.push_back(k);
    // The flush moves keys out of the machine but does not throw them away: they are still in the
    // window's queue. F1 has scan code 3Bh and takes four bytes there, which makes seven with the
    // three plain keys.
    EXPECT_EQ(keys, (std::vector<uint8_t>{'a', 'b', 31, 'x', '3', 'B', 'c'}));
    // This read may wait, and that is what brings the remaining script key in.
    ASSERT_EQ(terminal_next_key(&k, true, true), 0);
    EXPECT_EQ(k, 'd');
}

TEST_F(DisplayTest, KeysAndTriggerForms) {
    // A script for the headless keyboard and the exact bytes it must leave in the window's queue.
    struct key_case {
        const char* script;
        std::vector<uint8_t> bytes;
    };
    // A trigger is byte 31, then the modifier letters, 'x' and the scan code as two upper-case hex
    // digits. Alt+F1 has scan 68h, giving 31 'A' 'x' '6' '8'. The 'C' that ends the keypad 5 row
    // is a hex digit of 4Ch, not the Ctrl letter, which would stand before the 'x'.
    const key_case cases[] = {
        {"a", {'a'}},
        {"\\r", {13}},
        {"{F11}", {31, 'x', '8', '5'}},                 // above 3Ah: hex digits of the scan
        {"{C-S-F5}", {31, 'C', 'S', 'x', '6', '2'}},    // Ctrl, then Shift; no carriage return
        {"{C-Left}", {31, 'C', 'x', '7', '3'}},
        {"{A-F1}", {31, 'A', 'x', '6', '8'}},
        {"{S-KP8}", {31, 'S', 'x', '4', '8'}},          // a keypad digit still gives its trigger
        {"{KP5}", {31, 'x', '4', 'C'}},
        {"{Up}", {31, 'x', '4', '8'}},                  // gray keys carry E0h, not scan E0h
        {"{C-2}", {}},                                  // scan 03h with character 0: nothing
        {"{KPEnter}", {13}},                            // scan E0h pushes its character
        {"{KP/}", {'/'}},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.script);
        load_keys(c.script);
        // queued_keys empties both the script and the queue, so no byte of one case can show up in
        // the next.
        EXPECT_EQ(queued_keys(), c.bytes);
    }
}

TEST_F(DisplayTest, FullQueueDropsATriggerWhole) {
    term_window* t = terminal_windows[0];
    // The queue holds one key less than its size.
    int room = t->key_buffer_size - 1;
    // Fills the queue up to its last three free slots, one too few for the four bytes of a
    // function key.
    for (int i = 0; i < room - 3; i++) ASSERT_EQ(terminal_push_key('k'), 0);
    load_keys("{wait:0}{F12}{wait:0}z");  // 4 bytes do not fit in 3 slots; 'z' does
    // One poll takes one key. The first takes F12 and returns 0 although the trigger is dropped,
    // because a key was there; the second takes 'z'.
    EXPECT_EQ(handle_terminal_request(term_request::poll_events, 0), 0);
    EXPECT_EQ(handle_terminal_request(term_request::poll_events, 0), 0);
    std::vector<uint8_t> keys;
    uint8_t k;
    while (terminal_next_key(&k, false, true) == 0) keys.push_back(k);
    // The room - 3 filler keys plus 'z' make room - 2. A trigger stored in part would raise this
    // count or put a byte other than 'k' before the 'z'.
    ASSERT_EQ(keys.size(), static_cast<size_t>(room - 2));
    EXPECT_EQ(keys.back(), 'z');
    for (size_t i = 0; i + 1 < keys.size(); i++) ASSERT_EQ(keys[i], 'k') << i;
}

TEST_F(DisplayTest, RichColoursAreDrawnAsBasicColours) {
    color_table[20].basic_color = 4;
    color_table[21].basic_color = 0x0305;  // only the low byte counts
    color_table[22].basic_color = 0x0040;  // not a basic colour: White
    struct colour_case {
        uint8_t color;
        uint8_t attr;
    };
    // Colours 0 to 15 pass unchanged. Colour 20 uses its basic colour 4, and 21 has 0305h, whose
    // low byte gives 5. 22 has 40h, which is above 15, so it falls back to 1, as do the colours
    // that this test leaves alone.
    const colour_case cases[] = {{3, 3}, {15, 15}, {20, 4}, {21, 5}, {22, 1}, {40, 1}, {127, 1}, {200, 1}};
    // The column runs on through both loops: the eight cells on row 2 use columns 0 to 7, those on
    // row 3 columns 8 to 15. The checks below add the number of cases for row 3 for that reason.
    int col = 0;
    for (const colour_case& c : cases) terminal_put_char(col++, 2, c.color, '#');
    // The cell hook and the text hook both apply the rule.
    for (const colour_case& c : cases) {
        uint8_t ch = '@';
        // Calls the hook directly, past the terminal's own record of what is on the screen. This
        // is why row 3 is presented by a request of its own below.
        terminal_windows[0]->on_text(col++, 3, 1, c.color, &ch);
    }
    terminal_refresh();
    handle_terminal_request(term_request::present_row, 3);
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(int(cases[i].color));
        EXPECT_EQ(machine_cell_attr(2, static_cast<int>(i)), cases[i].attr);
        EXPECT_EQ(machine_cell_attr(3, static_cast<int>(std::size(cases) + i)), cases[i].attr);
    }
}

TEST_F(DisplayTest, HighCharactersUseTheScreenCodes) {
    EXPECT_EQ(map_high_char(0xA2), 0x87);  // cent
    EXPECT_EQ(map_high_char(0xF8), 0xED);  // o with stroke
    EXPECT_EQ(map_high_char(0xE9), 0x82);  // e acute, as code page 437 has it
    EXPECT_EQ(map_high_char(0xC0), 'A');
    EXPECT_EQ(map_high_char(0xA4), 0xA4);  // no entry: unchanged
    EXPECT_EQ(map_high_char('a'), 'a');

    // Every entry is the same letter on the screen, or that letter without
    // its accent, except the few look-alike glyphs the game chose.
    const std::string lookalikes = "\xA2\xA3\xA5\xA7\xC8\xCC\xCD\xCE\xCF\xF8";
    int same = 0, plain = 0;
    // The two tables start at character 128, so character E9h is entry 69h.
    for (int c = 128; c < 256; c++) {
        uint8_t code = screen_picture_table[c - 128];
        if (code == 0 || lookalikes.find(static_cast<char>(c)) != std::string::npos) continue;
        // The character codes here are Latin-1, whose values equal their Unicode code points, so
        // the two can be compared directly. E9h maps to 82h, which is U+00E9 in code page 437, and
        // counts as the same letter. C0h maps to 'A' and goes to the other branch, where it must
        // agree with the ASCII fallback.
        if (cp437_to_unicode(code) == static_cast<char32_t>(c)) {
            same++;
        } else {
            ASSERT_LT(code, 128) << c;
            EXPECT_EQ(code, ascii_fallback_table[c - 128]) << c;
            plain++;
        }
    }
    // The fixed totals catch an entry that goes missing: a zero entry is skipped by the loop and
    // would otherwise pass unnoticed.
    EXPECT_EQ(same, 33);
    EXPECT_EQ(plain, 23);

    // Sends the mapping through the whole drawing path: two characters with a screen code and one
    // without, which must arrive unchanged.
    terminal_put_text(0, 5, -1, 1, "\xA2\xA7\xA4");
    terminal_refresh();
    EXPECT_EQ(machine_cell_char(5, 0), 0x87);
    EXPECT_EQ(machine_cell_char(5, 1), 0x15);
    EXPECT_EQ(machine_cell_char(5, 2), 0xA4);
}

TEST_F(DisplayTest, DelaysAreTakenInChunks) {
    // A delay in milliseconds and the machine waits it must turn into, in microseconds. One wait
    // covers at most 4000 ms, so 9000 ms becomes 4000 + 4000 + 1000, while zero and negative
    // delays give no wait at all.
    struct delay_case {
        int ms;
        std::vector<uint32_t> waits;
    };
    const delay_case cases[] = {
        {0, {}},
        {-50, {}},
        {1, {1000}},
        {4000, {4000000}},
        {9000, {4000000, 4000000, 1000000}},
    };
    for (const delay_case& c : cases) {
        SCOPED_TRACE(c.ms);
        machine_reset_counters();
        uint64_t before = headless_clock_microseconds();
        EXPECT_EQ(handle_terminal_request(term_request::delay, c.ms), 0);
        const std::vector<uint32_t>& log = machine_wait_log();
        ASSERT_GE(log.size(), c.waits.size());
        // Only the end of the log is compared, so waits logged by earlier cases do not matter. The
        // counter check on the next line rules out extra waits in this case.
        EXPECT_EQ(std::vector<uint32_t>(log.end() - static_cast<long>(c.waits.size()), log.end()), c.waits);
        EXPECT_EQ(machine_counters().waits, c.waits.size());
        // The headless clock moves by the length of the waits, so the chunks must add up to the
        // delay exactly, with nothing lost at the split.
        EXPECT_EQ(headless_clock_microseconds() - before, c.ms > 0 ? static_cast<uint64_t>(c.ms) * 1000 : 0);
    }

    // term_delay goes through the same request.
    machine_reset_counters();
    term_delay(0);
    EXPECT_EQ(machine_counters().waits, 0u);
    term_delay(250);
    EXPECT_EQ(machine_counters().waits, 1u);
}

TEST_F(DisplayTest, FailingWaitFallsBackToTheTickCounter) {
    headless_set_wait_fails(true);
    uint64_t before = headless_clock_microseconds();
    EXPECT_EQ(handle_terminal_request(term_request::delay, 1000), 0);
    uint64_t waited = headless_clock_microseconds() - before;
    // The three counters show the path taken: the wait was tried and failed, the tick count was
    // then read more than once, and time slices were given up while it ran.
    const machine_counter_record& c = machine_counters();
    EXPECT_GE(c.wait_failures, 1u);
    EXPECT_GT(c.tick_reads, 1u);
    EXPECT_GT(c.time_slices, 0u);
    // 18 ticks are 989 ms; the wait ends when the count passes them.
    EXPECT_GE(waited, 989000u);
    // A tick is about 55 ms, so this leaves room for about two ticks beyond the 18: the first one
    // may be partly over when the wait starts, and the count has to pass the target.
    EXPECT_LE(waited, 1100000u);
    // TearDown does not touch this switch, so the test turns it off itself.
    headless_set_wait_fails(false);
}

TEST_F(DisplayTest, SwitchingBetween50And25Rows) {
    ASSERT_EQ(screen_line_hook, set_screen_lines);
    EXPECT_EQ(machine_screen_rows(), 50);
    terminal_put_text(0, 2, -1, 1, "kept");
    terminal_put_text(0, 40, -1, 1, "below 25");
    terminal_refresh();

    // Another window is current; it is current again afterwards.
    term_window other;
    terminal_create(&other, 10, 10, 16);
    terminal_activate(&other);

    machine_reset_counters();
    // The hook's argument picks the mode: 0 for 25 rows, 1 for 50. It has to resize window 0 even
    // though another window is current.
    EXPECT_EQ(screen_line_hook(0), 0);
    EXPECT_EQ(current_terminal, &other);
    EXPECT_EQ(terminal_windows[0]->width, 80);
    EXPECT_EQ(terminal_windows[0]->height, 25);
    EXPECT_EQ(machine_screen_rows(), 25);
    EXPECT_EQ(machine_counters().font_loads, 1u);
    EXPECT_EQ(machine_row_text(2), "kept");  // redrawn
    // With 25 rows the last row is 24. A copy of row 25 would write below the visible screen.
    EXPECT_EQ(machine_counters().row_copies_by_row[24], 1u);
    EXPECT_EQ(machine_counters().row_copies_by_row[25], 0u);

    EXPECT_EQ(screen_line_hook(1), 0);
    EXPECT_EQ(current_terminal, &other);
    EXPECT_EQ(terminal_windows[0]->height, 50);
    EXPECT_EQ(machine_screen_rows(), 50);
    EXPECT_EQ(machine_row_text(2), "kept");
    EXPECT_EQ(machine_counters().font_loads, 2u);

    // The window lives on this function's stack, so it must be destroyed and window 0 made current
    // again before the test returns. Otherwise current_terminal would point to a dead object.
    terminal_destroy(&other);
    terminal_activate(terminal_windows[0]);
}

TEST_F(DisplayTest, PaletteIsProgrammedOnlyWhenItChanged) {
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(dac_palette[i], pack_dac_color(color_table[i].red, color_table[i].green, color_table[i].blue));
    // A colour byte loses its two low bits to fit the DAC's 0 to 63: 255 becomes 63, 128 becomes
    // 32 and 7 becomes 1. Red is in the low byte, green in the next and blue in the third.
    EXPECT_EQ(pack_dac_color(255, 128, 7), 63u | 32u << 8 | 1u << 16);

    // The table still matches dac_palette, so the request succeeds without touching a port.
    EXPECT_EQ(handle_terminal_request(term_request::palette_changed, 0), 0);
    EXPECT_EQ(machine_counters().port_writes, 0u);
    EXPECT_EQ(machine_counters().port_reads, 0u);

    color_table[4].red = 100;
    color_table[4].blue = 203;
    EXPECT_EQ(handle_terminal_request(term_request::palette_changed, 0), 0);
    const machine_counter_record& c = machine_counters();
    EXPECT_EQ(c.port_reads, 1u);
    // 16 pairs of index and value for the attribute registers, one write of 20h, one start index
    // for the DAC, and 16 colours of three bytes: 82 in all. Changing a single colour still sends
    // the full set.
    EXPECT_EQ(c.port_writes, 32u + 1u + 1u + 48u);
    EXPECT_EQ(c.bytes_written, 0u);  // nothing on standard output
    EXPECT_EQ(dac_palette[4], pack_dac_color(100, 0, 203));

    const std::vector<port_write_record>& all = machine_port_log();
    ASSERT_GE(all.size(), 82u);
    // The last 82 entries are copied out, so earlier port writes in the log do not shift the
    // indexes used below.
    const std::vector<port_write_record> log(all.end() - 82, all.end());
    EXPECT_EQ(log[2].port, 0x3C0);
    EXPECT_EQ(log[2].value, 1);  // index 1, then value 1
    // Follows the 16 pairs, which fill entries 0 to 31. On VGA hardware this bit gives the palette
    // back to the display; without it the screen stays blank.
    EXPECT_EQ(log[32].value, 0x20);
    EXPECT_EQ(log[33].port, 0x3C8);
    EXPECT_EQ(log[33].value, 0);
    // The colour bytes start at entry 34, three to a colour, so colour 4 starts at entry 46. Its
    // 100, 0, 203 become 25, 0, 50 after the division by four.
    const port_write_record* red = &log[34 + 4 * 3];
    EXPECT_EQ(red[0].port, 0x3C9);
    EXPECT_EQ(red[0].value, 25);
    EXPECT_EQ(red[1].value, 0);
    EXPECT_EQ(red[2].value, 50);

    // The same table again: no second programming.
    machine_reset_counters();
    handle_terminal_request(term_request::palette_changed, 0);
    EXPECT_EQ(machine_counters().port_writes, 0u);
}

// The quit hooks are plain function pointers and cannot carry state, so what they record is kept
// at file level. The tests that use them clear it first.
static std::string drawn_message;
static int waited_keys = 0;
static int record_message(const char* msg) {
    drawn_message = msg;
    return 3;  // as if the message took three rows
}
static void record_wait() { waited_keys++; }
// The key wait ends the program again (as a lost terminal does).
static void quit_again() {
    waited_keys++;
    // Enters the quit hook while its first call is still waiting for a key.
    display_quit_hook("input lost");
}

TEST_F(DisplayTest, QuitHookShowsTheMessageAndWaits) {
    ASSERT_EQ(quit_hook, display_quit_hook);
    // The quit hook waits for a key, so the script must hold one before the hook is called.
    load_keys("x");
    terminal_put_text(0, 0, -1, 1, "an old message that is longer");
    terminal_refresh();
    display_quit_hook("Out of Memory!");
    // The old text on this row is longer than the message, so an exact match proves that its tail
    // was blanked.
    EXPECT_EQ(machine_row_text(0), "Out of Memory!");
    // The wait has its prompt on a row of its own.
    EXPECT_EQ(machine_row_text(1), "");
    EXPECT_EQ(machine_row_text(2), "[Press any key to exit.]");
    // One read took the one scripted key: the program waits for a single key and asks for no
    // second one.
    EXPECT_EQ(machine_counters().key_reads, 1u);
    EXPECT_EQ(headless_script_left(), 0u);

    // After quitting nothing more reaches the machine.
    machine_reset_counters();
    terminal_put_text(0, 1, -1, 1, "late");
    terminal_refresh();
    EXPECT_EQ(machine_counters().row_copies, 0u);
}

TEST_F(DisplayTest, QuitHookUsesKeyInputWhenItIsThere) {
    drawn_message.clear();
    waited_keys = 0;
    quit_message_drawer = record_message;
    quit_key_waiter = record_wait;
    display_quit_hook("interrupt");
    EXPECT_EQ(drawn_message, "interrupt");
    // The prompt goes one blank row below the message. The recorder reports three rows, 0 to 2, so
    // row 3 stays empty and the prompt is on row 4; a message of one row puts it on row 2.
    EXPECT_EQ(machine_row_text(4), "[Press any key to exit.]");
    EXPECT_EQ(waited_keys, 1);
    // The installed waiter replaces the direct keyboard read. Doing both would ask the player for
    // two keys.
    EXPECT_EQ(machine_counters().key_reads, 0u);
}

TEST_F(DisplayTest, QuitHookEnteredAgainOnlyRestores) {
    drawn_message.clear();
    waited_keys = 0;
    quit_message_drawer = record_message;
    quit_key_waiter = quit_again;
    display_quit_hook("first");
    // The inner call with "input lost" must neither draw nor wait. If it drew, the text here would
    // differ; if it waited, quit_again would run again and the calls would nest without end.
    EXPECT_EQ(drawn_message, "first");
    EXPECT_EQ(waited_keys, 1);
}

TEST_F(DisplayTest, QuitHookWithoutMessageOrWindowDrawsNothing) {
    display_quit_hook(nullptr);
    EXPECT_EQ(machine_counters().row_copies, 0u);
    EXPECT_EQ(machine_counters().key_reads, 0u);

    // Covers a quit while no window exists. TearDown closes the display once more after this, so
    // closing it twice has to work.
    close_dos_display();
    EXPECT_EQ(terminal_windows[0], nullptr);
    EXPECT_EQ(screen_line_hook, nullptr);
    machine_reset_counters();
    display_quit_hook("too early");
    EXPECT_EQ(machine_counters().row_copies, 0u);
    EXPECT_EQ(machine_counters().key_reads, 0u);
}

// Reads only the static table, so it needs neither the fixture nor an open display.
TEST(DisplayModuleTable, OneIbmRow) {
    ASSERT_EQ(display_module_table.size(), 1u);
    EXPECT_STREQ(display_module_table[0].name, "ibm");
    EXPECT_STREQ(display_module_table[0].help, "IBM Visual Display Support");
    EXPECT_EQ(display_module_table[0].init, init_dos_display);
}

TEST_F(DisplayTest, StartUpInAWindowedHostAsksForTheForeground) {
    headless_set_env("windir", "C:\\WINDOWS");
    machine_reset_counters();
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // SetUp has already opened the display, so this runs the start-up a second time, now with the
    // variable set, and must end with the same 50 rows.
    ASSERT_EQ(init_dos_display(1, argv), 0);
    EXPECT_EQ(machine_counters().window_to_front, 1u);
    EXPECT_EQ(machine_screen_rows(), 50);
    EXPECT_EQ(terminal_windows[0]->height, 50);
    headless_unset_env("windir");
}

// Requests are stored as code * 1000 + value, so one number shows both: sound 5 under code 8 is
// 8005, music 7 under code 15 is 15007.
static std::vector<int> sound_requests;
static int record_sound_request(term_request code, int value) {
    // Other requests are passed on but not recorded, so the expected lists stay free of them.
    if (code == term_request::play_sound || code == term_request::play_music)
        sound_requests.push_back(static_cast<int>(code) * 1000 + value);
    return real_request(code, value);
}

TEST_F(DisplayTest, SoundAndMusicFollowTheSoundMode) {
    real_request = terminal_windows[0]->on_request;
    terminal_windows[0]->on_request = record_sound_request;
    struct mode_case {
        int32_t mode;
        std::vector<int> sent;
    };
    // Mode 0 sends nothing, modes 1 and 4 send sounds but no music, and modes 2 and 3 send both.
    // The same two calls are made in each mode, so only the mode decides what gets through.
    const mode_case cases[] = {
        {0, {}},
        {1, {8005}},
        {2, {8005, 15007}},
        {3, {8005, 15007}},
        {4, {8005}},
    };
    for (const mode_case& c : cases) {
        sound_requests.clear();
        sound_mode = c.mode;
        play_sound(5);
        play_music(7);
        EXPECT_EQ(sound_requests, c.sent) << c.mode;
    }
    // The mode is a global that TearDown does not reset, so later tests would otherwise run with
    // mode 4.
    sound_mode = 0;
}
