#include "platform/display.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/format.h"
#include "core/strings.h"
#include "platform/colors.h"
#include "platform/machine.h"

const std::array<display_module, DISPLAY_MODULE_COUNT> display_module_table = {{
    {"ibm", "IBM Visual Display Support", init_dos_display},
}};

int (*screen_line_hook)(int tall) = nullptr;
int (*quit_message_drawer)(const char* msg) = nullptr;
void (*quit_key_waiter)() = nullptr;

std::array<uint32_t, 16> dac_palette{};

static constexpr int MAIN_ROWS_TALL = 50;
static constexpr int MAIN_ROWS_SHORT = 25;
static constexpr int MAIN_KEY_SLOTS = 256;
static constexpr uint8_t BLANK_ATTR = 1;  // White on black
static constexpr uint8_t KEY_TRIGGER = 31;
static constexpr uint8_t CURSOR_HIDDEN_START = 0x20;
static constexpr int DELAY_CHUNK_MS = 4000;
static constexpr uint32_t BIOS_TICKS_PER_DAY = 0x1800B0;  // the tick count restarts at midnight

static_assert(VIDEO_COLUMNS == SCREEN_COLUMNS);
static_assert(VIDEO_MAX_ROWS == MAIN_ROWS_TALL);
static_assert(SCREEN_BUFFER_ROWS == MAIN_ROWS_TALL + 1);

// The shadow lives for the whole run; `shadow_open` says whether the module
// may draw into it (cleared at quit so late drawing cannot reach the machine).
static std::array<std::array<uint8_t, SCREEN_ROW_BYTES>, SCREEN_BUFFER_ROWS> shadow_screen{};
static bool shadow_open = false;
static std::array<uint8_t, SCREEN_ROW_BYTES> blank_screen_row{};

static uint8_t cursor_shape_start = 0;
static uint8_t cursor_shape_end = 0;
static bool cursor_shown = false;

static term_window main_window;
// The hook that was in place before the display took over the quit path.
static void (*previous_quit_hook)(const char* msg) = nullptr;

// Latin-1 codes 128-255 to the screen's codes.
static constexpr std::array<uint8_t, 128> make_screen_picture_table() {
    std::array<uint8_t, 128> t{};
    struct pair {
        uint8_t from, to;
    };
    constexpr pair pairs[] = {
        // Code page 437 has these.
        {0xA1, 0xAD}, {0xBF, 0xA8}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC6, 0x92}, {0xC7, 0x80},
        {0xD1, 0xA5}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1}, {0xE0, 0x85}, {0xE1, 0xA0},
        {0xE2, 0x83}, {0xE4, 0x84}, {0xE5, 0x86}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A},
        {0xE9, 0x82}, {0xEA, 0x88}, {0xEB, 0x89}, {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B},
        {0xF1, 0xA4}, {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF9, 0x97},
        {0xFA, 0xA3}, {0xFB, 0x96}, {0xFC, 0x81},
        // It lacks these: the plain letter.
        {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC9, 'E'}, {0xCA, 'E'},
        {0xCB, 'E'}, {0xD0, 'D'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'},
        {0xD8, 'O'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'}, {0xDD, 'Y'}, {0xE3, 'a'},
        {0xEC, 'i'}, {0xF0, 'o'}, {0xF5, 'o'}, {0xFD, 'y'}, {0xFF, 'y'},
        // The game's own choices of look-alike glyphs.
        {0xA2, 0x87}, {0xA3, 0x88}, {0xA5, 0x89}, {0xA7, 0x15}, {0xC8, 0x90}, {0xCC, 0x98},
        {0xCD, 0x98}, {0xCE, 0x98}, {0xCF, 0x98}, {0xF8, 0xED},
    };
    static_assert(std::size(pairs) == 33 + 23 + 10);
    for (const pair& p : pairs) t[p.from - 128] = p.to;
    return t;
}
const std::array<uint8_t, 128> screen_picture_table = make_screen_picture_table();

uint8_t map_high_char(uint8_t code) {
    if (code < 128) return code;
    uint8_t mapped = screen_picture_table[code - 128];
    return mapped ? mapped : code;
}

