/*
 * Keeps each window as two cell grids, one with what callers have drawn and one with what the
 * display was last sent, and turns the difference into calls on the window's hooks. Drawing calls
 * act on current_terminal: they change the written grid and widen a per-row range of changed
 * columns. terminal_refresh walks those ranges, sends the cells that differ, copies them to the
 * shown grid and empties the ranges. A window has to go through terminal_create and then
 * terminal_activate before drawing reaches it. Key bytes take a separate path, through a ring
 * buffer in the window that terminal_push_key fills and terminal_next_key reads.
 */
#include "core/terminal.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/format.h"
#include "core/strings.h"

term_window* terminal_windows[TERMINAL_WINDOW_COUNT] = {};
term_window* current_terminal = nullptr;
// Indexed by window number. Window 1 starts with the highest value, 9, and window 0 with 8;
// terminal_raise_over swaps entries, so it keeps the values distinct.
uint8_t term_stack_order[TERMINAL_WINDOW_COUNT] = {8, 9, 7, 6, 5, 4, 3, 2, 1, 0};
// Overwritten each time terminal_next_key meets an event, even when it only peeks, so a caller has
// to read it before asking for the next key.
key_event key_event_record;

// A queued byte of 255 is not a plain key: up to four bytes after it belong to it, so a whole
// event takes five slots of the queue.
static constexpr uint8_t EVENT_KEY = 255;
static constexpr int EVENT_RECORD_BYTES = 4;

// ---------------------------------------------------------------------------
// Grids

static void* alloc_zeroed(size_t n) {
    void* p = memory_alloc(n);
    std::memset(p, 0, n);
    return p;
}

// Makes one block of w * h bytes and a separate table of row pointers into it, so a cell is
// rows[y][x] and a row is contiguous for memcpy. With w = 80, row 2 starts at byte 160. Both
// allocations have to be released.
static void plane_make(uint8_t*& cells, uint8_t**& rows, int w, int h) {
    cells = static_cast<uint8_t*>(alloc_zeroed(static_cast<size_t>(w) * static_cast<size_t>(h)));
    rows = static_cast<uint8_t**>(memory_alloc(sizeof(uint8_t*) * static_cast<size_t>(h)));
    for (int y = 0; y < h; ++y) rows[y] = cells + static_cast<size_t>(y) * static_cast<size_t>(w);
}

static term_grid* grid_make(int w, int h) {
    // Placement new runs the member initialisers in storage that comes from memory_alloc;
    // grid_free undoes the two steps in reverse.
    auto* g = new (memory_alloc(sizeof(term_grid))) term_grid{};
    plane_make(g->color_cells, g->color_rows, w, h);
    plane_make(g->char_cells, g->char_rows, w, h);
    plane_make(g->tile_color_cells, g->tile_color_rows, w, h);
    plane_make(g->tile_char_cells, g->tile_char_rows, w, h);
    // The size is kept in bytes, so w and h must be 1 to 255. terminal_create clamps to that,
    // terminal_resize rejects anything else, and a grown spare grid takes the larger of two values
    // already in range.
    g->grid_width = static_cast<uint8_t>(w);
    g->grid_height = static_cast<uint8_t>(h);
    return g;
}

// Takes the pointer by reference and nulls it at the end, so a window field cannot keep pointing
// at a freed grid and a second call does nothing.
static void grid_free(term_grid*& g) {
    if (!g) return;
    memory_free(g->color_cells);
    memory_free(g->color_rows);
    memory_free(g->char_cells);
    memory_free(g->char_rows);
    memory_free(g->tile_color_cells);
    memory_free(g->tile_color_rows);
    memory_free(g->tile_char_cells);
    memory_free(g->tile_char_rows);
    // The grid was built with placement new, so its destructor is called by hand before the
    // storage goes back through memory_free.
    g->~term_grid();
    memory_free(g);
    g = nullptr;
}

// Copies the cursor and the overlapping w x h corner of the planes.
static void grid_copy(term_grid* dst, const term_grid* src, int w, int h) {
    // The requested size is cut to what both grids hold, so neither is read or written outside its
    // rows. Copying 80x24 into 40x30 moves a 40x24 corner and leaves the other target rows as they
    // were.
    w = std::min({w, static_cast<int>(dst->grid_width), static_cast<int>(src->grid_width)});
    h = std::min({h, static_cast<int>(dst->grid_height), static_cast<int>(src->grid_height)});
    for (int y = 0; y < h; ++y) {
        std::memcpy(dst->color_rows[y], src->color_rows[y], static_cast<size_t>(w));
        std::memcpy(dst->char_rows[y], src->char_rows[y], static_cast<size_t>(w));
        std::memcpy(dst->tile_color_rows[y], src->tile_color_rows[y], static_cast<size_t>(w));
        std::memcpy(dst->tile_char_rows[y], src->tile_char_rows[y], static_cast<size_t>(w));
    }
    // The cursor is taken over even when it lies outside the copied corner. Callers whose target
    // may be smaller follow up with grid_fit_cursor.
    dst->cursor_unusable = src->cursor_unusable;
    dst->cursor_visible = src->cursor_visible;
    dst->cursor_col = src->cursor_col;
    dst->cursor_row = src->cursor_row;
}

// A cursor outside w x h can no longer be written at. The column may rest at w
// (just past the edge), which is where an unusable cursor normally sits.
static void grid_fit_cursor(term_grid* g, int w, int h) {
    // A cursor inside the area is left alone, including an unusable flag it may already carry.
    if (g->cursor_col < w && g->cursor_row < h) return;
    g->cursor_unusable = 1;
    // Shrinking to 40x20 moves a cursor at 60,22 to 40,19: the column may equal the width, but the
    // row must stay a real row because it is used as an index.
    g->cursor_col = static_cast<uint8_t>(std::min(static_cast<int>(g->cursor_col), w));
    g->cursor_row = static_cast<uint8_t>(std::min(static_cast<int>(g->cursor_row), h - 1));
}

