#pragma once
// Screen pictures (the news screen, the tombstone): a block of character
// lines and a block of colour letters drawn straight into the main window.

// 0 when the file cannot be opened, 1 after drawing it.
int load_screen_picture(const char* path);
