#pragma once
// The terminal layer: per window, what the program wrote and what the display
// shows, so that a refresh sends the display module only the cells that
// changed. It also owns each window's key queue, which the display fills.
//
// Return codes: 0 success, 1 nothing done, -1 bad argument or unusable state,
// -2 refused (a zero character).

#include <cstdint>

// One screen image of a window. Each plane is one block of width x height
// bytes with a table of row pointers.
struct term_grid {
    uint8_t cursor_unusable = 0;  // output ran past the right edge
    uint8_t cursor_visible = 0;
    uint8_t cursor_col = 0;
    uint8_t cursor_row = 0;

    uint8_t* color_cells = nullptr;
    uint8_t** color_rows = nullptr;
    uint8_t* char_cells = nullptr;
    uint8_t** char_rows = nullptr;
    uint8_t* tile_color_cells = nullptr;
    uint8_t** tile_color_rows = nullptr;
    uint8_t* tile_char_cells = nullptr;
    uint8_t** tile_char_rows = nullptr;

    // The size the planes were allocated with (may exceed the window's size
    // for saved and alternate grids after a shrink).
    uint8_t grid_width = 0;
    uint8_t grid_height = 0;
};

// The numbered requests a window sends to its display module.
enum class term_request : uint8_t {
    poll_events = 1,      // value 1 wait for an event, 0 check once
    flush_input = 2,
    clear_screen = 3,
    show_cursor = 4,      // value 0 hide, 1 show
    present_row = 5,      // value = row
    refresh_done = 6,     // value = erase flag
    bell = 7,
    play_sound = 8,       // value = message type
    drain_events = 9,
    palette_changed = 10,
    // 11 is not used
    set_active = 12,      // 0 leaving, 1 entering
    delay = 13,           // milliseconds
    refresh_begin = 14,
    play_music = 15,      // value = track
};

struct term_window;

// Display hooks, filled by the display module.
using term_init_hook = void (*)(term_window* t);
using term_shutdown_hook = void (*)(term_window* t);
using term_user_hook = int (*)(int n);
using term_request_hook = int (*)(term_request code, int value);
using term_cursor_hook = int (*)(int col, int row);
using term_erase_hook = int (*)(int col, int row, int n);
using term_text_hook = int (*)(int col, int row, int n, uint8_t color, const uint8_t* chars);
using term_cells_hook = int (*)(int col, int row, int n, const uint8_t* colors, const uint8_t* chars,
                                const uint8_t* tile_colors, const uint8_t* tile_chars);
using term_refresh_done_hook = int (*)(int erased);
using term_translate_hook = uint8_t (*)(uint8_t code);

struct term_window {
    uint8_t initialised = 0;
    uint8_t active = 0;
    uint8_t force_resend = 0;   // every queued cell counts as changed
    uint8_t erase_pending = 0;  // the next refresh clears the display and resends all

    // Display flags, set by the display module.
    uint8_t fixed_size = 0;
    uint8_t keep_corner_free = 0;
    uint8_t software_cursor = 0;
    uint8_t cells_via_cell_hook = 0;
    uint8_t high_bit_via_cell_hook = 0;
    uint8_t blanks_via_text_hook = 0;
    uint8_t no_event_poll = 0;
    uint8_t no_row_request = 0;

    uint8_t saved_valid = 0;

    uint8_t blank_color = 0;
    uint8_t blank_char = ' ';

    // Key queue: empty when read equals write.
    uint8_t* key_buffer = nullptr;
    uint16_t key_write = 0;
    uint16_t key_read = 0;
    uint16_t key_buffer_size = 0;

    uint8_t width = 0;
    uint8_t height = 0;

    uint8_t saved_width = 0;
    uint8_t saved_height = 0;
    uint8_t alternate_width = 0;
    uint8_t alternate_height = 0;

    // Change bounds: first > last means nothing to send.
    uint8_t dirty_row_first = 0;
    uint8_t dirty_row_last = 0;
    uint8_t* dirty_col_first = nullptr;  // per row
    uint8_t* dirty_col_last = nullptr;

    uint8_t offset_col = 0;  // added to positions given to move, put, read and erase
    uint8_t offset_row = 0;

    term_grid* shown_grid = nullptr;      // what the display shows
    term_grid* written_grid = nullptr;    // where all output goes
    term_grid* alternate_grid = nullptr;  // swap partner, made on first swap
    term_grid* saved_grid = nullptr;      // made on first save

    term_init_hook on_init = nullptr;
    term_shutdown_hook on_shutdown = nullptr;
    term_user_hook on_user = nullptr;
    term_request_hook on_request = nullptr;
    term_cursor_hook on_cursor = nullptr;
    term_erase_hook on_erase = nullptr;
    term_text_hook on_text = nullptr;
    term_cells_hook on_cells = nullptr;
    term_refresh_done_hook on_refresh_done = nullptr;
    term_translate_hook on_translate_char = nullptr;
};

constexpr int TERMINAL_WINDOW_COUNT = 10;

// Slot 0 the main screen, 1 the map window, 2-9 sub-windows.
extern term_window* terminal_windows[TERMINAL_WINDOW_COUNT];
// Every operation below acts on it.
extern term_window* current_terminal;
// Stacking depth per window number; larger is higher.
extern uint8_t term_stack_order[TERMINAL_WINDOW_COUNT];

// The last extended key event read from a queue (key 255 and four bytes).
struct key_event {
    uint8_t kind = 0;
    uint8_t column = 0;
    uint8_t row = 0;  // or the axis value
    uint8_t button = 0;
};
extern key_event key_event_record;

// Windows.
int terminal_create(term_window* t, int width, int height, int key_slots);
int terminal_destroy(term_window* t);
int terminal_activate(term_window* t);
int terminal_resize(int width, int height);
int terminal_send_request(term_request code, int value);
int terminal_user_hook(int n);
int terminal_raise_over(int a, int b);

// Cursor.
int terminal_move_cursor(int x, int y);
int terminal_set_cursor_visible(bool visible);
int terminal_get_cursor_visible(bool* visible);
int terminal_get_cursor(int* x, int* y);  // returns the unusable flag
int terminal_get_size(int* width, int* height);

// Output, into the written grid of the current window.
int terminal_draw_cell(int x, int y, uint8_t color, uint8_t ch);
// A map picture: the cell with the glyph underneath it (tile colour and
// character 0 keep the ones already there).
int terminal_draw_picture(int x, int y, uint8_t color, uint8_t ch, uint8_t tile_color, uint8_t tile_ch);
int terminal_add_char(uint8_t color, uint8_t ch);
int terminal_add_text(int n, uint8_t color, const char* text);  // n < 0: the whole text
int terminal_put_char(int x, int y, uint8_t color, uint8_t ch);
int terminal_put_text(int x, int y, int n, uint8_t color, const char* text);
int terminal_erase(int x, int y, int n);  // n < 0: to the right edge
int terminal_clear();
int terminal_redraw();
int terminal_redraw_region(int x1, int y1, int x2, int y2);
int terminal_mark_region(int x1, int y1, int x2, int y2);
int terminal_read_cell(int x, int y, uint8_t* color, uint8_t* ch);
uint8_t terminal_translate_char(uint8_t code);
int terminal_refresh();
int terminal_refresh_cursor();

// Key queue. A full queue refuses a key (result 1) and keeps what it holds.
int terminal_push_key(uint8_t k);
int terminal_unread_key(uint8_t k);
int terminal_next_key(uint8_t* k, bool wait, bool take);
int terminal_flush_keys();

// Screens.
int terminal_save_screen();
int terminal_restore_screen();
int terminal_swap_screen();