// ---------------------------------------------------------------------------
// Change bounds

static void mark_cells(term_window* t, int y, int x1, int x2) {
    // Ranges only widen here. Changes at columns 3 and 70 of one row give the range 3 to 70, and
    // send_row later skips the cells between them that did not change. Both coordinates must
    // already lie inside the window.
    if (y < t->dirty_row_first) t->dirty_row_first = static_cast<uint8_t>(y);
    if (y > t->dirty_row_last) t->dirty_row_last = static_cast<uint8_t>(y);
    if (x1 < t->dirty_col_first[y]) t->dirty_col_first[y] = static_cast<uint8_t>(x1);
    if (x2 > t->dirty_col_last[y]) t->dirty_col_last[y] = static_cast<uint8_t>(x2);
}

// Needs the window's size and both column arrays in place, so creating and resizing call it after
// setting them.
static void mark_all_rows(term_window* t) {
    t->dirty_row_first = 0;
    t->dirty_row_last = static_cast<uint8_t>(t->height - 1);
    for (int y = 0; y < t->height; ++y) {
        t->dirty_col_first[y] = 0;
        t->dirty_col_last[y] = static_cast<uint8_t>(t->width - 1);
    }
}

// One entry per row. Zeroed entries describe a range of column 0 to 0, not an empty one, so
// callers mark all rows straight afterwards.
static void make_bounds(term_window* t, int h) {
    t->dirty_col_first = static_cast<uint8_t*>(alloc_zeroed(static_cast<size_t>(h)));
    t->dirty_col_last = static_cast<uint8_t*>(alloc_zeroed(static_cast<size_t>(h)));
}

static void free_bounds(term_window* t) {
    memory_free(t->dirty_col_first);
    memory_free(t->dirty_col_last);
    t->dirty_col_first = nullptr;
    t->dirty_col_last = nullptr;
}

// The current window, when it can be drawn into.
static term_window* usable_window() {
    term_window* t = current_terminal;
    // terminal_activate does not look at the grids, and terminal_destroy nulls them, so the window
    // pointer alone does not prove there is something to draw on.
    return (t && t->written_grid) ? t : nullptr;
}

// ---------------------------------------------------------------------------
// Windows

int terminal_create(term_window* t, int width, int height, int key_slots) {
    // The whole window is reset next, so hooks, offsets and flags have to be set after this call.
    // A window still holding grids must go through terminal_destroy first, or its memory is lost.
    if (!t) return -1;
    *t = term_window{};
    // Sizes are stored in bytes, hence the ceiling. A request for 300 columns gives 255 instead of
    // failing, unlike terminal_resize, which refuses it.
    width = std::clamp(width, 1, 255);
    height = std::clamp(height, 1, 255);
    // One slot always stays free to tell a full queue from an empty one.
    key_slots = std::clamp(key_slots, 2, 65535);

    // A request for 0 or 1 slots has become 2 by now, which leaves room for one waiting key.
    t->key_buffer = static_cast<uint8_t*>(alloc_zeroed(static_cast<size_t>(key_slots)));
    t->key_buffer_size = static_cast<uint16_t>(key_slots);
    t->width = static_cast<uint8_t>(width);
    t->height = static_cast<uint8_t>(height);
    make_bounds(t, height);
    t->shown_grid = grid_make(width, height);
    t->written_grid = grid_make(width, height);
    mark_all_rows(t);
    // Makes the first refresh send clear_screen before any cell, so the shown grid starts from a
    // known state of the display.
    t->erase_pending = 1;
    // Colour 0 also decides the route in send_row: text runs of that colour go to the erase hook
    // unless blanks_via_text_hook is set.
    t->blank_color = 0;
    t->blank_char = ' ';
    return 0;
}

int terminal_destroy(term_window* t) {
    if (!t) return -1;
    // Only a window that was activated at least once gets the shutdown hook, and it runs while the
    // grids and the key buffer still exist.
    if (t->initialised) {
        if (t->on_shutdown) t->on_shutdown(t);
        t->initialised = 0;
        t->active = 0;
    }
    grid_free(t->shown_grid);
    grid_free(t->written_grid);
    grid_free(t->alternate_grid);
    grid_free(t->saved_grid);
    free_bounds(t);
    memory_free(t->key_buffer);
    t->key_buffer = nullptr;
    t->key_buffer_size = 0;
    t->key_read = t->key_write = 0;
    t->saved_valid = 0;
    // Nothing may draw into a window whose grids are gone.
    if (current_terminal == t) current_terminal = nullptr;
    return 0;
}

int terminal_activate(term_window* t) {
    if (!t || t == current_terminal) return 1;
    // Requests go to current_terminal, so the old window has to be told before the pointer moves
    // and the new one after it.
    if (current_terminal) terminal_send_request(term_request::set_active, 0);
    // on_init runs once in the life of a window, before it becomes current, so any terminal call
    // made inside the hook still acts on the previous window.
    if (!t->initialised) {
        t->initialised = 1;
        t->active = 1;
        if (t->on_init) t->on_init(t);
    }
    current_terminal = t;
    // Escape decoding shows high characters the way this display does.
    escape_display_translate = terminal_translate_char;
    terminal_send_request(term_request::set_active, 1);
    return 0;
}

