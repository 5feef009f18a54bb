/*
 * Emulates in memory the PC services the game calls, with machine_state holding the screen,
 * cursor, colours and key queue that the BIOS, port and video functions read and change. An
 * installed back end shows that state and supplies keys, waits and ticks; key polls, key reads,
 * waits, time-slice releases and bells first ask it to present the screen. Changes to the picture
 * or colours raise a generation counter in the shared state. Start the machine before playing:
 * without a back end, drawing still changes memory, but waits fail and a read from an empty queue
 * gives Escape.
 */
#include "platform/machine.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/strings.h"
#include "platform/machine_backend.h"

machine_state_record machine_state;
void (*machine_input_lost_hook)(const char* why) = nullptr;
void (*machine_wait_interrupted_hook)() = nullptr;

static const machine_backend* backend = nullptr;
static bool started = false;
static bool shutdown_registered = false;
static machine_counter_record counters;
static std::vector<port_write_record> port_log;
static std::vector<uint32_t> wait_log;
// Past these limits new log entries are dropped and the earliest are kept, while the counters go
// on counting.
constexpr size_t PORT_LOG_LIMIT = 4096;
constexpr size_t WAIT_LOG_LIMIT = 256;

// The pointer is kept, not copied, so the back end must outlive its use. This is the one place
// that sets started to true; passing null uninstalls the back end.
void machine_use_backend(const machine_backend* b) {
    backend = b;
    started = b != nullptr;
}

const machine_counter_record& machine_counters() { return counters; }
void machine_reset_counters() {
    counters = machine_counter_record{};
    port_log.clear();
    wait_log.clear();
}
const std::vector<port_write_record>& machine_port_log() { return port_log; }
const std::vector<uint32_t>& machine_wait_log() { return wait_log; }

// The VGA's power-on colours: DAC entries 0..63 hold the EGA's rgbRGB colours,
// and the attribute palette picks the 16 text colours from them.
static void default_palette(machine_state_record& m) {
    // Entries outside 0..63 go black first, so no colour from an earlier palette survives the
    // reset.
    for (auto& e : m.dac) e = {0, 0, 0};
    for (int i = 0; i < 64; i++) {
        // The low three bits add 0x2A to a component and the high three add 0x15. Text colour 6
        // maps to entry 0x14 (binary 010100): red 0x2A, green 0x15, blue 0, which is brown.
        m.dac[i][0] = static_cast<uint8_t>(((i >> 2) & 1) * 0x2A + ((i >> 5) & 1) * 0x15);
        m.dac[i][1] = static_cast<uint8_t>(((i >> 1) & 1) * 0x2A + ((i >> 4) & 1) * 0x15);
        m.dac[i][2] = static_cast<uint8_t>((i & 1) * 0x2A + ((i >> 3) & 1) * 0x15);
    }
    static constexpr std::array<uint8_t, ATTRIBUTE_REGISTERS> attribute_defaults = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
        0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
    m.attribute = attribute_defaults;
    m.palette_generation++;
}

// Blanks the rows below the visible ones too, so a later switch to 50 rows uncovers no old text.
static void clear_video(uint8_t attr) {
    for (auto& row : machine_state.video) {
        for (int c = 0; c < VIDEO_COLUMNS; c++) {
            row[c * 2] = ' ';
            row[c * 2 + 1] = attr;
        }
    }
    machine_state.video_generation++;
}

void machine_power_on() {
    // The generation counters must survive the reset. If they fell back to zero, a count
    // remembered from before power-on could match a later one and hide the change.
    const uint64_t vg = machine_state.video_generation, pg = machine_state.palette_generation;
    machine_state = machine_state_record{};
    machine_state.video_generation = vg + 1;
    machine_state.palette_generation = pg;
    default_palette(machine_state);
    clear_video(0x07);
}

bool bios_buffer_empty() { return machine_state.key_head == machine_state.key_tail; }
// One slot stays unused: if the tail could catch up with the head, a full queue would look empty.
// The queue therefore holds BIOS_KEY_SLOTS - 1 keys, and a push beyond that drops the new key and
// returns false.
bool bios_buffer_full() { return (machine_state.key_tail + 1) % BIOS_KEY_SLOTS == machine_state.key_head; }
bool bios_buffer_push(keystroke k) {
    if (bios_buffer_full()) return false;
    machine_state.keys[machine_state.key_tail] = k;
    machine_state.key_tail = (machine_state.key_tail + 1) % BIOS_KEY_SLOTS;
    return true;
}