uint32_t pack_dac_color(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(red >> 2) | static_cast<uint32_t>(green >> 2) << 8 |
           static_cast<uint32_t>(blue >> 2) << 16;
}

static std::array<uint32_t, 16> palette_from_color_table() {
    std::array<uint32_t, 16> p{};
    for (int i = 0; i < 16; i++) p[i] = pack_dac_color(color_table[i].red, color_table[i].green, color_table[i].blue);
    return p;
}

void load_vga_palette() {
    port_read(0x3DA);  // resets the attribute controller's address/data toggle
    for (uint8_t i = 0; i < 16; i++) {
        port_write(0x3C0, i);  // attribute palette entry i shows colour register i
        port_write(0x3C0, i);
    }
    port_write(0x3C0, 0x20);  // video back on
    port_write(0x3C8, 0);
    for (uint32_t v : dac_palette) {
        port_write(0x3C9, static_cast<uint8_t>(v & 0xFF));
        port_write(0x3C9, static_cast<uint8_t>(v >> 8 & 0xFF));
        port_write(0x3C9, static_cast<uint8_t>(v >> 16 & 0xFF));
    }
}

static void palette_changed() {
    std::array<uint32_t, 16> fresh = palette_from_color_table();
    if (fresh == dac_palette) return;
    dac_palette = fresh;
    load_vga_palette();
}

// The attribute a colour is drawn in. Rows beyond the table, and rows whose
// basic colour was never chosen, are drawn white rather than as garbage.
static uint8_t screen_attr_of(uint8_t color) {
    if (color < 16) return color;
    if (color >= COLOR_TABLE_ROWS) return BLANK_ATTR;
    uint8_t basic = static_cast<uint8_t>(color_table[color].basic_color & 0xFF);
    if (basic >= 16) return BLANK_ATTR;
    return basic & 0x0F;
}

// Cuts a run to the shadow; false when nothing of it is on the screen.
static bool clip_run(int col, int row, int* n) {
    if (!shadow_open || row < 0 || row >= SCREEN_BUFFER_ROWS || col < 0 || col >= SCREEN_COLUMNS || *n <= 0)
        return false;
    *n = std::min(*n, SCREEN_COLUMNS - col);
    return true;
}

static void ignore_terminal_init(term_window*) {}

static void set_cursor_visible(int v) {
    bool want = v != 0;
    if (want == cursor_shown) return;
    if (want)
        bios_set_cursor_shape(cursor_shape_start, cursor_shape_end);
    else
        bios_set_cursor_shape(CURSOR_HIDDEN_START, 0);
    cursor_shown = want;
}

static void restore_text_mode(term_window*) {
    bios_set_cursor_position(MAIN_ROWS_TALL, 0);
    bios_set_video_mode(3);
    set_cursor_visible(1);
}

