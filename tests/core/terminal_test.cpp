/*
 * Drives the terminal layer through a fake display. The drawing and request hooks write their
 * calls as text to one shared log, so a test draws, refreshes and compares the log with the exact
 * calls expected, in order. Drawing changes a stored grid and marks what changed; a refresh sends
 * the cells that differ from what was last shown. A window is created, given its hooks and then
 * activated, and the log is usually emptied before the step under test. Further tests cover the
 * key queue, the cursor, saved screens and resizing.
 */
#include "core/terminal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Every hook call of the fake display, as text.
std::vector<std::string> calls;
std::deque<uint8_t> keys_at_display;  // what request 1 hands over
int poll_result_when_idle = 1;        // what request 1 answers with nothing to give
int init_count = 0;
int shutdown_count = 0;

std::string join(std::initializer_list<int> v) {
    std::string s;
    for (int x : v) s += " " + std::to_string(x);
    return s;
}

// Logs the request first. For poll_events it passes on one key at a time and returns 0; with no
// key left it gives the idle answer that the test has chosen.
int fake_request(term_request code, int value) {
    const int c = static_cast<int>(code);
    calls.push_back("req" + join({c, value}));
    if (code == term_request::poll_events) {
        if (keys_at_display.empty()) return poll_result_when_idle;
        terminal_push_key(keys_at_display.front());
        keys_at_display.pop_front();
    }
    return 0;
}
int fake_cursor(int col, int row) {
    calls.push_back("cursor" + join({col, row}));
    return 0;
}
int fake_erase(int col, int row, int n) {
    calls.push_back("erase" + join({col, row, n}));
    return 0;
}
int fake_text(int col, int row, int n, uint8_t color, const uint8_t* chars) {
    calls.push_back("text" + join({col, row, n, color}) + " " + std::string(reinterpret_cast<const char*>(chars), n));
    return 0;
}
// Writes a cell as colour:character, with /colour:character added when there is a tile under it,
// for example "1:c/5:.".
int fake_cells(int col, int row, int n, const uint8_t* colors, const uint8_t* chars, const uint8_t* tile_colors,
               const uint8_t* tile_chars) {
    std::string s = "cells" + join({col, row, n}) + " ";
    for (int i = 0; i < n; ++i) {
        s += std::to_string(colors[i]) + ":" + static_cast<char>(chars[i]);
        if (tile_colors[i] || tile_chars[i]) s += "/" + std::to_string(tile_colors[i]) + ":" + static_cast<char>(tile_chars[i]);
        if (i + 1 < n) s += ",";
    }
    calls.push_back(s);
    return 0;
}
// The odd result 7 lets a test see that terminal_refresh passes on what this hook returns.
int fake_refresh_done(int erased) {
    calls.push_back("done" + join({erased}));
    return 7;
}
int fake_user(int n) { return n * 2; }
void fake_init(term_window*) { ++init_count; }
void fake_shutdown(term_window*) { ++shutdown_count; }

// The refresh-done, user and translate hooks stay unset, so a test that wants one sets it. These
// hooks must be in place before terminal_activate, which runs on_init and sends the first request.
void install_hooks(term_window* t) {
    t->on_init = fake_init;
    t->on_shutdown = fake_shutdown;
    t->on_request = fake_request;
    t->on_cursor = fake_cursor;
    t->on_erase = fake_erase;
    t->on_text = fake_text;
    t->on_cells = fake_cells;
}

// The calls that start with one of the given words.
std::vector<std::string> only(std::initializer_list<const char*> words) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        for (const char* w : words)
            if (c.compare(0, std::strlen(w), w) == 0 && c.size() > std::strlen(w) && c[std::strlen(w)] == ' ') {
                out.push_back(c);
                break;
            }
    return out;
}

using calls_list = std::vector<std::string>;

// Both windows start zeroed, so TearDown can destroy them even when a test never created them.
class TerminalTest : public ::testing::Test {
protected:
    term_window win{};
    term_window other{};

    void SetUp() override {
        calls.clear();
        keys_at_display.clear();
        poll_result_when_idle = 1;
        init_count = shutdown_count = 0;
        current_terminal = nullptr;
    }
    void TearDown() override {
        terminal_destroy(&win);
        terminal_destroy(&other);
        current_terminal = nullptr;
    }
    // A window with the fake hooks, cleared, refreshed once and the log emptied.
    void open(int w, int h, int key_slots = 16) {
        ASSERT_EQ(terminal_create(&win, w, h, key_slots), 0);
        install_hooks(&win);
        ASSERT_EQ(terminal_activate(&win), 0);
        // Clearing asks for a full erase and the refresh uses it up, so later refreshes in the
        // test send only what has changed.
        terminal_clear();
        terminal_refresh();
        calls.clear();
    }
    std::string row_text(int y) {
        std::string s;
        for (int x = 0; x < win.width; ++x) {
            uint8_t a, c;
            terminal_read_cell(x, y, &a, &c);
            s += static_cast<char>(c);
        }
        return s;
    }
};

