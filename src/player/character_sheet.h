#pragma once
// The character sheet.

// Draws page (page mod 4) on the main window.
void draw_character_sheet(int page);

#include <cstdint>

// The colour of the last rating word.
extern uint8_t likert_color;
// The rating word of value / divisor (divisor raised to at least 1); sets
// likert_color.
const char* skill_rating_word(int value, int divisor);
// The label in white, then "%9ld" (or "   %6ld") of the value in the colour.
void show_labelled_long9(const char* label, long value, int row, int column, uint8_t colour);
void show_labelled_long6(const char* label, long value, int row, int column, uint8_t colour);
// One symbol per equipment slot from 24 (the pouch skipped) to 35, or 46
// with the quiver.
void show_equippy_chars(int row, int column, bool with_quiver);
