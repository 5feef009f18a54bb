/*
 * Covers the game screen with full-screen views and brings it back, and switches the display
 * between its two row modes. display_change turns a set of flag bits into calls on the other
 * functions in a fixed order. Saves nest through a depth count, and the overlay state decides
 * whether a separate map window is saved, cleared or raised along with the main one. Offsets and
 * row mode have their own stack, apart from the saved screens. A full redraw ends any nesting and
 * marks everything for repainting.
 */
#include "ui/screen.h"

#include "ui/messages.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "platform/display.h"
#include "state/player_record.h"
#include "state/play_state.h"

int32_t screen_save_depth = 0;
int32_t screen_overlay_state = 0;
uint8_t tall_display_active = 1;  // the display opens with 50 rows

// One pushed entry is spread over the three arrays at the same index; offset_stack_depth is the
// next free index.
std::array<uint8_t, OFFSET_STACK_SLOTS> offset_stack_columns{};
std::array<uint8_t, OFFSET_STACK_SLOTS> offset_stack_rows{};
std::array<uint8_t, OFFSET_STACK_SLOTS> offset_stack_modes{};
int32_t offset_stack_depth = 0;
int32_t offset_stack_dropped = 0;

void (*process_pending_updates_hook)() = nullptr;

namespace {

// Flags that leave a lone 0x4 without effect.
constexpr uint32_t CLEAR_BLOCKERS = DISPLAY_SET_ROWS | DISPLAY_POP_OFFSETS | DISPLAY_FULL_REDRAW_PENDING |
                                    DISPLAY_CLEAR_AND_REDRAW | DISPLAY_SAVE_ALT | DISPLAY_RESTORE_ALT;

constexpr uint32_t ALL_REDRAW_BITS =
    pending_redraw.name | pending_redraw.no_action | pending_redraw.title | pending_redraw.exp |
    pending_redraw.gold | pending_redraw.gear_symbols | pending_redraw.stats | pending_redraw.shape |
    pending_redraw.armour | pending_redraw.hp | pending_redraw.mana | pending_redraw.health |
    pending_redraw.status_rows | pending_redraw.hunger | pending_redraw.conditions | pending_redraw.activity |
    pending_redraw.speed | pending_redraw.uncast | pending_redraw.depth | pending_redraw.status_line |
    pending_redraw.panel | pending_redraw.map;
// Sets the lowest PENDING_WINDOW_BIT_COUNT bits: a count of 3 would give 0x7.
constexpr uint32_t ALL_WINDOW_BITS = (1u << PENDING_WINDOW_BIT_COUNT) - 1;

term_window* main_window() { return terminal_windows[0]; }

// The map window, when the map is drawn in one.
term_window* map_window() { return map_in_map_window ? terminal_windows[1] : nullptr; }

void push_offsets() {
    term_window* t = current_terminal;
    if (!t) return;
    if (offset_stack_depth >= OFFSET_STACK_MAX_HELD) {
        // Counted, so that the matching pop leaves the held entries alone.
        offset_stack_dropped++;
        return;
    }
    const int i = offset_stack_depth++;
    offset_stack_columns[i] = t->offset_col;
    offset_stack_rows[i] = t->offset_row;
    offset_stack_modes[i] = tall_display_active ? OFFSET_PUSHED_TALL : OFFSET_PUSHED_SHORT;
}

// Refused pushes are the newest ones, so their pops come first. After nine pushes, seven are held
// and two counted; the first two pops only lower the count, and the third restores the seventh
// entry.
void pop_offsets() {
    if (offset_stack_dropped > 0) {
        offset_stack_dropped--;
        return;
    }
    if (offset_stack_depth <= 0) return;
    const int i = --offset_stack_depth;
    // The mode goes back first; the offsets are then written to whichever window is current.
    switch_display_mode(offset_stack_modes[i] == OFFSET_PUSHED_TALL, true);
    if (term_window* t = current_terminal) {
        t->offset_col = offset_stack_columns[i];
        t->offset_row = offset_stack_rows[i];
    }
    offset_stack_columns[i] = 0;
    offset_stack_rows[i] = 0;
    offset_stack_modes[i] = 0;
}

}  // namespace

// The window that was current is made current again, so callers can clear without losing their
// place.
void clear_terms() {
    term_window* previous = current_terminal;
    if (term_window* w0 = main_window()) {
        terminal_activate(w0);
        terminal_clear();
    }
    if (term_window* w1 = map_window(); w1 && screen_overlay_state == 0) {
        terminal_activate(w1);
        terminal_mark_region(0, 0, w1->width, w1->height);
        terminal_clear();
    }
    if (previous) terminal_activate(previous);
}

// Only the outermost call saves and clears; a nested one just raises the depth. It leaves the main
// window current. While a full redraw is pending (state -1), the map window is not saved and the
// state stays -1.
void push_screen(bool clear) {
    if (++screen_save_depth > 1) return;
    term_window* w0 = main_window();
    if (!w0) return;
    settle_message_line();
    terminal_activate(w0);
    term_window* w1 = map_window();
    if (!clear) {
        w0->force_resend = 1;
        if (w1) w1->force_resend = 1;
    }
    // Output still waiting is drawn before the save.
    terminal_refresh();
    terminal_save_screen();
    if (w1) {
        terminal_raise_over(0, 1);
        if (screen_overlay_state == 0) {
            terminal_activate(w1);
            terminal_save_screen();
            terminal_activate(w0);
        }
    }
    // Set before the clear, so clear_terms leaves the map window's contents alone; the main window
    // has already been raised over it.
    if (screen_overlay_state == 0) screen_overlay_state = 1;
    if (clear) clear_terms();
}

