#pragma once
// The scripted machine: keys from a script, the screen to a text file, virtual
// time. Tests drive it in-process through the functions below.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

// What the machine has been asked to do since the last reset.
struct machine_counter_record {
    uint64_t row_copies = 0;
    std::array<uint64_t, VIDEO_MAX_ROWS> row_copies_by_row{};
    uint64_t screen_clears = 0;
    uint64_t port_writes = 0;
    uint64_t port_reads = 0;
    uint64_t waits = 0;             // BIOS wait calls
    uint64_t wait_failures = 0;
    uint64_t waited_microseconds = 0;
    uint64_t time_slices = 0;
    uint64_t tick_reads = 0;
    uint64_t bells = 0;
    uint64_t bytes_written = 0;     // standard output, bells included
    uint64_t key_reads = 0;
    uint64_t key_polls = 0;
    uint64_t cursor_shapes = 0;
    uint64_t cursor_moves = 0;
    uint64_t font_loads = 0;
    uint64_t mode_sets = 0;
    uint64_t window_to_front = 0;
};
const machine_counter_record& machine_counters();
void machine_reset_counters();

struct port_write_record {
    uint16_t port;
    uint8_t value;
};
// The last port writes (at most 4096) and BIOS wait lengths (at most 256).
const std::vector<port_write_record>& machine_port_log();
const std::vector<uint32_t>& machine_wait_log();

// Starts the headless machine from QUELMIRE_KEYS, QUELMIRE_SCREEN,
// QUELMIRE_SCREEN_ATTRS and QUELMIRE_CLOCK; a bad script ends the program with
// status 4. machine_start calls it for QUELMIRE_MACHINE=headless.
void headless_start_from_environment();

// In-process use: power the machine on again as a started headless machine
// with no keys, no screen file, the clock at start_seconds and zero counters.
void headless_reset(int64_t start_seconds = 1000000000);
// Replaces the script; false with "line N: ..." in *error when it is bad.
// A plain key reaches only a read that waits (bios_read_key); a key behind
// {wait:N} also reaches polls (bios_key_ready) once due, each poll before
// then counting 1 ms of virtual time; a {dump} is written when the key
// after it is taken. {hangup}, reached when the game next waits for a key,
// is a terminal that went away: machine_input_lost_hook runs with "The
// terminal has gone away." (unset, the program quits with it) and every later read
// that waits gets Escape. {random:N:SEED} stands for N keys drawn from the
// item's own generator (mostly moves and commands); Ctrl-X and 'Q' are left
// out unless it is written {random:N:SEED:all}.
bool headless_load_keys(const std::string& script, std::string* error);
// Screen file for {dump} and the final dump ("" for none).
void headless_set_screen_file(const std::string& path, bool with_colors);
// Remaining items of the script (keys, waits and dumps).
size_t headless_script_left();
int headless_exhausted_reads();

// Virtual time since the reset, in microseconds, and moving it by hand.
uint64_t headless_clock_microseconds();
void headless_advance_clock(uint64_t microseconds);
// Makes the BIOS wait service fail (as on a machine without it).
void headless_set_wait_fails(bool fails);
// The environment the machine reports (machine_getenv) in place of the real one.
void headless_set_env(const std::string& name, const std::string& value);
void headless_unset_env(const std::string& name);

// The screen: rows of the current mode, cells, the cursor and the colours.
int machine_screen_rows();
uint8_t machine_cell_char(int row, int col);
uint8_t machine_cell_attr(int row, int col);
// Row text as UTF-8, trailing blanks removed.
std::string machine_row_text(int row);
int machine_cursor_row();
int machine_cursor_col();
bool machine_cursor_visible();
// The 8-bit red, green and blue the screen shows for attribute colour i (0..15).
std::array<uint8_t, 3> machine_display_rgb(int i);
// The dump as written to the screen file.
std::string headless_dump_text(bool with_colors);
