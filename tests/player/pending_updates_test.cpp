// The pending-update passes: what each does for its bits, when it waits, and
// the sub-windows it refreshes.
#include "player/pending_updates.h"

#include "derived_fixture.h"

#include <cstring>

#include "ui/messages.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "platform/headless.h"
#include "player/side_panel.h"
#include "world/grids.h"
#include "world/map_services.h"

namespace {

// Runs the pending-update passes against real terminals and checks three things: which request
// bits are left, what the rows show and how many rows were copied. The fixture adds one
// sub-window, side, to the main window of derived_test. A test opens it with open_side_window,
// sets bits in player->pending_window, calls refresh_subwindows and reads the result through
// side_row and side_colour. Player, settings, hooks and terminal slots are global, so whatever a
// test changes there must be put back.
class pending_updates_test : public derived_test {
protected:
    void SetUp() override {
        derived_test::SetUp();
        // Row 1 of the panel is expected to read "Ann Marie", without the last word, so a change
        // of this name has to be carried into those tests.
        std::strcpy(player_settings.full_name, "Ann Marie Smith");
        for (uint32_t& w : player_settings.window_flags) w = 0;
        player_settings.options[static_cast<int>(option_id::message_to_window)] = 1;
        messages_in_subwindow = 0;
    }
    void TearDown() override {
        // A test that closed the window itself has already set the slot to null, which keeps the
        // terminal from being destroyed twice. Here too the slot is emptied first, so it never
        // points at a destroyed terminal.
        if (terminal_windows[2] == &side) {
            terminal_windows[2] = nullptr;
            terminal_destroy(&side);
        }
        for (uint32_t& w : player_settings.window_flags) w = 0;
        derived_test::TearDown();
    }
    // An open sub-window 2 of the given height showing the content bits.
    void open_side_window(int height, uint32_t bits) {
        // An ASSERT in a helper leaves only the helper: on failure the test goes on with slot 2
        // unset.
        ASSERT_EQ(terminal_create(&side, 80, height, 8), 0);
        side.initialised = 1;
        side.active = 1;
        // The slot number has to match the index into window_flags below, since the flags decide
        // what the window in that slot shows.
        terminal_windows[2] = &side;
        player_settings.window_flags[2] = bits;
    }
    std::string side_row(int row) const {
        std::string s;
        // Reads the written grid of the terminal. Trailing blanks are cut off afterwards, so a
        // blank row compares equal to "".
        for (int x = 0; x < side.width; ++x) s += static_cast<char>(side.written_grid->char_rows[row][x]);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    uint8_t side_colour(int row, int col) const { return side.written_grid->color_rows[row][col]; }
    term_window side{};
};

TEST_F(pending_updates_test, UnchangedFullRedrawCopiesNoRow) {
    recalc(pending_update.bonuses | pending_update.hitpoints);
    player->pending_redraw = pending_redraw.panel | pending_redraw.status_line;
    process_pending_updates();
    EXPECT_EQ(player->pending_redraw, 0u);
    terminal_refresh();
    EXPECT_EQ(row_text(1), "Ann Marie");
    EXPECT_EQ(row_text(15).substr(0, 3), "HP ");
    // Reset only after the first refresh, whose copies are real. What is counted from here on
    // comes from the repeated redraw alone.
    machine_reset_counters();
    player->pending_redraw = pending_redraw.panel | pending_redraw.status_line;
    process_pending_updates();
    terminal_refresh();
    // Checked row by row first, so that a failure names the row that was copied without need.
    for (int row = 0; row < 50; row++) EXPECT_EQ(machine_counters().row_copies_by_row[row], 0u) << row;
    EXPECT_EQ(machine_counters().row_copies, 0u);
    // A change copies its row and no other.
    player->gold = 77;
    player->pending_redraw = pending_redraw.gold;
    process_pending_updates();
    terminal_refresh();
    // The counters were not reset since the repeated redraw, which left them at 0, so this 1 is
    // the gold row alone.
    EXPECT_EQ(machine_counters().row_copies, 1u);
}

TEST_F(pending_updates_test, PanelClearsItsFieldBitsAndDrawsTheStatusRows) {
    status_row_kinds[0] = STATUS_ITEM_KILLS;
    player->pending_redraw = pending_redraw.panel | pending_redraw.hp | pending_redraw.name | pending_redraw.status_rows |
                             pending_redraw.depth;
    // The panel bit covers the hp, name, status_rows and depth bits as well. A field bit left
    // standing here would cause a second draw in the next pass.
    redraw_flagged_panels();
    EXPECT_EQ(player->pending_redraw, 0u);
    EXPECT_EQ(row_text(18), "Kills      0");
    // The rows alone are redrawn for their own bit.
    player->total_kills = 4;
    player->pending_redraw = pending_redraw.status_rows;
    redraw_flagged_panels();
    EXPECT_EQ(row_text(18), "Kills      4");
}

// The lambda set as monster_view_hook captures nothing, so its count is kept out here and set to 0
// before each case.
int monster_looks = 0;

TEST_F(pending_updates_test, PanelWithStatusRowsDrawsTheRowsTwice) {
    // Each draw of a closest-monster row looks at the one monster slot once.
    monster_list_size_hook = [] { return 2; };
    monster_view_hook = [](int, map_monster_view*) {
        monster_looks++;
        return false;
    };
    status_row_kinds[0] = STATUS_ITEM_CLOSEST_HEALTH;
    // The panel draws the status rows as part of itself, and the status_rows bit draws them on its
    // own. With both bits set the two draws add up to 2, while hp alone touches no status row.
    const struct {
        uint32_t bits;
        int draws;
    } cases[] = {{pending_redraw.panel, 1}, {pending_redraw.status_rows, 1},
                 {pending_redraw.panel | pending_redraw.status_rows, 2}, {pending_redraw.hp, 0}};
    for (const auto& c : cases) {
        monster_looks = 0;
        player->pending_redraw = c.bits;
        redraw_flagged_panels();
        EXPECT_EQ(monster_looks, c.draws) << c.bits;
        EXPECT_EQ(player->pending_redraw, 0u);
    }
    // The hooks are global; left in place they would go on feeding this test's monsters to later
    // tests.
    monster_list_size_hook = nullptr;
    monster_view_hook = nullptr;
}

TEST_F(pending_updates_test, BitsWaitForAGameAndAllAreDoneByTheFirstPass) {
    game_in_progress = 0;
    player->pending_update = pending_update.bonuses | pending_update.hitpoints;
    player->pending_redraw = pending_redraw.panel | pending_redraw.status_line | pending_redraw.uncast;
    process_pending_updates();
    EXPECT_EQ(player->pending_update, 0u);  // no realm: the early bits run outside a game
    // The redraw bits have to outlive a pass that could not draw, or the panel would stay blank
    // once the game starts.
    EXPECT_NE(player->pending_redraw & pending_redraw.panel, 0u);
    EXPECT_EQ(row_text(1), "");

    // An overlay holds them too.
    game_in_progress = 1;
    // Now only the overlay is in the way, as game_in_progress is already 1.
    screen_overlay_state = 1;
    process_pending_updates();
    EXPECT_EQ(row_text(1), "");
    screen_overlay_state = 0;

    process_pending_updates();
    // Neither of the two held passes dropped a bit, so the first free pass finds all of them and
    // clears all of them.
    EXPECT_EQ(player->pending_redraw, 0u);
    EXPECT_EQ(row_text(1), "Ann Marie");
    // The depth text stands against the right edge of its 7 cells: three blanks, then "Town".
    EXPECT_EQ(cells(49, 72, 7), "   Town");
}

TEST_F(pending_updates_test, ARequestMadeBetweenThePassesSurvives) {
    recalc();
    // Something changes the character after the recalculation, before the redraw.
    player->pending_update |= pending_update.bonuses | pending_update.score;
    player->pending_redraw |= pending_redraw.gold;
    // This pass may clear redraw bits only. If it also cleared pending_update, the request made
    // after the recalculation would be lost and the bonuses would stay out of date.
    redraw_flagged_panels();
    EXPECT_EQ(player->pending_update, pending_update.bonuses | pending_update.score);
    recalculate_player();
    EXPECT_EQ(player->pending_update, 0u);
}

TEST_F(pending_updates_test, MessagesWindowNewestAtTheBottom) {
    EXPECT_EQ(messages_in_subwindow, 0);
    // Works out messages_in_subwindow afresh. The test shows three conditions for 1: a window with
    // the messages bit, that window active, and the option on. Each is taken away in turn and must
    // give 0.
    note_message_window_open();
    EXPECT_EQ(messages_in_subwindow, 0);  // no sub-window shows messages

    open_side_window(4, pending_window.messages);
    log_message("first words", 0);
    log_message("second words", 0);
    player->pending_window = pending_window.messages;
    refresh_subwindows();
    // The refresh brought the flag up to date by itself; the test made no call of
    // note_message_window_open after opening the window.
    EXPECT_EQ(messages_in_subwindow, 1);
    EXPECT_EQ(player->pending_window, 0u);
    // Drawing into a sub-window switches the current terminal, and it must be switched back, or
    // later output meant for the main window would land in the side window.
    EXPECT_EQ(current_terminal, terminal_windows[0]);
    EXPECT_EQ(side_row(3), "second words");
    EXPECT_EQ(side_row(2), "first words");
    // Two messages fill the window from the bottom, so the top one of its four rows stays empty.
    EXPECT_EQ(side_row(0), "");
    EXPECT_EQ(side_colour(3, 0), 1);
    EXPECT_EQ(side_colour(2, 0), 9);  // older White messages in Light Slate

    player_settings.options[static_cast<int>(option_id::message_to_window)] = 0;
    note_message_window_open();
    EXPECT_EQ(messages_in_subwindow, 0);
    // The option goes back on first, so that the inactive window is the only reason left for a 0.
    player_settings.options[static_cast<int>(option_id::message_to_window)] = 1;
    side.active = 0;
    note_message_window_open();
    EXPECT_EQ(messages_in_subwindow, 0);
}

TEST_F(pending_updates_test, VisibleMonstersAloneAlsoClearsNearbyObjects) {
    open_side_window(10, pending_window.nearby_objects);
    // The open window shows neither of these two kinds. Their bits must be cleared all the same,
    // or the request would stay pending with no window to satisfy it.
    player->pending_window = pending_window.visible_monsters | pending_window.command_list;
    refresh_subwindows();
    EXPECT_EQ(player->pending_window, 0u);
    EXPECT_EQ(current_terminal, terminal_windows[0]);
}

TEST_F(pending_updates_test, OverheadMapGivesTheMarkerBack) {
    // Level storage may exist already. It is allocated here only when missing, and the same flag
    // decides at the end whether to free it.
    const bool own_level = cave_monster_index == nullptr;
    if (own_level) allocate_level_storage();
    const uint8_t saved_w = level_width, saved_h = level_height;
    level_width = 40;
    level_height = 20;
    // The square under the player holds -1 before the map is drawn and must hold -1 again
    // afterwards.
    cave_monster_index[player->pos_y][player->pos_x] = -1;
    open_side_window(20, pending_window.overhead_map);
    player->pending_window = pending_window.overhead_map;
    refresh_subwindows();
    EXPECT_EQ(cave_monster_index[player->pos_y][player->pos_x], -1);
    EXPECT_EQ(player->pending_window, 0u);
    EXPECT_EQ(current_terminal, terminal_windows[0]);
    // Cleared while the storage is certain to exist; storage that was there before the test
    // outlives it and must not keep the marker.
    cave_monster_index[player->pos_y][player->pos_x] = 0;
    level_width = saved_w;
    level_height = saved_h;
    if (own_level) free_level_storage();
}

TEST_F(pending_updates_test, CommandListExtraLinesByHeight) {
    // With 17 rows the list starts its second group right after the diagram;
    // with 18 rows an empty line comes between.
    open_side_window(17, pending_window.command_list);
    player->pending_window = pending_window.command_list;
    refresh_subwindows();
    EXPECT_EQ(side_row(0), "   Walk    7  8  9      Run     7  8  9      Alter    7  8  9");
    EXPECT_EQ(side_row(3).substr(0, 22), " C  Character screen  ");
    // The same side object is opened again below, so the first terminal is taken out of its slot
    // and destroyed before that.
    terminal_windows[2] = nullptr;
    terminal_destroy(&side);

    open_side_window(18, pending_window.command_list);
    // Realm 2 is what makes the list offer "Pray a prayer".
    player->realm = 2;
    player->pending_window = pending_window.command_list;
    refresh_subwindows();
    EXPECT_EQ(side_row(3), "");
    EXPECT_EQ(side_row(4).substr(0, 22), " C  Character screen  ");
    bool browse = false, pray = false;
    // Looks through every row, so the test depends on the two commands being listed and not on
    // their place.
    for (int row = 0; row < 18; row++) {
        browse = browse || side_row(row).find(" b  Browse a book") != std::string::npos;
        pray = pray || side_row(row).find(" p  Pray a prayer") != std::string::npos;
    }
    EXPECT_TRUE(browse);
    EXPECT_TRUE(pray);
}

TEST_F(pending_updates_test, HooksReachThePasses) {
    install_pending_update_hooks();
    player->pending_redraw = pending_redraw.name;
    // The name bit can be drawn here only if the redraw reaches the passes through the installed
    // hooks.
    screen_full_redraw(false);
    EXPECT_EQ(row_text(1), "Ann Marie");
    process_pending_updates_hook = nullptr;
    refresh_subwindows_hook = nullptr;
}

}  // namespace

namespace {

TEST_F(pending_updates_test, SheetSubwindowsDrawTheirPagesAndLeaveTheMainWindow) {
    struct sheet_case {
        uint32_t bit;
        int row;
        const char* start;
    };
    const sheet_case cases[] = {
        {pending_window.character, 17, "                            (Character Abilities)"},
        {pending_window.equipment_attributes, 1, "Stat  Intrnl  Adjust"},
    };
    for (const sheet_case& c : cases) {
        open_side_window(24, c.bit);
        // A known text on an otherwise empty main window shows whether a page was drawn there by
        // mistake.
        terminal_clear();
        put_text("map", 5, 20);
        player->pending_window = c.bit;
        refresh_subwindows();
        EXPECT_EQ(player->pending_window, 0u);
        // rfind with position 0 can match only at the start of the row, which makes this a prefix
        // test; the rest of the row is free to differ.
        EXPECT_EQ(side_row(c.row).rfind(c.start, 0), 0u) << side_row(c.row);
        EXPECT_EQ(row_text(5), std::string(20, ' ') + "map") << "the main window is left alone";
        EXPECT_EQ(current_terminal, terminal_windows[0]);
        terminal_windows[2] = nullptr;
        terminal_destroy(&side);
        // Starts the next case from a zeroed window, so no field of the destroyed terminal is
        // carried into terminal_create.
        side = term_window{};
    }
}

}  // namespace
