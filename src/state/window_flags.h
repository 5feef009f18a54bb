#pragma once
// Names of the sub-window content bits (player_settings.window_flags, the
// bits of pending_window) for the window menu and pref "W:" lines.

#include <array>

constexpr int WINDOW_FLAG_BITS = 32;

// "" for a bit that shows nothing.
extern const std::array<const char*, WINDOW_FLAG_BITS> window_flag_names;

// True for a bit 0..31 that has a name.
bool window_flag_is_named(int bit);
