#pragma once
// The ')' command: what the screen shows, written into the user directory as
// plain text, text with forum colour tags, or an HTML page.

#include <cstdint>
#include <string>

enum screenshot_form : uint8_t { SCREENSHOT_TEXT = 0, SCREENSHOT_FORUM = 1, SCREENSHOT_HTML = 2 };

void screenshot_command();

// The current window's written grid with colour tags: form 1 forum, else HTML.
void write_colored_screen_text(std::string& out, int form);
// '&', '<' and '>' as entities; characters above 127 as numeric references.
void write_html_char(std::string& out, char32_t c);
// The whole file of a form for what the screen shows now (the main window,
// or with the map in its own window the page combining both); title names
// the page in HTML.
std::string screenshot_text(int form, const char* title);

// Every look the screenshot sets aside: the feature, kind, race and flavor
// looks, the projection, trap, player and special looks and the type colours.
struct look_snapshot;
look_snapshot* take_look_snapshot();
// Puts the looks back and frees the snapshot.
void restore_look_snapshot(look_snapshot* snapshot);
