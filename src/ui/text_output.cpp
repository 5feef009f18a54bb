/*
 * Places text in the current terminal window by row and column, and word-wraps longer text to the
 * screen or to a file. The sink functions pass text to whichever wrapper text_output_hook points
 * at, and both wrappers take their margins from the shared text_margins. The screen wrapper keeps
 * no line buffer: it reads back the cells already drawn to find a place to break. The file wrapper
 * looks ahead in the text instead and keeps its column in text_margins, so several calls can build
 * one line.
 */
#include "ui/text_output.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/format.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/options.h"
#include "platform/colors.h"

text_margins_record text_margins;
int32_t text_margin_extra = 0;
text_output_fn text_output_hook = wrap_text_on_screen;

namespace {

constexpr int FILE_WRAP_DEFAULT = 75;
constexpr size_t FILE_TEXT_SIZE = 1024;  // at most 1023 characters per call
constexpr int ROW_ERASE_CELLS = 255;     // cut at the edge by the terminal

bool printable(uint8_t c) {
    return char_has_class(c, CHAR_SPACE | CHAR_UPPER | CHAR_LOWER | CHAR_PUNCT | CHAR_DIGIT);
}

uint8_t shown_color(int colour) { return basic_color_of(colour); }

// Gives 0 when the size query fails; the wrapping writers then find no room and put no text.
int window_width() {
    int w = 0;
    int h = 0;
    if (terminal_get_size(&w, &h) != 0) return 0;
    return w;
}

int window_height() {
    int w = 0;
    int h = 0;
    if (terminal_get_size(&w, &h) != 0) return 0;
    return h;
}

}  // namespace

void set_cursor_position(int row, int column) { terminal_move_cursor(column, row); }

void center_columns(int width) {
    term_window* t = current_terminal;
    if (!t) return;
    const int n = (width <= 0 || width > t->width) ? t->width : width;
    t->offset_col = static_cast<uint8_t>((t->width - n) / 2);
}

void center_rows(int height) {
    term_window* t = current_terminal;
    if (!t) return;
    const int n = (height <= 0 || height > t->height) ? t->height : height;
    t->offset_row = static_cast<uint8_t>((t->height - n) / 2);
}

// The offset is taken off both sides. A window of 80 centred for 60 columns has offset 10 and 60
// remain; for 61 the offset rounds down to 9, so 62 remain.
int available_columns() {
    term_window* t = current_terminal;
    if (!t) return 0;
    return t->width - 2 * t->offset_col;
}

void clear_row(int row) { terminal_erase(0, row, ROW_ERASE_CELLS); }

void clear_rows_from(int row) {
    term_window* t = current_terminal;
    if (!t) return;
    for (int y = std::max(row, 0); y < t->height - t->offset_row; ++y) terminal_erase(0, y, ROW_ERASE_CELLS);
}

void erase_cells(int row, int column, int n) {
    if (n >= 1) terminal_erase(column, row, n);
}

void put_text_colored(int colour, const char* text, int row, int column) {
    if (!text) return;
    terminal_put_text(column, row, -1, shown_color(colour), text);
}

void put_text(const char* text, int row, int column) { put_text_colored(1, text, row, column); }

void put_line_colored(int colour, const char* text, int row, int column) {
    terminal_erase(column, row, ROW_ERASE_CELLS);
    put_text_colored(colour, text, row, column);
}

void put_line(const char* text, int row, int column) { put_line_colored(1, text, row, column); }

void put_text_at_cursor(const char* text) {
    if (text) terminal_add_text(-1, 1, text);
}

void center_in_buffer(char* buffer, size_t size, const char* text, int width) {
    if (!buffer || !text || size == 0) return;
    const size_t len = std::strlen(text);
    if (len > size) return;
    // Held to size - 1, which leaves a byte for the terminating zero.
    width = static_cast<int>(std::clamp<int64_t>(width, 0, static_cast<int64_t>(size - 1)));
    const int length = static_cast<int>(len);
    // An odd blank goes to the right: width 10 and a text of 5 give 2 blanks before and 3 after. A
    // text wider than the width gets no blanks, and the bound of width + 1 bytes cuts it.
    const int left = std::max((width - length) / 2, 0);
    const int right = std::max((width - length + 1) / 2, 0);
    format_bounded(buffer, static_cast<size_t>(width) + 1, "%*s%s%*s", left, "", text, right, "");
}

