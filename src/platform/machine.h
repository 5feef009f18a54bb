#pragma once
// Our stand-in for the PC below the display module: text video memory, the BIOS
// video, keyboard, wait and tick services, the VGA attribute and DAC ports, the
// DOS multiplex services and standard output. Two back ends drive it (a real
// terminal through ncurses, or a scripted headless machine); the game above
// never knows which one runs.

#include <cstddef>
#include <cstdint>

constexpr int VIDEO_COLUMNS = 80;
constexpr int VIDEO_MAX_ROWS = 50;

// BIOS shift-state bits (keyboard service 02h).
enum bios_shift_bit : uint8_t {
    SHIFT_RIGHT = 0x01,
    SHIFT_LEFT = 0x02,
    SHIFT_CTRL = 0x04,
    SHIFT_ALT = 0x08,
};

// Picks and starts the back end: headless when QUELMIRE_MACHINE=headless, the
// console when standard input and output are a terminal; otherwise says that a
// terminal is needed and exits with status 1. Calling it again does nothing.
void machine_start();
// Gives the real terminal back (idempotent); the quit path calls it before the
// quit message reaches the error stream.
void machine_restore_terminal();
bool machine_started();

// BIOS video (interrupt 10h).
void bios_set_video_mode(uint8_t mode);                     // 00h
void bios_set_cursor_shape(uint8_t start, uint8_t end);     // 01h; start 0x20 hides it
void bios_set_cursor_position(uint8_t row, uint8_t col);    // 02h, page 0
void bios_read_cursor_shape(uint8_t* start, uint8_t* end);  // 03h
void bios_load_font(int char_height);                       // 11h: 8 gives 50 rows, 16 gives 25
uint8_t bios_select_scan_lines(uint8_t lines_code);         // 12h/30h; a VGA answers 12h

// BIOS keyboard (interrupt 16h).
bool bios_key_ready();       // 01h
uint8_t bios_shift_state();  // 02h
uint16_t bios_read_key();    // 10h: waits; scan code in the high byte, character in the low

// BIOS wait (15h/86h; false when the service fails) and time of day (1Ah/00h).
bool bios_wait_microseconds(uint32_t microseconds);
uint32_t bios_tick_count();

// DOS multiplex (interrupt 2Fh).
void dos_release_time_slice();                 // 1680h
void dos_bring_window_to_front(uint16_t id);   // 168Bh

// VGA ports (3DAh read; 3C0h, 3C8h, 3C9h write).
uint8_t port_read(uint16_t port);
void port_write(uint16_t port, uint8_t value);

// Text video memory: 80 cells of (character, attribute) per row.
void video_copy_row(int row, const uint8_t* cells);
void video_clear();

// Standard output of the program (the bell).
void machine_write_stdout(const char* bytes, size_t n);

// Environment as the machine sees it.
const char* machine_getenv(const char* name);

// Ends the machine: the headless back end writes its final screen dump, the
// console gives the terminal back. Idempotent. machine_start registers it with
// atexit, so it runs on every exit, after the quit hook has drawn its message.
void machine_shutdown();
// Starts the console back end on a terminal the caller opened (a
// pseudo-terminal in benchmarks); term names its type (nullptr: $TERM).
// False when the terminal cannot be used.
bool machine_start_console_on(int tty_fd, const char* term);
// Runs once when the console can no longer be played on: its input has ended
// (the terminal went away), or a key was typed while the terminal was too
// small, which quits; later key reads get Escape. why says what happened and
// what to do (the terminal's size the game needs). Unset, the machine quits
// through quit_with(why).
extern void (*machine_input_lost_hook)(const char* why);
// Runs when a key wait ended because a signal arrived, so that the signals
// recorded by the handlers are served. Unset, nothing.
extern void (*machine_wait_interrupted_hook)();
// Gives the terminal back with async-signal-safe calls only (the saved
// terminal modes and reset strings); for the fault path. Idempotent.
void machine_emergency_restore();
