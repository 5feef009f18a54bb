// The console back end: the machine's text screen and keyboard in a real
// terminal through ncurses. ncurses is included here only; its macros
// (refresh, clear, move, ...) would clash with names of the game.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <langinfo.h>
#include <poll.h>
#include <csignal>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <unordered_map>

#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/machine_backend.h"

enum class color_mode : uint8_t { none, eight, sixteen, palette256, changeable, direct };

struct console_record {
    SCREEN* screen = nullptr;
    FILE* in = nullptr;
    FILE* out = nullptr;
    int in_fd = -1;
    bool active = false;  // curses owns the terminal; once given back, it is not taken again
    bool input_lost = false;
    bool utf8 = false;
    int failed_reads = 0;
    std::unordered_map<int, keystroke> key_codes;
    // Colours as the terminal shows them.
    color_mode colors = color_mode::none;
    int color_base = 0;
    std::array<int, 16> term_color{};
    std::array<bool, 16> bright_by_bold{};
    std::array<int16_t, 256> pair_of_attr{};
    int next_pair = 1;
    // What was last handed to curses, to skip unchanged cells.
    std::array<std::array<uint16_t, VIDEO_COLUMNS>, VIDEO_MAX_ROWS> shown{};
    bool repaint_all = true;
    int shown_lines = -1, shown_cols = -1, shown_rows = -1;
    uint64_t seen_video = 0, seen_palette = 0;
    int cursor_state = -1;
    std::array<wchar_t, 256> glyph{};
};
static console_record console;

// Colours.

struct rgb_value {
    int r, g, b;
};

static rgb_value display_color(int i) {
    const auto v = machine_display_rgb(i);
    return {v[0], v[1], v[2]};
}

// Perceptual distance ("redmean"), good enough to pick the nearest colour.
static long color_distance(rgb_value a, rgb_value b) {
    const long rm = (a.r + b.r) / 2;
    const long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return ((512 + rm) * dr * dr >> 8) + 4 * dg * dg + ((767 - rm) * db * db >> 8);
}