// A saved or alternate grid grows to cover the new size and keeps its contents.
static void grow_spare_grid(term_grid*& g, uint8_t& remembered_w, uint8_t& remembered_h, int w, int h) {
    if (!g) return;
    // Each dimension grows on its own and never shrinks: an 80x24 spare grid with a new window
    // size of 60x50 becomes 80x50. Content cut off in a small window is thus still there when the
    // window grows again.
    int nw = std::max(static_cast<int>(g->grid_width), w);
    int nh = std::max(static_cast<int>(g->grid_height), h);
    if (nw != g->grid_width || nh != g->grid_height) {
        term_grid* n = grid_make(nw, nh);
        grid_copy(n, g, nw, nh);
        grid_free(g);
        g = n;
    }
    // Runs even when the grid kept its size; a cursor already inside is not touched.
    grid_fit_cursor(g, nw, nh);
    remembered_w = static_cast<uint8_t>(nw);
    remembered_h = static_cast<uint8_t>(nh);
}

int terminal_resize(int width, int height) {
    term_window* t = usable_window();
    if (!t || t->fixed_size) return -1;
    if (width < 1 || width > 255 || height < 1 || height > 255) return -1;
    // The same size returns 1 and leaves the grids, the bounds and the display alone.
    if (width == t->width && height == t->height) return 1;

    // The new grids are filled before the old ones are freed, because grid_copy reads from them.
    // Whatever falls outside the new size is lost from these two grids.
    term_grid* shown = grid_make(width, height);
    grid_copy(shown, t->shown_grid, width, height);
    grid_fit_cursor(shown, width, height);
    term_grid* written = grid_make(width, height);
    grid_copy(written, t->written_grid, width, height);
    grid_fit_cursor(written, width, height);
    grid_free(t->shown_grid);
    grid_free(t->written_grid);
    t->shown_grid = shown;
    t->written_grid = written;

    grow_spare_grid(t->saved_grid, t->saved_width, t->saved_height, width, height);
    grow_spare_grid(t->alternate_grid, t->alternate_width, t->alternate_height, width, height);

    // The arrays have one entry per row and so depend on the height. The old ranges can be
    // dropped, since every row is marked again below.
    free_bounds(t);
    make_bounds(t, height);
    t->width = static_cast<uint8_t>(width);
    t->height = static_cast<uint8_t>(height);
    // The next refresh clears the display and compares every cell again, because old positions no
    // longer describe what is on it.
    t->erase_pending = 1;
    mark_all_rows(t);
    return 0;
}

// Returns -1 without a window or a request hook, otherwise whatever the hook returns.
// terminal_next_key relies on that result to decide whether to go on waiting.
int terminal_send_request(term_request code, int value) {
    term_window* t = current_terminal;
    if (!t || !t->on_request) return -1;
    return t->on_request(code, value);
}

int terminal_user_hook(int n) {
    term_window* t = current_terminal;
    if (!t || !t->on_user) return -1;
    return t->on_user(n);
}

int terminal_raise_over(int a, int b) {
    if (a < 0 || a >= TERMINAL_WINDOW_COUNT || b < 0 || b >= TERMINAL_WINDOW_COUNT) return -1;
    // Swapping happens only when a holds the lower value. With the starting order, a = 0 and b = 1
    // trade 8 and 9; a second identical call changes nothing and still returns 0.
    if (term_stack_order[a] < term_stack_order[b]) std::swap(term_stack_order[a], term_stack_order[b]);
    return 0;
}

// ---------------------------------------------------------------------------
// Cursor

int terminal_move_cursor(int x, int y) {
    term_window* t = usable_window();
    if (!t) return -1;
    // Callers count from the window's offset, while the grid counts from 0. With offset_col 10, x
    // = 5 means grid column 15, and x = -3 is still valid as column 7. That is why the range check
    // comes after the addition.
    x += t->offset_col;
    y += t->offset_row;
    if (x < 0 || x >= t->width || y < 0 || y >= t->height) return -1;
    term_grid* g = t->written_grid;
    g->cursor_col = static_cast<uint8_t>(x);
    g->cursor_row = static_cast<uint8_t>(y);
    // A successful move makes the cursor usable again after text has run into the right edge.
    g->cursor_unusable = 0;
    return 0;
}

int terminal_set_cursor_visible(bool visible) {
    term_window* t = usable_window();
    if (!t) return -1;
    term_grid* g = t->written_grid;
    if ((g->cursor_visible != 0) == visible) return 1;
    g->cursor_visible = visible ? 1 : 0;
    return 0;
}

int terminal_get_cursor_visible(bool* visible) {
    term_window* t = usable_window();
    if (!t || !visible) return -1;
    *visible = t->written_grid->cursor_visible != 0;
    return 0;
}

int terminal_get_cursor(int* x, int* y) {
    term_window* t = usable_window();
    if (!t || !x || !y) return -1;
    const term_grid* g = t->written_grid;
    *x = g->cursor_col - t->offset_col;
    *y = g->cursor_row - t->offset_row;
    // The result is also the cursor's state: 0 when it can be written at, 1 when it is parked, and
    // -1 when there is no window or a pointer is null.
    return g->cursor_unusable;
}

int terminal_get_size(int* width, int* height) {
    term_window* t = current_terminal;
    if (!t || !width || !height) return -1;
    *width = t->width;
    *height = t->height;
    return 0;
}

// ---------------------------------------------------------------------------
// Output