// ---------------------------------------------------------------------------
// Windows

TEST_F(TerminalTest, CreateActivateAndDestroyRunTheHooksOnce) {
    ASSERT_EQ(terminal_create(&win, 300, 20, 8), 0);
    EXPECT_EQ(win.width, 255);  // clamped
    EXPECT_EQ(win.height, 20);
    EXPECT_TRUE(win.erase_pending);
    EXPECT_EQ(win.blank_char, ' ');
    install_hooks(&win);
    EXPECT_EQ(terminal_activate(nullptr), 1);
    EXPECT_EQ(terminal_activate(&win), 0);
    EXPECT_EQ(terminal_activate(&win), 1);  // already current
    EXPECT_EQ(init_count, 1);
    EXPECT_EQ(calls, (calls_list{"req 12 1"}));

    // Switching windows tells the old one it is left; coming back does not init again.
    ASSERT_EQ(terminal_create(&other, 10, 5, 8), 0);
    install_hooks(&other);
    calls.clear();
    EXPECT_EQ(terminal_activate(&other), 0);
    // The window being left gets request 12 with 0 before the new one gets it with 1.
    EXPECT_EQ(calls, (calls_list{"req 12 0", "req 12 1"}));
    EXPECT_EQ(terminal_activate(&win), 0);
    EXPECT_EQ(init_count, 2);
    EXPECT_EQ(current_terminal, &win);

    EXPECT_EQ(terminal_destroy(&win), 0);
    EXPECT_EQ(shutdown_count, 1);
    EXPECT_FALSE(win.active);
    EXPECT_EQ(current_terminal, nullptr);
    // With no window nothing draws and nothing crashes.
    EXPECT_EQ(terminal_put_text(0, 0, -1, 1, "x"), -1);
    EXPECT_EQ(terminal_refresh(), 1);
    EXPECT_EQ(terminal_push_key('a'), -1);
}

TEST_F(TerminalTest, RequestsAndUserHookWithoutHooksReturnMinusOne) {
    ASSERT_EQ(terminal_create(&win, 10, 5, 8), 0);
    terminal_activate(&win);
    EXPECT_EQ(terminal_send_request(term_request::bell, 0), -1);
    EXPECT_EQ(terminal_user_hook(3), -1);
    win.on_user = fake_user;
    win.on_request = fake_request;
    EXPECT_EQ(terminal_user_hook(3), 6);
    EXPECT_EQ(terminal_send_request(term_request::delay, 40), 0);
    EXPECT_EQ(calls, (calls_list{"req 13 40"}));
}