uint32_t ticks_at_time_of_day(uint64_t milliseconds) {
    // 1193182 / 65536 ticks a second; the count restarts at midnight.
    const uint64_t ms = milliseconds % 86400000ULL;
    // Multiplying before dividing keeps the fraction, and a day's milliseconds fit easily in 64
    // bits. 1000 ms gives 18 ticks, and the last millisecond before midnight gives 1573042.
    return static_cast<uint32_t>(ms * 1193182ULL / 65536000ULL);
}

static void present() {
    if (backend) backend->present();
}

void machine_start() {
    if (started) return;
    const char* kind = std::getenv("QUELMIRE_MACHINE");
    if (kind && std::strcmp(kind, "headless") == 0) {
        headless_start_from_environment();
    } else if (kind && *kind && std::strcmp(kind, "console") != 0) {
        // An unset or empty variable means the console; any other unknown value stops here instead
        // of falling back silently.
        quit_with("QUELMIRE_MACHINE must be \"headless\" or \"console\"");
    } else {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            quit_with(
                "Quelmire needs a terminal on standard input and output. To run it without one, "
                "set QUELMIRE_MACHINE=headless and name a key script in QUELMIRE_KEYS (see README.md).");
        }
        // The state is reset before the console starts, so the back end begins with a blank 25-row
        // screen and the default colours.
        machine_power_on();
        if (!console_start(STDIN_FILENO, STDOUT_FILENO, nullptr)) {
            if (console_failure) {
                const char* term = std::getenv("TERM");
                const std::string why = std::string("This terminal (TERM=") + (term ? term : "") + ") " +
                                        console_failure + ".";
                quit_with(why.c_str());
            }
            quit_with("Quelmire cannot use this terminal (check the TERM variable).");
        }
    }
    // The flag outlives a shutdown, so starting the machine again does not register the exit
    // handler twice.
    if (!shutdown_registered) {
        shutdown_registered = true;
        std::atexit(machine_shutdown);
    }
}

// Unlike machine_start, failure is returned to the caller and does not quit. The machine state has
// already been reset by then.
bool machine_start_console_on(int tty_fd, const char* term) {
    if (started) return false;
    machine_power_on();
    if (!console_start(tty_fd, tty_fd, term)) return false;
    if (!shutdown_registered) {
        shutdown_registered = true;
        std::atexit(machine_shutdown);
    }
    return true;
}

// The back end stays installed, and machine_shutdown will call restore again, so a back end's
// restore must tolerate repeated calls.
void machine_restore_terminal() {
    if (backend && backend->restore) backend->restore();
}

// The back end stays installed while its own shutdown and restore run, in that order. Clearing the
// pointer afterwards makes a second call return at once and lets machine_start run again.
void machine_shutdown() {
    if (!backend) return;
    const machine_backend* b = backend;
    if (b->shutdown) b->shutdown();
    if (b->restore) b->restore();
    backend = nullptr;
    started = false;
}

bool machine_started() { return started; }

// BIOS video.

void bios_set_video_mode(uint8_t mode) {
    counters.mode_sets++;
    // Other modes are counted but leave the screen, cursor and palette untouched.
    if (mode != 2 && mode != 3) return;  // only the 80-column text modes exist here
    machine_state.rows = 25;
    machine_state.cursor_row = machine_state.cursor_col = 0;
    machine_state.cursor_start = 6;
    machine_state.cursor_end = 7;
    default_palette(machine_state);
    clear_video(0x07);
}

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    counters.cursor_shapes++;
    machine_state.cursor_start = start;
    machine_state.cursor_end = end;
    // The cursor has no counter of its own, so its changes count as video changes.
    machine_state.video_generation++;
}

void bios_set_cursor_position(uint8_t row, uint8_t col) {
    counters.cursor_moves++;
    machine_state.cursor_row = row;
    machine_state.cursor_col = col;
    machine_state.video_generation++;
}

void bios_read_cursor_shape(uint8_t* start, uint8_t* end) {
    if (start) *start = machine_state.cursor_start;
    if (end) *end = machine_state.cursor_end;
}

// Only the number of rows changes; the cell contents stay. On 400 scan lines, 8-line characters
// give 50 rows and 16-line characters give 25.
void bios_load_font(int char_height) {
    counters.font_loads++;
    if (char_height == 8) {
        machine_state.rows = 50;
    } else if (char_height == 16) {
        machine_state.rows = 25;
    } else {
        return;
    }
    machine_state.video_generation++;
}