void pop_screen() {
    // A pop without its push must not unbalance the later pairs.
    if (screen_save_depth <= 0) return;
    if (--screen_save_depth > 0) return;
    // A pending full redraw keeps its -1, which stops the map window from being raised below.
    if (screen_overlay_state > 0) screen_overlay_state = 0;
    term_window* w0 = main_window();
    if (!w0) return;
    settle_message_line();
    terminal_activate(w0);
    term_window* w1 = map_window();
    w0->force_resend = 0;
    if (w1) w1->force_resend = 0;
    terminal_restore_screen();
    if (w1) {
        if (screen_overlay_state != -1) terminal_raise_over(1, 0);
        // The push may have skipped saving the map window, so it is restored only when it holds a
        // saved copy.
        if (w1->saved_valid) {
            terminal_activate(w1);
            terminal_restore_screen();
            terminal_refresh();
            terminal_activate(w0);
        }
    }
    terminal_refresh();
    player->pending_window |= pending_window.command_list;
}

void screen_full_redraw(bool full) {
    if (full) {
        screen_overlay_state = -1;
        if (map_window()) terminal_raise_over(0, 1);
        return;
    }
    if (screen_save_depth > 0) {
        // Whatever the nesting, the redraw gives the game screen back.
        screen_save_depth = 1;
        pop_screen();
    }
    screen_overlay_state = 0;
    // pop_screen does not raise the map window while the state is -1, so it is done here in every
    // case.
    if (map_window()) terminal_raise_over(1, 0);
    player->pending_update |= pending_update.view | pending_update.monsters;
    player->pending_redraw |= ALL_REDRAW_BITS;
    player->pending_window |= ALL_WINDOW_BITS;
    if (process_pending_updates_hook) process_pending_updates_hook();
}

// The waiting erase is flushed even when the mode already matches, and it takes the place of the
// requested clear. A call for the current mode returns 0 without clearing or calling the hook.
int switch_display_mode(bool tall, bool clear) {
    if (!screen_line_hook) return -1;
    settle_message_line();
    if (current_terminal && current_terminal->erase_pending) {
        terminal_refresh();
        clear = false;
    }
    if (tall == (tall_display_active != 0)) return 0;
    tall_display_active = tall ? 1 : 0;
    if (clear) {
        terminal_clear();
        terminal_refresh();
    }
    return screen_line_hook(tall ? 1 : 0);
}

void display_change(uint32_t flags, int columns, int rows) {
    settle_message_line();

    // Comes before the mode switch and the centring, so one call can keep the old offsets and then
    // set new ones.
    if (flags & DISPLAY_PUSH_OFFSETS) push_offsets();

    // A clear combined with a save is passed to push_screen, which clears only after the screen
    // has been saved.
    const bool clear = (flags & DISPLAY_CLEAR) && !(flags & CLEAR_BLOCKERS);
    if (flags & (DISPLAY_SAVE | DISPLAY_SAVE_ALT)) {
        push_screen(clear);
    } else if (clear) {
        terminal_clear();
    }

    const bool set_rows = flags & DISPLAY_SET_ROWS;
    if (set_rows) {
        clear_terms();
        terminal_refresh();
        if (columns <= 0 || rows <= 0) {
            // Without a usable size, the last pushed offsets and mode come back. The pop bit
            // blocks the clear bit in this inner call, so any clearing is left to the mode switch
            // inside pop_offsets.
            display_change(DISPLAY_POP_OFFSETS | DISPLAY_CLEAR, 0, 0);
        } else {
            // 24 rows select the short mode, 25 or more the tall one.
            switch_display_mode(rows > 24, false);
        }
    }
    if (!set_rows && (flags & DISPLAY_ROWS_25)) switch_display_mode(false, true);
    if (!set_rows && (flags & DISPLAY_ROWS_50)) switch_display_mode(true, true);
    if (flags & DISPLAY_CENTER_COLUMNS) center_columns(columns);
    if (flags & DISPLAY_CENTER_ROWS) center_rows(rows);
    // After the centring, so restored offsets win when both are asked for. Setting rows suppresses
    // this bit and the two row-mode bits above.
    if (!set_rows && (flags & DISPLAY_POP_OFFSETS)) pop_offsets();
    if (flags & DISPLAY_FULL_REDRAW_PENDING) {
        screen_full_redraw(true);
        clear_terms();
    }
    if (flags & DISPLAY_CLEAR_AND_REDRAW) {
        terminal_clear();
        screen_full_redraw(false);
    }
    // A redraw just above has already brought the depth to 0, so a restore bit in the same call
    // then does nothing.
    if ((flags & (DISPLAY_RESTORE | DISPLAY_RESTORE_ALT)) && screen_save_depth > 0) pop_screen();
    if (flags & DISPLAY_REFRESH) terminal_refresh();
}
