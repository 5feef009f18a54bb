#pragma once
// The scrolling viewer of help and information files (menus, links to an
// anchor, find, highlight, goto, save) and the context help.

#include <cstddef>

// How view_text_file treats the text after '#' in the name and which footers it shows.
constexpr int HELP_MODE_PLAIN = 0;
constexpr int HELP_MODE_FIND_TAG = 1;  // the lower-cased tag is also the first find text
constexpr int HELP_MODE_SAVE_ONLY = 2;

constexpr int HELP_MENU_ENTRIES = 10;
constexpr int HELP_MENU_NAME_LIMIT = 31;  // characters of a menu entry's file name
constexpr int HELP_SEARCH_LIMIT = 80;     // characters of the find and show texts

// Views name (optionally "name#tag") from first_line. With a caption the name
// is opened as a path first; otherwise it is looked up in the help and then
// the info directory. True when left with Escape or when the file cannot be
// opened; false when left with '?' (leave the help altogether).
bool view_text_file(const char* name, const char* caption, int first_line, int mode);

// The link and mode the context help uses for a topic code ("help.hlp" in
// mode 0 for codes without a topic). Depends on the roguelike option for topic 1.
void context_help_link(int code, char* buf, size_t size, int* mode);

// Opens the help for player->help_context in a saved screen and resets the
// context to 0.
void show_context_help();

// Points the line editor's '?' at show_context_help. Start-up calls it.
void install_help_viewer_hooks();