static void queue_cell(term_window* t, int x, int y, uint8_t color, uint8_t ch, uint8_t tile_color,
                       uint8_t tile_ch) {
    term_grid* g = t->written_grid;
    uint8_t& a = g->color_rows[y][x];
    uint8_t& c = g->char_rows[y][x];
    uint8_t& ta = g->tile_color_rows[y][x];
    uint8_t& tc = g->tile_char_rows[y][x];
    // A tile part of 0 means "keep what the cell has", so drawing with 0, 0 changes colour and
    // character but leaves an earlier tile in place. terminal_add_text differs: it resets both
    // parts to 0.
    if (!tile_color) tile_color = ta;
    if (!tile_ch) tile_ch = tc;
    // An identical cell is not marked, so drawing the same content again adds no work to the next
    // refresh. The test comes after the zero tile parts are filled in, or they would look like
    // changes.
    if (!t->force_resend && a == color && c == ch && ta == tile_color && tc == tile_ch) return;
    a = color;
    c = ch;
    ta = tile_color;
    tc = tile_ch;
    mark_cells(t, y, x, x);
}

int terminal_draw_picture(int x, int y, uint8_t color, uint8_t ch, uint8_t tile_color, uint8_t tile_ch) {
    term_window* t = usable_window();
    if (!t) return -1;
    x += t->offset_col;
    y += t->offset_row;
    if (x < 0 || x >= t->width || y < 0 || y >= t->height) return -1;
    // redraw_region plants character 0 in the shown grid as a value that differs from the written
    // one. A written 0 could match it, and the cell would not be sent again.
    if (!ch) return -2;
    queue_cell(t, x, y, color, ch, tile_color, tile_ch);
    return 0;
}

int terminal_draw_cell(int x, int y, uint8_t color, uint8_t ch) {
    return terminal_draw_picture(x, y, color, ch, 0, 0);
}

// Stores the character as given, without the translation that terminal_add_text applies.
int terminal_add_char(uint8_t color, uint8_t ch) {
    term_window* t = usable_window();
    if (!t) return -1;
    term_grid* g = t->written_grid;
    if (g->cursor_unusable) return -1;
    if (!ch) return -2;
    queue_cell(t, g->cursor_col, g->cursor_row, color, ch, 0, 0);
    g->cursor_col++;
    // There is no wrap to the next row. In an 80-column window, writing at column 79 stores the
    // character, leaves the column at 80, marks the cursor unusable and returns 1; the next call
    // fails until the cursor is moved.
    if (g->cursor_col >= t->width) {
        g->cursor_unusable = 1;
        return 1;
    }
    return 0;
}

int terminal_add_text(int n, uint8_t color, const char* text) {
    term_window* t = usable_window();
    if (!t || !text) return -1;
    term_grid* g = t->written_grid;
    if (g->cursor_unusable) return -1;
    const int w = t->width;
    // A negative n means the whole string. Looking at one character more than the window is wide
    // is enough to know that the text reaches the edge, so longer text is not scanned to its end.
    const size_t limit = n < 0 ? static_cast<size_t>(w) + 1 : static_cast<size_t>(n);
    int count = static_cast<int>(strnlen(text, limit));
    const int x0 = g->cursor_col;
    const int y = g->cursor_row;
    int result = 0;
    // Text that reaches the edge is cut to the room left. With w = 80 and x0 = 75, five or more
    // characters give a count of 5, a cursor parked at column 80 and a result of 5. Text ending
    // earlier returns 0.
    if (x0 + count >= w) {
        count = w - x0;
        g->cursor_unusable = 1;
        result = count;
    }

    uint8_t* colors = g->color_rows[y];
    uint8_t* chars = g->char_rows[y];
    uint8_t* tile_colors = g->tile_color_rows[y];
    uint8_t* tile_chars = g->tile_char_rows[y];
    // These bracket the cells that really change, so unchanged text at either end stays out of the
    // row's range.
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const int x = x0 + i;
        const uint8_t ch = terminal_translate_char(static_cast<uint8_t>(text[i]));
        if (!t->force_resend && colors[x] == color && chars[x] == ch && tile_colors[x] == 0 &&
            tile_chars[x] == 0)
            continue;
        colors[x] = color;
        chars[x] = ch;
        tile_colors[x] = 0;
        tile_chars[x] = 0;
        if (first < 0) first = x;
        last = x;
    }
    if (first >= 0) mark_cells(t, y, first, last);
    g->cursor_col = static_cast<uint8_t>(x0 + count);
    return result;
}

int terminal_put_char(int x, int y, uint8_t color, uint8_t ch) {
    int r = terminal_move_cursor(x, y);
    // A failed move draws nothing. A successful one leaves the cursor after the character, as
    // terminal_add_char does.
    if (r) return r;
    return terminal_add_char(color, ch);
}

int terminal_put_text(int x, int y, int n, uint8_t color, const char* text) {
    int r = terminal_move_cursor(x, y);
    if (r) return r;
    return terminal_add_text(n, color, text);
}

int terminal_erase(int x, int y, int n) {
    if (terminal_move_cursor(x, y)) return -1;
    // The move succeeded, so the window and its written grid exist and the cursor holds grid
    // coordinates with the offset already added.
    term_window* t = current_terminal;
    term_grid* g = t->written_grid;
    const int x0 = g->cursor_col;
    const int row = g->cursor_row;
    const int room = t->width - x0;
    // A negative or too large n erases to the end of the row. Zero erases nothing, but the cursor
    // has still moved, and it stays at the start of the erased span.
    if (n < 0 || n > room) n = room;

    uint8_t* colors = g->color_rows[row];
    uint8_t* chars = g->char_rows[row];
    uint8_t* tile_colors = g->tile_color_rows[row];
    uint8_t* tile_chars = g->tile_char_rows[row];
    int first = -1;
    int last = -1;
    for (int cx = x0; cx < x0 + n; ++cx) {
        if (!t->force_resend && colors[cx] == t->blank_color && chars[cx] == t->blank_char &&
            tile_colors[cx] == 0 && tile_chars[cx] == 0)
            continue;
        colors[cx] = t->blank_color;
        chars[cx] = t->blank_char;
        tile_colors[cx] = 0;
        tile_chars[cx] = 0;
        if (first < 0) first = cx;
        last = cx;
    }
    if (first >= 0) mark_cells(t, row, first, last);
    return 0;
}