uint8_t bios_select_scan_lines(uint8_t lines_code) {
    (void)lines_code;
    return 0x12;  // what a VGA answers
}

// BIOS keyboard.

bool bios_key_ready() {
    counters.key_polls++;
    present();
    // The back end is asked for keys only when the queue is empty, so queued keys are used up
    // first. A poll leaves the key in place for bios_read_key.
    if (bios_buffer_empty() && backend) backend->fill_keys(false);
    return !bios_buffer_empty();
}

uint8_t bios_shift_state() { return machine_state.shift_state; }

uint16_t bios_read_key() {
    counters.key_reads++;
    present();
    if (bios_buffer_empty() && backend) backend->fill_keys(true);
    if (bios_buffer_empty()) {
        // No back end, or input is gone: Escape lets every prompt finish.
        machine_state.shift_state = 0;
        return 0x011B;
    }
    const keystroke k = machine_state.keys[machine_state.key_head];
    machine_state.key_head = (machine_state.key_head + 1) % BIOS_KEY_SLOTS;
    // Each key carries its own shift bits, so bios_shift_state called right after a read describes
    // the key just taken, even when others are queued behind it.
    machine_state.shift_state = k.shift;
    return k.code;
}

// BIOS wait and time of day.

bool bios_wait_microseconds(uint32_t microseconds) {
    counters.waits++;
    // The request is logged before the outcome is known, so failed waits appear here too;
    // waited_microseconds adds up only the successful ones.
    if (wait_log.size() < WAIT_LOG_LIMIT) wait_log.push_back(microseconds);
    present();
    const bool ok = backend ? backend->wait_microseconds(microseconds) : false;
    if (ok) {
        counters.waited_microseconds += microseconds;
    } else {
        counters.wait_failures++;
    }
    return ok;
}

uint32_t bios_tick_count() {
    counters.tick_reads++;
    return backend ? backend->tick_count() : 0;
}

// DOS multiplex.

void dos_release_time_slice() {
    counters.time_slices++;
    present();
    if (backend) backend->release_time_slice();
}

void dos_bring_window_to_front(uint16_t id) {
    (void)id;  // a terminal has no window of ours to raise
    counters.window_to_front++;
}

// VGA ports.

uint8_t port_read(uint16_t port) {
    counters.port_reads++;
    machine_state_record& m = machine_state;
    switch (port) {
    case 0x3DA:
        // Input status: resets the attribute controller to its index; the
        // retrace bits toggle so that loops waiting on them end.
        m.attribute_expects_data = false;
        // Bits 0 and 3 both flip on each read, so a loop waiting for either level of one of them
        // ends within two reads.
        m.status_toggle ^= 0x09;
        return m.status_toggle;
    case 0x3C0:
        return static_cast<uint8_t>(m.attribute_index | (m.video_enabled ? 0x20 : 0));
    case 0x3C1:
        return m.attribute_index < ATTRIBUTE_REGISTERS ? m.attribute[m.attribute_index] : 0;
    case 0x3C8:
        return m.dac_write_index;
    case 0x3C9: {
        const uint8_t v = m.dac[m.dac_read_index][m.dac_read_component];
        // Three reads return red, green and blue of one entry, then the index moves on. Reading
        // and writing keep separate positions, set through 0x3C7 and 0x3C8.
        if (++m.dac_read_component == 3) {
            m.dac_read_component = 0;
            m.dac_read_index++;
        }
        return v;
    }
    default:
        return 0xFF;
    }
}

