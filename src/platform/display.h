#pragma once
// The DOS display module: binds the terminal layer to the machine's VGA text
// screen (80 columns, 50 or 25 rows), BIOS keyboard, palette, bell and waits.
// Drawing goes into a shadow screen; a presented row is copied to video memory
// in one piece.

#include <array>
#include <cstdint>

#include "core/terminal.h"

struct display_module {
    const char* name;
    const char* help;                    // one line for the usage text
    int (*init)(int argc, char** argv);  // 0 on success
};
constexpr int DISPLAY_MODULE_COUNT = 1;
extern const std::array<display_module, DISPLAY_MODULE_COUNT> display_module_table;

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_BUFFER_ROWS = 51;  // rows 0..49 for the main window; 50 is only cleared
constexpr int SCREEN_ROW_BYTES = SCREEN_COLUMNS * 2;  // (character, attribute) cells

// Opens the screen and creates the main window (terminal_windows slot 0).
// Ends the program when the screen is not VGA.
int init_dos_display(int argc, char** argv);
// Destroys the main window (giving the machine text mode 3 back) and forgets
// the module's state, so that it can be opened again.
void close_dos_display();

int handle_terminal_request(term_request code, int value);
// 1 when not waiting and no key is ready; otherwise reads one key into the
// current window's queue and returns 0.
int poll_bios_keyboard(int wait);

// Switches between 50 rows (tall) and 25 rows, resizing and redrawing the
// main window when it exists.
int set_screen_lines(int tall);
// Set to set_screen_lines once the display is open; unset means the display
// cannot change its number of rows.
extern int (*screen_line_hook)(int tall);

// Installed as quit_hook: shows the quit message in the main window, waits
// for a key, then gives the real terminal back.
void display_quit_hook(const char* msg);
// Filled by key input: draw the quit message from row 0 (returning the row
// after its last line) and wait for a key. Unset, the module writes the rows
// itself and waits on the machine keyboard. Either way "[Press any key to
// exit.]" stands on a row of its own below the message while it waits.
extern int (*quit_message_drawer)(const char* msg);
extern void (*quit_key_waiter)();

// Programs the 16 packed values of dac_palette into the VGA ports.
void load_vga_palette();
// The 16 hardware colours last programmed: red >> 2, green >> 2 << 8, blue >> 2 << 16.
extern std::array<uint32_t, 16> dac_palette;
uint32_t pack_dac_color(uint8_t red, uint8_t green, uint8_t blue);

// The screen's character code for codes 128-255 (0: shown unchanged).
extern const std::array<uint8_t, 128> screen_picture_table;
uint8_t map_high_char(uint8_t code);

// The shadow screen's (character, attribute) cell; 0 outside or when closed.
uint16_t shadow_cell(int row, int col);
