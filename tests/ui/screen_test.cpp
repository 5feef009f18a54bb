// Saving the screen around views, the row modes, the offset stack and the
// flags of display_change, on the headless 50-row screen.

#include "ui/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/output_fixture.h"

namespace {

// Counts the runs of count_updates once a test installs it as process_pending_updates_hook. SetUp
// puts it back to 0, so a count never carries over from an earlier test.
int updates_processed = 0;
void count_updates() { updates_processed++; }

}  // namespace

class ScreenTest : public OutputTest {
protected:
    // Draws two markers after the base fixture is ready: row 2 exists in both the 25-row and
    // 50-row modes, row 40 only in the 50-row one. The refresh brings the machine's rows level
    // with the grid, so both can be compared later.
    void SetUp() override {
        OutputTest::SetUp();
        updates_processed = 0;
        put_text("game top", 2, 0);
        put_text("game bottom", 40, 0);
        terminal_refresh();
    }
    // The window whose offsets the tests set by hand and which display_change pushes and pops.
    static term_window* main_term() { return terminal_windows[0]; }
};

TEST_F(ScreenTest, NestedPushesSaveAndRestoreOnlyOnce) {
    push_screen(false);
    EXPECT_EQ(screen_save_depth, 1);
    EXPECT_EQ(screen_overlay_state, 1);
    put_line("view one", 2, 0);
    push_screen(true);  // nested: neither saves nor clears
    EXPECT_EQ(screen_save_depth, 2);
    EXPECT_EQ(row_text(2), "view one");
    put_line("view two", 2, 0);

    // Zeroed so that any bit found after the inner pop must come from that pop.
    player->pending_window = 0;
    // The inner pop only lowers the depth. No second copy was saved, so "view two" stays; the
    // outer pop brings back the game screen and asks for the command list again.
    pop_screen();
    EXPECT_EQ(screen_save_depth, 1);
    EXPECT_EQ(row_text(2), "view two");
    EXPECT_EQ(screen_overlay_state, 1);
    EXPECT_EQ(player->pending_window, 0u);

    pop_screen();
    EXPECT_EQ(screen_save_depth, 0);
    EXPECT_EQ(screen_overlay_state, 0);
    EXPECT_EQ(row_text(2), "game top");
    EXPECT_EQ(machine_row_text(2), "game top");
    EXPECT_EQ(machine_row_text(40), "game bottom");
    EXPECT_NE(player->pending_window & pending_window.command_list, 0u);

    // An unmatched pop changes nothing, and the next pair still works.
    pop_screen();
    EXPECT_EQ(screen_save_depth, 0);
    push_screen(true);
    EXPECT_EQ(row_text(2), "");  // the outermost push with clear
    pop_screen();
    EXPECT_EQ(row_text(2), "game top");
}

TEST_F(ScreenTest, ViewOpensIn25RowsAndClosesBackTo50) {
    ASSERT_EQ(machine_screen_rows(), 50);
    main_term()->offset_col = 3;  // the game screen's own offsets come back

    // 0x451 includes 0x1, which saves the screen, and 0x400, which pushes the offsets along with
    // the row mode in force. 0x802 below undoes both: 0x2 restores the screen and 0x800 pops the
    // offsets.
    display_change(0x451, 80, 0);
    EXPECT_EQ(machine_screen_rows(), 25);
    EXPECT_EQ(main_term()->height, 25);
    EXPECT_EQ(tall_display_active, 0);
    EXPECT_EQ(main_term()->offset_col, 0);  // 80 columns centred on 80
    EXPECT_EQ(screen_save_depth, 1);
    EXPECT_EQ(offset_stack_depth, 1);
    EXPECT_EQ(offset_stack_modes[0], OFFSET_PUSHED_TALL);
    put_line("the view", 2, 0);
    terminal_refresh();
    EXPECT_EQ(machine_row_text(2), "the view");

    display_change(0x802, 0, 0);
    EXPECT_EQ(machine_screen_rows(), 50);
    EXPECT_EQ(main_term()->height, 50);
    EXPECT_NE(tall_display_active, 0);
    EXPECT_EQ(main_term()->offset_col, 3);
    EXPECT_EQ(screen_save_depth, 0);
    EXPECT_EQ(offset_stack_depth, 0);
    // The restored offset of 3 is taken away before the refresh, so that the machine rows compare
    // from column 0.
    main_term()->offset_col = 0;
    terminal_refresh();
    EXPECT_EQ(machine_row_text(2), "game top");
    EXPECT_EQ(machine_row_text(40), "game bottom");
}

