#pragma once
// The character sheet.

// Draws page (page mod 4) on the main window.
void draw_character_sheet(int page);
