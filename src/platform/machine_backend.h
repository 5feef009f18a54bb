#pragma once
// The machine's state and the seam between it and its two back ends; only the
// machine layer's own files include this.

#include <array>
#include <cstdint>
#include <string>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/machine.h"

constexpr int BIOS_KEY_SLOTS = 16;  // one stays free, as in the BIOS: 15 keys fit
constexpr int ATTRIBUTE_REGISTERS = 21;

struct machine_state_record {
    // Text video memory: (character, attribute) per cell.
    std::array<std::array<uint8_t, VIDEO_COLUMNS * 2>, VIDEO_MAX_ROWS> video{};
    int rows = 25;  // from the font: 8x16 gives 25, 8x8 gives 50
    uint8_t cursor_row = 0, cursor_col = 0;
    uint8_t cursor_start = 6, cursor_end = 7;
    // VGA colour registers (6-bit components) and the attribute controller.
    std::array<std::array<uint8_t, 3>, 256> dac{};
    uint8_t dac_write_index = 0, dac_write_component = 0;
    uint8_t dac_read_index = 0, dac_read_component = 0;
    std::array<uint8_t, ATTRIBUTE_REGISTERS> attribute{};
    uint8_t attribute_index = 0;
    bool attribute_expects_data = false;
    bool video_enabled = true;
    uint8_t status_toggle = 0;
    // BIOS keyboard buffer.
    std::array<keystroke, BIOS_KEY_SLOTS> keys{};
    int key_head = 0, key_tail = 0;
    uint8_t shift_state = 0;
    // Bumped on every change, so a back end can skip an unchanged screen.
    uint64_t video_generation = 1;
    uint64_t palette_generation = 1;
};
extern machine_state_record machine_state;

struct machine_backend {
    void (*present)();                       // bring the display up to date
    void (*fill_keys)(bool wait);            // into the BIOS buffer; with wait, at least one
    bool (*wait_microseconds)(uint32_t us);
    uint32_t (*tick_count)();
    void (*release_time_slice)();
    void (*bell)();
    void (*restore)();   // give the terminal back
    void (*shutdown)();  // last work before the program ends
};
void machine_use_backend(const machine_backend* backend);

// Power-on state: video memory, mode 3, default palette, empty key buffer.
void machine_power_on();
bool bios_buffer_push(keystroke k);  // false when full (the key is dropped, as by the BIOS)
bool bios_buffer_empty();
bool bios_buffer_full();

// Ticks of the 18.2 Hz BIOS clock at a time of day given in milliseconds.
uint32_t ticks_at_time_of_day(uint64_t milliseconds);

// Console back end start (console.cpp): false when the terminal is unusable,
// with console_failure saying why when the terminal was understood but
// cannot serve (null otherwise).
bool console_start(int in_fd, int out_fd, const char* term);
extern const char* console_failure;
// Whether the terminal description of term (nullptr: $TERM) can move the
// cursor; asked before curses writes anything (terminal_caps.cpp). True when
// the description cannot be read: starting curses then says so.
bool terminal_can_position_cursor(const char* term, int fd);

// Headless environment overlay (headless.cpp): *found tells whether it applies.
const char* headless_env_lookup(const char* name, bool* found);