TEST_F(ScreenTest, SwitchingToTheActiveModeDoesNothing) {
    // The font load count shows whether the display was really switched: it must stay put here and
    // rise by one for the real switch below.
    const uint64_t fonts = machine_counters().font_loads;
    EXPECT_EQ(switch_display_mode(true, true), 0);
    EXPECT_EQ(row_text(2), "game top");  // not cleared
    EXPECT_EQ(main_term()->erase_pending, 0);
    EXPECT_EQ(machine_counters().font_loads, fonts);

    // A real switch clears when asked.
    EXPECT_EQ(switch_display_mode(false, true), 0);
    EXPECT_EQ(machine_screen_rows(), 25);
    EXPECT_EQ(row_text(2), "");
    EXPECT_EQ(machine_counters().font_loads, fonts + 1);

    // Without the display's hook the rows cannot change.
    auto* hook = screen_line_hook;
    // The hook is a global, so it is kept aside and put back before the last switch, which needs
    // it to reach 50 rows.
    screen_line_hook = nullptr;
    EXPECT_EQ(switch_display_mode(true, true), -1);
    EXPECT_EQ(tall_display_active, 0);
    screen_line_hook = hook;
    EXPECT_EQ(switch_display_mode(true, false), 0);
    EXPECT_EQ(machine_screen_rows(), 50);
}

TEST_F(ScreenTest, EighthOffsetPushIsCountedAndItsPopDoesNothing) {
    // Pushes the offsets 1 to 8. The stack holds seven, so 1 to 7 are stored and 8 is merely
    // counted as dropped.
    for (int i = 1; i <= 8; ++i) {
        main_term()->offset_col = static_cast<uint8_t>(i);
        display_change(0x400, 0, 0);
    }
    EXPECT_EQ(offset_stack_depth, 7);
    EXPECT_EQ(offset_stack_dropped, 1);
    main_term()->offset_col = 20;

    // Pops pair with pushes: the first one uses up the dropped count and leaves 20 alone, and the
    // next seven return 7 down to 1.
    display_change(0x800, 0, 0);  // the dropped push
    EXPECT_EQ(main_term()->offset_col, 20);
    EXPECT_EQ(offset_stack_depth, 7);
    for (int i = 7; i >= 1; --i) {
        display_change(0x800, 0, 0);
        EXPECT_EQ(main_term()->offset_col, i);
    }
    EXPECT_EQ(offset_stack_depth, 0);
    main_term()->offset_col = 9;
    display_change(0x800, 0, 0);  // nothing pushed
    EXPECT_EQ(main_term()->offset_col, 9);
    EXPECT_EQ(offset_stack_columns[0], 0);
}

