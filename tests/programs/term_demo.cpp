// Opens the screen through the display module, shows the 16 colours and the
// box-drawing characters, and echoes every key in the form the display pushes
// it (special keys as their trigger form). 'q' or Ctrl-C quits.

#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "platform/colors.h"
#include "platform/display.h"

static volatile std::sig_atomic_t interrupted = 0;

static void on_interrupt(int) { interrupted = 1; }

static void put(int x, int y, uint8_t color, const char* text) { terminal_put_text(x, y, -1, color, text); }

// A box of code page 437 double lines, drawn as screen codes.
static void draw_box(int x1, int y1, int x2, int y2) {
    terminal_draw_cell(x1, y1, 14, 0xC9);
    terminal_draw_cell(x2, y1, 14, 0xBB);
    terminal_draw_cell(x1, y2, 14, 0xC8);
    terminal_draw_cell(x2, y2, 14, 0xBC);
    for (int x = x1 + 1; x < x2; x++) {
        terminal_draw_cell(x, y1, 14, 0xCD);
        terminal_draw_cell(x, y2, 14, 0xCD);
    }
    for (int y = y1 + 1; y < y2; y++) {
        terminal_draw_cell(x1, y, 14, 0xBA);
        terminal_draw_cell(x2, y, 14, 0xBA);
    }
}

static void draw_screen() {
    terminal_clear();
    draw_box(0, 0, 79, 24);
    put(2, 1, 1, "Quelmire terminal demo");
    put(2, 2, 2, "Press keys to see them as the game receives them; q or Ctrl-C quits.");
    for (int i = 0; i < 16; i++) {
        char line[48];
        std::snprintf(line, sizeof line, "%2d %c %s", i, color_table[i].letter, color_table[i].name);
        put(2 + (i / 8) * 26, 4 + i % 8, static_cast<uint8_t>(i == 0 ? 8 : i), line);
        terminal_draw_cell(1 + (i / 8) * 26, 4 + i % 8, static_cast<uint8_t>(i), 0xDB);  // full block
    }
    // Single lines, blocks and shades, as screen codes.
    static const uint8_t glyphs[] = {0xDA, 0xC4, 0xC2, 0xC4, 0xBF, ' ', 0xB3, ' ', 0xC5, ' ', 0xB3, ' ',
                                     0xC0, 0xC4, 0xC1, 0xC4, 0xD9, ' ', 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF};
    for (size_t i = 0; i < sizeof glyphs; i++) terminal_draw_cell(56 + static_cast<int>(i % 12), 4 + static_cast<int>(i / 12), 11, glyphs[i]);
    put(2, 13, 1, "Keys:");
    put(2, 22, 8, "Row 22 of 50");
    put(2, 49, 8, "Row 49: the bottom of the 50-row screen");
    terminal_move_cursor(8, 13);
}

// Shows one key byte: control bytes as ^X (31, the trigger start, is ^_).
static void echo_key(uint8_t k, int* col, int* row) {
    char text[8];
    if (k < 32)
        std::snprintf(text, sizeof text, "^%c", k + 64);
    else if (k == 127)
        std::snprintf(text, sizeof text, "^?");
    else
        std::snprintf(text, sizeof text, "%c", k);
    int n = static_cast<int>(std::strlen(text));
    if (k == 31 || *col + n > 78) {
        // Each key on its own line reads better; wrap inside the box.
        if (*col > 8) {
            *row = *row >= 21 ? 13 : *row + 1;
            *col = 8;
            if (*row == 13) terminal_erase(8, 13, 70);
            terminal_erase(8, *row, 70);
        }
    }
    put(*col, *row, 15, text);
    *col += n;
    terminal_move_cursor(*col, *row);
}

int main(int argc, char** argv) {
    std::signal(SIGINT, on_interrupt);
    init_dos_display(argc, argv);
    draw_screen();
    terminal_refresh();

    int col = 8, row = 13;
    while (!interrupted) {
        uint8_t k = 0;
        if (terminal_next_key(&k, false, true) != 0) {
            term_delay(20);
            continue;
        }
        if (k == 'q') break;
        echo_key(k, &col, &row);
        terminal_refresh();
    }
    quit_with(nullptr);
}
