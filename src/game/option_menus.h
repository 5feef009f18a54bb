#pragma once
// The option menus: the '=' menu with its option pages, the screen layout
// tabs, the delay, hit-point warning and autosave settings, the options dump
// and loading a pref file.

// One page (0..4) of yes/no options under the title; *changed (may be null)
// is raised when an option was set or toggled.
void toggle_option_page(int page, const char* title, bool* changed);

// The character mode the options ask for: Beginner with beginner_play,
// Ironman with ironman_play (which clears beginner_play), else Normal.
void apply_character_mode_options();

// The '=' command.
void options_main_menu();

// The three tabs of window flags, screen layout and left-panel rows; both
// flags are raised when anything changed.
void screen_layout_options(bool* redraw, bool* recentre);
// The tab line on the row, the tab (0..2) highlighted.
void draw_options_tab_header(int row, int tab);

// Asks at the row for a pref file ("%s.prf" of base offered, of the savefile
// base name when base is null) and loads it. False when the player cancelled.
bool prompt_load_pref_file(int row, const char* base);
