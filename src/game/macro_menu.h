#pragma once
// The '@' command: looking up, defining, removing and dumping macros and the
// keymaps of the current key set.

#include <cstddef>

constexpr int MACRO_TRIGGER_BUFFER = 1024;

// The '@' command.
void macro_keymap_menu();
// Reads a trigger: one raw key (waiting), then every raw key already
// pending; at most size - 1 keys. Shows it in text form at the cursor.
void read_macro_trigger(char* buffer, size_t size);
// Reads one key (a normal read) as a one-key text and shows it at the cursor.
void read_keymap_key(char* buffer, size_t size);