// A larger number means a window lies higher. Window 0 has depth 8 and window 1 has 9, so the
// first call swaps them and the second finds nothing to do. Index 10 is outside the ten entries.
TEST_F(TerminalTest, RaiseOverSwapsDepthsOnlyWhenBelow) {
    const uint8_t start[TERMINAL_WINDOW_COUNT] = {8, 9, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(std::memcmp(term_stack_order, start, sizeof start), 0);
    EXPECT_EQ(terminal_raise_over(0, 1), 0);
    EXPECT_EQ(term_stack_order[0], 9);
    EXPECT_EQ(term_stack_order[1], 8);
    EXPECT_EQ(terminal_raise_over(0, 1), 0);  // already above
    EXPECT_EQ(term_stack_order[0], 9);
    EXPECT_EQ(terminal_raise_over(0, 10), -1);
    // The order is global and the fixture doesn't reset it, so it is put back by hand.
    std::memcpy(term_stack_order, start, sizeof start);
}

// ---------------------------------------------------------------------------
// Refresh

TEST_F(TerminalTest, RefreshWithNothingChangedMakesNoHookCall) {
    open(10, 4);
    EXPECT_EQ(terminal_refresh(), 1);
    EXPECT_TRUE(calls.empty());
    win.on_refresh_done = fake_refresh_done;
    EXPECT_EQ(terminal_refresh(), 7);
    EXPECT_EQ(calls, (calls_list{"done 0"}));
}

TEST_F(TerminalTest, SameTextTwiceMarksNothingTheSecondTime) {
    open(10, 4);
    terminal_put_text(2, 1, -1, 3, "abc");
    terminal_refresh();
    calls.clear();
    terminal_put_text(2, 1, -1, 3, "abc");
    // A first row above the last row is how an empty range of changes is stored.
    EXPECT_GT(win.dirty_row_first, win.dirty_row_last);
    EXPECT_EQ(terminal_refresh(), 1);
    EXPECT_TRUE(calls.empty());
    // Moving the cursor alone costs only the cursor handling.
    terminal_move_cursor(0, 0);
    EXPECT_EQ(terminal_refresh(), 0);
    EXPECT_EQ(calls, (calls_list{"req 4 0", "req 14 0", "cursor 0 0", "req 6 0"}));
}

TEST_F(TerminalTest, FirstRefreshAfterClearErasesThenSendsEveryNonBlankCell) {
    ASSERT_EQ(terminal_create(&win, 6, 3, 8), 0);
    install_hooks(&win);
    win.on_refresh_done = fake_refresh_done;
    terminal_activate(&win);
    terminal_clear();
    terminal_put_text(1, 1, -1, 2, "hi");
    calls.clear();
    EXPECT_EQ(terminal_refresh(), 7);
    // After an erase all three rows get request 5, but blank cells aren't sent, so only row 1 has
    // text. The last request 6 and the done hook get 1 here, where a refresh without an erase
    // gives them 0.
    EXPECT_EQ(calls, (calls_list{"req 3 0", "req 4 0", "req 14 0", "req 5 0", "text 1 1 2 2 hi", "req 5 1",
                                 "req 5 2", "cursor 3 1", "req 6 1", "done 1"}));
}

TEST_F(TerminalTest, OnlyChangedRowsAndRunsAreSent) {
    open(12, 5);
    terminal_put_text(3, 1, -1, 2, "abc");
    terminal_draw_cell(10, 3, 4, 'Z');
    terminal_refresh();
    EXPECT_EQ(only({"text", "erase", "cells"}), (calls_list{"text 3 1 3 2 abc", "text 10 3 1 4 Z"}));
    EXPECT_EQ(only({"req"}), (calls_list{"req 4 0", "req 14 0", "req 5 1", "req 5 3", "req 6 0"}));

    // Overwriting the middle of a run sends only what differs, split by colour.
    calls.clear();
    // Columns 3 and 4 already show a and b, so only x at 2 and yz from 5 go out. Q follows
    // directly at 7 but has another colour, which needs a call of its own.
    terminal_put_text(2, 1, -1, 2, "xabyz");
    terminal_put_text(7, 1, -1, 5, "Q");
    terminal_erase(10, 3, 1);
    terminal_refresh();
    EXPECT_EQ(only({"text", "erase", "cells"}),
              (calls_list{"text 2 1 1 2 x", "text 5 1 2 2 yz", "text 7 1 1 5 Q", "erase 10 3 1"}));
}

TEST_F(TerminalTest, DefaultWayRunsByColourAndBlankRuns) {
    struct row_case {
        const char* name;
        uint8_t blanks_via_text;
        calls_list expected;
    };
    // Cells of colour 0 count as blank even though they hold dots here, so they are erased by
    // default. With blanks_via_text_hook set they go out as text with colour 0.
    const row_case cases[] = {
        {"blanks erased", 0, {"text 0 0 2 1 ab", "erase 2 0 2", "text 4 0 1 3 c"}},
        {"blanks as text", 1, {"text 0 0 2 1 ab", "text 2 0 2 0 ..", "text 4 0 1 3 c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open(8, 2);
        win.blanks_via_text_hook = c.blanks_via_text;
        terminal_put_text(0, 0, -1, 1, "ab");
        terminal_put_text(2, 0, -1, 0, "..");
        terminal_put_text(4, 0, -1, 3, "c");
        terminal_refresh();
        EXPECT_EQ(only({"text", "erase", "cells"}), c.expected);
    }
}

TEST_F(TerminalTest, CellHookSendsRunsOfChangedCellsComparingAllPlanes) {
    open(10, 3);
    win.cells_via_cell_hook = 1;
    terminal_put_text(0, 0, -1, 1, "abcd");
    terminal_redraw();
    // After an erase every cell goes out once (the shown tiles were blanked).
    EXPECT_EQ(only({"cells"}).size(), 3u);
    EXPECT_EQ(only({"cells"})[0].substr(0, 20), "cells 0 0 10 1:a,1:b");
    calls.clear();
    // b unchanged; a recoloured; c gets a tile under it; the run at the end stays open to the edge.
    terminal_draw_cell(0, 0, 2, 'a');
    terminal_draw_cell(1, 0, 1, 'b');
    terminal_draw_picture(2, 0, 1, 'c', 5, '.');
    terminal_draw_cell(3, 0, 1, 'd');
    terminal_put_text(8, 0, -1, 6, "yz");
    terminal_refresh();
    // Unchanged b and d end the runs, so cells 0 and 2 go out alone. Cell 2 has the same colour
    // and character as before and is sent only because of its new tile.
    EXPECT_EQ(only({"text", "erase", "cells"}), (calls_list{"cells 0 0 1 2:a", "cells 2 0 1 1:c/5:.", "cells 8 0 2 6:y,6:z"}));

    // A tile of 0 keeps the one already there, so nothing is sent.
    calls.clear();
    terminal_draw_picture(2, 0, 1, 'c', 0, 0);
    EXPECT_EQ(terminal_refresh(), 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TerminalTest, HighBitCellsGoSinglyThroughTheCellHook) {
    open(10, 2);
    win.high_bit_via_cell_hook = 1;
    terminal_draw_cell(0, 0, 1, 'a');
    terminal_draw_cell(1, 0, 1, 'b');
    // 0x81 is logged as 129, and 0xC1 is a character with bit 7 set. This cell ends the text run
    // before it and goes out alone; cells 3 and 4 have the same colour but plain characters, so
    // they form one text run.
    terminal_draw_cell(2, 0, 0x81, 0xC1);
    terminal_draw_cell(3, 0, 0x81, 'c');  // only the colour has bit 7: text
    terminal_draw_cell(4, 0, 0x81, 'd');
    terminal_refresh();
    const auto sent = only({"text", "erase", "cells"});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "text 0 0 2 1 ab");
    EXPECT_EQ(sent[1].substr(0, 12), "cells 2 0 1 ");
    EXPECT_EQ(sent[2], "text 3 0 2 129 cd");
}

TEST_F(TerminalTest, EraseAndForceResendSendEverythingAgain) {
    open(6, 3);
    terminal_put_text(0, 0, -1, 2, "abc");
    terminal_put_text(0, 2, -1, 2, "de");
    terminal_refresh();

    calls.clear();
    terminal_redraw();
    EXPECT_EQ(only({"text", "erase", "cells"}), (calls_list{"text 0 0 3 2 abc", "text 0 2 2 2 de"}));
    EXPECT_EQ(calls.front(), "req 3 0");
    EXPECT_EQ(only({"req 5"}).size(), 3u);
    EXPECT_EQ(only({"req"}).size(), 7u);  // 3, 4, 14, three rows, 6

    calls.clear();
    // The text is the same as on the display, but the flag makes writing it count as a change. Row
    // 2 isn't written again, so it isn't sent.
    win.force_resend = 1;
    terminal_put_text(0, 0, -1, 2, "abc");
    terminal_refresh();
    EXPECT_EQ(only({"text", "erase", "cells"}), (calls_list{"text 0 0 3 2 abc"}));
    win.force_resend = 0;
}

TEST_F(TerminalTest, RedrawAndMarkRegion) {
    open(8, 4);
    terminal_put_text(0, 1, -1, 2, "abcdefgh");
    terminal_refresh();
    calls.clear();
    // The corners are inclusive and cut to the window: columns -5 to 2 become 0 to 2, and 6 to 100
    // below becomes 6 to 7. The redraw sends both marks, and the gap in columns 3 to 5 stays out.
    EXPECT_EQ(terminal_mark_region(-5, 1, 2, 1), 0);
    EXPECT_TRUE(calls.empty());  // marking does not refresh
    terminal_redraw_region(6, 1, 100, 1);
    EXPECT_EQ(only({"text", "erase", "cells"}), (calls_list{"text 0 1 3 2 abc", "text 6 1 2 2 gh"}));

    calls.clear();
    EXPECT_EQ(terminal_mark_region(0, 0, 8, 4), 0);
    // Marking the whole window turns into a full erase, which sends everything anyway, so later
    // marks have nothing to add.
    EXPECT_TRUE(win.erase_pending);
    win.dirty_row_first = win.height;  // a second mark while the erase waits does nothing
    win.dirty_row_last = 0;
    terminal_mark_region(0, 0, 3, 3);
    EXPECT_GT(win.dirty_row_first, win.dirty_row_last);
}

TEST_F(TerminalTest, KeepCornerFreeNeverSendsTheBottomRightCell) {
    open(6, 3);
    win.keep_corner_free = 1;
    // Column 5 of row 2 is the corner of this 6 by 3 window, so z is kept back. When the corner
    // alone changes, the row doesn't even get a request 5.
    terminal_put_text(3, 2, -1, 2, "xyz");
    terminal_refresh();
    EXPECT_EQ(only({"text", "erase", "cells"}), (calls_list{"text 3 2 2 2 xy"}));
    calls.clear();
    terminal_draw_cell(5, 2, 4, 'Q');
    terminal_refresh();
    EXPECT_TRUE(only({"text", "erase", "cells", "req 5"}).empty());
}

TEST_F(TerminalTest, HardwareCursorIsHiddenParkedOrShown) {
    open(10, 3);
    struct cursor_case {
        const char* name;
        bool visible;
        int col;  // -1: run the text off the right edge
        calls_list expected;
    };
    // The cases run on one window in turn. A usable, visible cursor is placed first and then
    // switched on by request 4 with 1; an invisible one is switched off first and still placed. In
    // the third case the text runs off the edge, so the cursor is unusable: it is hidden although
    // set visible, and parked in the last column, 9.
    const cursor_case cases[] = {
        {"usable visible", true, 4, {"req 14 0", "cursor 4 1", "req 4 1", "req 6 0"}},
        {"usable invisible", false, 6, {"req 4 0", "req 14 0", "cursor 6 1", "req 6 0"}},
        {"unusable parked", true, -1, {"req 4 0", "req 14 0", "text 8 1 2 1 lo", "req 5 1", "cursor 9 1", "req 6 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminal_set_cursor_visible(c.visible);
        if (c.col >= 0)
            terminal_move_cursor(c.col, 1);
        else
            terminal_put_text(8, 1, -1, 1, "long text");
        calls.clear();
        terminal_refresh();
        EXPECT_EQ(calls, c.expected);
    }
    // Only the cursor: no cells, request 6 with 0.
    terminal_set_cursor_visible(true);
    terminal_move_cursor(2, 2);
    calls.clear();
    EXPECT_EQ(terminal_refresh_cursor(), 0);
    EXPECT_EQ(calls, (calls_list{"cursor 2 2", "req 4 1", "req 6 0"}));
}

TEST_F(TerminalTest, SoftwareCursorRestoresTheCellUnderTheOldCursor) {
    open(10, 3);
    win.software_cursor = 1;
    terminal_put_text(0, 0, -1, 3, "ab");
    terminal_set_cursor_visible(true);
    terminal_move_cursor(1, 0);
    terminal_refresh();
    calls.clear();
    terminal_move_cursor(5, 2);
    terminal_refresh();
    // The cell with b hasn't changed, but the old cursor stood on it, so it is sent again before
    // the cursor moves. No request 4 is sent in this mode.
    EXPECT_EQ(calls, (calls_list{"text 1 0 1 3 b", "req 14 0", "cursor 5 2", "req 6 0"}));
    calls.clear();
    terminal_move_cursor(7, 2);  // over a blank of colour 0: erased
    terminal_refresh_cursor();
    EXPECT_EQ(calls, (calls_list{"erase 5 2 1", "cursor 7 2", "req 6 0"}));
}

TEST_F(TerminalTest, RefreshOfAnInactiveWindowDoesNothing) {
    ASSERT_EQ(terminal_create(&win, 5, 5, 8), 0);
    install_hooks(&win);
    // Set directly to skip terminal_activate, so the window's active flag stays off. Being current
    // isn't enough for a refresh to run.
    current_terminal = &win;  // current but never activated
    terminal_put_text(0, 0, -1, 1, "a");
    EXPECT_EQ(terminal_refresh(), 1);
    EXPECT_EQ(terminal_refresh_cursor(), 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TerminalTest, MissingDrawingHooksAreSkipped) {
    ASSERT_EQ(terminal_create(&win, 5, 2, 8), 0);
    terminal_activate(&win);
    terminal_put_text(0, 0, -1, 1, "abc");
    terminal_erase(0, 1, -1);
    EXPECT_EQ(terminal_refresh(), 0);
    EXPECT_GT(win.dirty_row_first, win.dirty_row_last);
}

// ---------------------------------------------------------------------------
// Output and the cursor

TEST_F(TerminalTest, TextStopsAtTheRightEdge) {
    open(10, 3);
    // Three columns are left, so three characters are written, and the result 3 tells that the
    // edge was reached; text that stays short of it gives 0. At the edge the cursor becomes
    // unusable: terminal_get_cursor returns 1, and adding text or a character fails with -1 until
    // the cursor is placed again.
    EXPECT_EQ(terminal_put_text(7, 0, -1, 1, "abcdefghij"), 3);
    EXPECT_EQ(row_text(0), "       abc");
    int x, y;
    EXPECT_EQ(terminal_get_cursor(&x, &y), 1);
    EXPECT_EQ(terminal_add_text(-1, 1, "z"), -1);
    EXPECT_EQ(terminal_add_char(1, 'z'), -1);
    EXPECT_EQ(terminal_put_text(0, 1, 4, 1, "abcdefghij"), 0);  // n bounds the count
    EXPECT_EQ(row_text(1), "abcd      ");
    EXPECT_EQ(terminal_get_cursor(&x, &y), 0);
    EXPECT_EQ(x, 4);
    // Six characters fill columns 4 to 9 exactly. Nothing was cut, but the cursor is past the edge
    // all the same, so even empty text is refused.
    EXPECT_EQ(terminal_put_text(4, 1, -1, 1, "efghij"), 6);  // exactly reaching the edge
    EXPECT_EQ(terminal_add_text(-1, 1, ""), -1);

    EXPECT_EQ(terminal_put_char(8, 2, 1, 'x'), 0);
    // A zero character is refused with -2 and leaves the cursor at column 9, where y then goes.
    // Filling that last column gives 1.
    EXPECT_EQ(terminal_add_char(1, 0), -2);
    EXPECT_EQ(terminal_add_char(1, 'y'), 1);
    EXPECT_EQ(terminal_add_char(1, 'w'), -1);
    EXPECT_EQ(row_text(2), "        xy");
    EXPECT_EQ(terminal_draw_cell(3, 2, 1, 0), -2);
    EXPECT_EQ(terminal_draw_cell(10, 2, 1, 'q'), -1);
    EXPECT_EQ(terminal_put_char(0, 3, 1, 'q'), -1);
}

TEST_F(TerminalTest, OffsetsApplyToPositionsAndLeaveTheReportedCursor) {
    open(20, 6);
    win.offset_col = 5;
    win.offset_row = 1;
    EXPECT_EQ(terminal_put_text(0, 0, -1, 1, "ab"), 0);
    uint8_t a, c;
    EXPECT_EQ(terminal_read_cell(1, 0, &a, &c), 0);
    EXPECT_EQ(c, 'b');
    // The stored position includes the offset: column 1 + 5 = 6, row 0 + 1 = 1. The cursor
    // reported below leaves it out again.
    EXPECT_EQ(win.written_grid->char_rows[1][6], 'b');
    int x, y;
    EXPECT_EQ(terminal_get_cursor(&x, &y), 0);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(terminal_move_cursor(15, 0), -1);  // 20 with the offset
    EXPECT_EQ(terminal_read_cell(0, 5, &a, &c), -1);

    bool v = true;
    EXPECT_EQ(terminal_set_cursor_visible(false), 1);
    EXPECT_EQ(terminal_set_cursor_visible(true), 0);
    EXPECT_EQ(terminal_get_cursor_visible(&v), 0);
    EXPECT_TRUE(v);
    int w, h;
    terminal_get_size(&w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 6);
}

TEST_F(TerminalTest, EraseBlanksToTheEdgeAndMarksOnlyChangedCells) {
    open(10, 2);
    terminal_put_text(2, 0, -1, 3, "abc");
    terminal_refresh();
    calls.clear();
    EXPECT_EQ(terminal_erase(3, 0, 50), 0);
    EXPECT_EQ(row_text(0), "  a       ");
    // Only b and c at columns 3 and 4 differ from a blank, so the marked range ends there although
    // the erase ran to the edge.
    EXPECT_EQ(win.dirty_col_first[0], 3);
    EXPECT_EQ(win.dirty_col_last[0], 4);
    EXPECT_EQ(terminal_erase(10, 0, 1), -1);
    terminal_put_text(0, 1, -1, 3, "xyz");
    EXPECT_EQ(terminal_erase(1, 1, -1), 0);
    EXPECT_EQ(row_text(1), "x         ");
    EXPECT_EQ(terminal_add_char(1, 'q'), 0);  // the cursor was left at the erase position
    EXPECT_EQ(row_text(1), "xq        ");
}

TEST_F(TerminalTest, TextIsTranslatedForTheDisplay) {
    open(10, 2);
    // Without a translate hook these accented Latin-1 letters become plain ones. The hook set
    // further down replaces that step.
    terminal_put_text(0, 0, -1, 1, "\xe9\xc5\xf0z");  // e-acute, A-ring, eth
    EXPECT_EQ(row_text(0).substr(0, 4), "eAoz");
    EXPECT_EQ(terminal_translate_char('q'), 'q');

    win.on_translate_char = [](uint8_t code) -> uint8_t { return code >= 128 ? '#' : code; };
    terminal_put_text(0, 1, -1, 1, "a\xe9");
    EXPECT_EQ(row_text(1).substr(0, 2), "a#");
    // Single cells are queued untranslated (map pictures are screen codes already).
    terminal_draw_cell(5, 1, 1, 0xe9);
    uint8_t a, c;
    terminal_read_cell(5, 1, &a, &c);
    EXPECT_EQ(c, 0xe9);
}

// ---------------------------------------------------------------------------
// Key queue

TEST_F(TerminalTest, KeyQueueWrapsAndRefusesKeysWhenFull) {
    // One slot of the four stays free, so that a full queue can be told from an empty one. Three
    // keys a round move the positions on by three slots, so the next round starts at another slot.
    open(5, 2, 4);  // three keys fit
    uint8_t k;
    for (int round = 0; round < 3; ++round) {  // the positions wrap several times
        SCOPED_TRACE(round);
        EXPECT_EQ(terminal_push_key('a'), 0);
        EXPECT_EQ(terminal_push_key('b'), 0);
        EXPECT_EQ(terminal_push_key('c'), 0);
        EXPECT_EQ(terminal_push_key('d'), 1);     // refused, the rest kept
        EXPECT_EQ(terminal_unread_key('x'), 1);   // refused too
        for (char want : {'a', 'b', 'c'}) {
            ASSERT_EQ(terminal_next_key(&k, false, true), 0);
            EXPECT_EQ(k, want);
        }
        EXPECT_EQ(terminal_next_key(&k, false, true), 1);
        EXPECT_EQ(k, 0);
    }
}

TEST_F(TerminalTest, UnreadKeysComeBackFirstInReverseOrder) {
    open(5, 2, 8);
    uint8_t k;
    // A key of 0 is refused, because 0 is what terminal_next_key stores when there is no key.
    EXPECT_EQ(terminal_unread_key(0), -1);
    terminal_push_key('q');
    // An unread key goes in front of the others, so 1, 2, 3 come out as 3, 2, 1, ahead of the q
    // that was already waiting.
    for (uint8_t u : {'1', '2', '3'}) EXPECT_EQ(terminal_unread_key(u), 0);
    std::string got;
    while (terminal_next_key(&k, false, true) == 0) got += static_cast<char>(k);
    EXPECT_EQ(got, "321q");

    // Without take the same key comes again.
    terminal_push_key('z');
    ASSERT_EQ(terminal_next_key(&k, false, false), 0);
    ASSERT_EQ(terminal_next_key(&k, false, false), 0);
    EXPECT_EQ(k, 'z');
    ASSERT_EQ(terminal_next_key(&k, false, true), 0);
    EXPECT_EQ(terminal_next_key(&k, false, true), 1);
}

TEST_F(TerminalTest, EventRecordsAreReadAsOneKey) {
    open(5, 2, 8);
    uint8_t k;
    // Five bytes starting at slot 5: the record wraps round the ring.
    win.key_read = win.key_write = 5;
    for (uint8_t b : {255, 2, 30, 40, 1}) terminal_push_key(b);
    terminal_push_key('n');
    ASSERT_EQ(terminal_next_key(&k, false, true), 0);
    EXPECT_EQ(k, 255);
    EXPECT_EQ(key_event_record.kind, 2);
    EXPECT_EQ(key_event_record.column, 30);
    EXPECT_EQ(key_event_record.row, 40);
    EXPECT_EQ(key_event_record.button, 1);
    ASSERT_EQ(terminal_next_key(&k, false, true), 0);
    EXPECT_EQ(k, 'n');

    // An incomplete record is dropped with what follows it, and only real bytes are kept.
    terminal_push_key(255);
    terminal_push_key(9);
    ASSERT_EQ(terminal_next_key(&k, false, true), 0);
    EXPECT_EQ(k, 255);
    EXPECT_EQ(key_event_record.kind, 9);
    // Only one byte followed the 255, so the missing column reads as 0.
    EXPECT_EQ(key_event_record.column, 0);
    EXPECT_EQ(terminal_next_key(&k, false, true), 1);
}

TEST_F(TerminalTest, NextKeyPollsTheDisplay) {
    open(5, 2, 8);
    uint8_t k;
    keys_at_display = {'a', 'b'};
    ASSERT_EQ(terminal_next_key(&k, false, true), 0);
    EXPECT_EQ(k, 'a');
    // One call takes just a; b stays at the display until the next. The value of request 1 repeats
    // the wait argument, 0 here and 1 below. With no_event_poll set, request 9 is left out.
    EXPECT_EQ(calls, (calls_list{"req 9 0", "req 1 0"}));

    calls.clear();
    win.no_event_poll = 1;
    poll_result_when_idle = 0;  // a display that polls without giving anything yet
    ASSERT_EQ(terminal_next_key(&k, true, true), 0);
    EXPECT_EQ(k, 'b');
    EXPECT_EQ(calls, (calls_list{"req 1 1"}));

    // A display that cannot wait ends the wait rather than spinning.
    poll_result_when_idle = 1;
    // The display answers 1 and no key arrives, so the call returns instead of asking again; a
    // missing request hook ends the wait the same way.
    EXPECT_EQ(terminal_next_key(&k, true, true), 1);
    win.on_request = nullptr;
    EXPECT_EQ(terminal_next_key(&k, true, true), 1);
}

TEST_F(TerminalTest, FlushAsksTheDisplayThenEmptiesTheQueue) {
    open(5, 2, 8);
    terminal_push_key('a');
    terminal_push_key('b');
    EXPECT_EQ(terminal_flush_keys(), 0);
    EXPECT_EQ(calls, (calls_list{"req 2 0"}));
    EXPECT_EQ(win.key_read, 0);
    EXPECT_EQ(win.key_write, 0);
    uint8_t k;
    EXPECT_EQ(terminal_next_key(&k, false, true), 1);
}

// ---------------------------------------------------------------------------
// Screens and resizing

TEST_F(TerminalTest, SaveRestoreAndSwapScreens) {
    open(6, 3);
    terminal_put_text(0, 0, -1, 1, "one");
    EXPECT_EQ(terminal_restore_screen(), 1);  // nothing saved yet
    terminal_save_screen();
    EXPECT_TRUE(win.saved_valid);
    terminal_clear();
    terminal_put_text(0, 1, -1, 1, "two");
    terminal_refresh();
    calls.clear();

    EXPECT_EQ(terminal_restore_screen(), 0);
    // Restoring uses up the saved screen. It brings back the cursor as well, which stood at column
    // 3 after "one".
    EXPECT_FALSE(win.saved_valid);
    EXPECT_EQ(row_text(0), "one   ");
    EXPECT_EQ(row_text(1), "      ");
    int x, y;
    terminal_get_cursor(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    terminal_refresh();
    EXPECT_EQ(only({"text", "erase", "cells"}), (calls_list{"text 0 0 3 1 one", "erase 0 1 3"}));

    terminal_swap_screen();  // the fresh alternate grid is empty
    // The alternate grid starts with zero bytes and not with blanks, since nothing has cleared it.
    EXPECT_EQ(row_text(0), std::string(6, '\0'));
    terminal_put_text(0, 2, -1, 1, "alt");
    terminal_swap_screen();
    EXPECT_EQ(row_text(0), "one   ");
    terminal_swap_screen();
    EXPECT_EQ(row_text(2), std::string("alt") + std::string(3, '\0'));
    // A swap marks all rows, since any cell may differ between the two grids.
    EXPECT_EQ(win.dirty_row_first, 0);
    EXPECT_EQ(win.dirty_row_last, 2);
}

TEST_F(TerminalTest, ResizeKeepsTheOverlap) {
    open(6, 4);
    terminal_put_text(0, 0, -1, 1, "abcdef");
    terminal_put_text(0, 3, -1, 1, "xy");
    EXPECT_EQ(terminal_resize(6, 4), 1);
    // Width and height must lie between 1 and 255; a resize to the present size gives 1 instead of
    // an error.
    for (auto size : {std::pair{0, 4}, {6, 0}, {256, 4}, {6, 256}}) EXPECT_EQ(terminal_resize(size.first, size.second), -1);

    ASSERT_EQ(terminal_resize(4, 5), 0);
    EXPECT_EQ(win.width, 4);
    EXPECT_EQ(win.height, 5);
    EXPECT_TRUE(win.erase_pending);
    EXPECT_EQ(row_text(0), "abcd");
    EXPECT_EQ(row_text(3).substr(0, 2), "xy");
    int x, y;
    EXPECT_EQ(terminal_get_cursor(&x, &y), 0);  // column 2 of row 3 is still inside
    calls.clear();
    terminal_refresh();
    EXPECT_EQ(calls.front(), "req 3 0");
    EXPECT_EQ(only({"req 5"}).size(), 5u);

    win.fixed_size = 1;
    EXPECT_EQ(terminal_resize(8, 8), -1);
}

TEST_F(TerminalTest, ResizeMakesACursorOutsideUnusableAndKeepsSavedScreens) {
    open(10, 6);
    terminal_put_text(0, 5, -1, 1, "bottom");
    terminal_save_screen();
    terminal_move_cursor(8, 2);
    // The cursor at column 8 falls outside the new width of 5, so it becomes unusable.
    ASSERT_EQ(terminal_resize(5, 3), 0);
    int x, y;
    EXPECT_EQ(terminal_get_cursor(&x, &y), 1);
    EXPECT_EQ(terminal_add_text(-1, 1, "no"), -1);
    EXPECT_EQ(win.saved_width, 10);  // the saved grid keeps its larger size
    EXPECT_EQ(win.saved_height, 6);

    // Restoring into the smaller window: the overlap comes back and the saved
    // cursor (row 5) cannot be written at.
    EXPECT_EQ(terminal_restore_screen(), 0);
    EXPECT_EQ(terminal_get_cursor(&x, &y), 1);
    EXPECT_EQ(terminal_add_char(1, 'q'), -1);

    // Growing again brings the saved rows back with a fresh save.
    terminal_save_screen();
    ASSERT_EQ(terminal_resize(12, 7), 0);
    EXPECT_EQ(win.saved_width, 12);
    EXPECT_EQ(win.saved_height, 7);
    terminal_put_text(0, 6, -1, 1, "new");
    EXPECT_EQ(terminal_restore_screen(), 0);
    // Row 6 didn't exist when the screen was saved, so it comes back as zero bytes and "new" is
    // gone.
    EXPECT_EQ(row_text(6), std::string(12, '\0'));
}

}  // namespace