int terminal_clear() {
    term_window* t = usable_window();
    if (!t) return -1;
    term_grid* g = t->written_grid;
    g->cursor_col = 0;
    g->cursor_row = 0;
    g->cursor_unusable = 0;
    for (int y = 0; y < t->height; ++y) {
        std::memset(g->color_rows[y], t->blank_color, t->width);
        std::memset(g->char_rows[y], t->blank_char, t->width);
        std::memset(g->tile_color_rows[y], 0, t->width);
        std::memset(g->tile_char_rows[y], 0, t->width);
    }
    mark_all_rows(t);
    t->erase_pending = 1;
    // The pending erase resets the shown grid to blanks, so forced resending ends here.
    t->force_resend = 0;
    return 0;
}

int terminal_redraw() {
    term_window* t = usable_window();
    if (!t) return -1;
    t->erase_pending = 1;
    return terminal_refresh();
}

static int redraw_region(int x1, int y1, int x2, int y2, bool refresh) {
    term_window* t = usable_window();
    if (!t) return -1;
    // The corners are inclusive grid coordinates, without the window offset. In an 80-column
    // window, 70 to 90 becomes 70 to 79. A region wholly outside marks nothing, though the refresh
    // is still run if asked for.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, t->width - 1);
    y2 = std::min(y2, t->height - 1);
    if (x1 <= x2 && y1 <= y2) {
        for (int y = y1; y <= y2; ++y) {
            mark_cells(t, y, x1, x2);
            // A shown character 0 never matches, so every cell here is sent.
            std::memset(t->shown_grid->char_rows[y] + x1, 0, static_cast<size_t>(x2 - x1 + 1));
        }
    }
    return refresh ? terminal_refresh() : 0;
}

int terminal_redraw_region(int x1, int y1, int x2, int y2) { return redraw_region(x1, y1, x2, y2, true); }

int terminal_mark_region(int x1, int y1, int x2, int y2) {
    term_window* t = usable_window();
    if (!t) return -1;
    // A pending erase already makes the next refresh go over every row, so marking a part adds
    // nothing.
    if (t->erase_pending) return 0;
    // A full clear needs both far corners past the last cell. In an 80x24 window, 0,0 to 80,24
    // asks for it, while 0,0 to 79,23 resends the same cells without clearing first.
    if (x1 <= 0 && y1 <= 0 && x2 >= t->width && y2 >= t->height) t->erase_pending = 1;
    return redraw_region(x1, y1, x2, y2, false);
}

// Reads the written grid, so it returns what was drawn even when no refresh has sent it yet.
int terminal_read_cell(int x, int y, uint8_t* color, uint8_t* ch) {
    term_window* t = usable_window();
    if (!t || !color || !ch) return -1;
    x += t->offset_col;
    y += t->offset_row;
    if (x < 0 || x >= t->width || y < 0 || y >= t->height) return -1;
    *color = t->written_grid->color_rows[y][x];
    *ch = t->written_grid->char_rows[y][x];
    return 0;
}

uint8_t terminal_translate_char(uint8_t code) {
    term_window* t = current_terminal;
    // The hook decides for all codes, including those below 128.
    if (t && t->on_translate_char) return t->on_translate_char(code);
    if (code < 128) return code;
    // The table starts at code 128, so code 200 reads entry 72. An entry of 0 means there is no
    // replacement, and the code passes unchanged.
    uint8_t plain = ascii_fallback_table[code - 128];
    return plain ? plain : code;
}

// ---------------------------------------------------------------------------
// Refresh

static int no_cursor(int col, int row) {
    const term_window* t = current_terminal;
    if (!t || col < 0 || col >= t->width || row < 0 || row >= t->height) return -2;
    return -1;
}
// These fallbacks let the refresh code call every drawing hook without a null check; their results
// are not used.
static int no_erase(int, int, int) { return -1; }
static int no_text(int, int, int, uint8_t, const uint8_t*) { return -1; }
static int no_cells(int, int, int, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) { return -1; }

// The four drawing hooks with gaps filled in. They are copied at the start of a refresh, so a hook
// replaced halfway takes effect at the next one.
struct refresh_hooks {
    term_cursor_hook cursor;
    term_erase_hook erase;
    term_text_hook text;
    term_cells_hook cells;
};

static refresh_hooks hooks_of(const term_window* t) {
    return refresh_hooks{
        t->on_cursor ? t->on_cursor : no_cursor,
        t->on_erase ? t->on_erase : no_erase,
        t->on_text ? t->on_text : no_text,
        t->on_cells ? t->on_cells : no_cells,
    };
}

static bool is_picture(const term_window* t, uint8_t color, uint8_t ch) {
    // In the second mode both top bits are needed: colour 0x85 with character 0x41 is still text.
    return t->cells_via_cell_hook || (t->high_bit_via_cell_hook && (color & 0x80) && (ch & 0x80));
}

