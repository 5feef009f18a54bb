/*
 * Reads a picture file twice and writes it straight into the main window's grid. The first pass
 * only measures the longest line. After a rewind, the second obeys the lines that start with # and
 * hold a known word, and draws the others as rows of characters or of colour letters, both blocks
 * falling on the same cells. Rows are marked dirty as they are drawn, and one refresh at the end
 * shows them while the main window is still current.
 */
#include "ui/screen_pictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "platform/colors.h"

namespace {

constexpr int LINE_SIZE = 1024;
constexpr uint8_t COLOUR_DEFAULT = 1;

struct file_closer {
    FILE* f;
    explicit file_closer(FILE* stream) : f(stream) {}
    file_closer(const file_closer&) = delete;
    file_closer& operator=(const file_closer&) = delete;
    ~file_closer() {
        if (f) file_close_stream(f);
    }
};

// Draws into the main window whichever window is current, and puts the current one back.
struct main_window_scope {
    term_window* previous = current_terminal;
    term_window* main = terminal_windows[0];
    main_window_scope() {
        if (main && previous != main) terminal_activate(main);
    }
    main_window_scope(const main_window_scope&) = delete;
    main_window_scope& operator=(const main_window_scope&) = delete;
    ~main_window_scope() {
        if (main && previous && previous != main) terminal_activate(previous);
    }
};

// A space, or a letter without a colour index, becomes colour 1, so a negative index never reaches
// the grid.
uint8_t picture_colour(uint8_t letter) {
    if (letter == ' ') return COLOUR_DEFAULT;
    const int8_t c = color_letter_to_index(letter);
    return c < 0 ? COLOUR_DEFAULT : static_cast<uint8_t>(c);
}

// With width 80 and a longest line of 60 the picture starts at column 10. A spare of 1 or less, or
// a line wider than the window, gives 0.
int centred_offset(const term_window* t, int longest) {
    const int spare = t->width - longest;
    return spare < 2 ? 0 : spare / 2;
}

void draw_picture_line(term_window* t, int row, int offset, const char* line, bool characters) {
    term_grid* g = t->written_grid;
    // The last column stays free: width 80 and offset 10 leave 69 cells, columns 10 to 78.
    const int room = t->width - offset - 1;
    const int n = std::min(static_cast<int>(std::strlen(line)), room);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
        const int x = offset + i;
        const uint8_t c = static_cast<uint8_t>(line[i]);
        if (characters) {
            g->char_rows[row][x] = terminal_translate_char(c);
            g->tile_char_rows[row][x] = 0;
            g->tile_color_rows[row][x] = 0;
        } else {
            g->color_rows[row][x] = picture_colour(c);
        }
    }
    const int last = offset + n - 1;
    t->dirty_row_first = static_cast<uint8_t>(std::min<int>(t->dirty_row_first, row));
    t->dirty_row_last = static_cast<uint8_t>(std::max<int>(t->dirty_row_last, row));
    t->dirty_col_first[row] = static_cast<uint8_t>(std::min<int>(t->dirty_col_first[row], offset));
    t->dirty_col_last[row] = static_cast<uint8_t>(std::max<int>(t->dirty_col_last[row], last));
}

}  // namespace

int load_screen_picture(const char* path) {
    if (!path) return 0;
    file_closer file(file_open_stream(path, "r"));
    if (!file.f) return 0;
    main_window_scope scope;
    term_window* t = terminal_windows[0];
    if (!t || !t->written_grid) return 0;

    char line[LINE_SIZE];
    int longest = 0;
    while (file_read_line(file.f, line, sizeof line) == 0) longest = std::max(longest, static_cast<int>(std::strlen(line)));
    std::rewind(file.f);

    bool characters = true;
    int row = 0;
    int offset = 0;
    while (file_read_line(file.f, line, sizeof line) == 0) {
        // A # line with none of the known words falls through and is drawn like any other row.
        if (line[0] == '#') {
            if (std::strstr(line, "charattr")) {
                characters = true;
                continue;
            }
            if (std::strstr(line, "fulldisplay") || std::strstr(line, "regulardisplay")) {
                display_change(std::strstr(line, "fulldisplay") ? DISPLAY_ROWS_50 : DISPLAY_ROWS_25, 0, 0);
                // Worked out after the display change, so it uses the width the window has by
                // then. Without such a line the offset stays 0.
                offset = centred_offset(t, longest);
                continue;
            }
            if (characters && std::strstr(line, "endchar")) {
                characters = false;
                // Rows count from 0 again, so the first colour line falls on the first character
                // line.
                row = 0;
                continue;
            }
            if (!characters && std::strstr(line, "endattr")) {
                characters = true;
                row = 0;
                continue;
            }
        }
        if (row < t->height) draw_picture_line(t, row, offset, line, characters);
        row++;
    }
    terminal_refresh();
    return 1;
}