static int place_hw_cursor(int col, int row) {
    bios_set_cursor_position(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
    return 0;
}

static int wipe_cells(int col, int row, int n) {
    if (!clip_run(col, row, &n)) return 0;
    std::memcpy(&shadow_screen[row][col * 2], blank_screen_row.data(), static_cast<size_t>(n) * 2);
    return 0;
}

static int draw_text_run(int col, int row, int n, uint8_t color, const uint8_t* chars) {
    if (!chars || !clip_run(col, row, &n)) return 0;
    uint8_t attr = screen_attr_of(color);
    uint8_t* cell = &shadow_screen[row][col * 2];
    for (int i = 0; i < n; i++) {
        *cell++ = chars[i];
        *cell++ = attr;
    }
    return 0;
}

static int draw_cell_run(int col, int row, int n, const uint8_t* colors, const uint8_t* chars, const uint8_t*,
                         const uint8_t*) {
    if (!colors || !chars || !clip_run(col, row, &n)) return 0;
    uint8_t* cell = &shadow_screen[row][col * 2];
    for (int i = 0; i < n; i++) {
        *cell++ = chars[i];
        *cell++ = screen_attr_of(colors[i]);
    }
    return 0;
}

// Free slots of the current window's key queue (one slot stays unused so
// that a full queue is told apart from an empty one).
static int key_queue_room() {
    term_window* t = current_terminal;
    if (!t || !t->key_buffer || t->key_buffer_size == 0) return 0;
    int size = t->key_buffer_size;
    int used = (t->key_write - t->key_read + size) % size;
    return size - 1 - used;
}

static char hex_digit(int v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

int poll_bios_keyboard(int wait) {
    if (!wait && !bios_key_ready()) return 1;
    uint16_t key = bios_read_key();
    uint8_t shift = bios_shift_state();
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);

    if (scan <= 0x3A || scan == 0xE0) {
        if (ch != 0) terminal_push_key(ch);
        return 0;
    }

    // A special key travels as its trigger form, read back by the macro reader.
    uint8_t form[8];
    int n = 0;
    form[n++] = KEY_TRIGGER;
    if (shift & SHIFT_CTRL) form[n++] = 'C';
    if (shift & (SHIFT_LEFT | SHIFT_RIGHT)) form[n++] = 'S';
    if (shift & SHIFT_ALT) form[n++] = 'A';
    form[n++] = 'x';
    form[n++] = static_cast<uint8_t>(hex_digit(scan >> 4));
    form[n++] = static_cast<uint8_t>(hex_digit(scan & 0x0F));
    // Half a trigger would be read as stray keys: a key that does not fit is dropped whole.
    if (key_queue_room() < n) return 0;
    for (int i = 0; i < n; i++) terminal_push_key(form[i]);
    return 0;
}

// Waits on the tick counter (18.2 a second) when the wait service fails.
static void tick_delay(int ms) {
    int64_t target = 182LL * ms / 10000 + (ms % 10000 >= 5000 ? 1 : 0);
    uint32_t start = bios_tick_count();
    for (;;) {
        uint32_t now = bios_tick_count();
        int64_t elapsed = now >= start ? static_cast<int64_t>(now - start)
                                       : static_cast<int64_t>(now) + BIOS_TICKS_PER_DAY - start;
        if (elapsed > target) return;
        dos_release_time_slice();
    }
}

static void dos_delay(int ms) {
    while (ms > 0) {
        int chunk = std::min(ms, DELAY_CHUNK_MS);
        if (!bios_wait_microseconds(static_cast<uint32_t>(chunk) * 1000u)) {
            tick_delay(ms);
            return;
        }
        ms -= chunk;
    }
}

static void clear_shadow_and_screen() {
    if (shadow_open)
        for (auto& row : shadow_screen) row = blank_screen_row;
    video_clear();
}

int handle_terminal_request(term_request code, int value) {
    switch (static_cast<int>(code)) {
        case 1:
            return poll_bios_keyboard(value);
        case 2:
            while (poll_bios_keyboard(0) == 0) {
            }
            return 0;
        case 3:
            clear_shadow_and_screen();
            return 0;
        case 4:
            set_cursor_visible(value);
            return 0;
        case 5:
            if (value < 0 || value >= VIDEO_MAX_ROWS) return -1;
            if (shadow_open) video_copy_row(value, shadow_screen[value].data());
            return 0;
        case 7:
            machine_write_stdout("\a", 1);
            return 0;
        case 10:
            palette_changed();
            return 0;
        case 13:
            dos_delay(value);
            return 0;
        default:
            return 1;
    }
}

int set_screen_lines(int tall) {
    term_window* previous = current_terminal;
    term_window* main = terminal_windows[0];
    if (main) terminal_activate(main);
    bios_load_font(tall ? 8 : 16);
    if (main) {
        terminal_resize(SCREEN_COLUMNS, tall ? MAIN_ROWS_TALL : MAIN_ROWS_SHORT);
        terminal_redraw();
    }
    if (previous) terminal_activate(previous);
    return 0;
}

// Writes the quit message from row 0 and waits for a key, with the machine's
// own keyboard until key input provides its routines.
static void show_quit_message(const char* msg) {
    int width = 0, height = 0;
    terminal_get_size(&width, &height);
    int row = 0;
    if (quit_message_drawer) {
        row = quit_message_drawer(msg);
    } else {
        // One row per line of the message; a line longer than the row goes
        // on at the start of the next.
        const char* p = msg;
        while (width > 0 && row < height) {
            const char* end = std::strchr(p, '\n');
            int left = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
            do {
                const int piece = std::min(left, width);
                terminal_erase(0, row, -1);
                terminal_put_text(0, row++, piece, BLANK_ATTR, p);
                p += piece;
                left -= piece;
            } while (left > 0 && row < height);
            if (!end) break;
            p = end + 1;
        }
    }
    // Without a prompt the wait looks like a program that hangs.
    static constexpr char prompt[] = "[Press any key to exit.]";
    const int prompt_row = std::min(row + 1, height - 1);
    if (prompt_row >= 0) {
        terminal_erase(0, prompt_row, -1);
        terminal_put_text(0, prompt_row, -1, BLANK_ATTR, prompt);
    }
    terminal_refresh();
    if (quit_key_waiter)
        quit_key_waiter();
    else
        bios_read_key();
}

void display_quit_hook(const char* msg) {
    // Waiting for the key can itself end the program (a terminal that went
    // away quits again): the second time round only the terminal is restored.
    static bool quitting = false;
    bool first = !quitting;
    quitting = true;
    if (first && msg && terminal_windows[0] == &main_window && shadow_open) {
        terminal_activate(&main_window);
        show_quit_message(msg);
    }
    shadow_open = false;
    // The quit message goes to the error stream next: it must reach a normal terminal.
    machine_restore_terminal();
    quitting = false;
}

int init_dos_display(int, char**) {
    machine_start();
    if (terminal_windows[0] == &main_window) close_dos_display();

    if (machine_getenv("windir")) dos_bring_window_to_front(0);
    dac_palette = palette_from_color_table();
    if (bios_select_scan_lines(0x02) != 0x12) quit_printf("You must have at least VGA resolution to run %s.", "Quelmire");
    bios_set_video_mode(3);
    set_screen_lines(1);
    load_vga_palette();

    for (int i = 0; i < SCREEN_COLUMNS; i++) {
        blank_screen_row[i * 2] = ' ';
        blank_screen_row[i * 2 + 1] = BLANK_ATTR;
    }
    for (auto& row : shadow_screen) row.fill(0);
    shadow_open = true;

    if (quit_hook != display_quit_hook) previous_quit_hook = quit_hook;
    quit_hook = display_quit_hook;

    handle_terminal_request(term_request::clear_screen, 0);
    bios_set_cursor_position(0, 0);

    bios_read_cursor_shape(&cursor_shape_start, &cursor_shape_end);
    cursor_shown = true;

    terminal_create(&main_window, SCREEN_COLUMNS, MAIN_ROWS_TALL, MAIN_KEY_SLOTS);
    main_window.cells_via_cell_hook = 1;
    main_window.blank_color = BLANK_ATTR;
    main_window.blank_char = ' ';
    main_window.on_init = ignore_terminal_init;
    main_window.on_shutdown = restore_text_mode;
    main_window.on_request = handle_terminal_request;
    main_window.on_cursor = place_hw_cursor;
    main_window.on_erase = wipe_cells;
    main_window.on_text = draw_text_run;
    main_window.on_cells = draw_cell_run;
    main_window.on_translate_char = map_high_char;
    screen_line_hook = set_screen_lines;
    terminal_windows[0] = &main_window;
    terminal_activate(&main_window);
    return 0;
}

void close_dos_display() {
    if (terminal_windows[0] == &main_window) {
        terminal_destroy(&main_window);
        terminal_windows[0] = nullptr;
    }
    if (current_terminal == &main_window) current_terminal = nullptr;
    if (quit_hook == display_quit_hook) quit_hook = previous_quit_hook;
    previous_quit_hook = nullptr;
    screen_line_hook = nullptr;
    shadow_open = false;
}

uint16_t shadow_cell(int row, int col) {
    if (!shadow_open || row < 0 || row >= SCREEN_BUFFER_ROWS || col < 0 || col >= SCREEN_COLUMNS) return 0;
    return static_cast<uint16_t>(shadow_screen[row][col * 2] | shadow_screen[row][col * 2 + 1] << 8);
}