// Sends the shown cell under the shown cursor again, taking the cursor image off it.
static void resend_shown_cursor_cell(const term_window* t, const refresh_hooks& h) {
    // Uses the shown grid, not the written one, because that is what lies under the cursor image.
    // New content for the cell follows in the row walk.
    const term_grid* s = t->shown_grid;
    if (s->cursor_unusable || !s->cursor_visible) return;
    const int x = s->cursor_col;
    const int y = s->cursor_row;
    if (x >= t->width || y >= t->height) return;
    const uint8_t* a = s->color_rows[y] + x;
    const uint8_t* c = s->char_rows[y] + x;
    if (is_picture(t, *a, *c))
        h.cells(x, y, 1, a, c, s->tile_color_rows[y] + x, s->tile_char_rows[y] + x);
    else if (*a || t->blanks_via_text_hook)
        h.text(x, y, 1, *a, c);
    else
        h.erase(x, y, 1);
}

// Runs before cells are sent. A cursor that stays visible is not hidden; place_cursor_after moves
// it once the rows are done.
static void hide_hw_cursor_if_needed(const term_window* t) {
    const term_grid* w = t->written_grid;
    if (w->cursor_unusable || !w->cursor_visible) terminal_send_request(term_request::show_cursor, 0);
}

static void place_cursor_after(const term_window* t, const refresh_hooks& h) {
    const term_grid* w = t->written_grid;
    if (t->software_cursor) {
        // A software cursor is drawn over its cell, so it is sent only when it should be seen.
        if (!w->cursor_unusable && w->cursor_visible) h.cursor(w->cursor_col, w->cursor_row);
        return;
    }
    if (w->cursor_unusable) {
        // Parked at the end of its row and left hidden.
        h.cursor(t->width - 1, std::min(static_cast<int>(w->cursor_row), t->height - 1));
        return;
    }
    // Moving comes before showing, so a hidden cursor does not appear at its old place first.
    h.cursor(w->cursor_col, w->cursor_row);
    if (w->cursor_visible) terminal_send_request(term_request::show_cursor, 1);
}

static bool same_cursor(const term_grid* a, const term_grid* b) {
    return a->cursor_unusable == b->cursor_unusable && a->cursor_visible == b->cursor_visible &&
           a->cursor_col == b->cursor_col && a->cursor_row == b->cursor_row;
}

// Walks the changed cells of row y from x1 to x2 and sends them in runs.
static void send_row(term_window* t, const refresh_hooks& h, int y, int x1, int x2) {
    term_grid* s = t->shown_grid;
    const term_grid* w = t->written_grid;
    const uint8_t* wa = w->color_rows[y];
    const uint8_t* wc = w->char_rows[y];
    const uint8_t* wta = w->tile_color_rows[y];
    const uint8_t* wtc = w->tile_char_rows[y];
    uint8_t* sa = s->color_rows[y];
    uint8_t* sc = s->char_rows[y];
    uint8_t* sta = s->tile_color_rows[y];
    uint8_t* stc = s->tile_char_rows[y];
    const bool force = t->force_resend != 0;

    auto copy_cell = [&](int x) {
        sa[x] = wa[x];
        sc[x] = wc[x];
        sta[x] = wta[x];
        stc[x] = wtc[x];
    };

    if (t->cells_via_cell_hook) {
        // Runs of changed cells; unchanged stretches are skipped eight cells
        // at a time and each run is copied whole.
        auto changed = [&](int x) {
            return force || sa[x] != wa[x] || sc[x] != wc[x] || sta[x] != wta[x] || stc[x] != wtc[x];
        };
        // Copying through memcpy allows a read at any column; a cast to a 64-bit pointer would
        // need alignment.
        auto eight = [](const uint8_t* p) {
            uint64_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        };
        // XOR leaves zero only where bytes agree, so the four results joined by OR are zero only
        // if all 32 bytes match.
        auto same_eight = [&](int x) {
            return ((eight(sa + x) ^ eight(wa + x)) | (eight(sc + x) ^ eight(wc + x)) |
                    (eight(sta + x) ^ eight(wta + x)) | (eight(stc + x) ^ eight(wtc + x))) == 0;
        };
        int x = x1;
        while (x <= x2) {
            // The eight-cell step must not read past x2: with x2 = 20, a block at 13 covers 13 to
            // 20 and is tested, one at 14 is left to the single steps. With force set every cell
            // counts as changed and the range goes out as one run.
            if (!force) {
                while (x + 8 <= x2 + 1 && same_eight(x)) x += 8;
                while (x <= x2 && !changed(x)) ++x;
                if (x > x2) break;
            }
            const int start = x;
            while (x <= x2 && changed(x)) ++x;
            const size_t n = static_cast<size_t>(x - start);
            std::memcpy(sa + start, wa + start, n);
            std::memcpy(sc + start, wc + start, n);
            std::memcpy(sta + start, wta + start, n);
            std::memcpy(stc + start, wtc + start, n);
            // The hook gets pointers into the written grid, not copies, with x - start cells valid
            // in each plane.
            h.cells(start, y, x - start, wa + start, wc + start, wta + start, wtc + start);
        }
        return;
    }

    // Text runs: consecutive changed cells of one colour.
    const bool all_planes = t->high_bit_via_cell_hook != 0;
    int start = -1;
    uint8_t run_color = t->blank_color;
    // end is exclusive. Closing when no run is open does nothing, so the loop can call it at each
    // break without checking.
    auto close_run = [&](int end) {
        if (start < 0) return;
        if (run_color || t->blanks_via_text_hook)
            h.text(start, y, end - start, run_color, wc + start);
        else
            h.erase(start, y, end - start);
        start = -1;
    };
    for (int x = x1; x <= x2; ++x) {
        bool changed = force || sa[x] != wa[x] || sc[x] != wc[x];
        // Tile parts count as a difference only when high-bit cells can go to the cell hook;
        // otherwise a change in them alone sends nothing.
        if (all_planes) changed = changed || sta[x] != wta[x] || stc[x] != wtc[x];
        if (!changed) {
            close_run(x);
            continue;
        }
        copy_cell(x);
        // A picture cell goes out alone, after the text to its left, and the next text cell starts
        // a new run.
        if (all_planes && (wa[x] & 0x80) && (wc[x] & 0x80)) {
            close_run(x);
            h.cells(x, y, 1, wa + x, wc + x, wta + x, wtc + x);
            continue;
        }
        // Changed cells at columns 4, 5 and 6 with colours 7, 7 and 2 give one text call for 4 and
        // 5, then a run starting at 6 that waits for the next break.
        if (start >= 0 && wa[x] != run_color) close_run(x);
        if (start < 0) {
            start = x;
            run_color = wa[x];
        }
    }
    // Sends a run that reaches the end of the range, which no later cell would close.
    close_run(x2 + 1);
}

