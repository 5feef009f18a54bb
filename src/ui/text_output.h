#pragma once
// Writing to the current terminal window by (row, column), word-wrapped text
// to the screen or to a text file, and centred text.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Margins of the word-wrapping writers. indent 0 means none; wrap_column 0
// means the window width on screen and 75 in files.
struct text_margins_record {
    int32_t indent = 0;
    int32_t wrap_column = 0;
    FILE* file = nullptr;     // the file wrap_text_into_file writes to
    int32_t file_column = 0;  // column reached in the file's current line
};
extern text_margins_record text_margins;
// Added to the indent on screen (callers set it to 1 around descriptions).
extern int32_t text_margin_extra;

// The current text sink: wrap_text_on_screen or wrap_text_into_file.
using text_output_fn = void (*)(uint8_t colour, const char* text);
extern text_output_fn text_output_hook;

// Positioning and clearing (row first, then column).
void set_cursor_position(int row, int column);
// Set the current window's offset so that n columns (rows) appear centred;
// 0 when n <= 0 or n exceeds the window.
void center_columns(int width);
void center_rows(int height);
int available_columns();
void clear_row(int row);
void clear_rows_from(int row);
void erase_cells(int row, int column, int n);

// Writing. Colours at or above color_count are shown as their basic colour.
void put_text_colored(int colour, const char* text, int row, int column);
void put_text(const char* text, int row, int column);
// Erase from the position to the end of the row first.
void put_line_colored(int colour, const char* text, int row, int column);
void put_line(const char* text, int row, int column);
void put_text_at_cursor(const char* text);

// Centres text in width columns into buffer (size bytes); a text longer than
// the width is cut to it; nothing is written when the text does not fit size.
void center_in_buffer(char* buffer, size_t size, const char* text, int width);

// Word wrap to the screen at the cursor, and into text_margins.file.
void wrap_text_on_screen(uint8_t colour, const char* text);
void wrap_text_into_file(uint8_t colour, const char* text);
// Through text_output_hook (nothing when it is unset).
void text_sink_colored(uint8_t colour, const char* text);
void text_sink(const char* text);
// Sets both margins, wraps on screen, then resets both margins to 0.
void wrap_text_indented_colored(uint8_t colour, const char* text, int indent, int wrap_column);
void wrap_text_indented(const char* text, int indent, int wrap_column);

// Word-wrapped lines, each centred between the two columns, from the
// cursor's row on; the cursor then stands at the left column below them.
void show_centered_paragraph(uint8_t colour, const char* text, int left, int right);