static constexpr std::array<rgb_value, 16> ansi_colors = {{
    {0, 0, 0}, {205, 0, 0}, {0, 205, 0}, {205, 205, 0}, {0, 0, 238}, {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
    {127, 127, 127}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {92, 92, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

static rgb_value xterm256_color(int n) {
    if (n < 16) return ansi_colors[n];
    if (n >= 232) {
        const int v = 8 + 10 * (n - 232);
        return {v, v, v};
    }
    static constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    const int k = n - 16;
    return {level[k / 36], level[k / 6 % 6], level[k % 6]};
}

static int nearest_of(rgb_value want, int first, int last, rgb_value (*value)(int)) {
    int best = first;
    long best_d = -1;
    for (int n = first; n <= last; n++) {
        const long d = color_distance(want, value(n));
        if (best_d < 0 || d < best_d) {
            best = n;
            best_d = d;
        }
    }
    return best;
}

static rgb_value ansi_value(int n) { return ansi_colors[n]; }

static void choose_color_mode() {
    console.colors = color_mode::none;
    if (!has_colors() || start_color() == ERR) return;
    use_default_colors();  // pair 0 stays the terminal's own, so resetting it costs less
    if (tigetflag("RGB") > 0 && COLORS >= 0x1000000) {
        console.colors = color_mode::direct;
    } else if (can_change_color() && COLORS >= 16) {
        console.colors = color_mode::changeable;
        console.color_base = COLORS >= 32 ? 16 : 0;  // leave the terminal's own 16 alone
    } else if (COLORS >= 256) {
        console.colors = color_mode::palette256;
    } else if (COLORS >= 16) {
        console.colors = color_mode::sixteen;
    } else if (COLORS >= 8) {
        console.colors = color_mode::eight;
    }
}

// Terminal colour numbers for the 16 programmed colours; true when any changed.
static bool map_palette() {
    bool changed = false;
    for (int i = 0; i < 16; i++) {
        const rgb_value want = display_color(i);
        int n = 0;
        bool bold = false;
        switch (console.colors) {
        case color_mode::direct:
            n = want.r << 16 | want.g << 8 | want.b;
            break;
        case color_mode::changeable:
            n = console.color_base + i;
            init_extended_color(n, want.r * 1000 / 255, want.g * 1000 / 255, want.b * 1000 / 255);
            break;
        case color_mode::palette256:
            n = nearest_of(want, 16, 255, xterm256_color);
            break;
        case color_mode::sixteen:
            n = nearest_of(want, 0, 15, ansi_value);
            break;
        case color_mode::eight:
            n = nearest_of(want, 0, 15, ansi_value);
            bold = n >= 8;
            n &= 7;
            break;
        case color_mode::none:
            bold = i >= 8;
            break;
        }
        if (n != console.term_color[i] || bold != console.bright_by_bold[i]) changed = true;
        console.term_color[i] = n;
        console.bright_by_bold[i] = bold;
    }
    return changed;
}

static void define_pair(int pair, int attr) {
    init_extended_pair(pair, console.term_color[attr & 15], console.term_color[(attr >> 4) & 7]);
}

static int pair_for(int attr) {
    if (console.colors == color_mode::none) return 0;
    int16_t& p = console.pair_of_attr[attr];
    if (p == 0) {
        if (console.next_pair >= COLOR_PAIRS) return 0;
        p = static_cast<int16_t>(console.next_pair++);
        define_pair(p, attr);
    }
    return p;
}

static void palette_changed() {
    if (!map_palette()) return;
    if (console.colors == color_mode::changeable) return;  // the terminal recolours by itself
    for (int a = 0; a < 256; a++) {
        if (console.pair_of_attr[a]) define_pair(console.pair_of_attr[a], a);
    }
    console.repaint_all = true;
}

// Glyphs.

static void build_glyphs() {
    for (int c = 0; c < 256; c++) {
        const char32_t u = c == 0 ? U' ' : cp437_to_unicode(static_cast<uint8_t>(c));
        wchar_t w = static_cast<wchar_t>(u);
        if (!console.utf8) {
            w = u < 0x7F ? w : L'?';
        } else if (wcwidth(w) != 1) {
            w = L'?';  // a wide or unknown glyph would shift the rest of the row
        }
        console.glyph[c] = w;
    }
}

// Box drawing and blocks in a terminal that cannot take Unicode.
static chtype ascii_glyph(uint8_t c) {
    switch (c) {
    case 0xB3: case 0xBA: return ACS_VLINE;
    case 0xC4: case 0xCD: return ACS_HLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
    case 0xBF: case 0xBB: case 0xB7: case 0xB8: return ACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD3: case 0xD4: return ACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBD: case 0xBE: return ACS_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return ACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return ACS_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
    case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return ACS_BLOCK;
    case 0xF8: return ACS_DEGREE;
    case 0xF1: return ACS_PLMINUS;
    case 0xF9: case 0xFA: case 0x07: return ACS_BULLET;
    default:
        return c == 0 ? ' ' : (c >= 0x20 && c < 0x7F ? c : '?');
    }
}

// Drawing.

static void put_cell(int row, int col, uint8_t ch, uint8_t attr) {
    const int pair = pair_for(attr);
    const attr_t extra = console.bright_by_bold[attr & 15] ? A_BOLD : A_NORMAL;
    if (console.utf8) {
        wchar_t text[2] = {console.glyph[ch], 0};
        cchar_t cell;
        setcchar(&cell, text, extra, static_cast<short>(pair), nullptr);
        mvwadd_wch(stdscr, row, col, &cell);
    } else {
        mvwaddch(stdscr, row, col, ascii_glyph(ch) | extra | COLOR_PAIR(pair));
    }
}

static bool screen_too_small() { return LINES < machine_state.rows || COLS < VIDEO_COLUMNS; }

// In place of a screen cut in half: what is wrong and what to do about it.
static void draw_size_note(int rows) {
    char note[240];
    std::snprintf(note, sizeof note,
                  "Quelmire needs a terminal of at least %d x %d; this one is %d x %d.\n"
                  "Make the window at least %d x %d and the game goes on; any key quits.",
                  VIDEO_COLUMNS, rows, COLS, LINES, VIDEO_COLUMNS, rows);
    werase(stdscr);
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    mvwaddstr(stdscr, 0, 0, note);  // curses wraps it in a narrow window
}

static void console_present() {
    if (!console.active) return;
    const machine_state_record& m = machine_state;
    if (m.palette_generation != console.seen_palette) {
        console.seen_palette = m.palette_generation;
        palette_changed();
    }
    if (LINES != console.shown_lines || COLS != console.shown_cols || m.rows != console.shown_rows) {
        console.shown_lines = LINES;
        console.shown_cols = COLS;
        console.shown_rows = m.rows;
        console.repaint_all = true;
    }
    if (!console.repaint_all && m.video_generation == console.seen_video) return;
    console.seen_video = m.video_generation;
    if (console.repaint_all) werase(stdscr);

    const bool too_small = screen_too_small();
    const int rows = too_small ? 0 : m.rows;
    const int cols = std::min(VIDEO_COLUMNS, COLS);
    for (int r = 0; r < rows; r++) {
        const auto& line = m.video[r];
        auto& shown = console.shown[r];
        for (int c = 0; c < cols; c++) {
            const uint16_t cell = static_cast<uint16_t>(line[c * 2] | line[c * 2 + 1] << 8);
            if (!console.repaint_all && shown[c] == cell) continue;
            shown[c] = cell;
            put_cell(r, c, line[c * 2], line[c * 2 + 1]);
        }
    }
    if (too_small && LINES >= 1) draw_size_note(m.rows);
    // Not repainted cell by cell while the note is up, so all again once it fits.
    console.repaint_all = too_small;

    const bool visible = machine_cursor_visible() && m.cursor_row < rows && m.cursor_col < cols;
    if (visible) wmove(stdscr, m.cursor_row, m.cursor_col);
    if ((visible ? 1 : 0) != console.cursor_state) {
        console.cursor_state = visible ? 1 : 0;
        curs_set(console.cursor_state);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

// Keys.

// Binds every terminal input of the key table to its keystroke: a sequence the
// terminal description already names keeps its curses code, a new one gets a
// code of ours.
static void bind_keys() {
    int next_code = 0x4000;
    auto bind = [&](const char* seq, const keystroke& k) {
        if (seq == nullptr || seq == reinterpret_cast<char*>(-1) || *seq == 0) return;
        int code = key_defined(seq);
        if (code < 0) return;  // a prefix of another sequence
        if (code == 0) {
            code = next_code++;
            if (define_key(seq, code) == ERR) return;
        }
        console.key_codes.emplace(code, k);
    };
    for (int key = 0; key < PC_KEY_COUNT; key++) {
        for (const terminal_input& in : pc_key_terminal_inputs(key)) {
            keystroke k;
            if (!pc_key_stroke(key, in.mods, &k)) continue;
            if (in.is_capability) {
                bind(tigetstr(const_cast<char*>(in.text.c_str())), k);
            } else {
                bind(in.text.c_str(), k);
            }
        }
    }
}

static void push_escape() {
    keystroke esc;
    char_keystroke(0x1B, &esc);
    bios_buffer_push(esc);
}

// From here on the game gets Escape for every key it waits for, so that
// whatever ends it (the hook, or the quit path's own wait) finishes.
static void end_input(const char* message) {
    if (console.input_lost) return;
    console.input_lost = true;
    if (machine_input_lost_hook) {
        machine_input_lost_hook(message);
    } else {
        quit_with(message);
    }
}

static void lose_input() { end_input("The terminal has gone away."); }

// A key typed while the note asks for a larger window: the player chose to quit.
static void push(keystroke k) {
    if (!screen_too_small()) {
        bios_buffer_push(k);
        return;
    }
    char message[200];
    std::snprintf(message, sizeof message,
                  "Quelmire needs a terminal of at least %d x %d (this one is %d x %d): make the window that "
                  "large and start it again.",
                  VIDEO_COLUMNS, machine_state.rows, COLS, LINES);
    end_input(message);
}

static bool input_hung_up() {
    pollfd p{console.in_fd, POLLIN, 0};
    if (poll(&p, 1, 0) < 0) return errno != EINTR;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A lone Escape from curses may start a sequence it does not know; such a
// sequence is dropped whole rather than typed as keys.
static bool swallow_unknown_sequence() {
    wtimeout(stdscr, 0);
    wint_t c;
    const int r = wget_wch(stdscr, &c);
    if (r == ERR) return false;
    if (r == OK && c == '[') {
        while (wget_wch(stdscr, &c) == OK && c >= 0x20 && c < 0x40) {
        }
        return true;
    }
    if (r == OK && c == 'O') {
        wget_wch(stdscr, &c);
        return true;
    }
    if (r == OK) unget_wch(static_cast<wchar_t>(c));
    return false;
}

enum class read_result : uint8_t { pushed, none, skipped };

// One terminal input into the BIOS buffer.
static read_result read_one_key(bool wait) {
    wtimeout(stdscr, wait ? -1 : 0);
    wint_t c = 0;
    errno = 0;
    const int r = wget_wch(stdscr, &c);
    if (r == ERR) {
        if (!wait) return read_result::none;
        if (errno == EINTR) {
            // A signal; the game's handler has recorded it and serves it here,
            // and what the handler drew is shown before the wait goes on.
            if (machine_wait_interrupted_hook) machine_wait_interrupted_hook();
            console_present();
            return read_result::skipped;
        }
        if (input_hung_up() || ++console.failed_reads > 100) {
            lose_input();
            return read_result::pushed;
        }
        return read_result::skipped;
    }
    console.failed_reads = 0;
    if (r == KEY_CODE_YES) {
        if (c == KEY_RESIZE) {
            console.repaint_all = true;
            console_present();
            return read_result::skipped;
        }
        auto it = console.key_codes.find(static_cast<int>(c));
        if (it == console.key_codes.end()) return read_result::skipped;
        push(it->second);
        return read_result::pushed;
    }
    if (c == 0x1B) {
        if (swallow_unknown_sequence()) return read_result::skipped;
        push_escape();
        return read_result::pushed;
    }
    keystroke k;
    if (c < 0x80) {
        if (!char_keystroke(static_cast<uint8_t>(c), &k)) return read_result::skipped;
        push(k);
        return read_result::pushed;
    }
    const int code = unicode_to_cp437(static_cast<char32_t>(c));
    if (code < 0) return read_result::skipped;
    push(code_page_keystroke(static_cast<uint8_t>(code)));
    return read_result::pushed;
}

static void console_fill_keys(bool wait) {
    if (!console.active || console.input_lost) {
        if (wait) push_escape();
        return;
    }
    // Inputs the PC has no key for (unbound sequences, resizes) are skipped.
    while (bios_buffer_empty()) {
        const read_result r = read_one_key(wait);
        if (r == read_result::none) return;
        if (r == read_result::pushed && bios_buffer_empty()) {
            push_escape();  // input is gone: Escape lets the quit path finish
            return;
        }
    }
}

// Time.

static bool console_wait(uint32_t us) {
    timespec left{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return true;
}

static uint32_t console_ticks() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    const time_t secs = now.tv_sec;
    localtime_r(&secs, &local);
    const uint64_t ms = (static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                        static_cast<uint64_t>(now.tv_nsec / 1000000);
    return ticks_at_time_of_day(ms);
}

static void console_slice() {
    timespec t{0, 1000000};
    nanosleep(&t, nullptr);
}

static void console_bell() {
    if (console.active) beep();
}

static void console_restore() {
    if (!console.active) return;
    console.active = false;
    endwin();
    if (console.out) std::fflush(console.out);
}

static const machine_backend console_backend = {
    console_present, console_fill_keys, console_wait,    console_ticks,
    console_slice,   console_bell,      console_restore, nullptr,
};

// Terminal modes the game needs beyond cbreak: Ctrl-S/Ctrl-Q and Ctrl-V/Ctrl-O
// are keys, Enter stays 13 and Ctrl-J 10; Ctrl-C, Ctrl-\ and Ctrl-Z stay signals.
// The modes found at start, for the fault path's restore.
static termios emergency_modes;
static volatile sig_atomic_t emergency_modes_saved = 0;
static int emergency_fd = -1;

static void set_terminal_modes() {
    termios t;
    if (tcgetattr(console.in_fd, &t) != 0) return;
    if (!emergency_modes_saved) {
        emergency_modes = t;
        emergency_fd = console.in_fd;
        emergency_modes_saved = 1;
    }
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ICANON | ECHO);
    t.c_lflag |= ISIG;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(console.in_fd, TCSANOW, &t);
    def_prog_mode();
}

static bool choose_utf8() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
    // Terminals are UTF-8 nearly everywhere; an unset locale should not cost the box drawing.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
    std::setlocale(LC_CTYPE, "");
    return false;
}

const char* console_failure = nullptr;

bool console_start(int in_fd, int out_fd, const char* term) {
    console_failure = nullptr;
    if (console.active) return true;
    if (console.screen) return false;  // given back once; not taken again
    if (!terminal_can_position_cursor(term, out_fd)) {
        console_failure =
            "cannot move the cursor, and Quelmire draws its screen by moving it. Run it in a terminal "
            "emulator (xterm, GNOME Terminal, a Linux console, tmux) with TERM naming that terminal";
        return false;
    }
    console.utf8 = choose_utf8();
    const int in_copy = dup(in_fd), out_copy = dup(out_fd);
    if (in_copy < 0 || out_copy < 0) {
        if (in_copy >= 0) close(in_copy);
        if (out_copy >= 0) close(out_copy);
        return false;
    }
    console.in = fdopen(in_copy, "r");
    console.out = fdopen(out_copy, "w");
    if (console.in && console.out) console.screen = newterm(term, console.out, console.in);
    if (!console.screen) {
        if (console.in) {
            std::fclose(console.in);
        } else {
            close(in_copy);
        }
        if (console.out) {
            std::fclose(console.out);
        } else {
            close(out_copy);
        }
        console.in = console.out = nullptr;
        return false;
    }
    set_term(console.screen);
    console.in_fd = in_copy;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(50);
    set_terminal_modes();
    choose_color_mode();
    map_palette();
    build_glyphs();
    bind_keys();
    console.active = true;
    console.repaint_all = true;
    console.seen_palette = machine_state.palette_generation;
    machine_use_backend(&console_backend);
    console_present();
    return true;
}

void machine_emergency_restore() {
    // Async-signal-safe only: the saved modes, then the reset strings.
    if (!emergency_modes_saved || emergency_fd < 0) return;
    tcsetattr(emergency_fd, TCSANOW, &emergency_modes);
    static const char reset[] = "\033[0m\033[?1049l\033[?25h\r\n";
    const ssize_t r = ::write(STDOUT_FILENO, reset, sizeof reset - 1);
    (void)r;
}