void port_write(uint16_t port, uint8_t value) {
    counters.port_writes++;
    if (port_log.size() < PORT_LOG_LIMIT) port_log.push_back({port, value});
    machine_state_record& m = machine_state;
    switch (port) {
    case 0x3C0:
        // This port takes an index and a data byte in turn, and reading 0x3DA makes the next byte
        // an index. Writing 0x34 then 0x04 selects register 0x14 with video enabled and stores 4
        // there.
        if (!m.attribute_expects_data) {
            m.attribute_index = value & 0x1F;
            m.video_enabled = (value & 0x20) != 0;
            m.attribute_expects_data = true;
        } else {
            if (m.attribute_index < ATTRIBUTE_REGISTERS) {
                // The first 16 registers are palette entries of six bits; the others keep the
                // whole byte.
                const uint8_t v = m.attribute_index < 16 ? (value & 0x3F) : value;
                if (m.attribute[m.attribute_index] != v) {
                    m.attribute[m.attribute_index] = v;
                    m.palette_generation++;
                }
            }
            m.attribute_expects_data = false;
        }
        break;
    case 0x3C7:
        m.dac_read_index = value;
        m.dac_read_component = 0;
        break;
    case 0x3C8:
        m.dac_write_index = value;
        m.dac_write_component = 0;
        break;
    case 0x3C9: {
        uint8_t& slot = m.dac[m.dac_write_index][m.dac_write_component];
        // Components have six bits. Rewriting the same value leaves the palette generation alone,
        // but still advances to the next component.
        if (slot != (value & 0x3F)) {
            slot = value & 0x3F;
            m.palette_generation++;
        }
        if (++m.dac_write_component == 3) {
            m.dac_write_component = 0;
            m.dac_write_index++;
        }
        break;
    }
    default:
        break;
    }
}

// Text video memory.

void video_copy_row(int row, const uint8_t* cells) {
    // The cells must supply 160 bytes. Rows 25 to 49 are accepted even while 25 rows are shown,
    // and rejected calls are not counted.
    if (row < 0 || row >= VIDEO_MAX_ROWS || cells == nullptr) return;
    counters.row_copies++;
    counters.row_copies_by_row[row]++;
    std::memcpy(machine_state.video[row].data(), cells, VIDEO_COLUMNS * 2);
    machine_state.video_generation++;
}

void video_clear() {
    counters.screen_clears++;
    clear_video(0x07);
}

// Standard output: the bell is rung; anything else would tear the screen
// apart under the console, so it is only counted.
void machine_write_stdout(const char* bytes, size_t n) {
    if (bytes == nullptr) return;
    counters.bytes_written += n;
    for (size_t i = 0; i < n; i++) {
        if (bytes[i] == '\a') {
            counters.bells++;
            // Presenting first brings the screen up to date before the bell sounds.
            present();
            if (backend && backend->bell) backend->bell();
        }
    }
}

const char* machine_getenv(const char* name) {
    if (name == nullptr) return nullptr;
    bool found = false;
    const char* v = headless_env_lookup(name, &found);
    // The flag decides, not the pointer: a name the headless side reports as found never falls
    // through to the real environment.
    if (found) return v;
    return std::getenv(name);
}

// Screen queries, shared by tests and the dump.

int machine_screen_rows() { return machine_state.rows; }
uint8_t machine_cell_char(int row, int col) {
    // The bounds are those of video memory, not of the rows now shown; outside them the answer is
    // 0.
    if (row < 0 || row >= VIDEO_MAX_ROWS || col < 0 || col >= VIDEO_COLUMNS) return 0;
    return machine_state.video[row][col * 2];
}
uint8_t machine_cell_attr(int row, int col) {
    if (row < 0 || row >= VIDEO_MAX_ROWS || col < 0 || col >= VIDEO_COLUMNS) return 0;
    return machine_state.video[row][col * 2 + 1];
}
int machine_cursor_row() { return machine_state.cursor_row; }
int machine_cursor_col() { return machine_state.cursor_col; }
bool machine_cursor_visible() {
    // Bit 5 of the start line turns the cursor off; so does a start below the end.
    return (machine_state.cursor_start & 0x20) == 0 && machine_state.cursor_start <= machine_state.cursor_end;
}

std::array<uint8_t, 3> machine_display_rgb(int i) {
    const machine_state_record& m = machine_state;
    const uint8_t pal = m.attribute[i & 15] & 0x3F;
    const uint8_t select = m.attribute[0x14];
    // Bits 2 and 3 of register 0x14 become bits 6 and 7 of the DAC index. With palette value 0x14,
    // a select of 0 reads entry 0x14 and a select of 4 reads entry 0x54.
    const int index = ((select & 0x0C) << 4) | pal;
    std::array<uint8_t, 3> rgb{};
    // Scales six bits to eight, so 63 becomes 255. Default colour 6 (0x2A, 0x15, 0) comes out as
    // 170, 85, 0.
    for (int k = 0; k < 3; k++) rgb[k] = static_cast<uint8_t>((m.dac[index][k] & 0x3F) * 255 / 63);
    return rgb;
}
