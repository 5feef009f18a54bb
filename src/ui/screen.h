#pragma once
// Saving and restoring the screen around full-screen views, the 25/50-row
// switch, centring offsets that can be pushed and popped, and the full redraw.

#include <array>
#include <cstdint>

// Nesting count of push_screen; only the outermost pair touches the screen.
extern int32_t screen_save_depth;
// 1 while a saved screen is covered, 0 otherwise, -1 while a full redraw is pending.
extern int32_t screen_overlay_state;
// 0 for 25 rows, nonzero for 50.
extern uint8_t tall_display_active;

constexpr int OFFSET_STACK_SLOTS = 8;
constexpr int OFFSET_STACK_MAX_HELD = 7;
constexpr uint8_t OFFSET_PUSHED_SHORT = 0x1;  // pushed in 25-row mode
constexpr uint8_t OFFSET_PUSHED_TALL = 0x2;   // pushed in 50-row mode
extern std::array<uint8_t, OFFSET_STACK_SLOTS> offset_stack_columns;
extern std::array<uint8_t, OFFSET_STACK_SLOTS> offset_stack_rows;
extern std::array<uint8_t, OFFSET_STACK_SLOTS> offset_stack_modes;
extern int32_t offset_stack_depth;
// Pushes refused because the stack was full; each such push's pop does nothing.
extern int32_t offset_stack_dropped;

// Flag bits of display_change.
enum display_change_bit : uint32_t {
    DISPLAY_SAVE = 0x1,
    DISPLAY_RESTORE = 0x2,
    DISPLAY_CLEAR = 0x4,
    DISPLAY_REFRESH = 0x8,
    DISPLAY_CENTER_COLUMNS = 0x10,
    DISPLAY_CENTER_ROWS = 0x20,
    DISPLAY_ROWS_25 = 0x40,
    DISPLAY_ROWS_50 = 0x80,
    DISPLAY_SET_ROWS = 0x100,
    DISPLAY_PUSH_OFFSETS = 0x400,
    DISPLAY_POP_OFFSETS = 0x800,
    DISPLAY_FULL_REDRAW_PENDING = 0x1000,
    DISPLAY_CLEAR_AND_REDRAW = 0x2000,
    DISPLAY_SAVE_ALT = 0x4000,
    DISPLAY_RESTORE_ALT = 0x8000,
};

// Settles the message line and performs the flag bits in a fixed order.
void display_change(uint32_t flags, int columns, int rows);
void push_screen(bool clear);
void pop_screen();
// full: only mark the redraw pending. Otherwise end any saved screen, set every
// pending bit and process the updates at once.
void screen_full_redraw(bool full);
// -1 when the display cannot change its rows, else the hook's result or 0.
int switch_display_mode(bool tall, bool clear);
// Clears the main window and, when the map has its own window and no overlay
// is up, the map window too.
void clear_terms();

// Processes pending updates at once; filled by the pending-update code.
// Unset, screen_full_redraw only sets the bits.
extern void (*process_pending_updates_hook)();
