#pragma once
// The '&' command: loading, saving and editing the colour table.

void colors_menu();
// Saves the lettered, non-black rows of the colour table as the "Color
// redefinitions" section of "color.prf" in the user directory.
void save_color_redefinitions();