int terminal_refresh() {
    term_window* t = current_terminal;
    if (!t || !t->active || !t->written_grid) return 1;
    term_grid* s = t->shown_grid;
    term_grid* w = t->written_grid;

    // First greater than last is the empty range that the previous refresh left behind. The cursor
    // is compared too, since it can move without any cell changing.
    if (t->dirty_row_first > t->dirty_row_last && same_cursor(s, w) && !t->erase_pending)
        return t->on_refresh_done ? t->on_refresh_done(0) : 1;

    const refresh_hooks h = hooks_of(t);
    // Kept in a local because the flag is cleared below, while refresh_done and on_refresh_done
    // still have to learn of the erase.
    const int erased = t->erase_pending;
    if (erased) {
        terminal_send_request(term_request::clear_screen, 0);
        // Clearing also removed any drawn cursor. Recording it as invisible stops
        // resend_shown_cursor_cell from restoring a cell that is no longer on the display.
        s->cursor_unusable = 0;
        s->cursor_visible = 0;
        s->cursor_col = 0;
        s->cursor_row = 0;
        for (int y = 0; y < t->height; ++y) {
            std::memset(s->color_rows[y], t->blank_color, t->width);
            std::memset(s->tile_color_rows[y], t->blank_color, t->width);
            std::memset(s->char_rows[y], t->blank_char, t->width);
            std::memset(s->tile_char_rows[y], t->blank_char, t->width);
        }
        // Cells that were up to date before the clear are now missing from the display, so the
        // ranges must cover every row.
        mark_all_rows(t);
        t->erase_pending = 0;
    }

    if (t->software_cursor)
        resend_shown_cursor_cell(t, h);
    else
        hide_hw_cursor_if_needed(t);

    // Takes the bottom right cell out of the range: in an 80-column window the last row ends at 78
    // instead of 79. At width 1 the first column becomes 1, past the last, and the row counts as
    // empty.
    if (t->keep_corner_free && t->dirty_row_first <= t->dirty_row_last) {
        const int last = t->height - 1;
        if (t->dirty_row_first <= last && last <= t->dirty_row_last && t->dirty_col_last[last] > t->width - 2) {
            if (t->width >= 2)
                t->dirty_col_last[last] = static_cast<uint8_t>(t->width - 2);
            else
                t->dirty_col_first[last] = t->width;  // the only cell is the corner
        }
    }

    terminal_send_request(term_request::refresh_begin, 0);

    const int row_first = t->dirty_row_first;
    const int row_last = std::min(static_cast<int>(t->dirty_row_last), t->height - 1);
    for (int y = row_first; y <= row_last; ++y) {
        const int x1 = t->dirty_col_first[y];
        const int x2 = std::min(static_cast<int>(t->dirty_col_last[y]), t->width - 1);
        // Rows between two changed ones may have no changes of their own; they get neither a send
        // nor a present_row request.
        if (x1 > x2) {
            t->dirty_col_first[y] = t->width;
            t->dirty_col_last[y] = 0;
            continue;
        }
        send_row(t, h, y, x1, x2);
        // First at the width and last at 0 is the empty state. The next mark_cells at column 5
        // turns it into 5 to 5.
        t->dirty_col_first[y] = t->width;
        t->dirty_col_last[y] = 0;
        if (!t->no_row_request) terminal_send_request(term_request::present_row, y);
    }
    t->dirty_row_first = t->height;
    t->dirty_row_last = 0;

    // Comes after the rows, because sending cells could overwrite a drawn cursor or move the
    // hardware one.
    place_cursor_after(t, h);

    // The next refresh needs this position to take the cursor image off and to see whether the
    // cursor moved.
    s->cursor_unusable = w->cursor_unusable;
    s->cursor_visible = w->cursor_visible;
    s->cursor_col = w->cursor_col;
    s->cursor_row = w->cursor_row;
    terminal_send_request(term_request::refresh_done, erased);
    // When the hook is set, its result becomes the result of the refresh.
    return t->on_refresh_done ? t->on_refresh_done(erased) : 0;
}

