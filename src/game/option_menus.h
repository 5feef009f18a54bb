#pragma once
// The option menus.

// One page (0..4) of yes/no options under the title; *changed (may be null)
// is raised when an option was set or toggled.
void toggle_option_page(int page, const char* title, bool* changed);

// The character mode the options ask for: Beginner with beginner_play,
// Ironman with ironman_play (which clears beginner_play), else Normal.
void apply_character_mode_options();
