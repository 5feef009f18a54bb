#pragma once
// The self-knowledge screen, "Character Attributes": what the character is
// and carries, told as it truly is.

// Places the cursor for the next short statement: after one in the right
// half, column 0 of the next row; after one in the left half, column 40 of
// the same row; at column 0 it stays. Returns the column.
int attribute_text_column();

// Draws the screen, waits for a key and restores the display. Every caller
// passes 1.
void show_character_attributes(int flag);

// The screen's text from the top of the current window, without saving,
// waiting or restoring.
void draw_character_attributes();