// Updates the cursor alone. Changed cells and their ranges stay pending for the next
// terminal_refresh, and on_refresh_done is not called.
int terminal_refresh_cursor() {
    term_window* t = current_terminal;
    if (!t || !t->active || !t->written_grid) return 1;
    term_grid* s = t->shown_grid;
    term_grid* w = t->written_grid;
    const refresh_hooks h = hooks_of(t);
    if (t->software_cursor) {
        resend_shown_cursor_cell(t, h);
    } else {
        hide_hw_cursor_if_needed(t);
    }
    place_cursor_after(t, h);
    s->cursor_unusable = w->cursor_unusable;
    s->cursor_visible = w->cursor_visible;
    s->cursor_col = w->cursor_col;
    s->cursor_row = w->cursor_row;
    terminal_send_request(term_request::refresh_done, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Key queue

static bool queue_empty(const term_window* t) { return t->key_read == t->key_write; }

int terminal_push_key(uint8_t k) {
    term_window* t = current_terminal;
    if (!t || !t->key_buffer) return -1;
    // Positions wrap at the buffer size: with 8 slots, a write position of 7 is followed by 0.
    const uint16_t next = static_cast<uint16_t>((t->key_write + 1) % t->key_buffer_size);
    // Full: refusing the new key keeps the ones already waiting.
    if (next == t->key_read) return 1;
    t->key_buffer[t->key_write] = k;
    t->key_write = next;
    return 0;
}

int terminal_unread_key(uint8_t k) {
    // terminal_next_key stores 0 when it has no key, so a returned 0 could not be told from that.
    if (!k) return -1;
    term_window* t = current_terminal;
    if (!t || !t->key_buffer) return -1;
    // Steps the read position back, from 0 to the last slot, so this key comes out before those
    // already waiting. Several keys put back come out in reverse order.
    const uint16_t prev = t->key_read ? static_cast<uint16_t>(t->key_read - 1)
                                      : static_cast<uint16_t>(t->key_buffer_size - 1);
    if (prev == t->key_write) return 1;
    t->key_read = prev;
    t->key_buffer[prev] = k;
    return 0;
}

int terminal_next_key(uint8_t* k, bool wait, bool take) {
    if (!k) return -1;
    *k = 0;
    term_window* t = current_terminal;
    if (!t || !t->key_buffer) return 1;
    if (!t->no_event_poll) terminal_send_request(term_request::drain_events, 0);

    if (wait) {
        while (queue_empty(t)) {
            // A display that cannot wait for a key would leave us spinning here.
            if (terminal_send_request(term_request::poll_events, 1) != 0 && queue_empty(t)) return 1;
        }
    } else if (queue_empty(t)) {
        // Without waiting, the display gets one chance to deliver events before the call reports
        // that there is no key.
        terminal_send_request(term_request::poll_events, 0);
        if (queue_empty(t)) return 1;
    }

    const int size = t->key_buffer_size;
    const uint8_t key = t->key_buffer[t->key_read];
    if (key == EVENT_KEY) {
        // Bytes queued after the 255, up to the write position.
        const int after = (t->key_write - t->key_read - 1 + size) % size;
        // Missing bytes of a cut-off record stay 0. With 8 slots, read at 6 and write at 3, (3 - 6
        // - 1 + 8) % 8 gives 4 bytes after the marker, a complete record that wraps past the end.
        uint8_t rec[EVENT_RECORD_BYTES] = {};
        for (int i = 0; i < EVENT_RECORD_BYTES && i < after; ++i) rec[i] = t->key_buffer[(t->key_read + 1 + i) % size];
        key_event_record = key_event{rec[0], rec[1], rec[2], rec[3]};
        if (take) {
            // Removes the marker with as much of the record as is queued: five slots for a full
            // event, three when only two bytes follow. Going further would carry the read position
            // past the write position.
            const int step = std::min(EVENT_RECORD_BYTES + 1, after + 1);
            t->key_read = static_cast<uint16_t>((t->key_read + step) % size);
        }
    } else if (take) {
        t->key_read = static_cast<uint16_t>((t->key_read + 1) % size);
    }
    *k = key;
    return 0;
}

int terminal_flush_keys() {
    term_window* t = current_terminal;
    if (!t || !t->key_buffer) return -1;
    // The request goes out before the positions are reset, so bytes it pushes into the queue are
    // dropped as well.
    terminal_send_request(term_request::flush_input, 0);
    t->key_read = 0;
    t->key_write = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Screens

int terminal_save_screen() {
    term_window* t = usable_window();
    if (!t) return -1;
    // Allocated at the first save and kept for later ones. terminal_resize enlarges it, so it
    // covers the window whenever it exists.
    if (!t->saved_grid) {
        t->saved_grid = grid_make(t->width, t->height);
        t->saved_width = t->width;
        t->saved_height = t->height;
    }
    // Takes the tiles and the cursor along with the text. There is one level only: another save
    // replaces the first.
    grid_copy(t->saved_grid, t->written_grid, t->width, t->height);
    t->saved_valid = 1;
    return 0;
}

int terminal_restore_screen() {
    term_window* t = usable_window();
    if (!t) return -1;
    if (!t->saved_valid) return 1;
    // Copies instead of swapping, so the saved grid keeps its memory for the next save.
    grid_copy(t->written_grid, t->saved_grid, t->width, t->height);
    // Saved at a larger size, its cursor may lie outside the window now.
    grid_fit_cursor(t->written_grid, t->width, t->height);
    mark_all_rows(t);
    // Each save can be restored once; a second restore returns 1 and changes nothing.
    t->saved_valid = 0;
    return 0;
}

int terminal_swap_screen() {
    term_window* t = usable_window();
    if (!t) return -1;
    if (!t->alternate_grid) t->alternate_grid = grid_make(t->width, t->height);
    // Only the pointers trade places, so each screen keeps its own cursor, and a second call
    // brings the first screen back.
    std::swap(t->written_grid, t->alternate_grid);
    // The remembered size follows the grid that has just become the spare one.
    t->alternate_width = t->alternate_grid->grid_width;
    t->alternate_height = t->alternate_grid->grid_height;
    // The incoming grid may be larger than the window, since spare grids never shrink, so its
    // cursor can lie outside the visible part.
    grid_fit_cursor(t->written_grid, t->width, t->height);
    mark_all_rows(t);
    return 0;
}