// Puts one character at a time and moves a word only when it runs into the wrap column. Since the
// word is found in the screen cells, a part drawn by an earlier call, even in another colour, is
// carried over too.
void wrap_text_on_screen(uint8_t colour, const char* text) {
    if (!text) return;
    const uint8_t shown = shown_color(colour);
    const int w = window_width();
    const int h = window_height() - (current_terminal ? current_terminal->offset_row : 0);
    const int indent = text_margins.indent + text_margin_extra;
    int wrap = text_margins.wrap_column;
    if (wrap <= 0 || wrap >= w) wrap = w;
    if (wrap < text_margins.indent) return;

    int x = 0;
    int y = 0;
    terminal_get_cursor(&x, &y);
    if (x < indent) {
        x = indent;
        terminal_move_cursor(x, y);
    }

    // Starts the next row: erased between the margins, cursor at the indent.
    auto next_row = [&]() {
        ++y;
        terminal_erase(text_margins.indent, y, wrap - text_margins.indent);
        x = indent;
        terminal_move_cursor(x, y);
    };

    for (const char* p = text; *p; ++p) {
        if (y >= h) return;
        uint8_t c = static_cast<uint8_t>(*p);
        if (c == '\n') {
            next_row();
            continue;
        }
        if (!printable(c)) c = ' ';

        // With wrap 80 a letter due at column 79 goes to a new row, while a blank or hyphen may
        // still take that column, since the word ends with it.
        if (c != ' ' && c != '-' && x >= wrap - 1) {
            uint8_t before_color = 0;
            uint8_t before = 0;
            // Looks at the cell just left of x, not at a fixed column: after a blank at column 79
            // x is 80, and the word that starts there needs only a new row.
            const bool after_break =
                terminal_read_cell(x - 1, y, &before_color, &before) == 0 && (before == ' ' || before == '-');
            int found = -1;
            // Finds the last break on this row. When there is none down to the indent, the word
            // fills the row and simply runs on in the next one.
            for (int i = wrap - 2; i >= indent && !after_break; --i) {
                uint8_t a = 0;
                uint8_t ch = 0;
                if (terminal_read_cell(i, y, &a, &ch) != 0) continue;
                if (ch == ' ' || ch == '-') {
                    found = i;
                    break;
                }
            }
            if (after_break || found < 0) {
                next_row();
            } else {
                // Carry the started word over to the next row, cell by cell.
                std::array<uint8_t, 256> colors{};
                std::array<uint8_t, 256> chars{};
                int n = 0;
                // The cells are saved before they are erased, and go back with their own colours.
                // They already hold screen characters, so they are not translated again.
                for (int i = found + 1; i < x && n < 256; ++i, ++n) terminal_read_cell(i, y, &colors[n], &chars[n]);
                terminal_erase(found + 1, y, x - found - 1);
                next_row();
                for (int i = 0; i < n; ++i) {
                    terminal_put_char(x, y, colors[i], chars[i]);
                    x = std::min(x + 1, wrap);
                }
            }
            // The new row may lie below the window, so the bottom is tested again before the
            // letter is put.
            if (y >= h) return;
        }

        // Text, unlike a map picture, is in the game's 8-bit letters: the
        // screen shows them as terminal_add_text would.
        terminal_put_char(x, y, shown, terminal_translate_char(c));
        x = std::min(x + 1, wrap);
        terminal_move_cursor(x, y);
    }
}

// Each pass writes what fits on the current line, then ends the line unless the text is used up.
// With width 10 and no indent, "hello brave world" gives three lines of one word each; the last
// stays open, with file_column at 5 for the next call.
void wrap_text_into_file(uint8_t colour, const char* text) {
    (void)colour;
    FILE* f = text_margins.file;
    if (!f || !text) return;
    const int width = text_margins.wrap_column > 0 ? text_margins.wrap_column : FILE_WRAP_DEFAULT;

    char buf[FILE_TEXT_SIZE];
    copy_bounded(buf, text, sizeof buf);
    decode_text_escapes(buf, option_on(option_id::xchars_to_file) ? 1 : 2);

    auto end_line = [&]() {
        std::fputc('\n', f);
        text_margins.file_column = 0;
    };

    const char* p = buf;
    while (*p) {
        const int column_before = text_margins.file_column;
        // The column can pass the width, for one when a comma or stop was written just over the
        // edge. The line is then closed before more text follows.
        if (column_before > width) {
            end_line();
            while (*p == ' ') ++p;
            continue;
        }
        if (column_before == 0) {
            for (int i = 0; i < text_margins.indent; ++i) std::fputc(' ', f);
            text_margins.file_column += std::max(text_margins.indent, 0);
        }
        const int room = width - column_before;

        int scanned = 0;
        int last_blank = -1;
        while (scanned < room && p[scanned] && p[scanned] != '\n') {
            if (p[scanned] == ' ') last_blank = scanned;
            ++scanned;
        }
        // Text that ends exactly at the edge fits; it is not a cut word.
        const bool fits = p[scanned] == '\0' || p[scanned] == '\n';

        int n = scanned;
        if (!fits) {
            if (last_blank < 0) {
                if (column_before == 0) {
                    // A word longer than an empty line is cut at the edge; writing 0 characters
                    // here would loop for ever.
                    n = room;
                } else {
                    // A word that does not fit behind earlier text goes to the next line, so
                    // nothing is written on this pass. A blank, comma or stop is let through
                    // first, which keeps punctuation on the line of the word before it.
                    n = (*p == ' ' || *p == ',' || *p == '.') ? 1 : 0;
                }
            } else {
                // The blank itself is not written; the skip after end_line drops it.
                n = last_blank;
            }
        }

        for (int i = 0; i < n; ++i) {
            const uint8_t c = static_cast<uint8_t>(p[i]);
            std::fputc(printable(c) ? c : ' ', f);
        }
        text_margins.file_column += n;
        p += n;

        if (!*p) break;
        if (*p == '\n') ++p;
        end_line();
        while (*p == ' ') ++p;
    }
}