TEST_F(ScreenTest, ClearFlagWithAndWithoutSave) {
    display_change(0x5, 0, 0);  // save and clear
    EXPECT_EQ(screen_save_depth, 1);
    EXPECT_EQ(row_text(2), "");
    display_change(0x2, 0, 0);
    EXPECT_EQ(row_text(2), "game top");

    // Nothing was saved, so "game top" is lost for good and "again" becomes the marker for the
    // rest of the test.
    display_change(0x4, 0, 0);  // only clears
    EXPECT_EQ(screen_save_depth, 0);
    EXPECT_EQ(row_text(2), "");
    put_text("again", 2, 0);

    // 0x4 with a blocking flag does nothing; 0x804 pops without clearing.
    main_term()->offset_row = 2;
    display_change(0x400, 0, 0);
    main_term()->offset_row = 0;
    display_change(0x804, 0, 0);
    EXPECT_EQ(main_term()->offset_row, 2);
    main_term()->offset_row = 0;
    EXPECT_EQ(row_text(2), "again");

    // 0x4005 is 0x4000, 0x4 and 0x1 together. Two save flags in one call still raise the depth by
    // one, so a single 0x8000 brings it back to 0.
    display_change(0x4005, 0, 0);  // the other save flag, and no clear with it
    EXPECT_EQ(screen_save_depth, 1);
    EXPECT_EQ(row_text(2), "again");
    display_change(0x8000, 0, 0);
    EXPECT_EQ(screen_save_depth, 0);
    display_change(0x2, 0, 0);  // no saved screen: nothing
    EXPECT_EQ(screen_save_depth, 0);
}

TEST_F(ScreenTest, SetRowsFromTheSizeOrPopTheOffsets) {
    // With 0x100 the requested height picks the mode: 24 lines fit the 25-row screen, while 25
    // already selects 50 rows.
    display_change(0x100, 80, 24);
    EXPECT_EQ(machine_screen_rows(), 25);
    EXPECT_EQ(row_text(2), "");  // clear_terms
    display_change(0x100 | 0x80, 80, 25);  // 0x80 is ignored with 0x100
    EXPECT_EQ(machine_screen_rows(), 50);

    main_term()->offset_col = 4;
    display_change(0x400, 0, 0);
    main_term()->offset_col = 0;
    display_change(0x100, 0, 0);  // no size: the offsets are popped instead
    EXPECT_EQ(main_term()->offset_col, 4);
    EXPECT_EQ(offset_stack_depth, 0);
    main_term()->offset_col = 0;

    // A height of 30 on 50 rows is centred at (50 - 30) / 2 = 10.
    display_change(0x491 | 0x20, 80, 30);
    EXPECT_EQ(machine_screen_rows(), 50);
    EXPECT_EQ(main_term()->offset_row, 10);
    display_change(0x802, 0, 0);
}

TEST_F(ScreenTest, FullRedrawEndsEverySavedScreen) {
    process_pending_updates_hook = count_updates;
    screen_full_redraw(true);
    EXPECT_EQ(screen_overlay_state, -1);
    EXPECT_EQ(updates_processed, 0);

    // Two levels are opened so that the single 0x2000 call below has to unwind more than one.
    push_screen(false);
    push_screen(false);
    EXPECT_EQ(screen_overlay_state, -1);  // a pending redraw stays pending
    put_line("view", 2, 0);
    // The three masks are emptied so that the bits checked afterwards can only come from the
    // 0x2000 call.
    player->pending_update = 0;
    player->pending_redraw = 0;
    player->pending_window = 0;
    display_change(0x2000, 0, 0);
    EXPECT_EQ(screen_save_depth, 0);
    EXPECT_EQ(screen_overlay_state, 0);
    EXPECT_EQ(row_text(2), "game top");
    EXPECT_EQ(updates_processed, 1);
    EXPECT_NE(player->pending_update & pending_update.view, 0u);
    EXPECT_NE(player->pending_update & pending_update.monsters, 0u);
    EXPECT_NE(player->pending_redraw & pending_redraw.map, 0u);
    EXPECT_NE(player->pending_redraw & pending_redraw.name, 0u);
    // One bit for each window flag: a count of 3, for example, would give 8 - 1 = 7.
    EXPECT_EQ(player->pending_window, (1u << PENDING_WINDOW_BIT_COUNT) - 1);

    // Unlike 0x2000, which finishes the redraw and ends at state 0, 0x1000 leaves it pending at
    // -1.
    display_change(0x1000, 0, 0);
    EXPECT_EQ(screen_overlay_state, -1);
    EXPECT_EQ(row_text(2), "");
}