void text_sink_colored(uint8_t colour, const char* text) {
    if (text_output_hook) text_output_hook(colour, text);
}

void text_sink(const char* text) { text_sink_colored(1, text); }

void wrap_text_indented_colored(uint8_t colour, const char* text, int indent, int wrap_column) {
    text_margins.indent = static_cast<uint8_t>(indent);
    // Only 0 to 255 pass these 8-bit casts unchanged: a wrap column of 256 would become 0, the
    // full window width.
    text_margins.wrap_column = static_cast<uint8_t>(wrap_column);
    int x = 0;
    int y = 0;
    terminal_get_cursor(&x, &y);
    if (x < text_margins.indent) terminal_move_cursor(text_margins.indent, y);
    wrap_text_on_screen(colour, text);
    text_margins.indent = 0;
    text_margins.wrap_column = 0;
}

void wrap_text_indented(const char* text, int indent, int wrap_column) {
    wrap_text_indented_colored(1, text, indent, wrap_column);
}

void show_centered_paragraph(uint8_t colour, const char* text, int left, int right) {
    if (!text) return;
    const int w = window_width();
    const int h = window_height() - (current_terminal ? current_terminal->offset_row : 0);
    if (left < 0 || left > w) return;
    if (right == 0 || right > w) right = w;
    if (right <= left) return;
    const uint8_t shown = shown_color(colour);

    int x = 0;
    int y = 0;
    terminal_get_cursor(&x, &y);
    terminal_move_cursor(left, y);

    const int span = right - left;
    bool stopped = false;
    // Centres one finished line and moves down a row. Blanks are not drawn, so whatever stood in
    // those cells stays, and an empty line only moves down.
    auto emit = [&](const char* line, int n) {
        if (stopped) return;
        if (y >= h) {
            stopped = true;
            return;
        }
        char piece[256];
        char centred[256];
        const int len = std::min(n, 255);
        std::memcpy(piece, line, static_cast<size_t>(len));
        piece[len] = '\0';
        center_in_buffer(centred, sizeof centred, piece, span);
        for (int i = 0; centred[i]; ++i) {
            if (centred[i] != ' ')
                terminal_put_char(left + i, y, shown, terminal_translate_char(static_cast<uint8_t>(centred[i])));
        }
        ++y;
    };

    char line[256];
    int n = 0;
    for (const char* p = text; *p && !stopped; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c == '\r' || c == '\n') {
            // A CR LF pair ends one line, not two.
            if (c == '\r' && p[1] == '\n') ++p;
            emit(line, n);
            n = 0;
            continue;
        }
        if (!printable(c)) c = ' ';
        // A line holds one character less than the span: with left 10 and right 30 the 20th
        // character forces a break. The limit of 255 keeps n inside the array.
        if (left + n >= right - 1 || n >= 255) {
            if (c == ' ') {
                emit(line, n);
                n = 0;
                continue;
            }
            int blank = -1;
            // The part after the last blank moves to the front of the buffer and begins the next
            // line. Index 0 is not tried, as a break there would emit an empty row.
            for (int i = n - 1; i > 0; --i) {
                if (line[i] == ' ') {
                    blank = i;
                    break;
                }
            }
            if (blank > 0) {
                emit(line, blank);
                const int rest = n - blank - 1;
                std::memmove(line, line + blank + 1, static_cast<size_t>(rest));
                n = rest;
            } else {
                emit(line, n);
                n = 0;
            }
        }
        line[n++] = static_cast<char>(c);
    }
    // After a closing line break n is 0, so no extra row is used.
    if (n > 0) emit(line, n);
    // The next text goes below; past the bottom the cursor stays where it is.
    terminal_move_cursor(left, y);
}
